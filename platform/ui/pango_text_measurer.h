// Text metrics from Pango with the installed fonts: what the renderer draws
// with. The system font maps to DejaVu Sans / Noto Sans, the Chinese families
// to WenQuanYi Micro Hei / Noto Sans CJK, with fontconfig fall-back for
// other scripts. Main thread only.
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

  // The font-family list Pango is given for a font ("DejaVu Sans,Noto Sans,...").
  static std::string familiesFor(const Font& font);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::ui
