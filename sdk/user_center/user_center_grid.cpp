/*
 * Turns the main screen's short and long sides into the user centre's measures: column counts,
 * tile sides, scroll frames and content heights for the portrait and landscape grids, banner
 * heights, and the landscape margins for whichever side the notch is on. currentScreenSides is the
 * only function here that reads the screen and the device. Every other function is arithmetic on
 * the sides it is given, so a caller reads the sides once and passes them to each formula.
 * TileGrid::tileFrame then places tiles row by row, using the columns and side that a grid
 * function chose.
 */
#include "sdk/user_center/user_center_grid.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/scene/screen.h"
#include "sdk/ui/screen_kit.h"

namespace sdk::user_center {

namespace ui = platform::ui;

namespace user_center_grid {

constexpr double kSideMargin = 32;  // 16 on either side of the portrait content
constexpr double kPortraitGridTop = 8;
constexpr double kLandscapeGridTop = 36;

// Rounds up, so 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows and 0 tiles give 0 rows; zero or
// negative columns give 0 rows instead of dividing by zero.
std::size_t rowsOf(std::size_t count, int columns) {
  if (columns <= 0) return 0;
  const auto c = static_cast<std::size_t>(columns);
  return (count + c - 1) / c;
}

}  // namespace user_center_grid

// The sides are the min and max of the bounds, so the result is the same in either orientation.
ScreenSides currentScreenSides() {
  const ui::Rect bounds = ui::Screen::mainScreen().bounds();
  ScreenSides sides;
  sides.shortSide = std::min(bounds.width(), bounds.height());
  sides.longSide = std::max(bounds.width(), bounds.height());
  const bool phone =
      ui::Device::currentDevice().userInterfaceIdiom() == platform::UserInterfaceIdiom::Phone;
  sides.notchPhone = isNotchPhone(sides.shortSide, sides.longSide, phone);
  return sides;
}

ui::Rect TileGrid::tileFrame(std::size_t index) const {
  // Columns are clamped to at least 1 so a default grid cannot divide by zero; with 3 columns and
  // side 100, tile 4 lands at column 1, row 1, which is x 108 and y firstRowY + 108.
  const auto c = static_cast<std::size_t>(std::max(columns, 1));
  const double step = side + kTileGap;
  return {step * static_cast<double>(index % c), firstRowY + step * static_cast<double>(index / c),
          side, side};
}

double tileAreaHeight(double longSide) {
  return longSide > 667 ? 280 : 180;
}

TileGrid portraitGrid(double shortSide, double areaHeight, std::size_t count) {
  TileGrid grid;
  grid.columns =
      shortSide > 430 ? static_cast<int>((shortSide - user_center_grid::kSideMargin) / 112) : 3;
  // Up to three columns share the width less 48, so 375 gives (375 - 48) / 3 = 109; more columns
  // use a fixed side of 104.
  grid.side = grid.columns <= 3 ? (shortSide - 48) / 3 : 104;
  grid.frame = {0, user_center_grid::kPortraitGridTop, shortSide - user_center_grid::kSideMargin,
                areaHeight - user_center_grid::kPortraitGridTop};
  grid.contentHeight =
      (grid.side + kTileGap) * static_cast<double>(user_center_grid::rowsOf(count, grid.columns));
  return grid;
}

TileGrid landscapeGrid(double longSide, double areaHeight, std::size_t count) {
  TileGrid grid;
  grid.columns = longSide > 667 ? 4 : 3;
  // Above 926 the column count follows the long side, so 1024 / 94 gives 10 after truncation, and
  // any count over 4 takes the fixed side of 86.
  if (longSide > 926) grid.columns = static_cast<int>(longSide / 94);
  const double half = longSide / 2;
  if (grid.columns > 4) {
    grid.side = 86;
  } else if (grid.columns == 4) {
    // Four columns split the left half less 56, so L 812 gives (406 - 56) / 4 = 87.5.
    grid.side = (half - 56) / 4;
  } else {
    grid.side = (half - 48) / 3;
  }
  grid.frame = {0, user_center_grid::kLandscapeGridTop, half - user_center_grid::kSideMargin,
                areaHeight - user_center_grid::kLandscapeGridTop};
  // Landscape tiles start one gap down inside the scroll view; portrait leaves firstRowY at 0.
  grid.firstRowY = kTileGap;
  grid.contentHeight =
      (grid.side + kTileGap) * static_cast<double>(user_center_grid::rowsOf(count, grid.columns));
  return grid;
}

double portraitBannerHeight(double shortSide) {
  // Keeps a 64:328 ratio to the content width, so S 375 gives 343 / 328 × 64 ≈ 66.9.
  return (shortSide - user_center_grid::kSideMargin) / 328 * 64;
}

double landscapeBannerHeight(double longSide, double leftLeading) {
  // For L 812 with a leading of 24, this gives (406 - 4 - 24) / 372 × 72.5 ≈ 73.7.
  return (longSide / 2 - 4 - leftLeading) / 372 * 72.5;
}

double landscapeColumnWidth(double longSide, double leftLeading) {
  return longSide / 2 - leftLeading - 4;
}

LandscapeMargins landscapeMargins(const ScreenSides& sides, bool notchOnTheLeft) {
  LandscapeMargins m;
  const double notch = sides.notchPhone ? 48 : 24;
  // With the notch on the left, the left insets become 48 on notch phones (24 otherwise) and
  // nothing is inset on the right. With it on the right, the left stays at 24 and only notch
  // phones move the close button and right view in by 24. The carousel is always the half width
  // less the left inset and 4.
  if (notchOnTheLeft) {
    m.leftLeading = notch;
    m.titleLeading = notch;
    m.closeTrailing = 0;
    m.rightViewTrailing = 0;
    m.carouselWidth = sides.longSide / 2 - notch - 4;
  } else {
    m.leftLeading = 24;
    m.titleLeading = 24;
    m.closeTrailing = sides.notchPhone ? 24 : 0;
    m.rightViewTrailing = sides.notchPhone ? 24 : 0;
    m.carouselWidth = sides.longSide / 2 - 24 - 4;
  }
  return m;
}

}  // namespace sdk::user_center
