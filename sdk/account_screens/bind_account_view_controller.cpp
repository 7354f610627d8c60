/*
 * Runs the first screen of a password reset. The player types an e-mail address, which is
 * validated, stored as the last address and checked with the account service; a registered address
 * opens the second step with it. buildInterface lays out the card. viewDidLoad fills in the texts,
 * pre-fills the stored address when type is 0, and subscribes to keyboard notifications that the
 * destructor removes. onCheckReply handles the check's reply: session handling, transport
 * failures, refusals or the bind value can each stop the flow with an inline error, which
 * hideTipInfo clears after a delay.
 */
#include "sdk/account_screens/bind_account_view_controller.h"

#include <memory>

#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/text/keyboard.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/forgot_password_layout.h"
#include "sdk/account_screens/inline_error.h"
#include "sdk/account_screens/reply_boxes.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"

namespace sdk {
namespace ui = platform::ui;
namespace forgot = account::forgot;
using A = ui::LayoutAttribute;

namespace bind_account_screen {

using C = BindAccountViewController;

// Both texts are keys passed through tr before display.
constexpr const char* kTitleText = "Forgot Password";
constexpr const char* kNotRegisteredText =
    "This email is not registered with Velmora yet! Let's try another one!";
// The card's top lies this far above the screen's middle.
constexpr double kCardAboveCentre = 110;

// A 40007 refusal ends the session only while a user is logged in.
const ReplyOptions kSessionOptions{true};

// Builds one tree: frame, header, address box, its error line, Next 24 points below that line, and
// the close button.
ui::Ref<ui::View> buildInterface(ui::ScreenBuilder& b) {
  auto [root, card] = forgot::buildFrame(b, &C::mainView, kCardAboveCentre);
  // Tapping the background ends editing and dismisses the keyboard.
  b.tapAction(*root, "viewEndEdit", &C::viewEndEdit);
  auto title = forgot::addHeader(b, *card, &C::titleLabel, &C::backBtn, &C::actionOnBackBtn);

  auto box = forgot::addBox(b, *card, &C::accountView);
  pinSides(*box, *card, forgot::kInset);
  ui::constrain(*box, A::Top, title.get(), A::Bottom, 16);
  forgot::addField(b, *box, &C::accountTextField, false, 8, &C::actionOnTextFieldChanged);

  auto error =
      forgot::addErrorLine(b, *card, *box, &C::errorLabel, &C::errorImageTop, &C::errorImageHeight);
  forgot::addSubmit(b, *card, *error, 24, &C::nextBtn, "actionOnNextBtn:", &C::actionOnNextBtn);
  forgot::addCloseButton(b, *root, &C::closeBtn, &C::actionOnCloseBtn);
  return root;
}

}  // namespace bind_account_screen

// type decides at load whether the stored address is filled in, and is passed on to the second
// step.
BindAccountViewController::BindAccountViewController(long long type)
    : ViewController(kInterfaceName, "KQBundle.bundle"), type_(type) {}

BindAccountViewController::~BindAccountViewController() {
  // Removes the keyboard observers, whose lambdas capture this as a raw pointer.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

unsigned BindAccountViewController::supportedInterfaceOrientations() const {
  return account::supportedOrientations();
}

// Given a dictionary with a bindval entry, this returns that entry's description. A null payload,
// a payload that is not a dictionary, or a missing entry gives "0".
std::string BindAccountViewController::bindValue(const platform::Value* payload) {
  const platform::Value* value =
      payload && payload->isDictionary() ? payload->get("bindval") : nullptr;
  return value ? platform::describe(value) : "0";
}

bool BindAccountViewController::meansNotRegistered(const std::string& bindValue) {
  // Compares the integer value, so bindValue's "0" fallback lets the flow go on to the second
  // step.
  return platform::Value(bindValue).integerValue() == 1;
}

// ---- loading --------------------------------------------------------------------

void BindAccountViewController::viewDidLoad() {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, ui::kKeyboardWillShowNotification,
                     [this](const platform::Notification& n) { keyboardwillShow(n); });
  center.addObserver(this, ui::kKeyboardWillHideNotification,
                     [this](const platform::Notification& n) { keyboardwillHide(n); });
  // The box starts with no visible border until an error marks it.
  accountView->layer().borderColor = ui::Color::clear();
  titleLabel->setText(tr(bind_account_screen::kTitleText));
  accountTextField->setAttributedPlaceholder(forgot::greyPlaceholder(tr("Enter email address...")));
  // Only type 0 pre-fills the field with the stored address; other types start with an empty
  // field.
  if (type_ == 0) {
    if (auto last = platform::UserDefaults::standard().stringForKey(kLastEmailKey)) {
      accountTextField->setText(*last);
    }
  }
  nextBtn->setTitle(tr("Next"), ui::ControlState::Normal);
  // Sets Next for the text just filled in: enabled only when an address was pre-filled.
  actionOnTextFieldChanged(accountTextField.get());
}

// ---- the check ------------------------------------------------------------------

void BindAccountViewController::actionOnTextFieldChanged(ui::Object* /*sender*/) {
  // Next only needs a non-empty field; the full address check waits for the tap.
  account::setSubmitState(*nextBtn, !accountTextField->text().empty());
}

void BindAccountViewController::actionOnNextBtn(ui::Object* /*sender*/) {
  // Ends editing first, so the keyboard is gone before an error or the wait box appears.
  endEditing();
  const std::string email = accountTextField->text();
  if (auto failure = account::validationFailure(account::FieldKind::Email, email)) {
    showInlineError(tr(failure->c_str()));
    return;
  }
  // The address is stored and synced before the check, so even an address the service rejects
  // becomes the next pre-fill.
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObject(kLastEmailKey, platform::Value(email));
  defaults.synchronize();

  auto boxes = account::ReplyBoxes::showWait({mainView.get()});
  // The check keeps the screen alive until its reply has been handled.
  auto self = std::static_pointer_cast<BindAccountViewController>(ui::refOf(this));
  OrvelsNetManager::sharedInstance().checkAccountIsExist(
      email, [self, boxes](const RequestResult& result) {
        if (self) self->onCheckReply(ServiceReply::check(result), *boxes);
      });
}

void BindAccountViewController::onCheckReply(const ServiceReply& reply,
                                             account::ReplyBoxes& boxes) {
  // The wait boxes close first, so no reply path leaves them covering an error or the next screen.
  boxes.dismiss();
  if (applyReplyOptions(reply, bind_account_screen::kSessionOptions)) return;
  if (const auto* failure = reply.transportFailure()) {
    showInlineError(failure->text);
    return;
  }
  if (const auto* refusal = reply.refusal()) {
    showInlineError(refusal->message);
    return;
  }
  const ReplyPayload* payload = reply.payload();
  // The data may be missing. Then bindValue gets null and returns "0", meansNotRegistered is
  // false, and the second step opens.
  const platform::Value* data = payload && payload->data ? &*payload->data : nullptr;
  if (meansNotRegistered(bindValue(data))) {
    showInlineError(tr(bind_account_screen::kNotRegisteredText));
    return;
  }
  openSecondStep();
}

void BindAccountViewController::openSecondStep() {
  ScreenRequest request;
  request.type = type_;
  request.text = accountTextField->text();
  auto next = SdkScreens::shared().make(screen_name::kForgotPasswordSecond, request);
  // The push happens only when the registry made a screen and a navigation controller exists.
  if (next && navigationController()) navigationController()->pushViewController(next, false);
}

// ---- the inline error -------------------------------------------------------------

void BindAccountViewController::showInlineError(const std::string& text) {
  // Marks the box, shows the line, then schedules both to clear.
  forgot::markField(accountView.get(), accountTextField.get(), true);
  forgot::ErrorLine{&errorLabel, &errorImageTop, &errorImageHeight}.show(text);
  hideTipInfo();
}

void BindAccountViewController::clearInlineError() {
  forgot::markField(accountView.get(), accountTextField.get(), false);
  forgot::ErrorLine{&errorLabel, &errorImageTop, &errorImageHeight}.close();
}

void BindAccountViewController::hideTipInfo() {
  // The delay depends on the text now shown; the weak capture drops the clearing if the screen has
  // gone.
  const double delay = account::errorClearingDelay(errorLabel ? errorLabel->text() : "");
  platform::DispatchQueue::main().after(delay, [weak = ui::weakOf(this)] {
    if (auto self = weak.lock()) self->clearInlineError();
  });
}

// ---- editing --------------------------------------------------------------------

void BindAccountViewController::endEditing() {
  // Acts only on a view that is already loaded.
  if (isViewLoaded()) view().endEditing(true);
}

void BindAccountViewController::viewEndEdit(ui::Object* /*sender*/) {
  endEditing();
}

bool BindAccountViewController::textField(ui::TextField& field, ui::Range16 range,
                                          const std::string& replacement) {
  // Spaces are always refused in the address field.
  return account::typingAllowed(field.text(), range, replacement, true);
}

bool BindAccountViewController::textFieldShouldReturn(ui::TextField& field) {
  // Return closes the keyboard without submitting.
  field.resignFirstResponder();
  return true;
}

void BindAccountViewController::keyboardwillShow(const platform::Notification& notification) {
  // Passes this screen's smaller clearance to moveAboveKeyboard; keyboardwillHide puts the view
  // back.
  account::moveAboveKeyboard(view(), notification, kKeyboardClearance);
}

void BindAccountViewController::keyboardwillHide(const platform::Notification& /*notification*/) {
  account::returnFromKeyboard(view());
}

// ---- alerts and navigation ----------------------------------------------------------

void BindAccountViewController::alertDidDismiss(OrvelsAlertView& /*alertView*/) {}

void BindAccountViewController::orvelsAlertView(OrvelsAlertView& alertView,
                                                long /*clickedButtonAtIndex*/) {
  // Any button removes the alert from its superview.
  alertView.removeFromSuperview();
}

void BindAccountViewController::actionOnBackBtn(ui::Object* /*sender*/) {
  auto self = ui::refOf(this);  // the pop may let go of this screen
  endEditing();
  account::navigateBack(*this);
}

void BindAccountViewController::actionOnCloseBtn(ui::Object* /*sender*/) {
  // Holds the screen while going to root, since that may release it.
  auto self = ui::refOf(this);
  endEditing();
  backToRoot();
}

void BindAccountViewController::backToRoot() {
  account::navigateBackToRoot(*this);
}

void registerBindAccountScreen() {
  SdkScreens::shared().registerScreen(
      screen_name::kForgotPassword, bind_account_screen::buildInterface,
      [](const ScreenRequest& request) {
        // Only the request's type is used; this step needs no text.
        return std::make_shared<BindAccountViewController>(request.type);
      });
}

}  // namespace sdk
