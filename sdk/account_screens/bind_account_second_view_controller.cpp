/*
 * Runs the second screen of a password reset. The player asks for a verification code for the
 * address passed in from the earlier step, then sends that code with a new password.
 * buildInterface lays out the screen once and registerBindAccountSecondScreen registers it.
 * viewDidLoad fills in the texts and subscribes to keyboard and countdown notifications, which the
 * destructor removes. The send-code button starts a shared countdown before its request; tick and
 * end notifications redraw the button. Replies reach onCodeReply and onResetReply through weak
 * references, and any inline error they show is cleared later by hideTipInfo.
 */
#include "sdk/account_screens/bind_account_second_view_controller.h"

#include <memory>
#include <utility>

#include "platform/foundation/dispatch.h"
#include "platform/ui/text/keyboard.h"
#include "platform/ui/text/utf16.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/forgot_password_layout.h"
#include "sdk/account_screens/inline_error.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/service_error_ids.h"
#include "sdk/ui/time_count_manager.h"

namespace sdk {
namespace ui = platform::ui;
namespace forgot = account::forgot;
using A = ui::LayoutAttribute;

namespace bind_account_second_screen {

using C = BindAccountSecondViewController;

// Each text below is a key passed through tr before display; kSendCodeText is used both at load
// and when a countdown ends, so the button reads the same in both states.
constexpr const char* kTitleText = "Forgot Password";
constexpr const char* kCodeTipText =
    "Tap \"Send Code\" to send a verification code. Check your email inbox including your spam "
    "folder.";
constexpr const char* kSendCodeText = "Send Code";
constexpr const char* kWrongCodeText =
    "Alas! Your verification code is incorrect. Let's try again!";
constexpr const char* kSuccessText = "Successfully!";
// Every countdown step on this screen names this slot: the start, the check at load, the tick and
// end notification names and the cancel. They must all stay on the same slot or the button will
// follow another countdown.
constexpr std::int64_t kSlot = TimeCountManager::kResetPassword;
constexpr double kCardAboveCentre = 170;
// Sets the send-code button's width and, with the 8-point gap at the box's trailing edge, how far
// the code box stops short of the card's inset.
constexpr double kCodeButtonWidth = 116;
// Counted in UTF-16 units by actionOnTextFieldChanged: with a code typed, a five-letter password
// keeps Submit off and a six-letter one turns it on.
constexpr std::size_t kPasswordMinimum = 6;

// A 40007 refusal ends the session only while a user is logged in.
const ReplyOptions kSessionOptions{true};

// Lays out the code row under above: the code box, the send-code button to its right and the
// code's error line. It returns that line's label so the password row can hang below it.
ui::Ref<ui::Label> buildCodeRow(ui::ScreenBuilder& b, ui::View& card, ui::View& above) {
  auto box = forgot::addBox(b, card, &C::codeView);
  ui::constrain(*box, A::Top, &above, A::Bottom, forgot::kRowGap);
  ui::constrain(*box, A::Leading, &card, A::Leading, forgot::kInset);
  // The box ends kInset + 116 + 8 points before the card's trailing edge, leaving room for the
  // button (kInset from the edge, 116 wide) plus an 8-point gap.
  ui::constrain(*box, A::Trailing, &card, A::Trailing, -(forgot::kInset + kCodeButtonWidth + 8));
  forgot::addField(b, *box, &C::codeTextField, false, 8, &C::actionOnTextFieldChanged);

  // The send-code button: a view with a tap action, drawn ready to send.
  auto button = b.outlet(&C::codeBtnView, ui::View::make());
  button->setBackgroundColor(account::kSubmitEnabledColor);
  button->layer().borderColor = account::kSubmitEnabledColor;
  button->layer().borderWidth = 1;
  button->layer().cornerRadius = 4;
  b.tapAction(*button, "actionOnCodeBtn:", &C::actionOnCodeBtn);
  card.addSubview(button);
  ui::constrain(*button, A::Trailing, &card, A::Trailing, -forgot::kInset);
  // The button is centred vertically on the box, whatever height addBox gives it.
  ui::constrain(*button, A::CenterY, box.get(), A::CenterY);
  ui::constrain(*button, A::Width, kCodeButtonWidth);
  ui::constrain(*button, A::Height, forgot::kFieldHeight);

  // codeLabel carries the button's whole state: "Send Code" when idle and the countdown text while
  // counting.
  auto label = b.outlet(&C::codeLabel, makeLabel(12, account::kFieldTextColor, 2, true));
  label->setTextAlignment(ui::TextAlignment::Center);
  button->addSubview(label);
  ui::pinEdges(*label, *button, 2);
  // Its text is set, but this layout shows the state on codeLabel alone.
  auto resend = b.outlet(&C::resendLabel, makeLabel(11, forgot::kBodyColor));
  resend->setHidden(true);
  button->addSubview(resend);
  ui::pinEdges(*resend, *button, 2);

  // The error line's label and its top and height constraints become outlets, so ErrorLine can
  // open and close the line later from those three handles.
  return forgot::addErrorLine(b, card, *box, &C::codeErrorLabel, &C::codeErrorImageTop,
                              &C::codeErrorImageHeight);
}

// Lays out the password box under above, with the eye toggle inside it and the tip and general
// error line beneath. It returns the error label for Submit to hang from.
ui::Ref<ui::Label> buildPasswordRow(ui::ScreenBuilder& b, ui::View& card, ui::View& above) {
  auto box = forgot::addBox(b, card, &C::passwordView);
  pinSides(*box, card, forgot::kInset);
  ui::constrain(*box, A::Top, &above, A::Bottom, 10);
  forgot::addField(b, *box, &C::passwordTextField, true, 44, &C::actionOnTextFieldChanged);

  auto eye = b.outlet(&C::showPasswordBtn, ui::Button::make());
  eye->setImage(orvelImgWithNamed("icon_eye_open"), ui::ControlState::Normal);
  eye->setImage(orvelImgWithNamed("icon_eye_closed"), ui::ControlState::Selected);
  eye->setSelected(true);  // selected: the password is hidden
  b.action(*eye, "actionOnShowPasswordBtn:", &C::actionOnShowPasswordBtn);
  box->addSubview(eye);
  ui::constrain(*eye, A::Trailing, box.get(), A::Trailing, -4);
  ui::constrain(*eye, A::CenterY, box.get(), A::CenterY);
  ui::constrain(*eye, A::Width, 36);
  ui::constrain(*eye, A::Height, 36);

  // The tip sits 6 points under the box; the general error line is attached below the tip, not
  // below the box.
  auto tip = b.outlet(&C::passwordTipLabel, makeLabel(12, account::kGreyColor, 0));
  card.addSubview(tip);
  pinSides(*tip, card, forgot::kInset);
  ui::constrain(*tip, A::Top, box.get(), A::Bottom, 6);
  return forgot::addErrorLine(b, card, *tip, &C::errorLabel, &C::errorImageTop,
                              &C::errorImageHeight);
}

// Each row is constrained to the bottom of the one before (title, tip, code row, password row,
// Submit), so reordering means changing the above arguments passed along.
ui::Ref<ui::View> buildInterface(ui::ScreenBuilder& b) {
  auto [root, card] = forgot::buildFrame(b, &C::mainView, kCardAboveCentre);
  // Tapping anywhere on the background ends editing and so dismisses the keyboard.
  b.tapAction(*root, "viewEndEdit", &C::viewEndEdit);
  auto title = forgot::addHeader(b, *card, &C::titleLabel, &C::backBtn, &C::actionOnBackBtn);

  auto tip = b.outlet(&C::codeTipLabel, makeLabel(12, forgot::kBodyColor, 0));
  card->addSubview(tip);
  pinSides(*tip, *card, forgot::kInset);
  ui::constrain(*tip, A::Top, title.get(), A::Bottom, 4);

  auto codeError = buildCodeRow(b, *card, *tip);
  auto error = buildPasswordRow(b, *card, *codeError);
  forgot::addSubmit(b, *card, *error, 14, &C::sureBtn, "actionOnSureBtn:", &C::actionOnSureBtn);
  forgot::addCloseButton(b, *root, &C::closeBtn, &C::actionOnCloseBtn);
  return root;
}

}  // namespace bind_account_second_screen

// account is the address that every code request and the reset are sent for.
BindAccountSecondViewController::BindAccountSecondViewController(long long type,
                                                                 std::string account)
    : ViewController(kInterfaceName, "KQBundle.bundle"),
      type_(type),
      account_(std::move(account)) {}

// The observer lambdas capture this as a raw pointer, so removing them here keeps any notification
// from reaching a destroyed screen.
BindAccountSecondViewController::~BindAccountSecondViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

unsigned BindAccountSecondViewController::supportedInterfaceOrientations() const {
  return account::supportedOrientations();
}

// ---- loading --------------------------------------------------------------------

void BindAccountSecondViewController::viewDidLoad() {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, ui::kKeyboardWillShowNotification,
                     [this](const platform::Notification& n) { keyboardwillShow(n); });
  center.addObserver(this, ui::kKeyboardWillHideNotification,
                     [this](const platform::Notification& n) { keyboardwillHide(n); });

