// The test screen's button grid: fifteen 40-point-high buttons, 160 wide on
// screens wider than 320 points (else 140). Landscape (wider than high):
// three columns from x = 20, 10 apart. Portrait: two columns 20 apart,
// symmetric about the middle. Row r sits at y = 40 + 50 r.
#pragma once

#include "platform/ui/graphics/geometry.h"

namespace host {

struct ButtonGrid {
  static constexpr int kButtonCount = 15;
  static constexpr double kHeight = 40;

  double width = 0;   // button width
  double margin = 0;  // x of the first column
  double gap = 0;     // between columns
  int columns = 0;

  static ButtonGrid forScreen(platform::ui::Size screen);
  platform::ui::Rect frameOf(int index) const;
};

}  // namespace host
