/*
 * Single-line text field control that holds the text, placeholder and font. Keyboard edits go
 * through one path: it asks the delegate, replaces a UTF-16 range and sends editing-changed.
 * Becoming and resigning first responder set the editing and replace-on-insert flags. Every change
 * to the text or the clear-button mode decides the clear button's visibility again. The clear
 * button is a private subview kept at the right edge, and its tap finds the field through its
 * superview. The intrinsic size is one line of the text or placeholder, measured by the installed
 * measurer.
 */
#include "platform/ui/text/text_field.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/text/text_measurer.h"

namespace platform::ui {

TextField::TextField(Rect frame) : Control(frame), clearButton_(std::make_shared<Button>()) {
  clearButton_->setPrivatePart(true);
  clearButton_->setHidden(true);
  clearButton_->setAccessibilityLabel("Clear text");
  // The action captures nothing and finds the field through the button's superview at tap time, so
  // the button holds no reference to the field. It takes focus before clearing, so the delegate
  // sees an editing field.
  clearButton_->addTarget(
      nullptr,
      [](Control& button) {
        auto* field = dynamic_cast<TextField*>(button.superview());
        if (!field) return;
        if (!field->isFirstResponder()) field->becomeFirstResponder();
        field->clear();
      },
      ControlEvent::TouchUpInside, "clear");
  addSubview(clearButton_);
  // Lays out the clear button for the frame given at construction.
  didChangeSize({});
}

Ref<TextField> TextField::make(Rect frame) {
  return std::make_shared<TextField>(frame);
}

void TextField::setText(std::string text) {
  text_ = std::move(text);
  updateClearButton();
  invalidateIntrinsicContentSize();
}

void TextField::setPlaceholder(std::string placeholder) {
  placeholder_ = std::move(placeholder);
  // Setting a plain placeholder drops any attributed one, so the two never disagree.
  attributedPlaceholder_.reset();
  invalidateIntrinsicContentSize();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
  attributedPlaceholder_ = std::move(placeholder);
  // placeholder_ keeps the attributed placeholder's plain string, or is empty when reset, so
  // measuring and placeholder() see the same text.
  placeholder_ = attributedPlaceholder_ ? attributedPlaceholder_->string() : std::string();
  invalidateIntrinsicContentSize();
}

void TextField::setFont(Font font) {
  if (font == font_) return;
  font_ = std::move(font);
  invalidateIntrinsicContentSize();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
  clearButtonMode_ = mode;
  updateClearButton();
}

void TextField::insertText(const std::string& text) {
  // This flag is armed by didBecomeFirstResponder and is used up by one insertion; no delegate is
  // asked.
  if (replaceOnInsert_) {
    replaceOnInsert_ = false;
    text_ = text;
  } else {
    text_ += text;
  }
  updateClearButton();
  sendActionsForControlEvents(ControlEvent::EditingChanged);
}

bool TextField::applyKeyboardChange(Range16 range, const std::string& replacement) {
  // Holds a strong reference so that the delegate or an editing-changed target can drop the field
  // without destroying it mid-call.
  Ref<Object> keep = refOf(static_cast<Object*>(this));
  if (auto delegate = delegate_.lock()) {
    if (!delegate->textField(*this, range, replacement)) return false;
  }
  text_ = replaceCharactersInRange(text_, range, replacement);
  replaceOnInsert_ = false;
  updateClearButton();
  sendActionsForControlEvents(ControlEvent::EditingChanged);
  return true;
}

bool TextField::typeText(const std::string& character) {
  const std::size_t length = utf16Length(text_);
  // When the flag is armed, the typed character replaces everything. For text "abc" the range is
  // (0,3); otherwise it is (3,0), an append.
  const Range16 range = replaceOnInsert_ ? Range16{0, length} : Range16{length, 0};
  return applyKeyboardChange(range, character);
}

bool TextField::deleteBackward() {
  const std::size_t length = utf16Length(text_);
  if (length == 0) return false;
  if (replaceOnInsert_) return applyKeyboardChange({0, length}, "");
  const auto points = decodeUtf8(text_);
  // Code points from U+10000 up take two UTF-16 units. A 3-unit text ending in U+1F600 deletes
  // range (1,2), the whole pair and not half of it.
  const std::size_t last = points.back() >= 0x10000 ? 2 : 1;
  return applyKeyboardChange({length - last, last}, "");
}

bool TextField::replaceText(Range16 range, const std::string& replacement) {
  const std::size_t length = utf16Length(text_);
  // Clamps out-of-range input: location 10 on a 4-unit text becomes 4 with length 0, an insertion
  // at the end.
  range.location = std::min(range.location, length);
  range.length = std::min(range.length, length - range.location);
  return applyKeyboardChange(range, replacement);
}

void TextField::pressReturn() {
  Ref<Object> keep = refOf(static_cast<Object*>(this));
  // The delegate's answer is ignored and the field stays first responder.
  if (auto delegate = delegate_.lock()) delegate->textFieldShouldReturn(*this);
}

bool TextField::clear() {
  Ref<Object> keep = refOf(static_cast<Object*>(this));
  if (auto delegate = delegate_.lock()) {
    if (!delegate->textFieldShouldClear(*this)) return false;
  }
  text_.clear();
  replaceOnInsert_ = false;
  updateClearButton();
  sendActionsForControlEvents(ControlEvent::EditingChanged);
  return true;
}

void TextField::handleTap(Point /*point*/) {
  if (!isFirstResponder()) becomeFirstResponder();
}

bool TextField::shouldBecomeFirstResponder() {
  if (auto delegate = delegate_.lock()) return delegate->textFieldShouldBeginEditing(*this);
  return true;
}

bool TextField::shouldResignFirstResponder() {
  if (auto delegate = delegate_.lock()) return delegate->textFieldShouldEndEditing(*this);
  return true;
}

void TextField::didBecomeFirstResponder() {
  Ref<Object> keep = refOf(static_cast<Object*>(this));
  editing_ = true;
  // Only a secure field that already has text arms replace-on-insert.
  replaceOnInsert_ = secure_ && !text_.empty();
  updateClearButton();
  if (auto delegate = delegate_.lock()) delegate->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEvent::EditingDidBegin);
}