  // Both boxes start with no visible border; markField changes them only when an error is shown.
  codeView->layer().borderColor = ui::Color::clear();
  passwordView->layer().borderColor = ui::Color::clear();
  titleLabel->setText(tr(bind_account_second_screen::kTitleText));
  codeTipLabel->setText(tr(bind_account_second_screen::kCodeTipText));
  passwordTextField->setAttributedPlaceholder(
      forgot::greyPlaceholder(tr("Please enter password...")));
  codeTextField->setAttributedPlaceholder(forgot::greyPlaceholder(tr("Verification Code...")));
  codeLabel->setText(tr(bind_account_second_screen::kSendCodeText));
  resendLabel->setText(tr("Resend"));
  passwordTipLabel->setText(tr("Create a password for your next login."));
  // A countdown started by an earlier showing goes on: the view shows again
  // with the next tick.
  if (TimeCountManager::shareManager().timeIsCounting(bind_account_second_screen::kSlot))
    codeBtnView->setHidden(true);
  sureBtn->setTitle(tr("Submit"), ui::ControlState::Normal);

  // While counting, each tick redraws the button with the time left; the end notification restores
  // the idle look.
  center.addObserver(this,
                     TimeCountManager::tickNotificationName(bind_account_second_screen::kSlot),
                     [this](const platform::Notification& n) { countingConfigCodeLabel(n); });
  center.addObserver(this, TimeCountManager::endNotificationName(bind_account_second_screen::kSlot),
                     [this](const platform::Notification& n) { endTimeConfigCodeLabel(n); });
  // Runs the readiness check once for the empty fields, so Submit starts disabled.
  actionOnTextFieldChanged(codeTextField.get());
}

