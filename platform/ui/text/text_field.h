// Single-line text fields.
//
// - Programmatic setText() asks no delegate and sends no event.
// - Keyboard input (the simulator's type, backspace, return) asks the
//   delegate's textField(field, range, replacement) question with UTF-16
//   ranges: typing asks (length, 0) with the character, backspace
//   (length - n, n) for the last character with "" ; on yes the change is
//   made and editing-changed is sent.
// - Secure fields: one that becomes first responder with text is set to
//   replace its whole text on the next insertion (typing then asks with
//   range (0, length)). insertText() with that flag set replaces the whole
//   text and clears the flag, so insertText(text()) at begin-editing keeps
//   the text and later typing appends; insertText() asks no delegate.
// - Return asks textFieldShouldReturn; the field does not resign by itself.
// - The clear button is a real button (the private "_clearButton"), shown by
//   the clear-button mode while there is text; a tap asks
//   textFieldShouldClear, empties the text and sends editing-changed.
// Main thread only; the delegate is called on it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/text/attributed_string.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/control.h"

namespace platform::ui {

class TextField;

struct TextFieldDelegate {
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& /*textField*/) { return true; }
  virtual void textFieldDidBeginEditing(TextField& /*textField*/) {}
  virtual bool textFieldShouldEndEditing(TextField& /*textField*/) { return true; }
  virtual void textFieldDidEndEditing(TextField& /*textField*/) {}
  // textField:shouldChangeCharactersInRange:replacementString:
  virtual bool textField(TextField& /*textField*/, Range16 /*shouldChangeCharactersInRange*/,
                         const std::string& /*replacementString*/) {
    return true;
  }
  virtual bool textFieldShouldReturn(TextField& /*textField*/) { return true; }
  virtual bool textFieldShouldClear(TextField& /*textField*/) { return true; }
};

enum class TextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

class TextField : public Control {
 public:
  explicit TextField(Rect frame = {});
  static Ref<TextField> make(Rect frame = {});

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  const std::optional<AttributedString>& attributedPlaceholder() const {
    return attributedPlaceholder_;
  }
  void setAttributedPlaceholder(std::optional<AttributedString> placeholder);
  const Font& font() const { return font_; }
  // Like the text and placeholder, the font changes the intrinsic size.
  void setFont(Font font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure) { secure_ = secure; }
  TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(TextFieldViewMode mode);
  // Kept only: no part reads them.
  int keyboardType = 0;
  int returnKeyType = 0;

  Weak<TextFieldDelegate> delegate() const { return delegate_; }
  void setDelegate(Weak<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

  // The clear button (the platform's private "_clearButton").
  Button& clearButton() { return *clearButton_; }
  bool isEditing() const { return editing_; }
  // True while a secure field will replace its text on the next insertion.
  bool replacesOnNextInsertion() const { return replaceOnInsert_; }

  // insertText: (see above).
  void insertText(const std::string& text);

  // Keyboard input, as the simulator's keyboard sends it. Each returns
  // whether the text changed.
  bool typeText(const std::string& character);
  bool deleteBackward();
  // Replaces a range, as a paste over a selection does.
  bool replaceText(Range16 range, const std::string& replacement);
  void pressReturn();
  // What a tap on the clear button does.
  bool clear();

  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool isTextInput() const override { return true; }
  std::string displayText() const override { return text_; }
  void handleTap(Point point) override;
  Size intrinsicContentSize() const override;

 protected:
  bool shouldBecomeFirstResponder() override;
  bool shouldResignFirstResponder() override;
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  void didChangeSize(Size oldSize) override;

 private:
  bool applyKeyboardChange(Range16 range, const std::string& replacement);
  void updateClearButton();

  std::string text_;
  std::string placeholder_;
  std::optional<AttributedString> attributedPlaceholder_;
  Font font_ = Font::systemFontOfSize(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  bool secure_ = false;
  TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
  Weak<TextFieldDelegate> delegate_;
  Ref<Button> clearButton_;
  bool editing_ = false;
  bool replaceOnInsert_ = false;
};

}  // namespace platform::ui