void TextField::didResignFirstResponder() {
  Ref<Object> keep = refOf(static_cast<Object*>(this));
  editing_ = false;
  replaceOnInsert_ = false;
  updateClearButton();
  if (auto delegate = delegate_.lock()) delegate->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEvent::EditingDidEnd);
}

void TextField::updateClearButton() {
  bool show = false;
  switch (clearButtonMode_) {
    case TextFieldViewMode::Never:
      show = false;
      break;
    case TextFieldViewMode::WhileEditing:
      show = editing_;
      break;
    case TextFieldViewMode::UnlessEditing:
      show = !editing_;
      break;
    case TextFieldViewMode::Always:
      show = true;
      break;
  }
  // An empty text hides the button whatever the mode.
  clearButton_->setHidden(!(show && !text_.empty()));
}

void TextField::didChangeSize(Size /*oldSize*/) {
  const Rect b = bounds();
  // A square of at most 30 points, centred vertically at the right edge. Bounds of 200x44 give the
  // frame (170,7,30,30).
  const double side = std::min(b.height(), 30.0);
  clearButton_->setFrame({b.width() - side, (b.height() - side) / 2, side, side});
}

Size TextField::intrinsicContentSize() const {
  const std::string& shown = text_.empty() ? placeholder_ : text_;
  TextAttributes attributes;
  attributes.font = font_;
  const Size measured = TextMeasurer::current().measure(
      AttributedString(shown.empty() ? " " : shown, attributes), kUnboundedWidth, 1);
  return {std::ceil(measured.width), std::ceil(measured.height)};
}

}  // namespace platform::ui
