/*
 * Scrollable multi-line text view that keeps optional attributed text plus a default font and
 * colour. After every change to the text, font, insets, padding or size, it recomputes the content
 * size through sizeThatFits. Measuring and hit-testing both use displayedText, with the
 * text-container insets and line-fragment padding taken off the width. A tap first tries a link
 * under the point and reports it to the delegate; otherwise it makes an editable view first
 * responder. Typing appends and backspace removes the last character, and each tells the delegate
 * textViewDidChange.
 */
#include "platform/ui/text/text_view.h"

#include <cmath>

#include "platform/ui/text/text_measurer.h"
#include "platform/ui/views/gesture_recognizer.h"

namespace platform::ui {

TextView::TextView(Rect frame) : ScrollView(frame) {
  linkAttributes_.foregroundColor = Color::systemBlue();
  auto tap = std::make_shared<TapGestureRecognizer>(nullptr, [](GestureRecognizer& g) {
    auto* view = dynamic_cast<TextView*>(g.view());
    if (!view) return;
    const Point p = g.locationInView(view);
    // A link under the tap takes precedence over focusing. A tap off any link on a non-editable
    // view does nothing.
    if (!view->tapLinkAt(p) && view->isEditable()) view->becomeFirstResponder();
  });
  addGestureRecognizer(tap);
  addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>());
}

Ref<TextView> TextView::make(Rect frame) {
  return std::make_shared<TextView>(frame);
}

std::string TextView::text() const {
  return attributedText_ ? attributedText_->string() : "";
}

void TextView::setText(std::string text) {
  attributedText_ = AttributedString(std::move(text));
  updateContentSize();
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
  attributedText_ = std::move(text);
  updateContentSize();
}

void TextView::setFont(Font font) {
  font_ = std::move(font);
  updateContentSize();
}

void TextView::setTextContainerInset(Insets inset) {
  inset_ = inset;
  updateContentSize();
}

void TextView::setLineFragmentPadding(double padding) {
  padding_ = padding;
  updateContentSize();
}

void TextView::didChangeSize(Size oldSize) {
  ScrollView::didChangeSize(oldSize);
  updateContentSize();
}

void TextView::layoutSubviews() {
  ScrollView::layoutSubviews();
  updateContentSize();
}

void TextView::updateContentSize() {
  const double width = bounds().width();
  const double height = attributedText_ && attributedText_->length() > 0
                            ? sizeThatFits({width, 0}).height
                            : inset_.top + inset_.bottom;
  setContentSize({width, height});
}

AttributedString TextView::displayedText() const {
  TextAttributes defaults;
  defaults.font = font_;
  defaults.foregroundColor = textColor_;
  // Without text, an empty string carrying the view's defaults is used.
  if (!attributedText_) return AttributedString({}, defaults);
  return attributedText_->withDefaults(defaults);
}

std::optional<std::size_t> TextView::characterIndexAt(Point point) const {
  // Uses the same text width as sizeThatFits and moves the point into text coordinates. With
  // bounds 320 wide, left and right insets of 8 and padding 5, the width is 294 and x 20 becomes
  // 7.
  const double width = bounds().width() - inset_.left - inset_.right - 2 * padding_;
  const Point inText{point.x - inset_.left - padding_, point.y - inset_.top};
  // A width of 0 or less falls back to unbounded rather than being passed on.
  return TextMeasurer::current().characterIndexAt(displayedText(),
                                                  width > 0 ? width : kUnboundedWidth, inText);
}

bool TextView::tapLinkAt(Point point) {
  if (!attributedText_) return false;
  const auto index = characterIndexAt(point);
  if (!index) return false;
  Range16 range;
  // range receives the span of the run holding the character, and the delegate gets it as the
  // link's range.
  const TextAttributes attributes = attributedText_->attributesAtIndex(*index, &range);
  if (!attributes.link) return false;
  // Keeps the view alive in case the delegate drops it during the callback.
  Ref<Object> keep = refOf(static_cast<Object*>(this));
  if (auto d = delegate_.lock()) {
    d->textView(*this, *attributes.link, range, TextItemInteraction::InvokeDefaultAction);
  }
  // Returns true for a link even without a delegate, so the tap does not also focus the view.
  return true;
}

bool TextView::typeText(const std::string& character) {
  if (!editable_) return false;
  AttributedString text = attributedText_.value_or(AttributedString());
  // The character is appended as a plain run with no attributes of its own.
  text.append(AttributedString(character));
  attributedText_ = std::move(text);
  updateContentSize();
  if (auto d = delegate_.lock()) d->textViewDidChange(*this);
  return true;
}

bool TextView::deleteBackward() {
  if (!editable_ || !attributedText_ || attributedText_->length() == 0) return false;
  const auto points = decodeUtf8(attributedText_->string());
  // Code points from U+10000 up take two UTF-16 units, so a surrogate pair is removed whole.
  const std::size_t last = points.back() >= 0x10000 ? 2 : 1;
  std::string shortened = replaceCharactersInRange(attributedText_->string(),
                                                   {attributedText_->length() - last, last}, "");
  AttributedString rebuilt(shortened);
  // Copies each run that still starts inside the shortened text back onto it. Runs starting at or
  // past the new end are dropped.
  for (const auto& run : attributedText_->runs()) {
    if (run.range.location < rebuilt.length()) rebuilt.setAttributes(run.attributes, run.range);
  }
  attributedText_ = std::move(rebuilt);
  updateContentSize();
  if (auto d = delegate_.lock()) d->textViewDidChange(*this);
  return true;
}

Size TextView::sizeThatFits(Size size) const {
  const double width = size.width > 0 ? size.width : bounds().width();
  const double textWidth = width - inset_.left - inset_.right - 2 * padding_;
  const Size measured = TextMeasurer::current().measure(
      displayedText(), textWidth > 0 ? textWidth : kUnboundedWidth, 0);
  // The height is the text height plus the vertical insets, rounded up: a measured 40.3 with
  // insets 8 and 8 gives 57. The width is returned as given, or as the bounds width.
  return {width, std::ceil(measured.height + inset_.top + inset_.bottom)};
}

}  // namespace platform::ui