// Both text fields call this on every change. Submit is ready only when the password has at least
// kPasswordMinimum UTF-16 units and the code is non-empty; for example, code "1234" with "abcde"
// stays off, and with "abcdef" turns on.
void BindAccountSecondViewController::actionOnTextFieldChanged(ui::Object* /*sender*/) {
  const bool ready =
      ui::utf16Length(passwordTextField->text()) >= bind_account_second_screen::kPasswordMinimum &&
      !codeTextField->text().empty();
  account::setSubmitState(*sureBtn, ready);
}

// ---- the code -------------------------------------------------------------------

void BindAccountSecondViewController::actionOnCodeBtn(ui::Object* /*sender*/) {
  // The button is locked before the request so a second tap cannot start another countdown; only
  // the end notification unlocks it.
  codeBtnView->setUserInteractionEnabled(false);
  // The countdown starts before the reply arrives. An accepted reply leaves it running, and a
  // failure stops it only when its alert is dismissed.
  TimeCountManager::shareManager().showCountdownSecond(kCountdownSeconds,
                                                       bind_account_second_screen::kSlot);
  // deliverTo is handed a weak reference to the screen, and the lambda only forwards to
  // onCodeReply.
  OrvelsNetManager::sharedInstance().getCodeToEmail(
      account_, kSendType,
      deliverTo<BindAccountSecondViewController>(
          ui::weakOf(this), [](BindAccountSecondViewController& self, const ServiceReply& reply) {
            self.onCodeReply(reply);
          }));
}

// applyReplyOptions has the first say and ends the handling when it returns true. After that, a
// transport failure's text or else a refusal's message goes into the alert.
void BindAccountSecondViewController::onCodeReply(const ServiceReply& reply) {
  if (reply.accepted()) return;  // the countdown goes on
  if (applyReplyOptions(reply, bind_account_second_screen::kSessionOptions)) return;
  if (const auto* failure = reply.transportFailure()) {
    showCodeAlert(failure->text);
  } else if (const auto* refusal = reply.refusal()) {
    showCodeAlert(refusal->message);
  }
}

// The tag lets alertDidDismiss tell this alert apart from others; the screen is registered as its
// delegate through a weak pointer.
void BindAccountSecondViewController::showCodeAlert(const std::string& message) {
  auto alert =
      OrvelsAlertView::initWithTitle(tr(account::kMessageText), message, tr(account::kOkText));
  alert->setTag(kOrvelsAlertTagCodeFailure);
  alert->setDelegate(std::weak_ptr<OrvelsAlertViewDelegate>(ui::refOf(this)));
  alert->OnKeyWindowshow();
}

void BindAccountSecondViewController::alertDidDismiss(OrvelsAlertView& alertView) {
  // Let the player ask for a new code at once.
  if (alertView.tag() == kOrvelsAlertTagCodeFailure) {
    TimeCountManager::shareManager().cancelTimeCountWithType(bind_account_second_screen::kSlot);
  }
}

