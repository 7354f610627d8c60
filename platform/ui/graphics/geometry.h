// Points, sizes, rectangles, edge insets and affine transforms, in points
// (double precision; code that the original computed in single precision
// casts where it matters).
#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace platform::ui {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
  Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Insets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const Insets&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(Point o, Size s) : origin(o), size(s) {}
  Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

  double minX() const { return origin.x; }
  double midX() const { return origin.x + size.width / 2; }
  double maxX() const { return origin.x + size.width; }
  double minY() const { return origin.y; }
  double midY() const { return origin.y + size.height / 2; }
  double maxY() const { return origin.y + size.height; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  Point center() const { return {midX(), midY()}; }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  // Half-open on the far edges, as the phone platform's CGRectContainsPoint.
  bool contains(Point p) const {
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
  }
  Rect inset(const Insets& in) const {
    return {origin.x + in.left, origin.y + in.top, size.width - in.left - in.right,
            size.height - in.top - in.bottom};
  }
  Rect offset(double dx, double dy) const {
    return {origin.x + dx, origin.y + dy, size.width, size.height};
  }
  // The overlap of two rectangles; a zero size when they do not overlap.
  Rect intersection(const Rect& other) const {
    const double x0 = std::max(minX(), other.minX());
    const double y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX());
    const double y1 = std::min(maxY(), other.maxY());
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
  }
  bool operator==(const Rect&) const = default;
};

// An affine transform [a b 0; c d 0; tx ty 1], applied as the phone platform
// does: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Transform identity() { return {}; }
  static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Transform rotation(double radians);
  static Transform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  // This transform followed by `then`.
  Transform concat(const Transform& then) const;
  bool isIdentity() const { return *this == Transform{}; }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  bool operator==(const Transform&) const = default;
};

// Short decimal text: "12", "12.5", "0.33" (at most two decimals).
std::string formatNumber(double value);
std::string describe(Point p);  // "(x,y)"
std::string describe(Size s);   // "(w,h)"
std::string describe(Rect r);   // "(x,y,w,h)"

// Rectangles in user info (the keyboard's end frame): a dictionary with the
// keys "x", "y", "width" and "height".
Value toValue(Rect rect);
std::optional<Rect> rectFromValue(const Value& value);

}  // namespace platform::ui
