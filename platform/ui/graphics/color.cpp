/*
 * Writes the colour as text, each channel scaled to 0-255 and rounded, appending alpha through
 * formatNumber only when it is not exactly 1.
 */
#include "platform/ui/graphics/color.h"

#include <cmath>

#include "platform/ui/graphics/geometry.h"

namespace platform::ui {

std::string Color::describe() const {
  auto channel = [](double v) { return std::to_string(static_cast<int>(std::lround(v * 255))); };
  std::string text = "(" + channel(r) + "," + channel(g) + "," + channel(b);
  if (a != 1) text += "," + formatNumber(a);
  return text + ")";
}

}  // namespace platform::ui
