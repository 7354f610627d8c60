/*
 * Implements transform rotation and composition, short number formatting with the text
 * descriptions built on it, and conversion of rectangles to and from value dictionaries.
 */
#include "platform/ui/graphics/geometry.h"

#include <cmath>
#include <cstdio>

namespace platform::ui {

Transform Transform::rotation(double radians) {
  const double cs = std::cos(radians);
  const double sn = std::sin(radians);
  // A quarter turn (pi/2) maps (1,0) to (0,1) under x' = a*x + c*y + tx.
  return {cs, sn, -sn, cs, 0, 0};
}

// Row-vector product of this and t, so a point goes through this first:
// translation(5,0).concat(scale(2,2)) gives tx = 10.
Transform Transform::concat(const Transform& t) const {
  return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
          c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

std::string formatNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Rounds to hundredths before printing: 0.333 shows as 0.33, 12.499 as 12.5.
  double rounded = std::round(value * 100) / 100;
  if (rounded == 0) rounded = 0;  // no "-0"
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", rounded);
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  // With trailing zeros gone a bare point goes too: "12.00" becomes "12".
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string describe(Point p) {
  return "(" + formatNumber(p.x) + "," + formatNumber(p.y) + ")";
}

std::string describe(Size s) {
  return "(" + formatNumber(s.width) + "," + formatNumber(s.height) + ")";
}

std::string describe(Rect r) {
  return "(" + formatNumber(r.origin.x) + "," + formatNumber(r.origin.y) + "," +
         formatNumber(r.size.width) + "," + formatNumber(r.size.height) + ")";
}

Value toValue(Rect rect) {
  return Value(Dictionary{{"x", rect.origin.x},
                          {"y", rect.origin.y},
                          {"width", rect.size.width},
                          {"height", rect.size.height}});
}

std::optional<Rect> rectFromValue(const Value& value) {
  const Value* x = value.get("x");
  const Value* y = value.get("y");
  const Value* w = value.get("width");
  const Value* h = value.get("height");
  // Any missing or non-numeric key rejects the whole rectangle instead of defaulting to 0.
  if (!x || !y || !w || !h || !x->isNumber() || !y->isNumber() || !w->isNumber() ||
      !h->isNumber()) {
    return std::nullopt;
  }
  return Rect(x->doubleValue(), y->doubleValue(), w->doubleValue(), h->doubleValue());
}

}  // namespace platform::ui
