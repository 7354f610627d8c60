/*
 * Implements the shared account-screen helpers declared in account_mechanics.h as free functions
 * with no state of their own; they read only the product settings, the main screen and the overlay
 * window. Screens call them piece by piece: the orientation and tree choice while laying out, the
 * validation and typing checks while the player edits, the keyboard pair from will-show and
 * will-hide observers, and the navigation helpers from back and close buttons. moveAboveKeyboard
 * and returnFromKeyboard work as a pair: the first lifts the view's centre and the second sets it
 * back to half the view's height.
 */
#include "sdk/account_screens/account_mechanics.h"

#include "platform/ui/graphics/geometry.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/keyboard.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/support/text_codec.h"
#include "sdk/include/virnel_login_callback.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_names.h"

namespace sdk::account {
namespace account_mechanics {

constexpr double kLandscapeBoxHeight = 349;
constexpr double kKeyboardAnimation = 0.5;

}  // namespace account_mechanics

unsigned supportedOrientations() {
  return static_cast<unsigned>(OrvelProduct::sharedInstance().supportedInterfaceOrientations());
}

TreeChoice chooseTree() {
  const OrvelProduct& product = OrvelProduct::sharedInstance();
  if (product.hasCallSupportedInterfaceOrientations()) {
    // The host's value decides only when the host called the orientation setter: 1 forces the
    // landscape tree and 2 the portrait tree. Any other value falls through to the screen's
    // bounds, unforced.
    if (product.interfaceOrientation() == 1) return {true, true};
    if (product.interfaceOrientation() == 2) return {false, true};
  }
  const ui::Rect bounds = ui::Screen::mainScreen().bounds();
  // A square screen, where width equals height, is not portrait here, so it gets the landscape
  // tree.
  const bool portrait = static_cast<float>(bounds.width()) < static_cast<float>(bounds.height());
  return {!portrait, false};
}

// Example: a 320-point-high screen gives 310, and a 414-point-high screen gives the fixed 349.
double landscapeBoxHeight(double screenHeight) {
  return screenHeight < account_mechanics::kLandscapeBoxHeight
             ? screenHeight - 10
             : account_mechanics::kLandscapeBoxHeight;
}

void setSubmitState(ui::Button& button, bool enabled) {
  // Border and title turn grey when the button is disabled, and the background uses the separate
  // dark disabled colour. The title colour is set for the Disabled state too, so the title looks
  // the same whichever state the button is in.
  const ui::Color edge = enabled ? kSubmitEnabledColor : kGreyColor;
  button.setBackgroundColor(enabled ? kSubmitEnabledColor : kSubmitDisabledColor);
  button.layer().borderColor = edge;
  button.layer().borderWidth = 1;
  const ui::Color title = enabled ? kFieldTextColor : kGreyColor;
  button.setTitleColor(title, ui::ControlState::Normal);
  button.setTitleColor(title, ui::ControlState::Disabled);
  button.setEnabled(enabled);
}

bool emailAndPasswordReady(const std::string& email, const std::string& password) {
  // The password counts UTF-16 units, so "abcdef" gives true and "abcde" false. The e-mail is only
  // checked for being non-empty here.
  return !email.empty() && ui::utf16Length(password) > 5;
}

std::optional<std::string> validationFailure(FieldKind kind, const std::string& text) {
  const std::size_t length = ui::utf16Length(text);
  switch (kind) {
    case FieldKind::Email:
      // Each failing case returns an English text-table key, not display text. Example: the code
      // "12" has length 2 and fails, while "123" passes.
      if (length > 4 && isValidateEmail(text)) return std::nullopt;
      return "Please use the correct email format!";
    case FieldKind::Password:
      if (length > 5) return std::nullopt;
      return "Psst... Your password must be at least 6 characters!";
    case FieldKind::Code:
      if (length > 2) return std::nullopt;
      return "Alas! Your verification code is incorrect. Let's try again!";
  }
  // Reached only for a FieldKind value outside the three enumerators, which then passes.
  return std::nullopt;
}

std::optional<ValidationFailure> firstValidationFailure(
    const std::vector<std::pair<FieldKind, std::string>>& form) {
  // The first failure in form order wins. With an empty e-mail and a short password, only the
  // e-mail's key comes back, with index 0. An empty form yields nothing.
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (auto key = validationFailure(form[i].first, form[i].second)) {
      return ValidationFailure{i, *key};
    }
  }
  return std::nullopt;
}

