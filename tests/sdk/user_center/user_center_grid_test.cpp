// The registered user centre's measures as tables: the tile grids for the
// phones and the pad, the tile area, the banner heights and the landscape
// margins for either notch side.
#include "sdk/user_center/user_center_grid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sdk::user_center {
namespace {

// Each row's numbers are consistent with a frame 32 narrower than the short side, tiles spaced
// side + 8 apart, and one side + 8 of content per row. For 375: 343 = 3 × 109 + 2 × 8 and 7 tiles
// need ceil(7 / 3) = 3 rows, 3 × 117 = 351. For the pad, 7 tiles on 6 columns give 2 rows of 112,
// so 224.
TEST(UserCenterGrid, PortraitGrids) {
  struct Row {
    double shortSide, longSide;
    std::size_t tiles;
    int columns;
    double side, areaHeight, contentHeight;
  };
  const Row rows[] = {
      // 812 > 667: the taller area; 7 tiles make three rows 117 apart.
      {375, 812, 7, 3, 109, 280, 351},
      {375, 667, 3, 3, 109, 180, 117},
      {414, 896, 4, 3, 122, 280, 260},
      // A pad: the integer part of 736 / 112 columns of side 104.
      {768, 1024, 7, 6, 104, 280, 224},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.shortSide);
    const double area = tileAreaHeight(r.longSide);
    EXPECT_EQ(area, r.areaHeight);
    const TileGrid grid = portraitGrid(r.shortSide, area, r.tiles);
    EXPECT_EQ(grid.columns, r.columns);
    EXPECT_DOUBLE_EQ(grid.side, r.side);
    EXPECT_DOUBLE_EQ(grid.contentHeight, r.contentHeight);
    EXPECT_EQ(grid.frame, (platform::ui::Rect{0, 8, r.shortSide - 32, area - 8}));
  }
  // Tiles fill rows left to right, 117 apart on 3 columns: tile 4 is column 1 of row 1, and tile 6
  // starts row 2.
  const TileGrid phone = portraitGrid(375, 280, 7);
  EXPECT_EQ(phone.tileFrame(0), (platform::ui::Rect{0, 0, 109, 109}));
  EXPECT_EQ(phone.tileFrame(4), (platform::ui::Rect{117, 117, 109, 109}));
  EXPECT_EQ(phone.tileFrame(6), (platform::ui::Rect{0, 234, 109, 109}));
}

// The landscape frame takes half the long side, so 812 gives 406 and 4 columns of (406 − 56) / 4 =
// 87.5.
TEST(UserCenterGrid, LandscapeGrids) {
  struct Row {
    double longSide;
    int columns;
    double side;
  };
  const Row rows[] = {
      {667, 3, (333.5 - 48) / 3},  // 667 is not above 667
      {812, 4, (406 - 56) / 4.0},
      {926, 4, (463 - 56) / 4.0},  // only above 926 do the columns follow L / 94
      {1024, 10, 86},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.longSide);
    const double area = tileAreaHeight(r.longSide);
    const TileGrid grid = landscapeGrid(r.longSide, area, 11);
    EXPECT_EQ(grid.columns, r.columns);
    EXPECT_DOUBLE_EQ(grid.side, r.side);
    EXPECT_EQ(grid.frame, (platform::ui::Rect{0, 36, r.longSide / 2 - 32, area - 36}));
    // With 11 tiles, 812 and 926 need 3 rows, 667 needs 4 and 1024 needs 2, each row adding side +
    // 8.
    const double rows11 = std::ceil(11.0 / r.columns);
    EXPECT_DOUBLE_EQ(grid.contentHeight, (r.side + 8) * rows11);
    // Unlike the portrait grid, the first landscape tile sits 8 below the frame's top.
    EXPECT_DOUBLE_EQ(grid.tileFrame(0).minY(), 8);
    // The tile whose index equals the column count is the first of the second row, one side + 8
    // lower.
    EXPECT_DOUBLE_EQ(grid.tileFrame(static_cast<std::size_t>(r.columns)).minY(), 8 + r.side + 8);
  }
  EXPECT_EQ(tileAreaHeight(667), 180);
}

// No tiles give zero rows and so zero content height in either orientation.
TEST(UserCenterGrid, NoTilesGiveNoRows) {
  EXPECT_EQ(portraitGrid(375, 280, 0).contentHeight, 0);
  EXPECT_EQ(landscapeGrid(812, 280, 0).contentHeight, 0);
}

TEST(UserCenterGrid, BannerHeights) {
  // 343 is 375 − 32, the portrait frame width, scaled by 64 / 328.
  EXPECT_DOUBLE_EQ(portraitBannerHeight(375), 343.0 / 328 * 64);
  // Half of 812 less 4 and the 48 leading margin, scaled by 72.5 / 372.
  EXPECT_DOUBLE_EQ(landscapeBannerHeight(812, 48), (406 - 4 - 48) / 372.0 * 72.5);
  EXPECT_DOUBLE_EQ(landscapeColumnWidth(667, 24), 333.5 - 24 - 4);
}

// Only a notch on the left widens the leading margins to 48. A notch on the right gives trailing
// margins of 24 instead. Without a notch the side makes no difference. The carousel width is
// always 406 minus the leading margin minus 4.
TEST(UserCenterGrid, LandscapeMarginsFollowTheNotchSide) {
  struct Row {
    bool notch, notchOnTheLeft;
    double left, title, close, right, carousel;
  };
  const Row rows[] = {
      {true, true, 48, 48, 0, 0, 406 - 48 - 4},
      {true, false, 24, 24, 24, 24, 406 - 24 - 4},
      {false, true, 24, 24, 0, 0, 406 - 24 - 4},
      {false, false, 24, 24, 0, 0, 406 - 24 - 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.notch << r.notchOnTheLeft);
    const LandscapeMargins m = landscapeMargins({375, 812, r.notch}, r.notchOnTheLeft);
    EXPECT_EQ(m.leftLeading, r.left);
    EXPECT_EQ(m.titleLeading, r.title);
    EXPECT_EQ(m.closeTrailing, r.close);
    EXPECT_EQ(m.rightViewTrailing, r.right);
    EXPECT_EQ(m.carouselWidth, r.carousel);
  }
}

}  // namespace
}  // namespace sdk::user_center
