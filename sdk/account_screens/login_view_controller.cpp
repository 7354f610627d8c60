/*
 * Drives the login screen: it fills the twin landscape and portrait forms, keeps them mirrored
 * through form_, and shows inline field errors through errors_. On each appearance it may start an
 * auto-login, which hides both forms, shows a countdown card, and sends an auth check when the
 * countdown runs out unless the player switches account. E-mail and guest logins show wait boxes
 * over both forms and handle replies in onLoginReply and onGuestReply. A success stores the
 * account in User, then after kFollowUpDelay dismisses the window and posts kConstLogin. Register,
 * forgot-password and guest-tip screens are pushed on the navigation controller.
 */
#include "sdk/account_screens/login_view_controller.h"

#include <cmath>

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/keyboard.h"
#include "platform/ui/text/utf16.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/branding.h"
#include "sdk/account_screens/form_editing.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/sdk_resources.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/core/session/user_model_handle.h"
#include "sdk/core/support/text_codec.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/service_error_ids.h"
#include "sdk/ui/view_tools.h"

namespace sdk {
namespace ui = platform::ui;
using account::FieldKind;
using account::unbranded;

namespace login_screen {

// This user-defaults entry is removed after each successful auto, e-mail or guest login.
constexpr const char* kContinueLoginAccountKey = "continueloginaccount";
constexpr const char* kLoginSuccessText = "Login success !";
constexpr const char* kWrongAccountText =
    "Oops, this email or password is incorrect! Let's try another one!";
// Lift passed to moveAboveKeyboard: 40 while the landscape tree is shown, 200 for portrait.
constexpr float kLandscapeClearance = 40;
constexpr float kPortraitClearance = 200;
// Replaces the 40 that the interface sets on portraitViewBottom when the device is a notch phone.
constexpr double kNotchPortraitBottom = 74;

const ui::Color kTipColor = ui::Color::rgb255(194, 194, 194);
const ui::Color kHighlightColor = ui::Color::rgb255(226, 174, 41);

// Every occurrence is replaced. The search resumes after the inserted text, so a replacement that
// contains `what` is not rescanned: "a" → "aa" on "a" gives "aa" and ends. An empty `what` returns
// the text unchanged.
std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  if (what.empty()) return text;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// `text` with the first occurrence of `mark` highlighted; a translation
// without it shows plain.
ui::AttributedString highlighted(const std::string& text, const std::string& mark,
                                 const ui::TextAttributes& base,
                                 const ui::TextAttributes& highlight) {
  ui::AttributedString attributed(text, base);
  // The range comes from the attributed string itself, in UTF-16 units, so it lines up with its
  // attribute ranges. An empty mark is excluded explicitly.
  const ui::Range16 range = attributed.rangeOfString(mark);
  if (!mark.empty() && range.location != ui::Range16::npos) {
    attributed.addAttributes(highlight, range);
  }
  return attributed;
}

// The account a login reply names; null when it names none (a reply
// without uid or token is no login).
std::shared_ptr<CurUserModel> accountFrom(const ServiceReply& reply) {
  // `data` is null when the reply has no payload or the payload has no data; namesAnAccount is
  // handed that pointer as is.
  const ReplyPayload* payload = reply.payload();
  const platform::Value* data = payload && payload->data ? &*payload->data : nullptr;
  if (!UserModelHandle::namesAnAccount(data)) return nullptr;
  auto account = std::make_shared<CurUserModel>();
  UserModelHandle::sharedInstance().setPropertiesWithUser(*account, data);
  // The reply is checked twice: once before filling the model, and again on the filled model.
  return UserModelHandle::holdsAnAccount(*account) ? account : nullptr;
}

// Precedence: the transport failure's text, then the refusal's message, then the translated "data
// error".
std::string failureText(const ServiceReply& reply) {
  if (const auto* failure = reply.transportFailure()) return failure->text;
  if (const auto* refusal = reply.refusal()) return refusal->message;
  return tr("data error");
}

void postLogin() {
  platform::NotificationCenter::defaultCenter().post(kConstLogin);
}

void showMessageAlert(const std::string& message) {
  OrvelsAlertView::initWithTitle(tr(account::kMessageText), message, tr(account::kOkText))
      ->OnKeyWindowshow();
}

}  // namespace login_screen

LoginViewController::LoginViewController() : ViewController(kInterfaceName, "KQBundle.bundle") {}

// Ends any running countdown and removes every notification observer registered for this object,
// including the keyboard observers added in viewDidLoad.
LoginViewController::~LoginViewController() {
  stopCountdown();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

unsigned LoginViewController::supportedInterfaceOrientations() const {
  return account::supportedOrientations();
}

// All three must hold: the flag is set, the player did not log out, and the token is at least
// kAutoLoginTokenLength UTF-16 units long. An empty token always fails.
bool LoginViewController::autoLoginConditionsHold(bool needAutoLogin, bool isLogoutByUser,
                                                  const std::string& lastUserToken) {
  return needAutoLogin && !isLogoutByUser &&
         ui::utf16Length(lastUserToken) >= kAutoLoginTokenLength;
}

// ---- loading --------------------------------------------------------------------

void LoginViewController::viewDidLoad() {
  // Index 0 is the account field and index 1 is the password field. errors_ uses the same order as
  // the list checked in actionOnLoginBtn, so a failure's index marks the matching field.
  form_.setFields({{&accountTextField, &portraitAccountTextField},
                   {&passwordTextField, &portraitPasswordTextField}});
  errors_.addField({&accountView, &portraitAccountView},
                   {&accountTextField, &portraitAccountTextField});
  errors_.addField({&passwordView, &portraitPasswordView},
                   {&passwordTextField, &portraitPasswordTextField});
  form_.setTextFieldEditingTag(0);
  // Created here so the auto-login and reply paths always find a view to show.
  showTipView_ = std::make_unique<ActivityView>();
  // The cover must be hidden before configUI runs, because configUI returns early while the cover
  // is visible.
  automainView->setHidden(true);
  configUI();
  configLoginView();
  configAutoLoginView();

  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, ui::kKeyboardWillShowNotification,
                     [this](const platform::Notification& n) { keyboardwillShow(n); });
  center.addObserver(this, ui::kKeyboardWillHideNotification,
                     [this](const platform::Notification& n) { keyboardwillHide(n); });
  // Re-layout on rotation is set up only when the product allows every orientation.
  if (OrvelProduct::sharedInstance().projectInterfaceOrientation() == kOrientationMaskAll) {
    form_.observeRotation([this] { configUI(); });
  }
}

void LoginViewController::configUI() {
  const bool hideLogos = brandingHidden();
  // An unset logo outlet is skipped. Logos are never un-hidden here.
  for (auto* logo : {&velmoraLogo, &velmoraLogo2, &velmoraLogo3}) {
    if (hideLogos && logo->get()) (*logo)->setHidden(true);
  }
  // While the auto-login cover shows, the tree choice is left alone, so both forms stay hidden.
  if (automainView && !automainView->isHidden()) return;
  const account::TreeChoice choice = account::chooseTree();
  // A forced choice shows that tree with `false` and skips the landscape box height update.
  if (choice.forced) {
    form_.show(choice.landscape, false);
    return;
  }
  // The landscape box height is recomputed from the current main screen height on each call, so it
  // follows rotation.
  if (choice.landscape && backViewHeight) {
    backViewHeight->setConstant(
        account::landscapeBoxHeight(ui::Screen::mainScreen().bounds().height()));
  }
  form_.show(choice.landscape);
}

void LoginViewController::configLoginView() {
  // Clears the border colour of all four field boxes in both trees.
  for (auto* box : {&accountView, &passwordView, &portraitAccountView, &portraitPasswordView}) {
    if (box->get()) (*box)->layer().borderColor = ui::Color::clear();
  }
  User& store = User::sharedInstance();
  const auto last = store.lastUser();
  // The fields are prefilled only for a last user with a non-empty uid and an account that passes
  // isValidateEmail. The password is added only when the player did not log out; a missing
  // password fills an empty string.
  if (last && last->uid() && !last->uid()->empty() && last->account() &&
      isValidateEmail(*last->account())) {
    const std::string email = *last->account();
    ui::TwinForm::both(accountTextField, portraitAccountTextField,
                       [&](ui::TextField& f) { f.setText(email); });
    if (!store.isLogoutByUser()) {
      const std::string pwd = last->pwd().value_or("");
      ui::TwinForm::both(passwordTextField, portraitPasswordTextField,
                         [&](ui::TextField& f) { f.setText(pwd); });
    }
  }

  std::string tip = tr("Let’s login with your Velmora account");
  if (brandingHidden()) tip = unbranded(tip);
  ui::TwinForm::both(tipLabel, portraitTipLabel, [&](ui::Label& l) { l.setText(tip); });

  ui::TextAttributes grey;
  grey.foregroundColor = account::kGreyColor;
  const ui::AttributedString emailHint(tr("Enter email address..."), grey);
  const ui::AttributedString passwordHint(tr("Enter password..."), grey);
  ui::TwinForm::both(accountTextField, portraitAccountTextField,
                     [&](ui::TextField& f) { f.setAttributedPlaceholder(emailHint); });
  ui::TwinForm::both(passwordTextField, portraitPasswordTextField,
                     [&](ui::TextField& f) { f.setAttributedPlaceholder(passwordHint); });

  const auto normal = ui::ControlState::Normal;
  registerBtn->setTitle(tr("Register here"), normal);
  ui::TwinForm::both(forgetPasswrodBtn, portraitForgetPasswrodBtn,
                     [&](ui::Button& b) { b.setTitle(tr("Forgot Password?"), normal); });
  ui::TwinForm::both(sureBtn, portraitSureBtn,
                     [&](ui::Button& b) { b.setTitle(tr("Login"), normal); });
  ui::TwinForm::both(guestLabel, portraitGuestLabel,
                     [&](ui::Label& l) { l.setText(tr("Continue with Guest Account")); });
  portraitWelcomeLabel->setText(tr("Hi, Welcome Back!"));
  portraitNameLabel->setText("");

  ui::TextAttributes base;
  base.font = ui::Font::systemFontOfSize(14);
  base.foregroundColor = account::kGreyColor;
  ui::TextAttributes link;
  link.foregroundColor = account::kSubmitEnabledColor;
  // "Register here" is highlighted inside the translated sentence. If a translation lacks that
  // phrase, the sentence shows plain.
  portraitRegisterLabel->setAttributedText(login_screen::highlighted(
      unbranded(tr("Don't have Velmora Account? Register here")), tr("Register here"), base, link));

  if (isNotchPhone() && portraitViewBottom) {
    portraitViewBottom->setConstant(login_screen::kNotchPortraitBottom);
  }
  // Runs the change handler once so the submit buttons reflect the prefilled text.
  actionOnTextFieldChanged(accountTextField.get());
}

void LoginViewController::configAutoLoginView() {
  autoTitleLabel->setText(tr("Auto Login"));
  loadingLabel->setText(tr("Loading"));
  switchBtn->setTitle(tr("Switch Account"), ui::ControlState::Normal);
  autoTipLabel->setText("");
}

// ---- auto login -----------------------------------------------------------------

void LoginViewController::viewDidAppear(bool /*animated*/) {
  // Runs on every appearance. A repeat does not restart auto-login, because autoLogin sets
  // isLogoutByUser before starting.
  autoLogin();
}

void LoginViewController::viewDidDisappear(bool /*animated*/) {
  // Leaving the window ends the countdown: it must never log a player in
  // after the window has gone.
  if (!view().window() || view().window()->isHidden()) stopCountdown();
}

void LoginViewController::autoLogin() {
  User& store = User::sharedInstance();
  const auto last = store.lastUser();
  const std::string token = last ? last->authToken().value_or("") : "";
  if (!autoLoginConditionsHold(ViewTools::sharedInstance().needAutoLogin(), store.isLogoutByUser(),
                               token)) {
    return;
  }
  // Setting this before the check makes autoLoginConditionsHold fail on later appearances. Only a
  // successful auto-login reply sets it back to false.
  store.setIsLogoutByUser(true);
  ui::TwinForm::both(mainView, portraitMainView, [](ui::View& v) { v.setHidden(true); });
  automainView->setHidden(false);
  if (closeBtn) closeBtn->setHidden(true);

  std::string name = last->account().value_or("");
  const std::string uid = last->uid().value_or("");
  // The display name is the account when it is an e-mail. Otherwise it is a string stored in user
  // defaults under the uid, and finally the uid itself when still empty.
  if (!uid.empty() && !isValidateEmail(name)) {
    if (auto stored = platform::UserDefaults::standard().objectForKey(uid);
        stored && stored->isString()) {
      name = *stored->asString();
    }
  }
  if (name.empty()) name = uid;

  ui::TextAttributes base;
  base.font = ui::Font::systemFontOfSize(14);
  base.foregroundColor = login_screen::kTipColor;
  ui::TextAttributes mark;
  mark.font = ui::Font::boldSystemFontOfSize(14);
  mark.foregroundColor = login_screen::kHighlightColor;
  // A guest sees "guest" highlighted. Anyone else sees the "username" placeholder replaced by the
  // name, with the name highlighted.
  if (last->isGuest().value_or(false)) {
    autoTipLabel->setAttributedText(
        login_screen::highlighted(tr("You are playing as guest."), tr("guest"), base, mark));
  } else {
    autoTipLabel->setAttributedText(login_screen::highlighted(
        login_screen::replaceAll(tr("You are playing as username"), tr("username"), name), name,
        base, mark));
  }

  // The timer holds the screen weakly: a screen that has gone takes its
  // countdown with it.
  const platform::Value start(platform::Scheduler::shared().since1970());
  // Ticks every 1.0 s and repeats until stopCountdown invalidates it, or until a tick finds the
  // screen gone.
  timer_ = platform::RunLoopTimer::scheduled(
      1.0, true, start, [weak = ui::weakOf(this)](platform::RunLoopTimer& timer) {
        if (auto self = weak.lock()) {
          self->waitToSwitchAccount();
        } else {
          timer.invalidate();
        }
      });
  ui::LayerAnimation spin;
  spin.keyPath = "transform.rotation.z";
  // One full turn per second, accumulating, repeated 10000 times.
  spin.toValue = static_cast<float>(2 * M_PI);
  spin.duration = 1.0;
  spin.cumulative = true;
  spin.repeatCount = 10000;
  progressImageView->layer().addAnimation(spin, "rotationAnimation");
}

void LoginViewController::waitToSwitchAccount() {
  if (!timer_) return;
  const double start = timer_->userInfo().doubleValue();
  const double now = platform::Scheduler::shared().since1970();
  // Seconds left = ceil(start) − ceil(now) + kCountdownSeconds. For example, start 100.2, now
  // 103.7 and a countdown of 5 give 101 − 104 + 5 = 2, shown as "2s". At 0 or below the countdown
  // ends.
  const long long left = static_cast<long long>(std::ceil(start)) -
                         static_cast<long long>(std::ceil(now)) + kCountdownSeconds;
  if (left >= 1) {
    switchBtn->setTitle(tr("Switch Account") + " " + std::to_string(left) + "s",
                        ui::ControlState::Normal);
    return;
  }
  // On expiry the timer stops and the cover hides, but the forms stay hidden until the reply. A
  // wait view covers the screen while the check runs.
  stopCountdown();
  automainView->setHidden(true);
  showTipView_->showWait(view(), tr(account::kLoadingText), 0);
  sendAutoLogin();
}

void LoginViewController::sendAutoLogin() {
  // This reply keeps the screen alive until it arrives.
  auto self = std::static_pointer_cast<LoginViewController>(ui::refOf(this));
  OrvelsNetManager::sharedInstance().checkAuth(
      [self](const RequestResult& result) { self->onAutoLoginReply(ServiceReply::check(result)); });
}

void LoginViewController::onAutoLoginReply(const ServiceReply& reply) {
  // A screen that has left the window (the game logged out meanwhile) logs
  // nobody in.
  if (!view().window() || view().window()->isHidden()) return;
  User& store = User::sharedInstance();
  auto account = login_screen::accountFrom(reply);
  // On failure the close button returns, and configUI shows the form because the cover is already
  // hidden. isLogoutByUser stays true, so no further auto-login happens.
  if (!account) {
    if (closeBtn) closeBtn->setHidden(false);
    configUI();  // the form, prefilled while loading
    showTipView_->showNetError(view(), login_screen::failureText(reply));
    return;
  }
  platform::UserDefaults::standard().removeObject(login_screen::kContinueLoginAccountKey);
  // The new account model takes the last user's stored password before becoming the current user.
  account->setPwd(store.lastUser()->pwd());
  store.updateCurrentUser(account);
  store.setIsLogoutByUser(false);
  // A guest account goes straight to the guest tip screen instead of the success message.
  if (store.currentUser()->isGuest().value_or(false)) {
    showTipView_->dismiss();
    pushGuestTip();
    return;
  }
  showTipView_->showRightResult(view(), tr(account::kMessageText), "", ui::Color::orange(),
                                tr(login_screen::kLoginSuccessText), 0);
  // Dismissing the window and posting the login notice wait kFollowUpDelay, so the success message
  // shows first. The closure captures nothing from the screen.
  platform::DispatchQueue::main().after(kFollowUpDelay, [] {
    OrvelsWindow::sharedInstance().dissmissWindow();
    login_screen::postLogin();
  });
}

// Can be called with no timer running; the reset also makes waitToSwitchAccount return at once.
void LoginViewController::stopCountdown() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

// Switching account stops the countdown without any check and brings back the close button and the
// current tree's form.
void LoginViewController::actionOnSwitchBtn(ui::Object* /*sender*/) {
  stopCountdown();
  automainView->setHidden(true);
  if (closeBtn) closeBtn->setHidden(false);
  configUI();
}

// ---- e-mail login ---------------------------------------------------------------

void LoginViewController::actionOnLoginBtn(ui::Object* /*sender*/) {
  // Only the landscape fields are read; form_.mirror keeps both trees holding the same text.
  endEditing();
  const std::string email = accountTextField->text();
  const std::string password = passwordTextField->text();
  // The first failure carries its field index and a translation key for the message.
  if (auto failure = account::firstValidationFailure(
          {{FieldKind::Email, email}, {FieldKind::Password, password}})) {
    showInlineError(failure->index, tr(failure->key.c_str()));
    return;
  }
  // The wait boxes cover both roots. The shared pointer is captured so the reply can dismiss them
  // or show success on the same boxes.
  auto boxes = account::ReplyBoxes::showWait({mainView.get(), portraitMainView.get()});
  OrvelsNetManager::sharedInstance().loginWithAccount(
      email, password,
      deliverTo<LoginViewController>(
          std::static_pointer_cast<LoginViewController>(ui::refOf(this)),
          [boxes, password](LoginViewController& self, const ServiceReply& reply) {
            self.onLoginReply(reply, password, *boxes);
          }));
}

void LoginViewController::onLoginReply(const ServiceReply& reply, const std::string& password,
                                       account::ReplyBoxes& boxes) {
  auto account = login_screen::accountFrom(reply);
  if (!account) {
    boxes.dismiss();
    const ServiceRefusal* refusal = reply.refusal();
    // A refusal judged as a wrong account gets the fixed text, and anything else gets failureText.
    // Either way every field is marked, because the index is nullopt.
    const bool wrongAccount = refusal && refusedForWrongAccount(*refusal);
    showInlineError(std::nullopt, wrongAccount ? tr(login_screen::kWrongAccountText)
                                               : login_screen::failureText(reply));
    return;
  }
  platform::logLine("login success");
  platform::UserDefaults::standard().removeObject(login_screen::kContinueLoginAccountKey);
  boxes.showSuccess(login_screen::kLoginSuccessText);
  // The typed password is stored on the account. Only the e-mail path also adds the account to the
  // user list.
  account->setPwd(password);
  User& store = User::sharedInstance();
  store.updateCurrentUser(account);
  store.addUserToUserList(account);
  platform::DispatchQueue::main().after(kFollowUpDelay, [] {
    OrvelsWindow::sharedInstance().dissmissWindow();
    login_screen::postLogin();
  });
}

// ---- guest login ----------------------------------------------------------------

void LoginViewController::actionOnGuestLoginBtn(ui::Object* /*sender*/) {
  endEditing();
  auto boxes = account::ReplyBoxes::showWait({mainView.get(), portraitMainView.get()});
  OrvelsNetManager::sharedInstance().loginuAsTeepUser(
      deliverTo<LoginViewController>(std::static_pointer_cast<LoginViewController>(ui::refOf(this)),
                                     [boxes](LoginViewController& self, const ServiceReply& reply) {
                                       self.onGuestReply(reply, *boxes);
                                     }));
}

void LoginViewController::onGuestReply(const ServiceReply& reply, account::ReplyBoxes& boxes) {
  // The wait boxes close before any branch runs.
  boxes.dismiss();
  if (auto account = login_screen::accountFrom(reply)) {
    platform::UserDefaults::standard().removeObject(login_screen::kContinueLoginAccountKey);
    User::sharedInstance().updateCurrentUser(account);
    pushGuestTip();
    return;
  }
  // A transport failure gets the row alert, and any other failure gets the plain message alert.
  if (const TransportFailure* failure = reply.transportFailure()) {
    // The row form with one "OK" and no delegate: it removes itself.
    OrvelsAlertView::initWithTitle(tr(account::kMessageText), failure->text,
                                   std::weak_ptr<OrvelsAlertViewDelegate>(),
                                   std::vector<std::string>{tr(account::kOkText)})
        ->OnKeyWindowshow();
    return;
  }
  login_screen::showMessageAlert(login_screen::failureText(reply));
}

void LoginViewController::pushGuestTip() {
  ScreenRequest request;
  request.type = 0;
  auto tip = SdkScreens::shared().make(screen_name::kGuestTip, request);
  // Nothing happens when the screen cannot be made or this controller has no navigation
  // controller.
  if (tip && navigationController()) navigationController()->pushViewController(tip, false);
}

// ---- navigation -----------------------------------------------------------------

void LoginViewController::actionOnRegisterBtn(ui::Object* /*sender*/) {
  endEditing();
  ScreenRequest request;
  request.type = 0;
  auto next = SdkScreens::shared().make(screen_name::kRegister, request);
  if (next && navigationController()) navigationController()->pushViewController(next, false);
}

void LoginViewController::actionOnForgetPasswordBtn(ui::Object* /*sender*/) {
  endEditing();
  ScreenRequest request;
  request.type = 0;
  auto next = SdkScreens::shared().make(screen_name::kForgotPassword, request);
  if (next && navigationController()) navigationController()->pushViewController(next, false);
}

void LoginViewController::actionOnCloseBtn(ui::Object* /*sender*/) {
  // The window lets go of this screen here: keep it alive to the end.
  auto self = ui::refOf(this);
  endEditing();
  stopCountdown();
  account::dismissCancellingLogin();
}

// ---- form mechanics -------------------------------------------------------------

void LoginViewController::endEditing() {
  account::endFormEditing(*this, form_);
}

void LoginViewController::viewEndEdit(ui::Object* /*sender*/) {
  endEditing();
}

void LoginViewController::actionOnTextFieldChanged(ui::Object* sender) {
  // A sender that is not a text field yields null here.
  form_.mirror(dynamic_cast<ui::TextField*>(sender));
  updateSubmitButtons();
}

void LoginViewController::updateSubmitButtons() {
  // Submit state is judged from the landscape fields and applied to both submit buttons.
  account::updateEmailPasswordSubmit(*accountTextField, *passwordTextField, sureBtn,
                                     portraitSureBtn);
}

void LoginViewController::showInlineError(std::optional<std::size_t> field,
                                          const std::string& text) {
  // Each error schedules its own clearing, so an earlier clearing also removes a later error.
  errors_.show(field, text);
  hideTipInfo();
}

void LoginViewController::hideTipInfo() {
  errors_.scheduleClearing(ui::weakOf(this));
}

void LoginViewController::actionOnShowPasswordBtn(ui::Object* /*sender*/) {
  // The tapped button is passed first and the other tree's button second, with both password
  // fields, so both trees flip together.
  account::flipPasswordVisibility(*showPasswrodBtn, portraitShowPasswrodBtn.get(),
                                  passwordTextField.get(), portraitPasswordTextField.get());
}

void LoginViewController::actionOnPortraitShowPasswordBtn(ui::Object* /*sender*/) {
  account::flipPasswordVisibility(*portraitShowPasswrodBtn, showPasswrodBtn.get(),
                                  passwordTextField.get(), portraitPasswordTextField.get());
}

void LoginViewController::keyboardwillShow(const platform::Notification& notification) {
  // The landscape tree counts as shown only when the portrait root exists and is hidden; otherwise
  // the portrait lift is used.
  const bool landscapeShown = portraitMainView && portraitMainView->isHidden();
  account::moveAboveKeyboard(
      view(), notification,
      landscapeShown ? login_screen::kLandscapeClearance : login_screen::kPortraitClearance);
}

void LoginViewController::keyboardwillHide(const platform::Notification& /*notification*/) {
  account::returnFromKeyboard(view());
}

}  // namespace sdk
