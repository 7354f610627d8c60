/*
 * Shows and clears one inline validation error on a pair of twin forms, each step applied to both
 * through TwinForm::both. addField registers each box and text-field pair. show then borders and
 * recolours one field or all of them, opens the error icon's space and sets the message on both
 * labels, and clear reverses all three steps. scheduleClearing clears the error after a delay that
 * grows with the message length, but only if the owning screen still exists.
 */
#include "sdk/account_screens/inline_error.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/layout/twin_trees.h"
#include "platform/ui/text/utf16.h"
#include "sdk/account_screens/account_mechanics.h"

namespace sdk::account {
namespace inline_error {

// The delay is length divided by 40 characters per second, with a floor of 2 s. For example, 120
// UTF-16 units give 3 s, and 60 give 2 s instead of 1.5.
constexpr double kShortErrorDelay = 2.0;
constexpr double kCharactersPerSecond = 40.0;

template <class T, class F>
void onBoth(const InlineError::Pair<T>& pair, F&& apply) {
  platform::ui::TwinForm::both(*pair.first, *pair.second, std::forward<F>(apply));
}

}  // namespace inline_error

double errorClearingDelay(const std::string& text) {
  // Length is counted in UTF-16 units, so a character outside the basic plane counts as two.
  const double perLength =
      static_cast<double>(platform::ui::utf16Length(text)) / inline_error::kCharactersPerSecond;
  return perLength > inline_error::kShortErrorDelay ? perLength : inline_error::kShortErrorDelay;
}

InlineError::InlineError(Pair<platform::ui::Label> labels,
                         Pair<platform::ui::LayoutConstraint> iconTops,
                         Pair<platform::ui::LayoutConstraint> iconHeights)
    : labels_(labels), iconTops_(iconTops), iconHeights_(iconHeights) {}

void InlineError::addField(Pair<platform::ui::View> boxes, Pair<platform::ui::TextField> fields) {
  fields_.push_back({boxes, fields});
}

void InlineError::mark(const Field& field, bool error) {
  inline_error::onBoth(field.boxes, [error](platform::ui::View& box) {
    box.layer().borderColor = error ? kErrorColor : platform::ui::Color::clear();
    // The width is set only for an error. Clearing leaves it at 1 and makes the border clear
    // through its color.
    if (error) box.layer().borderWidth = 1;
  });
  inline_error::onBoth(field.fields, [error](platform::ui::TextField& text) {
    text.setTextColor(error ? kErrorColor : kFieldTextColor);
  });
}

void InlineError::setIcon(double top, double height) {
  inline_error::onBoth(iconTops_, [top](platform::ui::LayoutConstraint& c) { c.setConstant(top); });
  inline_error::onBoth(iconHeights_,
                       [height](platform::ui::LayoutConstraint& c) { c.setConstant(height); });
}

void InlineError::show(std::optional<std::size_t> index, const std::string& text) {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // With no index, every field is marked. An index past the end marks none, though the message
    // is still shown.
    if (!index || *index == i) mark(fields_[i], true);
  }
  // A top of 8 and a height of 12 give the icon its space. clear sets both to 0 to collapse it.
  setIcon(8, 12);
  inline_error::onBoth(labels_, [&text](platform::ui::Label& label) { label.setText(text); });
}

void InlineError::clear() {
  for (const Field& field : fields_) mark(field, false);
  setIcon(0, 0);
  inline_error::onBoth(labels_, [](platform::ui::Label& label) { label.setText(""); });
}

void InlineError::scheduleClearing(const std::weak_ptr<platform::ui::ViewController>& screen) {
  const platform::ui::Label* label = labels_.first->get();
  // Only the first label's text sets the delay. A missing label counts as empty, which gives the 2
  // s floor.
  const double delay = errorClearingDelay(label ? label->text() : std::string());
  // The error belongs to the screen: once the screen has gone, so has this.
  platform::DispatchQueue::main().after(delay, [screen, this] {
    // clear removes whatever error is showing when the delay ends, including one shown after this
    // call was scheduled.
    if (screen.lock()) clear();
  });
}

}  // namespace sdk::account
