// The measures of the registered user centre: the screen's short and long
// sides (with the notch-phone test of the screen kit), and the banner and tile-grid formulas of its
// portrait and landscape layouts. Pure arithmetic on the sides, so each
// formula can be checked without a screen.
#pragma once

#include <cstddef>

#include "platform/ui/graphics/geometry.h"

namespace sdk::user_center {

struct ScreenSides {
  double shortSide = 0;  // S
  double longSide = 0;   // L
  bool notchPhone = false;
};

// The main screen's sides and the device's idiom.
ScreenSides currentScreenSides();

// One grid of square tiles inside a scroll view.
struct TileGrid {
  int columns = 0;
  double side = 0;           // tile side
  platform::ui::Rect frame;  // the scroll view in its tile area
  double firstRowY = 0;      // y of the first row inside the scroll view
  double contentHeight = 0;  // (side + 8) x rows

  // Tile `index` (from 0) inside the scroll view.
  platform::ui::Rect tileFrame(std::size_t index) const;
};

inline constexpr double kTileGap = 8;

// The tile area's height: 280 when L > 667, else 180.
double tileAreaHeight(double longSide);
// The portrait grid of `count` tiles in a tile area `areaHeight` high.
TileGrid portraitGrid(double shortSide, double areaHeight, std::size_t count);
// The landscape grid of `count` tiles in a tile area `areaHeight` high.
TileGrid landscapeGrid(double longSide, double areaHeight, std::size_t count);

// The banner containers' heights.
double portraitBannerHeight(double shortSide);
double landscapeBannerHeight(double longSide, double leftLeading);
// The landscape column's width left of the middle (friends block without
// points, carousel width base).
double landscapeColumnWidth(double longSide, double leftLeading);

// The notch margins of the landscape layout for the side the notch is on.
struct LandscapeMargins {
  double leftLeading = 24;
  double titleLeading = 24;
  double closeTrailing = 0;
  double rightViewTrailing = 0;
  double carouselWidth = 0;  // w of the carousel frame (0, 0, w, w x 64 / 328)
};
LandscapeMargins landscapeMargins(const ScreenSides& sides, bool notchOnTheLeft);

}  // namespace sdk::user_center
