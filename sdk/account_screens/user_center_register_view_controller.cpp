/*
 * Runs one screen that either registers a new e-mail account (type_ 0) or binds an e-mail and
 * password to the current user (any other type_), over a landscape and a portrait form kept in
 * step by form_. viewDidLoad pairs the twin fields, fills texts, placeholders and any saved or
 * passed-in e-mail and password, and subscribes to keyboard and countdown notifications. The
 * send-code button starts a countdown in TimeCountManager and asks for a code; a failed request
 * shows an alert whose dismissal cancels that countdown. Submit validates the three fields, shows
 * a wait box and sends a register or bind request; a refusal goes to one of three inline error
 * lines, and a success updates User's store and, after kFollowUpDelay, dismisses the window or
 * navigates and posts notifications chosen by type_. Leaving the screen saves the typed e-mail,
 * which the next screen restores.
 */
#include "sdk/account_screens/user_center_register_view_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/keyboard.h"
#include "platform/ui/text/text_measurer.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/branding.h"
#include "sdk/account_screens/form_editing.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/manager/forced_logout.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/core/session/user_model_handle.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/service_error_ids.h"
#include "sdk/ui/time_count_manager.h"

namespace sdk {
namespace ui = platform::ui;
using account::FieldKind;

namespace user_center_register_screen {

// Key of the e-mail saved by saveTypedAccount and restored by configFields; a successful register
// or bind removes it.
constexpr const char* kRegisterAccountKey = "registerAccount";
// This file only removes this key, and only after a successful register.
constexpr const char* kContinueLoginAccountKey = "continueloginaccount";
// Posted by bindFollowUp for type 4 once for each web-page screen found in the navigation stack.
constexpr const char* kRefreshDataAfterBind = "refreshDataAfterBind";
constexpr const char* kEmailTakenText =
    "Hmm, you already bind this email to Velmora! Let's try another one!";
constexpr const char* kWrongCodeText =
    "Alas! Your verification code is incorrect. Let's try again!";
constexpr const char* kSendCodeText = "Send Code";
// Clearances passed to moveAboveKeyboard; keyboardwillShow picks one of the three.
constexpr float kLandscapeClearance = 40;
constexpr float kPortraitClearance = 260;
constexpr float kCodeFieldClearance = 180;
// Applied to portraitBottomTipBottom only on the bind road and only on notch phones.
constexpr double kNotchBottomTipBottom = 94;

const ui::Color kActiveColor = ui::Color::rgb255(80, 153, 252);

// Prefers the transport failure's text, then the refusal's message; an accepted reply that carries
// no account gets the translated "data error".
std::string failureText(const ServiceReply& reply) {
  if (const auto* failure = reply.transportFailure()) return failure->text;
  if (const auto* refusal = reply.refusal()) return refusal->message;
  return tr("data error");
}

// The account an accepted reply names; null when it names none.
std::shared_ptr<CurUserModel> accountFrom(const ServiceReply& reply) {
  // Null when there is no payload or the payload has no data, so namesAnAccount always gets a
  // pointer that may be null.
  const ReplyPayload* payload = reply.payload();
  const platform::Value* data = payload && payload->data ? &*payload->data : nullptr;
  if (!UserModelHandle::namesAnAccount(data)) return nullptr;
  auto account = std::make_shared<CurUserModel>();
  UserModelHandle::sharedInstance().setPropertiesWithUser(*account, data);
  // Checked again after filling: data that names an account but fills none still gives null, and
  // the caller shows a failure.
  return UserModelHandle::holdsAnAccount(*account) ? account : nullptr;
}

void post(const char* name, platform::Dictionary userInfo = {}) {
  // Posts with an empty object; only the name and userInfo carry meaning.
  platform::NotificationCenter::defaultCenter().post(name, {}, std::move(userInfo));
}

// Tells the game that the guest's account is bound.
void postBound() {
  post(kConstBind, platform::Dictionary{{"bindType", 1LL}});
}

}  // namespace user_center_register_screen

// account_ and password_ are only read on the bind road, where viewDidLoad copies them into both
// forms.
UserCenterRegisterViewController::UserCenterRegisterViewController(long long type,
                                                                   std::string account,
                                                                   std::string password)
    : ViewController(kInterfaceName, "KQBundle.bundle"),
      type_(type),
      account_(std::move(account)),
      password_(std::move(password)) {}

std::shared_ptr<UserCenterRegisterViewController> UserCenterRegisterViewController::make(
    const ScreenRequest& request) {
  const auto text = [&request](const char* key) {
    const platform::Value* value = request.extraParams.get(key);
    // A missing key or a non-string value gives "", so an opener without extraParams yields empty
    // account_ and password_.
    return value && value->isString() ? *value->asString() : std::string();
  };
  return std::make_shared<UserCenterRegisterViewController>(request.type, text("account"),
                                                            text("password"));
}

UserCenterRegisterViewController::~UserCenterRegisterViewController() {
  // Drops every observer added with this screen: the keyboard pair and the countdown tick and end.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

unsigned UserCenterRegisterViewController::supportedInterfaceOrientations() const {
  return account::supportedOrientations();
}

std::int64_t UserCenterRegisterViewController::countdownSlot() const {
  // Depends only on type_: 0 uses kRegister, every other type kBindRegister, so register and bind
  // countdowns never share a slot.
  return registering() ? TimeCountManager::kRegister : TimeCountManager::kBindRegister;
}

double UserCenterRegisterViewController::calculateSizeWithFont(const ui::Font& font,
                                                               const std::string& text,
                                                               double width) {
  ui::TextAttributes attributes;
  attributes.font = font;
  const unsigned options =
      ui::TextDrawingOptions::UsesLineFragmentOrigin | ui::TextDrawingOptions::UsesFontLeading;
  // The width is fixed and the height unbounded, so the rect's height is the wrapped text's height
  // at that width.
  return ui::boundingRectWithSize(text, {width, ui::kUnboundedWidth}, options, attributes).height();
}

double UserCenterRegisterViewController::landscapeBoxHeight(double contentHeight,
                                                            double screenHeight) {
  // Compared as floats. Example: content 400 on a 375-high screen gives 365; content 300 gives 300
  // unchanged.
  const float height = static_cast<float>(contentHeight);
  return height > static_cast<float>(screenHeight) ? screenHeight - 10 : contentHeight;
}

// ---- loading --------------------------------------------------------------------

void UserCenterRegisterViewController::viewDidLoad() {
  // Each pair links a landscape field to its portrait twin, which mirror and twinOf rely on.
  form_.setFields({{&accountTextField, &portraitAccountTextField},
                   {&passwordTextField, &portraitPasswordTextField},
                   {&codeTextField, &portraitCodeTextField}});
  // Every line gets the three fields in the same order, so a field index of 0, 1 or 2 in showError
  // means the e-mail, password or code box.
  for (account::InlineError* line : {&generalError_, &accountError_, &codeError_}) {
    line->addField({&accountView, &portraitAccountView},
                   {&accountTextField, &portraitAccountTextField});
    line->addField({&passwordView, &portraitPasswordView},
                   {&passwordTextField, &portraitPasswordTextField});
    line->addField({&codeView, &portraitCodeView}, {&codeTextField, &portraitCodeTextField});
  }
  form_.setTextFieldEditingTag(0);
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, ui::kKeyboardWillShowNotification,
                     [this](const platform::Notification& n) { keyboardwillShow(n); });
  center.addObserver(this, ui::kKeyboardWillHideNotification,
                     [this](const platform::Notification& n) { keyboardwillHide(n); });

  configTexts();
  configFields();
  if (TimeCountManager::shareManager().timeIsCounting(countdownSlot())) {
    // The next tick shows them again with the seconds left.
    ui::TwinForm::both(codeBtnView, portraitCodeBtnView, [](ui::View& v) { v.setHidden(true); });
  }
  if (!registering()) {
    ui::TwinForm::both(accountTextField, portraitAccountTextField,
                       [this](ui::TextField& f) { f.setText(account_); });
    ui::TwinForm::both(passwordTextField, portraitPasswordTextField,
                       [this](ui::TextField& f) { f.setText(password_); });
    if (isNotchPhone() && portraitBottomTipBottom) {
      portraitBottomTipBottom->setConstant(user_center_register_screen::kNotchBottomTipBottom);
    }
  }
  // Countdown notifications are subscribed only after a running countdown has been checked, so the
  // first tick restores the hidden views.
  observeCountdown();
  // Runs the change handler once per code field, so mirroring, the send-code state and the submit
  // buttons start from the prefilled texts.
  actionOnTextFieldChanged(codeTextField.get());
  actionOnTextFieldChanged(portraitCodeTextField.get());

  // Tip texts must already be set by configTexts. Example: tips of 40 and 34 points give 40 + 319
  // + 34 = 393.
  contentHeight_ = calculateSizeWithFont(tipLabel->font(), tipLabel->text(), kMeasureWidth) +
                   kFixedContentHeight +
                   calculateSizeWithFont(codeTipLabel->font(), codeTipLabel->text(), kMeasureWidth);
  configUI();
  // Without this, configUI runs only once and the form never follows a rotation.
  if (OrvelProduct::sharedInstance().projectInterfaceOrientation() == kOrientationMaskAll) {
    form_.observeRotation([this] { configUI(); });
  }
}

void UserCenterRegisterViewController::configTexts() {
  const std::string tipA =
      account::branded(tr("Let's register to Velmora Account to bind your progress."));
  const std::string tipB = account::branded(
      tr("Uh oh, this email is not registered in Velmora yet. Let's register it to continue your "
         "account binding."));
  const bool accountGiven = !account_.empty();
  const auto normal = ui::ControlState::Normal;

  ui::TwinForm::both(titleLabel, portraitTitleLabel,
                     [](ui::Label& l) { l.setText(tr("Register Account")); });
  // Registering shows tipA in both forms; binding shows a short landscape tip, and a portrait tip
  // that depends on whether an e-mail was passed in. portraitSureBtn always says "Register".
  if (registering()) {
    tipLabel->setText(tipA);
    portraitTipLabel->setText(tipA);
    sureBtn->setTitle(tr("Submit"), normal);
  } else {
    tipLabel->setText(accountGiven
                          ? tr("This email is not registered yet. Let's continue to register!")
                          : tr("Let's register it to continue your account binding."));
    portraitTipLabel->setText(accountGiven ? tipB : tipA);
    sureBtn->setTitle(tr("Register"), normal);
  }
  portraitSureBtn->setTitle(tr("Register"), normal);
  portraitBottomTipLabel->setText(tr("And get rewards"));
  codeTipLabel->setText(
      tr("Tap \"Send Code\" to send verification code. Please check your inbox!"));
  portraitCodeTipLabel->setText(
      tr("Tap \"Send Code\" to send a verification code. Check your email inbox including your "
         "spam folder."));
  ui::TwinForm::both(codeLabel, portraitCodeLabel, [](ui::Label& l) {
    l.setText(tr(user_center_register_screen::kSendCodeText));
  });
  ui::TwinForm::both(resendLabel, portraitResendLabel,
                     [](ui::Label& l) { l.setText(tr("Resend")); });
}

void UserCenterRegisterViewController::configFields() {
  for (auto* box : {&accountView, &passwordView, &codeView, &portraitAccountView,
                    &portraitPasswordView, &portraitCodeView}) {
    // Outlets may be null, hence the check; only the border colour is cleared.
    if (box->get()) (*box)->layer().borderColor = ui::Color::clear();
  }
  ui::TextAttributes grey;
  grey.foregroundColor = account::kGreyColor;
  // Placeholders go on the landscape fields and are copied to any twin form_ knows; the password
  // twin gets the same hint.
  const std::pair<ui::Outlet<ui::TextField>*, const char*> hints[] = {
      {&accountTextField, "Enter email address..."},
      {&passwordTextField, "Please enter password..."},
      {&codeTextField, "Verification Code..."}};
  for (const auto& [field, key] : hints) {
    const ui::AttributedString hint(tr(key), grey);
    (*field)->setAttributedPlaceholder(hint);
    if (ui::TextField* twin = form_.twinOf(field->get())) twin->setAttributedPlaceholder(hint);
  }
  const auto stored = platform::UserDefaults::standard().objectForKey(
      user_center_register_screen::kRegisterAccountKey);
  // An empty saved string is ignored, so the fields keep their text.
  if (stored && stored->isString() && !stored->asString()->empty()) {
    const std::string email = *stored->asString();
    ui::TwinForm::both(accountTextField, portraitAccountTextField,
                       [&](ui::TextField& f) { f.setText(email); });
  }
}

void UserCenterRegisterViewController::observeCountdown() {
  auto& center = platform::NotificationCenter::defaultCenter();
  const std::int64_t slot = countdownSlot();
  // A tick's notification object carries the text shown on the code label, which is the time left.
  center.addObserver(this, TimeCountManager::tickNotificationName(slot),
                     [this](const platform::Notification& n) { countingConfigCodeLabel(n); });
  center.addObserver(this, TimeCountManager::endNotificationName(slot),
                     [this](const platform::Notification& n) { endTimeConfigCodeLabel(n); });
}

void UserCenterRegisterViewController::configUI() {
  const account::TreeChoice choice = account::chooseTree();
  // A forced tree is shown before backViewHeight is touched, so the landscape box keeps whatever
  // height it had.
  if (choice.forced) {
    form_.show(choice.landscape, false);
    return;
  }
  if (choice.landscape && backViewHeight) {
    backViewHeight->setConstant(
        landscapeBoxHeight(contentHeight_, ui::Screen::mainScreen().bounds().height()));
  }
  form_.show(choice.landscape);
}

// ---- send code ------------------------------------------------------------------

void UserCenterRegisterViewController::actionOnCodeBtn(ui::Object* /*sender*/) {
  endEditing();
  const std::string email = accountTextField->text();
  // Only the e-mail is checked here; a failure goes to the general line and marks field 0.
  if (account::validationFailure(FieldKind::Email, email)) {
    showError(Line::General, 0, tr("Please use the correct email format!"));
    return;
  }
  // Taps stay off during the countdown: each tick re-applies a non-touchable state, and only
  // configCodeText at the end turns them back on.
  ui::TwinForm::both(codeBtnView, portraitCodeBtnView,
                     [](ui::View& v) { v.setUserInteractionEnabled(false); });
  // The countdown starts before any reply, so an accepted reply needs no action; a failure stops
  // it only when its alert is dismissed.
  TimeCountManager::shareManager().showCountdownSecond(kCountdownSeconds, countdownSlot());
  OrvelsNetManager::sharedInstance().getCodeToEmail(
      email, sendType(),
      deliverTo<UserCenterRegisterViewController>(
          std::static_pointer_cast<UserCenterRegisterViewController>(ui::refOf(this)),
          [](UserCenterRegisterViewController& self, const ServiceReply& reply) {
            self.onCodeReply(reply);
          }));
}

void UserCenterRegisterViewController::onCodeReply(const ServiceReply& reply) {
  if (reply.accepted()) return;  // the countdown goes on
  if (const auto* failure = reply.transportFailure()) {
    showCodeAlert(failure->text);
    return;
  }
  // A reply that is neither accepted nor a transport failure is assumed to carry a refusal.
  const ServiceRefusal& refusal = *reply.refusal();
  // Binding acts for the guest who is logged in: the service ended that
  // session. Registering acts for nobody, so every refusal (40007 too) is
  // told with the service's message; the countdown then stops on OK.
  if (!registering() && refusal.is(kErrorIdSessionEnded)) {
    showForcedLogoutAlert(refusal.message);
    return;
  }
  showCodeAlert(refusal.message);
}

void UserCenterRegisterViewController::showCodeAlert(const std::string& message) {
  // The delegate and tag let alertDidDismiss know to cancel this screen's countdown.
  auto alert =
      OrvelsAlertView::initWithTitle(tr(account::kMessageText), message, tr(account::kOkText));
  alert->setDelegate(std::static_pointer_cast<UserCenterRegisterViewController>(ui::refOf(this)));
  alert->setTag(kOrvelsAlertTagCodeFailure);
  alert->OnKeyWindowshow();
}

void UserCenterRegisterViewController::alertDidDismiss(OrvelsAlertView& alertView) {
  // Alerts with any other tag leave the countdown running.
  if (alertView.tag() == kOrvelsAlertTagCodeFailure) {
    TimeCountManager::shareManager().cancelTimeCountWithType(countdownSlot());
  }
}

void UserCenterRegisterViewController::orvelsAlertView(OrvelsAlertView& alertView,
                                                       long /*clickedButtonAtIndex*/) {
  // Every button removes the alert, whichever index was tapped.
  alertView.removeFromSuperview();
}

// ---- send-code views -------------------------------------------------------------

void UserCenterRegisterViewController::setSendCodeViews(bool shown, bool touchable, bool active) {
  // Active: field text colour with kActiveColor fill and border; inactive: grey text and border
  // with the disabled fill. Touchable is separate, so a counting button looks inactive and ignores
  // taps.
  const ui::Color text = active ? account::kFieldTextColor : account::kGreyColor;
  const ui::Color fill =
      active ? user_center_register_screen::kActiveColor : account::kSubmitDisabledColor;
  const ui::Color edge = active ? user_center_register_screen::kActiveColor : account::kGreyColor;
  ui::TwinForm::both(codeBtnView, portraitCodeBtnView, [&](ui::View& v) {
    v.setHidden(!shown);
    v.setUserInteractionEnabled(touchable);
    v.setBackgroundColor(fill);
    v.layer().borderColor = edge;
  });
  ui::TwinForm::both(codeLabel, portraitCodeLabel, [&](ui::Label& l) { l.setTextColor(text); });
}

void UserCenterRegisterViewController::countingConfigCodeLabel(
    const platform::Notification& notification) {
  setSendCodeViews(true, false, false);
  // A non-string object leaves both labels empty.
  const std::string left = notification.object.isString() ? *notification.object.asString() : "";
  ui::TwinForm::both(codeLabel, portraitCodeLabel, [&](ui::Label& l) { l.setText(left); });
}

void UserCenterRegisterViewController::endTimeConfigCodeLabel(
    const platform::Notification& /*notification*/) {
  configCodeText();
  // Unhides after configCodeText, so both button views show at the end even if they were hidden
  // when the countdown ended.
  ui::TwinForm::both(codeBtnView, portraitCodeBtnView, [](ui::View& v) { v.setHidden(false); });
  ui::TwinForm::both(codeLabel, portraitCodeLabel, [](ui::Label& l) {
    l.setText(tr(user_center_register_screen::kSendCodeText));
  });
}

void UserCenterRegisterViewController::configCodeText() {
  // While counting, typing must not restyle the button that shows the seconds left.
  if (TimeCountManager::shareManager().timeIsCounting(countdownSlot())) return;
  // The landscape e-mail decides; form_ keeps the portrait twin in step. The hidden state is kept
  // as it is.
  const bool active = !accountTextField->text().empty();
  const bool hidden = codeBtnView && codeBtnView->isHidden();
  setSendCodeViews(!hidden, active, active);
}

// ---- submit ---------------------------------------------------------------------

void UserCenterRegisterViewController::actionOnSureBtn(ui::Object* /*sender*/) {
  endEditing();
  // Only landscape fields are read; mirroring makes them match whatever was typed in portrait.
  const std::string email = accountTextField->text();
  const std::string password = passwordTextField->text();
  const std::string code = codeTextField->text();
  if (auto failure = account::firstValidationFailure(
          {{FieldKind::Email, email}, {FieldKind::Password, password}, {FieldKind::Code, code}})) {
    // Index 0 is e-mail, 1 password, 2 code. Example: an empty password gives index 1, shown on
    // the general line with the password box marked.
    showError(failure->index == 2 ? Line::Code : Line::General, failure->index,
              tr(failure->key.c_str()));
    return;
  }
  // The boxes are shared into the completion, which dismisses them or turns them into a success
  // box.
  auto boxes = account::ReplyBoxes::showWait({mainView.get(), portraitMainView.get()});
  auto self = std::static_pointer_cast<UserCenterRegisterViewController>(ui::refOf(this));
  OrvelsNetManager& net = OrvelsNetManager::sharedInstance();
  if (registering()) {
    net.registtererWithaAccount(
        email, password, code,
        deliverTo<UserCenterRegisterViewController>(
            self,
            [boxes, password](UserCenterRegisterViewController& screen, const ServiceReply& reply) {
              screen.onRegisterReply(reply, password, *boxes);
            }));
    return;
  }
  const auto current = User::sharedInstance().currentUser();
  // No current user, or one without a uid, sends an empty uid.
  const std::string uid = current ? current->uid().value_or("") : "";
  net.bindEmail(
      email, password, code, uid,
      deliverTo<UserCenterRegisterViewController>(
          self, [boxes](UserCenterRegisterViewController& screen, const ServiceReply& reply) {
            screen.onBindReply(reply, *boxes);
          }));
}

void UserCenterRegisterViewController::showFailureOnCodeLine(const ServiceReply& reply) {
  showError(Line::Code, std::nullopt, user_center_register_screen::failureText(reply));
}

void UserCenterRegisterViewController::onRegisterReply(const ServiceReply& reply,
                                                       const std::string& password,
                                                       account::ReplyBoxes& boxes) {
  // Registering dismisses the wait box first; onBindReply dismisses it only on failure, where a
  // success box replaces it.
  boxes.dismiss();
  if (const ServiceRefusal* refusal = reply.refusal()) {
    // Taken e-mail marks the e-mail box on the e-mail line, a wrong code marks the code box on the
    // code line, and any other refusal marks all three on the code line.
    if (refusedWith(*refusal, kErrorIdEmailTaken)) {
      showError(Line::Account, 0, tr(user_center_register_screen::kEmailTakenText));
    } else if (refusedWith(*refusal, kErrorIdWrongCode)) {
      showError(Line::Code, 2, tr(user_center_register_screen::kWrongCodeText));
    } else {
      showFailureOnCodeLine(reply);
    }
    return;
  }
  auto account = user_center_register_screen::accountFrom(reply);
  if (!account) {
    showFailureOnCodeLine(reply);
    return;
  }
  // Both saved keys are cleared before the account is stored, so a later screen restores neither.
  auto& defaults = platform::UserDefaults::standard();
  defaults.removeObject(user_center_register_screen::kRegisterAccountKey);
  defaults.removeObject(user_center_register_screen::kContinueLoginAccountKey);
  boxes.showSuccess("Successfully!");
  // The password is set before the account is stored, so both the current user and the user list
  // keep it.
  account->setPwd(password);
  User& store = User::sharedInstance();
  store.updateCurrentUser(account);
  store.addUserToUserList(account);
  // Holds nothing of the screen: the window may have gone by then.
  platform::DispatchQueue::main().after(kFollowUpDelay, [] {
    OrvelsWindow::sharedInstance().dissmissWindow();
    // Reached only with type 0, so the login notification is the only follow-up.
    user_center_register_screen::post(kConstLogin);
  });
}

void UserCenterRegisterViewController::onBindReply(const ServiceReply& reply,
                                                   account::ReplyBoxes& boxes) {
  if (const ServiceRefusal* refusal = reply.refusal()) {
    boxes.dismiss();
    // Checked first, so a session end always ends in the forced logout alert instead of an error
    // line.
    if (refusal->is(kErrorIdSessionEnded)) {
      showForcedLogoutAlert(refusal->message);
    } else if (refusedWith(*refusal, kErrorIdEmailTaken)) {
      showError(Line::General, 0, tr(user_center_register_screen::kEmailTakenText));
    } else if (refusedWith(*refusal, kErrorIdWrongCode)) {
      showError(Line::Code, 2, tr(user_center_register_screen::kWrongCodeText));
    } else {
      showFailureOnCodeLine(reply);
    }
    return;
  }
  auto account = user_center_register_screen::accountFrom(reply);
  if (!account) {
    boxes.dismiss();
    showFailureOnCodeLine(reply);
    return;
  }
  // Unlike registering, bind keeps the continue-login key and does not add the account to the user
  // list.
  platform::UserDefaults::standard().removeObject(user_center_register_screen::kRegisterAccountKey);
  boxes.showSuccess("Bind successfully");
  User::sharedInstance().updateCurrentUser(account);
  platform::DispatchQueue::main().after(
      kFollowUpDelay,
      [weak = std::weak_ptr<UserCenterRegisterViewController>(
           std::static_pointer_cast<UserCenterRegisterViewController>(ui::refOf(this)))] {
        // If the screen is gone by then, nothing is dismissed or pushed and no notification is
        // posted.
        if (auto self = weak.lock()) self->bindFollowUp();
      });
}

void UserCenterRegisterViewController::bindFollowUp() {
  // The window may let go of this screen here: keep it to the end.
  auto self = ui::refOf(this);
  const long long type = type_;
  // Type 1 posts the login notification instead of the bind one.
  if (type == 1) {
    OrvelsWindow::sharedInstance().dissmissWindow();
    user_center_register_screen::post(kConstLogin);
    return;
  }
  ui::NavigationController* navigation = navigationController();
  if (type == 3) {
    ScreenRequest request;
    request.type = 1;
    auto centre = SdkScreens::shared().make(screen_name::kRegisteredCentre, request);
    // Without a centre or a navigation controller, this falls through to the postBound call at the
    // end with no push.
    if (centre && navigation) {
      // The centre's view is built in this task and shown in the next: two
      // main-queue tasks of about half the work each. The game hears of the
      // binding once the centre is shown, as before.
      centre->loadViewAhead();
      platform::DispatchQueue::main().async([centre, weakNavigation = ui::weakOf(navigation)] {
        // If the navigation controller has gone, the centre is not pushed, but the bind is still
        // posted.
        if (auto shown = weakNavigation.lock()) shown->pushViewController(centre, false);
        user_center_register_screen::postBound();
      });
      return;
    }
  } else if (type == 4) {
    // Iterates over a copy, so popping does not disturb the loop; the stack is read again because
    // an earlier pop may already have removed a later web page.
    const auto stack = navigation ? navigation->viewControllers()
                                  : std::vector<std::shared_ptr<ui::ViewController>>{};
    for (const auto& screen : stack) {
      if (screen->className() != screen_name::kWebPage) continue;
      user_center_register_screen::post(user_center_register_screen::kRefreshDataAfterBind);
      const auto current = navigation->viewControllers();
      if (std::find(current.begin(), current.end(), screen) != current.end()) {
        navigation->popToViewController(screen.get(), false);
      }
    }
  } else {
    // Type 2 and any type other than 1, 3 and 4 end here.
    OrvelsWindow::sharedInstance().dissmissWindow();
  }
  user_center_register_screen::postBound();
}

// ---- errors ---------------------------------------------------------------------

void UserCenterRegisterViewController::showError(Line line, std::optional<std::size_t> field,
                                                 const std::string& text) {
  // Account uses the e-mail line, Code the code line, General the general line.
  account::InlineError& target = line == Line::General   ? generalError_
                                 : line == Line::Account ? accountError_
                                                         : codeError_;
  target.show(field, text);
  // Each shown error schedules its own clear of all three lines.
  hideTipInfo();
}

void UserCenterRegisterViewController::clearErrors() {
  generalError_.clear();
  accountError_.clear();
  codeError_.clear();
}

void UserCenterRegisterViewController::hideTipInfo() {
  // Only the general line's text can lengthen the delay.
  const double delay = account::errorClearingDelay(errorLabel ? errorLabel->text() : "");
  platform::DispatchQueue::main().after(
      delay, [weak = std::weak_ptr<UserCenterRegisterViewController>(
                  std::static_pointer_cast<UserCenterRegisterViewController>(ui::refOf(this)))] {
        // Each clear wipes all three lines, so an error shown soon after another can vanish before
        // its own delay is up.
        if (auto self = weak.lock()) self->clearErrors();
      });
}

// ---- navigation -----------------------------------------------------------------

void UserCenterRegisterViewController::saveTypedAccount() {
  // A missing outlet or an empty field leaves any saved e-mail untouched.
  const std::string email = accountTextField ? accountTextField->text() : "";
  if (email.empty()) return;
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObject(user_center_register_screen::kRegisterAccountKey, platform::Value(email));
  defaults.synchronize();
}

void UserCenterRegisterViewController::back() {
  // Keeps the screen alive while navigating back may release it.
  auto self = ui::refOf(this);
  saveTypedAccount();
  account::navigateBack(*this);
}

void UserCenterRegisterViewController::backToRoot() {
  auto self = ui::refOf(this);
  saveTypedAccount();
  account::navigateBackToRoot(*this);
}

void UserCenterRegisterViewController::actionOnBackBtn(ui::Object* /*sender*/) {
  endEditing();
  back();
}

void UserCenterRegisterViewController::actionOnCloseBtn(ui::Object* /*sender*/) {
  // The window may let go of this screen here: keep it alive to the end.
  auto self = ui::refOf(this);
  endEditing();
  // Only the bind road saves the typed e-mail, through backToRoot; registering closes via
  // dismissCancellingLogin without saving it.
  if (!registering()) {
    backToRoot();
    return;
  }
  account::dismissCancellingLogin();
}

// ---- form mechanics -------------------------------------------------------------

void UserCenterRegisterViewController::endEditing() {
  account::endFormEditing(*this, form_);
}

void UserCenterRegisterViewController::viewEndEdit(ui::Object* /*sender*/) {
  endEditing();
}

void UserCenterRegisterViewController::actionOnTextFieldChanged(ui::Object* sender) {
  // A sender that is not a text field gives null to mirror; the send-code and submit states are
  // updated either way.
  form_.mirror(dynamic_cast<ui::TextField*>(sender));
  configCodeText();
  updateSubmitButtons();
}

void UserCenterRegisterViewController::updateSubmitButtons() {
  account::updateEmailPasswordSubmit(*accountTextField, *passwordTextField, sureBtn,
                                     portraitSureBtn);
}

void UserCenterRegisterViewController::actionOnShowPasswordBtn(ui::Object* /*sender*/) {
  // The tapped button comes first, then its twin, with both password fields.
  account::flipPasswordVisibility(*showPasswordBtn, portraitShowPasswordBtn.get(),
                                  passwordTextField.get(), portraitPasswordTextField.get());
}

void UserCenterRegisterViewController::actionOnPortraitShowPasswordBtn(ui::Object* /*sender*/) {
  account::flipPasswordVisibility(*portraitShowPasswordBtn, showPasswordBtn.get(),
                                  passwordTextField.get(), portraitPasswordTextField.get());
}

void UserCenterRegisterViewController::keyboardwillShow(
    const platform::Notification& notification) {
  // Order of choice: a focused landscape code field gives 180; otherwise a hidden portrait tree
  // (landscape) gives 40; otherwise 260.
  float clearance = user_center_register_screen::kPortraitClearance;
  if (codeTextField && codeTextField->isFirstResponder()) {
    clearance = user_center_register_screen::kCodeFieldClearance;
  } else if (portraitMainView && portraitMainView->isHidden()) {
    clearance = user_center_register_screen::kLandscapeClearance;
  }
  account::moveAboveKeyboard(view(), notification, clearance);
}

void UserCenterRegisterViewController::keyboardwillHide(
    const platform::Notification& /*notification*/) {
  // Puts the view back, whichever clearance was used.
  account::returnFromKeyboard(view());
}

}  // namespace sdk
