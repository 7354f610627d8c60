/*
 * Runs the screen on which a guest binds an e-mail account. It fills both form trees with
 * translated texts, checks the typed address locally, then asks the network manager whether the
 * address exists, and the reply's bindval decides whether to bind at once, push registration or
 * push the registered-e-mail tip. Each request's completion reaches the screen through deliverTo
 * and holds the wait boxes by shared pointer, so the same boxes stay up from the check until the
 * bind reply. A successful binding replaces the current user before bindFollowUp routes by type_
 * and posts notifications. Keyboard notifications and, for all-orientation products, rotations
 * re-run the layout steps.
 */
#include "sdk/account_screens/user_center_bind_view_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/keyboard.h"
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
#include "sdk/ui/service_error_ids.h"
#include "sdk/ui/view_tools.h"

namespace sdk {
namespace ui = platform::ui;

namespace user_center_bind_screen {

// Posted by popToWebPage when refresh is set, once for each web page screen found on the stack.
constexpr const char* kRefreshDataAfterBind = "refreshDataAfterBind";
// Shown in place of the server's message when refusedForWrongAccount matches a bind refusal, and
// passed through tr first.
constexpr const char* kWrongAccountText =
    "Oops, this email or password is incorrect! Let's try another one!";
// Both are translation keys: the translated site name marks the part of the translated invitation
// that greyWithLink draws in the link colour.
constexpr const char* kInvitationKey = "Visit www.velmora.com for more games and rewards!";
constexpr const char* kSiteNameKey = "www.velmora.com";
// Space moveAboveKeyboard keeps above the keyboard: 40 while the landscape tree shows, 160 for
// portrait.
constexpr float kLandscapeClearance = 40;
constexpr float kPortraitClearance = 160;
// Set once in configMainView as the portrait "more" view's bottom constant on notch phones.
constexpr double kNotchMoreBottom = 54;

// Posts from the default centre with no sender object, and userInfo is moved into the call.
void post(const char* name, platform::Dictionary userInfo = {}) {
  platform::NotificationCenter::defaultCenter().post(name, {}, std::move(userInfo));
}

// `text` in the system font 14 and grey, the first occurrence of `mark` in
// the link colour (a translation without it shows plain).
ui::AttributedString greyWithLink(const std::string& text, const std::string& mark) {
  ui::TextAttributes base;
  base.font = ui::Font::systemFontOfSize(14);
  base.foregroundColor = account::kGreyColor;
  ui::AttributedString attributed(text, base);
  const ui::Range16 range = attributed.rangeOfString(mark);
  // Colouring needs both a non-empty mark and a hit. For example, mark "Register here" in "Don't
  // have … Account? Register here" colours only the last 13 UTF-16 units, and a translation
  // lacking the mark stays all grey.
  if (!mark.empty() && range.location != ui::Range16::npos) {
    ui::TextAttributes link;
    link.foregroundColor = account::kSubmitEnabledColor;
    attributed.addAttributes(link, range);
  }
  return attributed;
}

// An integer read from the start of a text, as a phone reads a number out
// of a string: blanks, a sign, then digits up to the first other character.
long long leadingInteger(const std::string& text) {
  // Worked example: " -42x" skips one blank, takes the '-', reads 4 and then 2, stops at 'x' and
  // returns -42. An empty text or "abc" returns 0.
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long long value = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    // Once the value passes 9×10^17, one more digit could get near the long long limit, so reading
    // stops and any remaining digits are dropped.
    if (value > (9'000'000'000'000'000'000LL / 10)) break;  // far beyond any road
    value = value * 10 + (text[at] - '0');
  }
  return negative ? -value : value;
}

// A transport failure's text wins over a refusal message. A reply with neither gets the translated
// "data error".
std::string failureText(const ServiceReply& reply) {
  if (const auto* failure = reply.transportFailure()) return failure->text;
  if (const auto* refusal = reply.refusal()) return refusal->message;
  return tr("data error");
}

}  // namespace user_center_bind_screen

// type_ is fixed here and decides every routing branch on this screen.
UserCenterBindViewController::UserCenterBindViewController(long long type)
    : ViewController(kInterfaceName, "KQBundle.bundle"), type_(type) {}

std::shared_ptr<UserCenterBindViewController> UserCenterBindViewController::make(
    const ScreenRequest& request) {
  // Only request.type is read. The request's other fields do not reach this screen.
  return std::make_shared<UserCenterBindViewController>(request.type);
}

