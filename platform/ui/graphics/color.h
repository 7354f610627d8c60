// Colours as red, green, blue and alpha in 0...1 (colorWithRed:green:blue:alpha:).
#pragma once

#include <string>

namespace platform::ui {

struct Color {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;

  // From 0-255 channels: rgb255(249, 249, 249).
  static Color rgb255(int red, int green, int blue, double alpha = 1) {
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
  }
  static Color white(double white, double alpha = 1) { return {white, white, white, alpha}; }

  static Color clear() { return {0, 0, 0, 0}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color whiteColor() { return {1, 1, 1, 1}; }
  // "Red" and "orange" are the plain colours (1,0,0) and (1,0.5,0), not the
  // modern system tints; the SDK only uses them as fall-backs.
  static Color red() { return {1, 0, 0, 1}; }
  static Color orange() { return {1, 0.5, 0, 1}; }
  static Color blue() { return {0, 0, 1, 1}; }
  static Color green() { return {0, 1, 0, 1}; }
  static Color gray() { return {0.5, 0.5, 0.5, 1}; }
  static Color lightGray() { return {2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1}; }
  static Color darkGray() { return {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0, 1}; }
  // The tint of system buttons (0,122,255).
  static Color systemBlue() { return rgb255(0, 122, 255); }

  Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
  bool isClear() const { return a == 0; }
  bool operator==(const Color&) const = default;

  // "(249,249,249)" or "(50,50,50,0.4)": channels rounded to 0-255, alpha
  // shown only when it is not 1.
  std::string describe() const;
};

}  // namespace platform::ui