// Any button removes the alert from its superview; the countdown is cancelled separately in
// alertDidDismiss.
void BindAccountSecondViewController::orvelsAlertView(OrvelsAlertView& alertView,
                                                      long /*clickedButtonAtIndex*/) {
  alertView.removeFromSuperview();
}

// Each tick unhides the button (it may have been hidden at load), keeps it locked and greys it.
// The label shows the notification's string, or the object's description when it is not a string.
void BindAccountSecondViewController::countingConfigCodeLabel(
    const platform::Notification& notification) {
  codeBtnView->setHidden(false);
  codeBtnView->setUserInteractionEnabled(false);
  const std::string* left = notification.object.asString();
  codeLabel->setText(left ? *left : platform::describe(&notification.object));
  codeLabel->setTextColor(account::kGreyColor);
  codeBtnView->layer().borderColor = account::kGreyColor;
  codeBtnView->setBackgroundColor(account::kSubmitDisabledColor);
}

// Undoes every change a tick makes: unhides, unlocks, and restores "Send Code" and the enabled
// colours.
void BindAccountSecondViewController::endTimeConfigCodeLabel(
    const platform::Notification& /*notification*/) {
  codeBtnView->setHidden(false);
  codeBtnView->setUserInteractionEnabled(true);
  codeLabel->setText(tr(bind_account_second_screen::kSendCodeText));
  codeLabel->setTextColor(account::kFieldTextColor);
  codeBtnView->layer().borderColor = account::kSubmitEnabledColor;
  codeBtnView->setBackgroundColor(account::kSubmitEnabledColor);
}

// ---- the reset ------------------------------------------------------------------

void BindAccountSecondViewController::actionOnSureBtn(ui::Object* /*sender*/) {
  // Ends editing first, so the keyboard is gone before an error or the wait box appears.
  endEditing();
  const std::string code = codeTextField->text();
  const std::string password = passwordTextField->text();
  // The code is checked before the password.
  if (auto failure = account::validationFailure(account::FieldKind::Code, code)) {
    // The validation failure is a translation key. A code failure shows only the code line and
    // leaves the password unchecked.
    showCodeError(tr(failure->c_str()));
    return;
  }
  if (auto failure = account::validationFailure(account::FieldKind::Password, password)) {
    // A password failure marks only the password box and uses the general line under it.
    forgot::markField(passwordView.get(), passwordTextField.get(), true);
    forgot::ErrorLine{&errorLabel, &errorImageTop, &errorImageHeight}.show(tr(failure->c_str()));
    hideTipInfo();
    return;
  }
  // The wait box is shared with the completion, which keeps it alive until onResetReply turns it
  // into the result or dismisses it.
  auto box = std::make_shared<ActivityView>();
  box->showWait(*mainView, tr(account::kLoadingText), 3);
  OrvelsNetManager::sharedInstance().resetPwd(
      password, account_, code,
      deliverTo<BindAccountSecondViewController>(
          ui::weakOf(this), [box](BindAccountSecondViewController& self,
                                  const ServiceReply& reply) { self.onResetReply(reply, *box); }));
}

// On success the wait box shows the result, and after kFollowUpDelay seconds the screen goes back
// to root if it still exists. Any other reply dismisses the box before an error is shown.
void BindAccountSecondViewController::onResetReply(const ServiceReply& reply, ActivityView& box) {
  if (reply.accepted()) {
    box.showRightResult(view(), tr(account::kMessageText), "", ui::Color::orange(),
                        tr(bind_account_second_screen::kSuccessText), 0);
    platform::DispatchQueue::main().after(kFollowUpDelay, [weak = ui::weakOf(this)] {
      if (auto self = weak.lock()) self->backToRoot();
    });
    return;
  }
  box.dismiss();
  // Session handling comes after the box is dismissed, so nothing is left covering the screen.
  if (applyReplyOptions(reply, bind_account_second_screen::kSessionOptions)) return;
  if (const auto* refusal = reply.refusal()) {
    // Only the wrong-code refusal goes to the code line. Other refusals and transport failures go
    // to the general line with both boxes marked.
    if (refusedWith(*refusal, kErrorIdWrongCode)) {
      showCodeError(tr(bind_account_second_screen::kWrongCodeText));
    } else {
      showGeneralError(refusal->message, true);
    }
  } else if (const auto* failure = reply.transportFailure()) {
    showGeneralError(failure->text, true);
  }
}

// ---- the inline errors ------------------------------------------------------------

