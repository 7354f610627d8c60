// Deterministic text metrics for tests, so that expected sizes can be worked
// out by hand: each code point advances 0.55 x the font size (1.0 x for wide
// CJK, Hangul, full-width and emoji characters) plus the run's kerning; a line
// is 1.2 x the largest font size on it (times the line-height multiple when
// set), lines are separated by the paragraph's line spacing. Lines wrap
// greedily at spaces; a word longer than the line breaks between characters;
// "\n" always breaks. Trailing spaces do not count towards a line's width.
// A text whose paragraph direction is right-to-left (see text_direction.h) is
// placed from the right edge of the layout width, as natural alignment draws
// it: for characterIndexAt its characters run leftwards from there, in
// logical order (mixed-direction runs are not reordered).
#pragma once

#include "platform/ui/text/text_measurer.h"

namespace platform::ui {

class FixedTextMeasurer : public TextMeasurer {
 public:
  static constexpr double kAdvance = 0.55;
  static constexpr double kWideAdvance = 1.0;
  static constexpr double kLineHeight = 1.2;

  Size measure(const AttributedString& text, double maxWidth, int maxLines = 0) override;
  std::optional<std::size_t> characterIndexAt(const AttributedString& text, double maxWidth,
                                              Point point) override;

  // True for characters drawn full width (CJK ideographs, kana, Hangul,
  // full-width forms, emoji).
  static bool isWide(char32_t c);
};

}  // namespace platform::ui