bool typingAllowed(const std::string& current, ui::Range16 range, const std::string& replacement,
                   bool refusesSpace) {
  // Only a replacement that is exactly one space is refused; a pasted text containing spaces still
  // goes in.
  if (refusesSpace && replacement == " ") return false;
  // At the 50-unit cap an insertion (empty range) is refused, but a change with range.length > 0
  // still goes in, so a full field stays editable.
  return ui::utf16Length(current) < kTypingCap || range.length > 0;
}

std::optional<float> keyboardCentreY(float viewHeight, float keyboardHeight, float clearance) {
  // free is the room between the view's middle and the keyboard's top, clamped at 0. Example: view
  // 400, keyboard 150 gives free = 50. With clearance 100 the centre moves to 200 - 50 = 150; with
  // clearance 40 nothing moves.
  float free = viewHeight / 2.0f - keyboardHeight;
  if (free <= 0) free = 0;
  if (clearance <= free) return std::nullopt;
  return viewHeight / 2.0f - (clearance - free);
}

void moveAboveKeyboard(ui::View& view, const platform::Notification& notification,
                       float clearance) {
  const platform::Value* end = notification.userInfo.get(ui::kKeyboardFrameEndUserInfoKey);
  // A notification without a readable end frame counts as a zero-height keyboard. The view then
  // moves only when the clearance exceeds half its height.
  const std::optional<ui::Rect> frame = end ? ui::rectFromValue(*end) : std::nullopt;
  const float keyboard = frame ? static_cast<float>(frame->height()) : 0.0f;
  const auto y = keyboardCentreY(static_cast<float>(view.frame().height()), keyboard, clearance);
  if (!y) return;
  const double x = view.center().x;
  // x is read before the animation, so only the vertical position changes.
  ui::View::animateWithDuration(account_mechanics::kKeyboardAnimation, [&view, x, y] {
    view.setCenter({x, static_cast<double>(*y)});
  });
}

void returnFromKeyboard(ui::View& view) {
  const double x = view.center().x;
  // The resting centre is computed from the view's height, not from a stored position.
  const double y = view.frame().height() / 2;
  ui::View::animateWithDuration(account_mechanics::kKeyboardAnimation, [&view, x, y] {
    view.setCenter({x, y});
  });
}

void flipPasswordVisibility(ui::Button& pressed, ui::Button* twin, ui::TextField* field,
                            ui::TextField* twinField) {
  // The new state is the inverse of the pressed button's own. The twin and the fields are set to
  // that value rather than flipped, so all four end up agreeing. Selected means the text is
  // hidden.
  const bool hidden = !pressed.isSelected();
  pressed.setSelected(hidden);
  if (twin) twin->setSelected(hidden);
  if (field) field->setSecureTextEntry(hidden);
  if (twinField) twinField->setSecureTextEntry(hidden);
}

void navigateBack(ui::ViewController& screen) {
  ui::NavigationController* navigation = screen.navigationController();
  // With no navigation controller, or only this screen on the stack, there is nothing to pop back
  // to, so the whole overlay window closes instead.
  if (!navigation || navigation->viewControllers().size() < 2) {
    OrvelsWindow::sharedInstance().dissmissWindow();
    return;
  }
  navigation->popViewControllerAnimated(false);
}

void navigateBackToRoot(ui::ViewController& screen) {
  ui::NavigationController* navigation = screen.navigationController();
  if (!navigation || navigation->viewControllers().size() < 2) {
    OrvelsWindow::sharedInstance().dissmissWindow();
    return;
  }
  // The first bind screen in viewControllers() order is the target. Without one, the stack falls
  // back to its root.
  for (const auto& controller : navigation->viewControllers()) {
    if (controller->className() == screen_name::kBind) {
      navigation->popToViewController(controller.get(), false);
      return;
    }
  }
  navigation->popToRootViewControllerAnimated(false);
}

void dismissCancellingLogin() {
  OrvelsWindow::sharedInstance().dissmissWindow();
  auto delegate = TolvennCallbackHelper::sharedInstance().loginDelegate();
  // Only a delegate that implements the cancel callback is told. Any other delegate, or none, gets
  // nothing after the window closes.
  if (auto* cancel = dynamic_cast<VirnelUserCancelLoginCallback*>(delegate.get())) {
    const GameCallTiming timing;
    cancel->userCancelLogin();
  }
}

}  // namespace sdk::account
