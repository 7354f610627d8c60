/*
 * Resolves font names against a fixed table and formats fonts as text. fontWithName returns a Font
 * only on an exact, case-sensitive match in kNamedFonts, taking the table's weight. describe adds
 * a weight suffix only for the system font.
 */
#include "platform/ui/text/font.h"

#include <array>

#include "platform/ui/graphics/geometry.h"

namespace platform::ui {
namespace {

struct NamedFont {
  std::string_view name;
  FontWeight weight;
};

// Each name carries the weight it implies, so a bold named face reports isBold without the caller
// passing a weight.
constexpr std::array kNamedFonts = {
    NamedFont{"PingFangSC-Regular", FontWeight::Regular},
    NamedFont{"PingFangSC-Medium", FontWeight::Medium},
    NamedFont{"PingFangSC-Semibold", FontWeight::Semibold},
    NamedFont{"PingFangSC-Light", FontWeight::Light},
    NamedFont{"PingFangSC-Thin", FontWeight::Thin},
    NamedFont{"PingFangSC-Ultralight", FontWeight::UltraLight},
    NamedFont{"PingFangTC-Regular", FontWeight::Regular},
    NamedFont{"Helvetica", FontWeight::Regular},
    NamedFont{"Helvetica-Bold", FontWeight::Bold},
    NamedFont{"HelveticaNeue", FontWeight::Regular},
    NamedFont{"HelveticaNeue-Bold", FontWeight::Bold},
    NamedFont{"HelveticaNeue-Medium", FontWeight::Medium},
    NamedFont{"Arial", FontWeight::Regular},
    NamedFont{"Arial-BoldMT", FontWeight::Bold},
    NamedFont{"Menlo-Regular", FontWeight::Regular},
};

std::string_view weightName(FontWeight weight) {
  switch (weight) {
    case FontWeight::UltraLight:
      return "ultralight";
    case FontWeight::Thin:
      return "thin";
    case FontWeight::Light:
      return "light";
    case FontWeight::Regular:
      // Regular has no suffix, and describe also skips it, giving "system 14" rather than "system-
      // 14".
      return "";
    case FontWeight::Medium:
      return "medium";
    case FontWeight::Semibold:
      return "semibold";
    case FontWeight::Bold:
      return "bold";
  }
  // Reached only for a value outside the enum's named values.
  return "";
}

}  // namespace

std::optional<Font> Font::fontWithName(std::string_view name, double size) {
  for (const auto& font : kNamedFonts) {
    if (font.name == name) return Font{std::string(name), size, font.weight};
  }
  return std::nullopt;
}

bool Font::isChineseFamily() const {
  // rfind at position 0 is a prefix test, true for both "PingFangSC-Regular" and
  // "PingFangTC-Regular".
  return name.rfind("PingFang", 0) == 0;
}

std::string Font::describe() const {
  std::string text = name;
  // Named fonts already state their weight in the name, so only system fonts get a suffix: bold at
  // 15 gives "system-bold 15".
  if (isSystem() && weight != FontWeight::Regular) text += "-" + std::string(weightName(weight));
  return text + " " + formatNumber(size);
}

}  // namespace platform::ui
