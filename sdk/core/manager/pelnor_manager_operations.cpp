// PelnorManager: the quick start, the account and session operations the
// facade forwards, the role report and the URL forwarding.
#include <utility>

#include "platform/foundation/locale.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/apps_flyer.h"
#include "platform/services/facebook.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/orvels_message.h"
#include "sdk/core/config/sdk_resources.h"
#include "sdk/core/events/event_forwarding.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/forced_logout.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/core/net/service_reply.h"
#include "sdk/core/session/data_tool.h"
#include "sdk/core/session/game_role_info.h"
#include "sdk/core/session/orvels_device.h"
#include "sdk/core/session/user.h"
#include "sdk/core/session/user_model_handle.h"
#include "sdk/include/virnel_login_callback.h"

namespace sdk {
namespace {

namespace services = platform::services;

// userCenter returns this when the user-center screen was requested, and returns
// kUserCenterNotLoggedIn when there is no user id; it returns no other value.
constexpr int kUserCenterShown = 0;
constexpr int kUserCenterNotLoggedIn = 92;
// These are the only two masks setPlatformOrientation accepts, and they are compared exactly: a
// combined mask such as 2 | 24 = 26 matches neither and is refused with 1.
constexpr unsigned kOrientationPortrait = 2;
constexpr unsigned kOrientationLandscape = 24;

// Test U: the current user has a user id.
bool hasUser() {
  // Most operations below are gated on this uid test; loginWithMenuShow, userAccount and userToken
  // use isLoggedIn instead.
  return User::sharedInstance().currentUser()->uid().has_value();
}

// Test L: a login completed and no logout followed.
bool isLoggedIn() {
  return User::sharedInstance().isLogined();
}

void logEntry(const char* format, const char* operation) {
  platform::logf(format, operation);
}

void logNotLoggedIn(const char* operation) {
  platform::logf("%snotlogin", operation);
}

std::string text(std::string_view key) {
  return OrvelsNetErrorInterface::localized(key);
}

// An alert with the title "Message" and the button "OK".
void showMessage(std::string message) {
  HandOvers::alerts().showAlert({text("Message"), std::move(message), text("OK"), 0});
}

// The reply payload ("data"."data") of a request result.
const platform::Value* payloadOf(const RequestResult& result) {
  // If either level is missing the result is null, and loginFinished passes that null straight on
  // to namesAnAccount.
  const platform::Value* body = result.get("data");
  return body != nullptr ? body->get("data") : nullptr;
}

}  // namespace

// ---- quick start ---------------------------------------------------------------

void PelnorManager::quickStartLogin() {
  // The choice depends on the last user, not the current one: a remembered uid is re-validated
  // with checkAuth, and otherwise a new guest login is requested.
  if (User::sharedInstance().lastUser()->uid().has_value()) {
    checkAuth();
  } else {
    loginuAsTeepUser();
  }
}

void PelnorManager::checkAuth() {
  // The reply is handled with autoLogin true, so any failure falls back to a guest login.
  OrvelsNetManager::sharedInstance().checkAuth(
      [](const RequestResult& result) { loginFinished(result, true); });
}

void PelnorManager::loginuAsTeepUser() {
  // Passing autoLogin false here ends the chain: a failing guest login shows an alert instead of
  // retrying, so the fallback from checkAuth cannot loop.
  OrvelsNetManager::sharedInstance().loginuAsTeepUser(
      [](const RequestResult& result) { loginFinished(result, false); });
}

// Both request paths end here. A refused reply, or one that names no account, never touches the
// user store. On success the current user is replaced and kConstLogin is posted, which
// TolvennCallbackHelper::sdkLoginNotify turns into the game's loginUid calls.
void PelnorManager::loginFinished(const RequestResult& result, bool autoLogin) {
  const ServiceReply reply = ServiceReply::check(result);
  // On the guest path, a refusal with no ServiceRefusal object is dropped silently: there is no
  // alert and no retry.
  if (!reply.accepted()) {
    if (autoLogin) {
      loginuAsTeepUser();  // any failure of the re-validation: a guest instead
    } else if (const ServiceRefusal* refusal = reply.refusal()) {
      showMessage(refusal->message);
    }
    return;
  }
  // A reply that passes both checks but names no account (no user data, no
  // uid or no login token) is a failure too: nothing is stored or posted.
  const platform::Value* payload = payloadOf(result);
  // A fresh model is filled and checked before it reaches the store, so a half-filled reply never
  // replaces the current user.
  auto account = std::make_shared<CurUserModel>();
  bool named = UserModelHandle::namesAnAccount(payload);
  if (named) {
    UserModelHandle::sharedInstance().setPropertiesWithUser(*account, payload);
    named = UserModelHandle::holdsAnAccount(*account);
  }
  if (!named) {
    platform::logLine("login reply without an account: not taken as a login");
    if (autoLogin) {
      loginuAsTeepUser();
    } else {
      showMessage(text("data error"));
    }
    return;
  }
  User& store = User::sharedInstance();
  // On re-validation, the model built from the reply is given the last user's stored password; a
  // guest login keeps whatever the reply set.
  if (autoLogin) account->setPwd(store.lastUser()->pwd());
  store.updateCurrentUser(account);
  // The flag that logout sets to true is cleared before the post, so observers of kConstLogin
  // already see it false.
  store.setIsLogoutByUser(false);
  platform::NotificationCenter::defaultCenter().post(kConstLogin);
}

// ---- account and session operations ---------------------------------------------

void PelnorManager::loginWithMenuShow(bool menu) {
  logEntry("call%s", "+[PelnorManager loginWithMenuShow:]");
  // A second call while logged in opens no screen: it re-posts kConstLogin, so the game is told
  // the same uid and token again.
  if (isLoggedIn()) {
    platform::logLine("已经登录");
    platform::NotificationCenter::defaultCenter().post(kConstLogin);
    return;
  }
  // This is stored before either screen opens; sdkLoginNotify reads it after the login to decide
  // whether to schedule the floating button.
  HandOvers::screens().setIsMuDisPlay(menu);
  const platform::Dictionary style = readStyleList();
  const platform::Value* tip = style.get("privacyPolicyTip");
  // The tip replaces the login screen only while the style list enables it and the user default is
  // not yet true; a missing style key counts as disabled.
  if (tip != nullptr && tip->boolValue() &&
      !platform::UserDefaults::standard().boolForKey("PrivacyPolicyTip")) {
    HandOvers::overlay().showPrivacyPolicyTip();
    return;
  }
  HandOvers::screens().login();
}

void PelnorManager::bindAccountType(long long type) {
  constexpr const char* kName = "+[PelnorManager bindAccountType:]";
  logEntry("call:%s", kName);
  if (!hasUser()) return logNotLoggedIn(kName);
  // The presentation context is set for every type, including those that then return without
  // showing anything.
  HandOvers::overlay().definesPresentationContext();
  if (type != 1) return;
  // The binding step lands on the guest centre's own stack; that centre is
  // never on screen.
  HandOvers::guestCenter().centerVCOnBindEmail();
  platform::logLine(
      "bindAccountType: the binding screen went to a centre that is not shown; "
      "nothing was shown");
}

void PelnorManager::unbindAccount(long long type) {
  constexpr const char* kName = "+[PelnorManager unbindAccount:]";
  logEntry("call:%s", kName);
  if (!hasUser()) return logNotLoggedIn(kName);
  HandOvers::overlay().definesPresentationContext();
  // Type 1 only gets a warning alert; no unbinding request is made here.
  if (type != 1) return;
  showMessage(text(" You Will Not Be Able To Unbind After This."));
}

platform::Dictionary PelnorManager::getUserBindInfo() {
  constexpr const char* kName = "+[PelnorManager getUserBindInfo]";
  logEntry("call:%s", kName);
  // With no user the result is an empty dictionary, not a false flag.
  if (!hasUser()) {
    logNotLoggedIn(kName);
    return {};
  }
  const bool bound = User::sharedInstance().currentUser()->isBindEmail().value_or(false);
  return {{"USERCENTER_TYPE_EMAIl", bound}};
}

int PelnorManager::userCenter() {
  constexpr const char* kName = "+[PelnorManager userCenter]";
  logEntry("call%s", kName);
  if (!hasUser()) {
    logNotLoggedIn(kName);
    return kUserCenterNotLoggedIn;
  }
  HandOvers::screens().userCenter();
  return kUserCenterShown;
}

// Opens the same user-center screen as userCenter but returns no result.
void PelnorManager::bandAccount() {
  constexpr const char* kName = "+[PelnorManager bandAccount]";
  logEntry("call%s", kName);
  if (!hasUser()) return logNotLoggedIn(kName);
  HandOvers::screens().userCenter();
}

void PelnorManager::logout() {
  constexpr const char* kName = "+[PelnorManager logout]";
  logEntry("call%s", kName);
  if (!hasUser()) return logNotLoggedIn(kName);
  User& store = User::sharedInstance();
  // The flag is set, and the menu and window are closed, before the store logs the user out.
  store.setIsLogoutByUser(true);
  HandOvers::screens().dismissMenu();
  HandOvers::overlay().dissmissWindow();
  store.logoutCurUser();
  // The analytics ids are cleared before the game hears of the logout.
  TolvennCallbackHelper::clearAnalyticsUserIds();
  const auto delegate = TolvennCallbackHelper::sharedInstance().loginDelegate();
  // gameLogoutComplete is optional: it is called only while the login delegate still lives and
  // implements that interface, and the time spent in it is timed as game time.
  if (const auto method = respondsTo<VirnelGameLogoutCompleteCallback>(delegate)) {
    const GameCallTiming timing;
    method->gameLogoutComplete();
  }
  defaultManager().endTimer();
}

void PelnorManager::showFloatButtonIsLeft(bool left, double buttonOriginalY) {
  constexpr const char* kName = "+[PelnorManager showFloatButtonIsLeft:buttonOriginalY:]";
  logEntry("call:%s", kName);
  // The delayed call that sdkLoginNotify schedules also passes through this check, so a logout
  // within the delay only logs notlogin.
  if (!hasUser()) return logNotLoggedIn(kName);
  HandOvers::screens().showFloatButton(left, buttonOriginalY);
}

// Unlike the other operations, this closes the menu without any user check.
void PelnorManager::dismissMenu() {
  logEntry("call:%s", "+[PelnorManager dismissMenu]");
  HandOvers::screens().dismissMenu();
}

void PelnorManager::accountDeletion() {
  constexpr const char* kName = "+[PelnorManager accountDeletion]";
  logEntry("call:%s", kName);
  if (!hasUser()) return logNotLoggedIn(kName);
  HandOvers::screens().showAccountDeletionView();
}

void PelnorManager::createIAPOrderWithParam(std::shared_ptr<const ProductParame> param) {
  constexpr const char* kName = "+[PelnorManager createIAPOrderWithParam:]";
  logEntry("call:%s", kName);
  if (!hasUser()) {
    // This logs the same text as logNotLoggedIn, but with a colon; the order is dropped and the
    // order delegate is not told.
    platform::logf("%s:notlogin", kName);
    return;
  }
  HandOvers::purchases().goumaiWithParamet(std::move(param));
}

// ---- role report -----------------------------------------------------------------

void PelnorManager::setRoleInfo(const GameRoleInfo& role) {
  constexpr const char* kName = "+[PelnorManager setRoleInfo:]";
  logEntry("call%s", kName);
  // The role is kept locally before the uid check, so it is stored even when no user is logged in
  // and nothing is posted.
  DataTool::sharedInstance().sharedGameRolInfo().setValue_sFromRole(role);
  const std::optional<std::string> uid = userID();
  if (!uid) return logNotLoggedIn(kName);
  // Every field of the role goes into the report together with the current uid; roleReported
  // handles the answer.
  const platform::Dictionary params{{"gameRoleLevel", role.game_role_level()},
                                    {"vipLevel", role.vip_level()},
                                    {"uid", *uid},
                                    {"gameRoleName", role.game_role_name()},
                                    {"gameRoleId", role.game_role_id()},
                                    {"serverId", role.server_id()},
                                    {"serverName", role.server_name()}};
  OrvelsNetManager::sharedInstance().postRoleInfo(params, &roleReported);
}

void PelnorManager::roleReported(const RequestResult& result) {
  const ServiceReply reply = ServiceReply::check(result);
  const ServiceRefusal* refusal = reply.refusal();
  // Success, a refusal with any other error id, and a reply with no refusal object are all
  // ignored.
  if (refusal == nullptr || !refusal->is(kErrorIdSessionEnded)) return;
  // The service ended the session: no user from now on; confirming the
  // alert logs the player out.
  showForcedLogoutAlert(refusal->message, ForcedLogoutSession::ClearUidNow);
}

// ---- switches ------------------------------------------------------------------------

void PelnorManager::setNeedAutoLogin(bool on) {
  HandOvers::screens().setNeedAutoLogin(on);
}

void PelnorManager::setManagerNeedShowUid(bool on) {
  HandOvers::screens().setNeedShowUid(on);
}

int PelnorManager::setPlatformOrientation(unsigned mask) {
  if (mask != kOrientationPortrait && mask != kOrientationLandscape) return 1;
  HandOvers::screens().setSupportOrientation(mask);
  return 0;
}

void PelnorManager::facebukLoginEnable(bool on) {
  OrvelsMessage::sharedInstance().setFacebukLoginEnabled(on);
}

// ---- readers -----------------------------------------------------------------------

std::optional<std::string> PelnorManager::userID() {
  return User::sharedInstance().currentUser()->uid();
}

std::optional<std::string> PelnorManager::userAccount() {
  // When logged out this returns an engaged optional holding an empty string, not nullopt; when
  // logged in it can still return nullopt if the user has no account.
  if (!isLoggedIn()) return std::string();
  return User::sharedInstance().currentUser()->account();
}

std::string PelnorManager::userToken() {
  if (!isLoggedIn()) return {};
  // Being logged out and having a missing token both give an empty string, so callers cannot tell
  // the two apart.
  return User::sharedInstance().currentUser()->token().value_or("");
}

bool PelnorManager::isGuestLogin() {
  return User::sharedInstance().currentUser()->isGuest().value_or(false);
}

bool PelnorManager::isNewUser() {
  return User::sharedInstance().currentUser()->isNewUser();
}

std::string PelnorManager::getProductID() {
  return OrvelProduct::sharedInstance().productID();
}

std::string PelnorManager::getDeviceID() {
  return OrvelsDevice::sharedInstance().deviceID();
}

platform::Dictionary PelnorManager::getNationCode() {
  platform::Dictionary nation;
  const platform::Locale locale = platform::Locale::current();
  // countryCode is set only when the locale has one; both ip keys are always set.
  if (const auto& country = locale.countryCode()) nation.set("countryCode", *country);
  const auto& product = OrvelProduct::sharedInstance();
  nation.set("ip", product.intellectua());
  nation.set(std::string("ip") + "Country" + "Code", product.intellectuaCountryCode());
  return nation;
}

void PelnorManager::eventChecker(bool success, const std::string& slug,
                                 std::optional<platform::Dictionary> extraParams) {
  EventForwarding::eventChecker(success, slug, std::move(extraParams));
}

// ---- URLs and user activities ----------------------------------------------------------

void PelnorManager::application(platform::Application&, const std::string& openUl,
                                const platform::Dictionary& options) {
  // Each URL overload hands the same URL first to AppsFlyer and then to Facebook.
  services::AppsFlyerLib::shared().handleOpenUrl(openUl, options);
  services::FacebookApplicationDelegate::openURL(openUl, options);
}

void PelnorManager::application(platform::Application&, const std::string& openUl,
                                const std::string& sourceApplication,
                                const platform::Value& annotation) {
  services::AppsFlyerLib::shared().handleOpenURL(openUl, sourceApplication, annotation);
  services::FacebookApplicationDelegate::openURL(openUl, sourceApplication, annotation);
}

void PelnorManager::application(platform::Application&,
                                const platform::Dictionary& continueUserActivity,
                                std::function<void(const platform::Array&)> restorationHandler) {
  services::AppsFlyerLib::shared().continueUserActivity(continueUserActivity,
                                                        std::move(restorationHandler));
  // Facebook is given the activity's webpageURL as text, or an empty string when the activity has
  // none, together with empty options.
  const platform::Value* page = continueUserActivity.get("webpageURL");
  services::FacebookApplicationDelegate::openURL(page != nullptr ? page->description() : "",
                                                 platform::Dictionary{});
}

}  // namespace sdk
