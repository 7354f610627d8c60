// Text metrics from Pango with the installed fonts: what the renderer draws
// with. The system font maps to DejaVu Sans / Noto Sans, then for Chinese,
// Japanese and Korean to the Noto Sans CJK face of the first CJK preferred
// language (JP, KR, SC, TC or HK; SC when none); the Chinese families
// ("PingFangSC-...", "PingFangTC-...") to Noto Sans CJK SC / TC; WenQuanYi
// Micro Hei after those, with fontconfig fall-back for other scripts. Main
// thread only.
//
// Measurements are kept in a small bounded cache (TextMeasureCache) under
// everything that decides them, so laying out a screen shapes each text once.
// Fonts can be warmed up ahead of their first use (warmUp()).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/text/text_measurer.h"

namespace platform::ui {

class PangoTextMeasurer : public TextMeasurer {
 public:
  PangoTextMeasurer();
  ~PangoTextMeasurer() override;

  Size measure(const AttributedString& text, double maxWidth, int maxLines = 0) override;
  std::optional<std::size_t> characterIndexAt(const AttributedString& text, double maxWidth,
                                              Point point) override;
  // Loads each font not warmed up before, with the fonts warmed up before,
  // into a font map of its own on a global-queue thread (measuring sample
  // texts), then measures in that font map: the main thread only swaps it
  // in, in one short main-queue task.
  void warmUp(const std::vector<Font>& fonts) override;
  // Adds the characters not asked for before to what every warm-up measures
  // in each font, and warms them up like a new font (a new font map with
  // every font and character so far) once a font has been asked for.
  void warmUpCharacters(std::string_view characters) override;
  // How many fonts the font map in use was warmed up with (0: none).
  std::size_t warmedFonts() const;

  // The font-family list Pango is given for a font ("DejaVu Sans,Noto Sans,...");
  // the renderer draws with the same list. Reads Locale::preferredLanguages().
  static std::string familiesFor(const Font& font);

  // The key a measurement is kept under: the text, the attributes that
  // change its size (font families included, so a change of the preferred
  // languages measures anew), the width and the line limit.
  static std::string cacheKey(const AttributedString& text, double maxWidth, int maxLines);
  // Forgets the kept measurements (the next ones shape their texts again).
  void clearCache();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace platform::ui