void BindAccountSecondViewController::showCodeError(const std::string& text) {
  forgot::markField(codeView.get(), codeTextField.get(), true);
  forgot::ErrorLine{&codeErrorLabel, &codeErrorImageTop, &codeErrorImageHeight}.show(text);
  hideTipInfo();
}

// The text always goes to the general line under the password; markCode also marks the code box.
void BindAccountSecondViewController::showGeneralError(const std::string& text, bool markCode) {
  if (markCode) forgot::markField(codeView.get(), codeTextField.get(), true);
  forgot::markField(passwordView.get(), passwordTextField.get(), true);
  forgot::ErrorLine{&errorLabel, &errorImageTop, &errorImageHeight}.show(text);
  hideTipInfo();
}

// Unmarks both boxes and closes both lines, whichever of them was shown.
void BindAccountSecondViewController::clearInlineErrors() {
  forgot::markField(codeView.get(), codeTextField.get(), false);
  forgot::markField(passwordView.get(), passwordTextField.get(), false);
  forgot::ErrorLine{&codeErrorLabel, &codeErrorImageTop, &codeErrorImageHeight}.close();
  forgot::ErrorLine{&errorLabel, &errorImageTop, &errorImageHeight}.close();
}

void BindAccountSecondViewController::hideTipInfo() {
  // The delay follows the general line alone; the clearing resets both.
  const double delay = account::errorClearingDelay(errorLabel ? errorLabel->text() : "");
  // The weak capture skips the clearing when the screen has gone before the delay ends.
  platform::DispatchQueue::main().after(delay, [weak = ui::weakOf(this)] {
    if (auto self = weak.lock()) self->clearInlineErrors();
  });
}

// ---- editing --------------------------------------------------------------------

void BindAccountSecondViewController::endEditing() {
  // Acts only on a view that is already loaded.
  if (isViewLoaded()) view().endEditing(true);
}

void BindAccountSecondViewController::viewEndEdit(ui::Object* /*sender*/) {
  endEditing();
}

// Each proposed edit goes through typingAllowed. Spaces are refused in every field except the
// password field.
bool BindAccountSecondViewController::textField(ui::TextField& field, ui::Range16 range,
                                                const std::string& replacement) {
  // A blank is a character of a password, never of a code.
  const bool refusesSpace = &field != passwordTextField.get();
  return account::typingAllowed(field.text(), range, replacement, refusesSpace);
}

// Return on the code field moves focus to the password; on any other field it closes the keyboard.
// Both paths return true.
bool BindAccountSecondViewController::textFieldShouldReturn(ui::TextField& field) {
  if (&field == codeTextField.get()) {
    passwordTextField->becomeFirstResponder();
  } else {
    field.resignFirstResponder();
  }
  return true;
}

void BindAccountSecondViewController::actionOnShowPasswordBtn(ui::Object* /*sender*/) {
  // Only the eye button and the password field are passed; the two other slots are left null on
  // this screen.
  account::flipPasswordVisibility(*showPasswordBtn, nullptr, passwordTextField.get(), nullptr);
}

void BindAccountSecondViewController::keyboardwillShow(const platform::Notification& notification) {
  // Hands the keyboard notification and kKeyboardClearance to moveAboveKeyboard; keyboardwillHide
  // puts the view back.
  account::moveAboveKeyboard(view(), notification, kKeyboardClearance);
}

void BindAccountSecondViewController::keyboardwillHide(
    const platform::Notification& /*notification*/) {
  account::returnFromKeyboard(view());
}

// ---- navigation -----------------------------------------------------------------

void BindAccountSecondViewController::actionOnBackBtn(ui::Object* /*sender*/) {
  auto self = ui::refOf(this);  // the pop may let go of this screen
  endEditing();
  account::navigateBack(*this);
}

void BindAccountSecondViewController::actionOnCloseBtn(ui::Object* /*sender*/) {
  // Holds the screen for the same reason as the back button, since going to root may release it
  // too.
  auto self = ui::refOf(this);
  endEditing();
  backToRoot();
}

// Shared by the close button and the success follow-up, so both leave the same way.
void BindAccountSecondViewController::backToRoot() {
  account::navigateBackToRoot(*this);
}

// The maker takes the request's type and text; the first step puts the typed address into text.
void registerBindAccountSecondScreen() {
  SdkScreens::shared().registerScreen(
      screen_name::kForgotPasswordSecond, bind_account_second_screen::buildInterface,
      [](const ScreenRequest& request) {
        return std::make_shared<BindAccountSecondViewController>(request.type, request.text);
      });
}

}  // namespace sdk
