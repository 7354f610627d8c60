/*
 * Derives the button size and column layout from the screen size, then places button `index` at
 * its column and row.
 */
#include "host_app/button_grid.h"

namespace host {

ButtonGrid ButtonGrid::forScreen(platform::ui::Size screen) {
  ButtonGrid grid;
  grid.width = screen.width > 320 ? 160 : 140;
  if (screen.width > screen.height) {
    grid.columns = 3;
    grid.margin = 20;
    grid.gap = 10;
  } else {
    grid.columns = 2;
    // For example, width 375 gives 160-point buttons and margin 187.5 - 160 - 10 = 17.5, so column
    // 1 starts at 17.5 + 180 = 197.5.
    grid.margin = screen.width / 2 - grid.width - 10;
    grid.gap = 20;
  }
  return grid;
}

platform::ui::Rect ButtonGrid::frameOf(int index) const {
  // For example, index 4 with 3 columns gives column 1, row 1: x = 20 + 170 = 190, y = 90.
  const int column = index % columns;
  const int row = index / columns;
  return {margin + column * (width + gap), 40.0 + 50.0 * row, width, kHeight};
}

}  // namespace host
