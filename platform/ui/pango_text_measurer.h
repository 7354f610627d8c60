// Text metrics from Pango with the installed fonts: what the renderer draws
// with. The system font maps to DejaVu Sans / Noto Sans, then for Chinese,
// Japanese and Korean to the Noto Sans CJK face of the first CJK preferred
// language (JP, KR, SC, TC or HK; SC when none); the Chinese families
// ("PingFangSC-...", "PingFangTC-...") to Noto Sans CJK SC / TC; WenQuanYi
// Micro Hei after those, with fontconfig fall-back for other scripts. Main
// thread only.
#pragma once

#include <memory>

#include "platform/ui/text_measurer.h"

namespace platform::ui {

class PangoTextMeasurer : public TextMeasurer {
 public:
  PangoTextMeasurer();
  ~PangoTextMeasurer() override;

  Size measure(const AttributedString& text, double maxWidth, int maxLines = 0) override;
  std::optional<std::size_t> characterIndexAt(const AttributedString& text, double maxWidth,
                                              Point point) override;

  // The font-family list Pango is given for a font ("DejaVu Sans,Noto Sans,...");
  // the renderer draws with the same list. Reads Locale::preferredLanguages().
  static std::string familiesFor(const Font& font);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::ui
