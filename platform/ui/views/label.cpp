/*
 * Label setters store text, font and line settings and invalidate the intrinsic size when they
 * change. displayedText merges the label's font and colour into the text, and sizeThatFits
 * measures that with the current text measurer, rounding up. intrinsicContentSize picks a wrap
 * width and defers to sizeThatFits.
 */
#include "platform/ui/views/label.h"

#include <cmath>

#include "platform/ui/text/text_measurer.h"

namespace platform::ui {

Label::Label(Rect frame) : View(frame) {
  setUserInteractionEnabled(false);
}

Ref<Label> Label::make(Rect frame, std::string text) {
  auto label = std::make_shared<Label>(frame);
  label->setText(std::move(text));
  return label;
}

void Label::setText(std::string text) {
  // An equal plain string still goes through when attributed text is set, so that the attributed
  // text is dropped.
  if (text == text_ && !attributedText_) return;
  attributedText_.reset();
  text_ = std::move(text);
  invalidateIntrinsicContentSize();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  attributedText_ = std::move(text);
  text_ = attributedText_ ? attributedText_->string() : std::string();
  invalidateIntrinsicContentSize();
}

void Label::setFont(Font font) {
  if (font == font_) return;
  font_ = std::move(font);
  invalidateIntrinsicContentSize();
}

void Label::setNumberOfLines(int lines) {
  if (lines == numberOfLines_) return;
  numberOfLines_ = lines;
  invalidateIntrinsicContentSize();
}

void Label::setPreferredMaxLayoutWidth(double width) {
  preferredMaxLayoutWidth_ = width;
  invalidateIntrinsicContentSize();
}

AttributedString Label::displayedText() const {
  TextAttributes defaults;
  defaults.font = font_;
  defaults.foregroundColor = textColor_;
  if (attributedText_) return attributedText_->withDefaults(defaults);
  return AttributedString(text_, defaults);
}

Size Label::sizeThatFits(Size size) const {
  if (text_.empty()) return {0, 0};
  // One-line labels, or a width of 0 or less, measure unbounded; with numberOfLines 0 and width
  // 200 the text wraps at 200.
  const double maxWidth = (numberOfLines_ == 1 || size.width <= 0) ? kUnboundedWidth : size.width;
  const Size measured = TextMeasurer::current().measure(displayedText(), maxWidth, numberOfLines_);
  return {std::ceil(measured.width), std::ceil(measured.height)};
}

Size Label::intrinsicContentSize() const {
  double width = 0;
  if (numberOfLines_ != 1) {
    // Width stays 0 for one-line labels, which sizeThatFits treats as unbounded.
    width = preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : bounds().width();
  }
  return sizeThatFits({width, 0});
}

}  // namespace platform::ui
