// Fonts by role: the system font (regular, bold or a weight) and a few named
// families such as "PingFangSC-Regular". The text measurer and the renderer
// map them to installed fonts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold };

struct Font {
  // "system" for the system font; otherwise the PostScript name asked for.
  std::string name = "system";
  double size = 17;
  FontWeight weight = FontWeight::Regular;

  static Font systemFontOfSize(double size) { return {"system", size, FontWeight::Regular}; }
  static Font boldSystemFontOfSize(double size) { return {"system", size, FontWeight::Bold}; }
  static Font systemFontOfSize(double size, FontWeight weight) { return {"system", size, weight}; }
  // fontWithName:size: - empty for a name the platform does not have.
  static std::optional<Font> fontWithName(std::string_view name, double size);

  bool isSystem() const { return name == "system"; }
  bool isBold() const { return weight == FontWeight::Bold || weight == FontWeight::Semibold; }
  // A family whose main script is Chinese ("PingFangSC-Regular").
  bool isChineseFamily() const;
  bool operator==(const Font&) const = default;

  // "system 14", "system-bold 15", "PingFangSC-Regular 12".
  std::string describe() const;
};

}  // namespace platform::ui
