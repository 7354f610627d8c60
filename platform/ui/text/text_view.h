// Text views: scrollable attributed text with links. A tap on a character
// that carries a link asks the delegate's textView(view, url, range,
// interaction) question; answering yes leaves the link to the system (which
// here does nothing). The view owns a "UITapGestureRecognizer" (which finds
// links and starts editing) and a long-press recogniser; switching the tap
// recogniser off switches link taps off. Editable text views take typed text
// at the end. The view keeps its content size to the laid-out text (at its
// width, with the container inset), so a long text scrolls inside it.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/text/attributed_string.h"
#include "platform/ui/views/scroll_view.h"

namespace platform::ui {

class TextView;
class TapGestureRecognizer;

enum class TextItemInteraction { InvokeDefaultAction = 0, PresentActions = 1, Preview = 2 };

struct TextViewDelegate {
  virtual ~TextViewDelegate() = default;
  // textView:shouldInteractWithURL:inRange:interaction:
  virtual bool textView(TextView& /*textView*/, const std::string& /*shouldInteractWithURL*/,
                        Range16 /*inRange*/, TextItemInteraction /*interaction*/) {
    return true;
  }
  virtual void textViewDidChange(TextView& /*textView*/) {}
};

class TextView : public ScrollView {
 public:
  explicit TextView(Rect frame = {});
  static Ref<TextView> make(Rect frame = {});

  std::string text() const;
  // Plain text with the view's font and colour (replaces attributed text).
  void setText(std::string text);
  const std::optional<AttributedString>& attributedText() const { return attributedText_; }
  void setAttributedText(std::optional<AttributedString> text);
  const Font& font() const { return font_; }
  void setFont(Font font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  Insets textContainerInset() const { return inset_; }
  void setTextContainerInset(Insets inset);
  double lineFragmentPadding() const { return padding_; }
  void setLineFragmentPadding(double padding);
  // Attributes drawn over link runs (the link colour).
  const TextAttributes& linkTextAttributes() const { return linkAttributes_; }
  void setLinkTextAttributes(TextAttributes attributes) { linkAttributes_ = std::move(attributes); }

  Weak<TextViewDelegate> delegate() const { return delegate_; }
  void setDelegate(Weak<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // The text as laid out (attributed, with the view's font and colour as
  // defaults).
  AttributedString displayedText() const;
  std::string displayText() const override { return text(); }
  // The UTF-16 index of the character at a point in the view.
  std::optional<std::size_t> characterIndexAt(Point point) const;
  // What a tap at `point` does to links; true when a link was there.
  bool tapLinkAt(Point point);
  // Typing into an editable text view (the keyboard path).
  bool typeText(const std::string& character);
  bool deleteBackward();

  bool canBecomeFirstResponder() const override { return editable_; }
  bool isTextInput() const override { return editable_; }
  Size sizeThatFits(Size size) const override;
  // Measures the text again (the installed measurer may have changed).
  void layoutSubviews() override;

 protected:
  void didChangeSize(Size oldSize) override;

 private:
  // The content size: the view's width, the text's height with the insets.
  void updateContentSize();

  std::optional<AttributedString> attributedText_;
  Font font_ = Font::systemFontOfSize(12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  bool editable_ = true;
  bool selectable_ = true;
  Insets inset_{8, 0, 8, 0};
  double padding_ = 5;
  TextAttributes linkAttributes_;
  Weak<TextViewDelegate> delegate_;
};

}  // namespace platform::ui