UserCenterBindViewController::~UserCenterBindViewController() {
  // Removes the keyboard observers added in viewDidLoad. Their lambdas capture a raw this, so they
  // must not outlive the screen.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

unsigned UserCenterBindViewController::supportedInterfaceOrientations() const {
  return account::supportedOrientations();
}

// describe turns any value into text before parsing, so the number 2 and the string "2" both give
// 2. Text that does not start with digits also gives 0.
long long UserCenterBindViewController::bindvalOf(const platform::Value* payload) {
  const platform::Dictionary* data = payload ? payload->asDictionary() : nullptr;
  const platform::Value* bindval = data ? data->get("bindval") : nullptr;
  return user_center_bind_screen::leadingInteger(bindval ? platform::describe(bindval) : "0");
}

// ---- loading --------------------------------------------------------------------

void UserCenterBindViewController::viewDidLoad() {
  // Each landscape field is paired with its portrait twin so mirror can copy text across. In
  // errors_, slot 0 is the account box and slot 1 the password box, and showInlineError(0, …)
  // relies on that order.
  form_.setFields({{&accountTextField, &portraitAccountTextField},
                   {&passwordTextField, &portraitPasswordTextField}});
  errors_.addField({&accountView, &portraitAccountView},
                   {&accountTextField, &portraitAccountTextField});
  errors_.addField({&passwordView, &portraitPasswordView},
                   {&passwordTextField, &portraitPasswordTextField});
  form_.setTextFieldEditingTag(0);
  // configMainView sets the texts and placeholders first, and configUI then chooses which tree
  // shows.
  configMainView();
  configUI();

  auto& center = platform::NotificationCenter::defaultCenter();
  // Both observers capture this and are only removed by the destructor.
  center.addObserver(this, ui::kKeyboardWillShowNotification,
                     [this](const platform::Notification& n) { keyboardwillShow(n); });
  center.addObserver(this, ui::kKeyboardWillHideNotification,
                     [this](const platform::Notification& n) { keyboardwillHide(n); });
  // When the product does not allow every orientation, configUI runs only once, from here.
  if (OrvelProduct::sharedInstance().projectInterfaceOrientation() == kOrientationMaskAll) {
    form_.observeRotation([this] { configUI(); });
  }
}

void UserCenterBindViewController::configMainView() {
  for (auto* box : {&accountView, &passwordView, &portraitAccountView, &portraitPasswordView}) {
    // Boxes whose outlet is empty are skipped. The others lose their border colour.
    if (box->get()) (*box)->layer().borderColor = ui::Color::clear();
  }
  const std::string headline = tr("Bind Your Account!");
  ui::TwinForm::both(guestTipLabel, portraitGuestTipLabel,
                     [&](ui::Label& l) { l.setText(headline); });
  if (portraitTitleLabel) portraitTitleLabel->setText(tr("Bind Account"));

  ui::TextAttributes grey;
  grey.foregroundColor = account::kGreyColor;
  const ui::AttributedString emailHint(tr("Enter email address..."), grey);
  const ui::AttributedString passwordHint(tr("Enter password..."), grey);
  ui::TwinForm::both(accountTextField, portraitAccountTextField,
                     [&](ui::TextField& f) { f.setAttributedPlaceholder(emailHint); });
  ui::TwinForm::both(passwordTextField, portraitPasswordTextField,
                     [&](ui::TextField& f) { f.setAttributedPlaceholder(passwordHint); });

  const auto normal = ui::ControlState::Normal;
  if (registerBtn) registerBtn->setTitle(tr("Register here"), normal);
  // In portrait the register prompt is a label rather than a button, with only its "Register here"
  // part in the link colour.
  if (portraitRegisterLabel) {
    portraitRegisterLabel->setAttributedText(user_center_bind_screen::greyWithLink(
        tr("Don't have Velmora Account? Register here"), tr("Register here")));
  }
  ui::TwinForm::both(forgetPasswrodBtn, portraitForgetPasswrodBtn,
                     [&](ui::Button& b) { b.setTitle(tr("Forgot Password?"), normal); });
  ui::TwinForm::both(bindBtn, portraitBindBtn, [&](ui::Button& b) {
    b.setTitle(tr("Bind & Claim Rewards!"), normal);
    // The bind buttons also get a 1-point border, which the landscape and portrait twins share.
    b.layer().borderWidth = 1;
  });
  ui::TwinForm::both(switchAccountBtn, portraitSwitchAccountBtn,
                     [&](ui::Button& b) { b.setTitle(tr("Switch Account"), normal); });
  configBranding();
  if (isNotchPhone() && portraitMoreViewBottom) {
    portraitMoreViewBottom->setConstant(user_center_bind_screen::kNotchMoreBottom);
  }
  // Runs the change handler once on the landscape password field, so the mirror and the bind
  // buttons' state are set before any typing.
  actionOnTextFieldChanged(passwordTextField.get());
}

void UserCenterBindViewController::configBranding() {
  // With branding hidden, both logos hide and the invitation line is emptied. Otherwise only the
  // portrait invitation text is set and the logos stay as built.
  if (brandingHidden()) {
    for (auto* logo : {&velmoraLogo, &velmoraLogo2}) {
      if (*logo) (*logo)->setHidden(true);
    }
    if (portraitMoreLabel) portraitMoreLabel->setText("");
    return;
  }
  if (portraitMoreLabel) {
    portraitMoreLabel->setAttributedText(user_center_bind_screen::greyWithLink(
        tr(user_center_bind_screen::kInvitationKey), tr(user_center_bind_screen::kSiteNameKey)));
  }
}

void UserCenterBindViewController::configUI() {
  const account::TreeChoice choice = account::chooseTree();
  // With a forced choice, the tree shows with show's second argument set to false, and the
  // landscape box keeps its height.
  if (choice.forced) {
    form_.show(choice.landscape, false);
    return;
  }
  if (choice.landscape && backViewHeight) {
    // The landscape box height is derived from the main screen's current height, so a rotation
    // that calls configUI again re-derives it.
    backViewHeight->setConstant(
        account::landscapeBoxHeight(ui::Screen::mainScreen().bounds().height()));
  }
  form_.show(choice.landscape);
}

// ---- binding --------------------------------------------------------------------

void UserCenterBindViewController::actionOnBindBtn(ui::Object* /*sender*/) {
  // Editing ends before the text is read, so the keyboard closes even when validation fails.
  endEditing();
  const std::string email = accountTextField->text();
  // Only the e-mail is checked here. The password first reaches the server in sendBind.
  if (auto failure = account::validationFailure(account::FieldKind::Email, email)) {
    // Slot 0 is the account box, and the failure text is a translation key.
    showInlineError(0, tr(failure->c_str()));
    return;
  }
  // The boxes cover both trees and are captured by shared pointer, so sendBind can keep them up
  // across the second request.
  auto boxes = account::ReplyBoxes::showWait({mainView.get(), portraitMainView.get()});
  OrvelsNetManager::sharedInstance().checkAccountIsExist(
      email, deliverTo<UserCenterBindViewController>(
                 std::static_pointer_cast<UserCenterBindViewController>(ui::refOf(this)),
                 [boxes](UserCenterBindViewController& self, const ServiceReply& reply) {
                   self.onCheckReply(reply, boxes);
                 }));
}

void UserCenterBindViewController::onCheckReply(const ServiceReply& reply,
                                                const std::shared_ptr<account::ReplyBoxes>& boxes) {
  const ReplyPayload* payload = reply.payload();
  // Without a payload, the boxes go down. A session-ended refusal opens the forced-logout alert,
  // and any other failure shows in the general slot (nullopt).
  if (!payload) {
    boxes->dismiss();
    const ServiceRefusal* refusal = reply.refusal();
    if (refusal && refusal->is(kErrorIdSessionEnded)) {
      showForcedLogoutAlert(refusal->message);
    } else {
      showInlineError(std::nullopt, user_center_bind_screen::failureText(reply));
    }
    return;
  }
  const long long bindval = bindvalOf(payload->data ? &*payload->data : nullptr);
  // With bindval 2, the boxes are handed on undismissed. sendBind's reply dismisses them.
  if (bindval == 2) {
    sendBind(boxes);  // the wait boxes stay up
    return;
  }
  boxes->dismiss();
  // Registration gets the type through handedOnType (0 becomes 3) together with the typed address
  // and password.
  if (bindval == 1) {
    push(screen_name::kRegister, typedAccountRequest(handedOnType(type_)));
  } else {
    // Any other value, including 0 from a missing bindval, keeps type_ as it is.
    push(screen_name::kRegisteredEmailTip, typedAccountRequest(type_));
  }
}

void UserCenterBindViewController::sendBind(const std::shared_ptr<account::ReplyBoxes>& boxes) {
  // Both fields are read when the check reply arrives, not when the bind button was tapped.
  OrvelsNetManager::sharedInstance().guestBindAccount(
      accountTextField->text(), passwordTextField->text(),
      deliverTo<UserCenterBindViewController>(
          std::static_pointer_cast<UserCenterBindViewController>(ui::refOf(this)),
          [boxes](UserCenterBindViewController& self, const ServiceReply& reply) {
            // The lambda's captured shared pointer keeps the boxes alive while the reference is
            // used.
            self.onBindReply(reply, *boxes);
          }));
}

void UserCenterBindViewController::onBindReply(const ServiceReply& reply,
                                               account::ReplyBoxes& boxes) {
  // The boxes are dismissed on every outcome, before any branch.
  boxes.dismiss();
  if (const ServiceRefusal* refusal = reply.refusal()) {
    if (refusal->is(kErrorIdSessionEnded)) {
      showForcedLogoutAlert(refusal->message);
      return;
    }
    const bool wrongAccount = refusedForWrongAccount(*refusal);
    showInlineError(std::nullopt, wrongAccount ? tr(user_center_bind_screen::kWrongAccountText)
                                               : refusal->message);
    return;
  }
  const ReplyPayload* payload = reply.payload();
  const platform::Value* data = payload && payload->data ? &*payload->data : nullptr;
  // A reply that names no account binds nothing: the guest's session stays.
  if (!payload || !UserModelHandle::namesAnAccount(data)) {
    showInlineError(std::nullopt, user_center_bind_screen::failureText(reply));
    return;
  }
  // A new CurUserModel filled from the reply's data replaces the current user before bindFollowUp
  // posts anything.
  auto account = std::make_shared<CurUserModel>();
  UserModelHandle::sharedInstance().setPropertiesWithUser(*account, data);
  User::sharedInstance().updateCurrentUser(account);
  bindFollowUp();
}

void UserCenterBindViewController::bindFollowUp() {
  // The window may let go of this screen here: keep it to the end.
  auto self = ui::refOf(this);
  const long long type = type_;
  // This early return is what keeps type 1 from reaching the bind post at the end.
  if (type == 1) {
    OrvelsWindow::sharedInstance().dissmissWindow();
    user_center_bind_screen::post(kConstLogin);
    return;
  }
  if (type == 0) {
    ScreenRequest request;
    request.type = 1;
    // Only type 0 gets here, and the registered centre always opens with type 1.
    push(screen_name::kRegisteredCentre, request);
  } else if (type == 4) {
    popToWebPage(true);
  } else {
    OrvelsWindow::sharedInstance().dissmissWindow();
  }
  user_center_bind_screen::post(kConstBind, platform::Dictionary{{"bindType", 1LL}});
}

void UserCenterBindViewController::popToWebPage(bool refresh) {
  ui::NavigationController* navigation = navigationController();
  if (!navigation) return;
  // Over a copy: popping changes the stack being walked.
  const std::vector<std::shared_ptr<ui::ViewController>> stack = navigation->viewControllers();
  // Walked from the bottom. With [root, web A, x, web B, bind], A posts and pops to [root, A]. B
  // then posts but is no longer in the stack, so it does not pop. The stack ends at A after two
  // posts.
  for (const auto& screen : stack) {
    if (screen->className() != screen_name::kWebPage) continue;
    if (refresh) user_center_bind_screen::post(user_center_bind_screen::kRefreshDataAfterBind);
    const auto current = navigation->viewControllers();
    if (std::find(current.begin(), current.end(), screen) != current.end()) {
      navigation->popToViewController(screen.get(), false);
    }
  }
}

// Nothing happens when an alert dismisses.
void UserCenterBindViewController::alertDidDismiss(OrvelsAlertView& /*alertView*/) {}

void UserCenterBindViewController::orvelsAlertView(OrvelsAlertView& alertView,
                                                   long /*clickedButtonAtIndex*/) {
  // Any button removes the alert from its superview.
  alertView.removeFromSuperview();
}

// ---- navigation -----------------------------------------------------------------

ScreenRequest UserCenterBindViewController::typedAccountRequest(long long type) const {
  ScreenRequest request;
  request.type = type;
  // An empty field outlet sends an empty string rather than being left out.
  request.extraParams.set("account", accountTextField ? accountTextField->text() : "");
  request.extraParams.set("password", passwordTextField ? passwordTextField->text() : "");
  return request;
}

void UserCenterBindViewController::push(const char* screen, const ScreenRequest& request) {
  auto next = SdkScreens::shared().make(screen, request);
  // Without a made screen or a navigation controller, nothing is pushed. Pushes are never
  // animated.
  if (next && navigationController()) navigationController()->pushViewController(next, false);
}

void UserCenterBindViewController::actionOnCloseBtn(ui::Object* /*sender*/) {
  // The window lets go of this screen here: keep it alive to the end.
  auto self = ui::refOf(this);
  endEditing();
  const long long type = type_;
  // Type 4 goes back to the web page without closing the window and posts nothing.
  if (type == 4) {
    popToWebPage(false);
    return;
  }
  OrvelsWindow::sharedInstance().dissmissWindow();
  // The guest login that the tip interrupted is completed.
  if (type == 1) user_center_bind_screen::post(kConstLogin);
}

void UserCenterBindViewController::actionOnBackBtn(ui::Object* /*sender*/) {
  // Popping can release this screen, so the ref keeps it alive until the method returns.
  auto self = ui::refOf(this);
  endEditing();
  if (ui::NavigationController* navigation = navigationController()) {
    navigation->popViewControllerAnimated(false);
  }
}

void UserCenterBindViewController::actionOnSwitchAccountBtn(ui::Object* /*sender*/) {
  auto self = ui::refOf(this);
  endEditing();
  const long long type = type_;
  User& store = User::sharedInstance();
  // The logout is marked as made by the user before the current user is logged out. The menu and
  // the window then close.
  store.setIsLogoutByUser(true);
  store.logoutCurUser();
  ViewTools::sharedInstance().dismissMenu();
  OrvelsWindow::sharedInstance().dissmissWindow();
  // The game has not heard of a type-1 guest's login: no logout either.
  if (type != 1) user_center_bind_screen::post(kConstLogout);
}

void UserCenterBindViewController::actionOnRegisterBtn(ui::Object* /*sender*/) {
  endEditing();
  ScreenRequest request;
  // Type 0 is handed on as 3. Every other type passes unchanged.
  request.type = handedOnType(type_);
  push(screen_name::kRegister, request);
}

void UserCenterBindViewController::actionOnForgetPasswordBtn(ui::Object* /*sender*/) {
  endEditing();
  ScreenRequest request;
  request.type = handedOnType(type_);
  push(screen_name::kForgotPassword, request);
}

void UserCenterBindViewController::actionOnMoreBtn(ui::Object* /*sender*/) {
  endEditing();
  ui::Application& application = ui::Application::sharedApplication();
  // The site only opens when the application reports it can open the URL.
  if (application.canOpenURL(kMakerSiteUrl)) application.openURL(kMakerSiteUrl);
}

// ---- form mechanics -------------------------------------------------------------

void UserCenterBindViewController::endEditing() {
  account::endFormEditing(*this, form_);
}

void UserCenterBindViewController::viewEndEdit(ui::Object* /*sender*/) {
  endEditing();
}

void UserCenterBindViewController::actionOnTextFieldChanged(ui::Object* sender) {
  // dynamic_cast gives null for a sender that is not a text field, and mirror receives that null.
  form_.mirror(dynamic_cast<ui::TextField*>(sender));
  updateSubmitButtons();
}

void UserCenterBindViewController::updateSubmitButtons() {
  // Both landscape field outlets are dereferenced, so they must be set by now.
  account::updateEmailPasswordSubmit(*accountTextField, *passwordTextField, bindBtn,
                                     portraitBindBtn);
}

void UserCenterBindViewController::showInlineError(std::optional<std::size_t> field,
                                                   const std::string& text) {
  // Every inline error schedules its own clearing through hideTipInfo.
  errors_.show(field, text);
  hideTipInfo();
}

void UserCenterBindViewController::hideTipInfo() {
  // A weak reference is passed, so the pending clearing does not keep the screen alive.
  errors_.scheduleClearing(ui::weakOf(this));
}

void UserCenterBindViewController::actionOnShowPasswordBtn(ui::Object* /*sender*/) {
  // Each eye button flips itself and passes the other one as its twin, so both buttons and both
  // password fields stay in step.
  account::flipPasswordVisibility(*showPasswordBtn, portraitShowPasswordBtn.get(),
                                  passwordTextField.get(), portraitPasswordTextField.get());
}

void UserCenterBindViewController::actionOnPortraitShowPasswordBtn(ui::Object* /*sender*/) {
  account::flipPasswordVisibility(*portraitShowPasswordBtn, showPasswordBtn.get(),
                                  passwordTextField.get(), portraitPasswordTextField.get());
}

void UserCenterBindViewController::keyboardwillShow(const platform::Notification& notification) {
  // Landscape counts as shown only when portraitMainView exists and is hidden. A missing portrait
  // view falls back to the 160 clearance.
  const bool landscapeShown = portraitMainView && portraitMainView->isHidden();
  account::moveAboveKeyboard(view(), notification,
                             landscapeShown ? user_center_bind_screen::kLandscapeClearance
                                            : user_center_bind_screen::kPortraitClearance);
}

void UserCenterBindViewController::keyboardwillHide(
    const platform::Notification& /*notification*/) {
  // Whichever clearance was used, the view returns to its place from before the keyboard.
  account::returnFromKeyboard(view());
}

}  // namespace sdk
