// Labels: plain or attributed text, font, colour, alignment, line count.
// Text is centred vertically in the bounds; numberOfLines 0 wraps freely,
// 1 and 2 truncate with a tail ellipsis. Sizes come from the installed text
// measurer. Interaction is off by default. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/text/attributed_string.h"
#include "platform/ui/views/view.h"

namespace platform::ui {

class Label : public View {
 public:
  explicit Label(Rect frame = {});
  static Ref<Label> make(Rect frame = {}, std::string text = {});

  const std::string& text() const { return text_; }
  // Replaces any attributed text.
  void setText(std::string text);
  const std::optional<AttributedString>& attributedText() const { return attributedText_; }
  // Sets the text to the attributed string's characters.
  void setAttributedText(std::optional<AttributedString> text);

  const Font& font() const { return font_; }
  void setFont(Font font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }
  double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  void setPreferredMaxLayoutWidth(double width);

  // The text as drawn: the attributed text, or the text with the label's
  // font and colour; runs without a font or colour take the label's.
  AttributedString displayedText() const;
  std::string displayText() const override { return text_; }

  // The measured text, rounded up to whole points; multi-line labels wrap
  // at the preferred width, else at their current width.
  Size intrinsicContentSize() const override;
  Size sizeThatFits(Size size) const override;

 private:
  std::string text_;
  std::optional<AttributedString> attributedText_;
  Font font_ = Font::systemFontOfSize(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
  double preferredMaxLayoutWidth_ = 0;
};

}  // namespace platform::ui
