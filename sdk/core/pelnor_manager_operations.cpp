// PelnorManager: the quick start, the account and session operations the
// facade forwards, the role report and the URL forwarding.
#include <utility>

#include "platform/foundation/locale.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/apps_flyer.h"
#include "platform/services/facebook.h"
#include "sdk/core/data_tool.h"
#include "sdk/core/event_forwarding.h"
#include "sdk/core/game_role_info.h"
#include "sdk/core/manager_seams.h"
#include "sdk/core/orvel_product.h"
#include "sdk/core/orvels_device.h"
#include "sdk/core/orvels_message.h"
#include "sdk/core/orvels_net_error_interface.h"
#include "sdk/core/pelnor_manager.h"
#include "sdk/core/sdk_resources.h"
#include "sdk/core/tolvenn_callback_helper.h"
#include "sdk/core/user.h"
#include "sdk/core/user_model_handle.h"
#include "sdk/core/virnel_login_callback.h"

namespace sdk {
namespace {

namespace services = platform::services;

// Compared as text with the service's errorCode in roleReported.
constexpr const char* kRoleSessionEnded = "40007";
// Return values of userCenter: 0 after the centre seam is called, 92 when there is no uid.
constexpr int kUserCenterShown = 0;
constexpr int kUserCenterNotLoggedIn = 92;
// The only two masks setPlatformOrientation accepts; any other value, including a combination of
// the two, is refused.
constexpr unsigned kOrientationPortrait = 2;
constexpr unsigned kOrientationLandscape = 24;

// Test U: the current user has a user id.
bool hasUser() {
  // Account operations are gated on this uid test. The login entry point and several readers use
  // isLoggedIn instead.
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
void showMessage(std::string message, int tag = 0) {
  const auto& show = ManagerSeams::shared().showAlert;
  // The alert is built as title, message, button and tag. Nothing is shown when the showAlert seam
  // is unset.
  if (show) show({text("Message"), std::move(message), text("OK"), tag});
}

template <typename... Args>
void callSeam(const std::function<void(Args...)>& seam, Args... args) {
  if (seam) seam(args...);
}

// The reply payload ("data"."data") of a request result.
const platform::Value* payloadOf(const RequestResult& result) {
  // Null at either level yields null.
  const platform::Value* body = result.get("data");
  return body != nullptr ? body->get("data") : nullptr;
}

}  // namespace

// ---- quick start ---------------------------------------------------------------

void PelnorManager::quickStartLogin() {
  // A previous user with a uid is re-validated; otherwise the player is logged in as a guest.
  if (User::sharedInstance().lastUser()->uid().has_value()) {
    checkAuth();
  } else {
    loginuAsTeepUser();
  }
}

void PelnorManager::checkAuth() {
  OrvelsNetManager::sharedInstance().checkAuth(
      [](const RequestResult& result) { loginFinished(result, true); });
}

void PelnorManager::loginuAsTeepUser() {
  OrvelsNetManager::sharedInstance().loginuAsTeepUser(
      [](const RequestResult& result) { loginFinished(result, false); });
}

void PelnorManager::loginFinished(const RequestResult& result, bool autoLogin) {
  const auto net = OrvelsNetErrorInterface::errorFromNetDictionary(result);
  const auto server = net.result ? OrvelsNetErrorInterface::errorFromServer(result.get("data"))
                                 : OrvelsNetErrorInterface{};
  // Any failure of the re-validation falls back to a guest login. A refused guest login shows the
  // service's message, and a guest login that failed in transport is silent. server is read only
  // after a transport success.
  if (!net.result || !server.result) {
    if (autoLogin) {
      loginuAsTeepUser();  // any failure of the re-validation: a guest instead
    } else if (net.result) {
      showMessage(server.errorMsg);
    }
    return;
  }
  User& store = User::sharedInstance();
  auto account = std::make_shared<CurUserModel>();
  // A fresh account model is filled from the reply payload.
  UserModelHandle::sharedInstance().setPropertiesWithUser(*account, payloadOf(result));
  // On the re-validation path the password is copied from the last user.
  if (autoLogin) account->setPwd(store.lastUser()->pwd());
  // The order matters: the user is stored and the logout-by-user flag cleared before the login
  // notification reaches observers.
  store.updateCurrentUser(account);
  store.setIsLogoutByUser(false);
  platform::NotificationCenter::defaultCenter().post(kConstLogin);
}

// ---- account and session operations ---------------------------------------------

void PelnorManager::loginWithMenuShow(bool menu) {
  logEntry("call%s", "+[PelnorManager loginWithMenuShow:]");
  // When already logged in, observers get the login notification again instead of a login screen.
  if (isLoggedIn()) {
    platform::logLine("已经登录");
    platform::NotificationCenter::defaultCenter().post(kConstLogin);
    return;
  }
  const auto& seams = ManagerSeams::shared();
  callSeam(seams.setIsMuDisPlay, menu);
  const platform::Dictionary style = readStyleList();
  const platform::Value* tip = style.get("privacyPolicyTip");
  // The privacy tip is shown instead of the login when the style enables it and the
  // "PrivacyPolicyTip" default is not yet true.
  if (tip != nullptr && tip->boolValue() &&
      !platform::UserDefaults::standard().boolForKey("PrivacyPolicyTip")) {
    callSeam(seams.showPrivacyPolicyTip);
    return;
  }
  callSeam(seams.login);
}

void PelnorManager::bindAccountType(long long type) {
  constexpr const char* kName = "+[PelnorManager bindAccountType:]";
  logEntry("call:%s", kName);
  if (!hasUser()) return logNotLoggedIn(kName);
  const auto& seams = ManagerSeams::shared();
  callSeam(seams.definesPresentationContext);
  // Only type 1 goes beyond setting the presentation context.
  if (type != 1) return;
  // The binding step lands on the guest centre's own stack; that centre is
  // never on screen.
  callSeam(seams.centerVCOnBindEmail);
  platform::logLine(
      "bindAccountType: the binding screen went to a centre that is not shown; "
      "nothing was shown");
}

void PelnorManager::unbindAccount(long long type) {
  constexpr const char* kName = "+[PelnorManager unbindAccount:]";
  logEntry("call:%s", kName);
  if (!hasUser()) return logNotLoggedIn(kName);
  callSeam(ManagerSeams::shared().definesPresentationContext);
  // Only type 1 shows the warning; other types only set the presentation context.
  if (type != 1) return;
  showMessage(text(" You Will Not Be Able To Unbind After This."));
}

platform::Dictionary PelnorManager::getUserBindInfo() {
  constexpr const char* kName = "+[PelnorManager getUserBindInfo]";
  logEntry("call:%s", kName);
  if (!hasUser()) {
    logNotLoggedIn(kName);
    return {};
  }
  // A bind state that is not known counts as not bound.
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
  callSeam(ManagerSeams::shared().userCenter);
  return kUserCenterShown;
}

void PelnorManager::bandAccount() {
  constexpr const char* kName = "+[PelnorManager bandAccount]";
  logEntry("call%s", kName);
  if (!hasUser()) return logNotLoggedIn(kName);
  callSeam(ManagerSeams::shared().userCenter);
}

void PelnorManager::logout() {
  constexpr const char* kName = "+[PelnorManager logout]";
  logEntry("call%s", kName);
  if (!hasUser()) return logNotLoggedIn(kName);
  User& store = User::sharedInstance();
  // Logout runs in order: the flag is marked first, then the menu and window are dismissed, the
  // user is cleared, the analytics ids are cleared, the delegate is told, and finally the timer is
  // stopped.
  store.setIsLogoutByUser(true);
  const auto& seams = ManagerSeams::shared();
  callSeam(seams.dismissMenu);
  callSeam(seams.dissmissWindow);
  store.logoutCurUser();
  TolvennCallbackHelper::clearAnalyticsUserIds();
  const auto delegate = TolvennCallbackHelper::sharedInstance().loginDelegate();
  // The delegate is called only when respondsTo returns its logout callback.
  if (const auto method = respondsTo<VirnelGameLogoutCompleteCallback>(delegate)) {
    method->gameLogoutComplete();
  }
  defaultManager().endTimer();
}

void PelnorManager::showFloatButtonIsLeft(bool left, double buttonOriginalY) {
  constexpr const char* kName = "+[PelnorManager showFloatButtonIsLeft:buttonOriginalY:]";
  logEntry("call:%s", kName);
  if (!hasUser()) return logNotLoggedIn(kName);
  callSeam(ManagerSeams::shared().showFloatButton, left, buttonOriginalY);
}

void PelnorManager::dismissMenu() {
  logEntry("call:%s", "+[PelnorManager dismissMenu]");
  callSeam(ManagerSeams::shared().dismissMenu);
}

void PelnorManager::accountDeletion() {
  constexpr const char* kName = "+[PelnorManager accountDeletion]";
  logEntry("call:%s", kName);
  if (!hasUser()) return logNotLoggedIn(kName);
  callSeam(ManagerSeams::shared().showAccountDeletionView);
}

void PelnorManager::createIAPOrderWithParam(std::shared_ptr<const ProductParame> param) {
  constexpr const char* kName = "+[PelnorManager createIAPOrderWithParam:]";
  logEntry("call:%s", kName);
  if (!hasUser()) {
    platform::logf("%s:notlogin", kName);
    return;
  }
  callSeam(ManagerSeams::shared().goumaiWithParamet, std::move(param));
}

// ---- role report -----------------------------------------------------------------

void PelnorManager::setRoleInfo(const GameRoleInfo& role) {
  constexpr const char* kName = "+[PelnorManager setRoleInfo:]";
  logEntry("call%s", kName);
  // The role is stored locally before the uid test, so it is kept even when no user is present.
  DataTool::sharedInstance().sharedGameRolInfo().setValue_sFromRole(role);
  const std::optional<std::string> uid = userID();
  if (!uid) return logNotLoggedIn(kName);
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
  // Transport failures are ignored, with no retry.
  if (!OrvelsNetErrorInterface::errorFromNetDictionary(result).result) return;
  const auto server = OrvelsNetErrorInterface::errorFromServer(result.get("data"));
  // Only a "40007" refusal is acted on; successes and other refusals are ignored.
  if (server.result || server.errorCode != kRoleSessionEnded) return;
  // The service ended the session: no user from now on; confirming the
  // alert logs the player out.
  User::sharedInstance().currentUser()->setUid(std::nullopt);
  // The tag is set to kForcedLogoutAlertTag, so the alert is marked as the forced-logout alert.
  showMessage(
      platform::stringf("%s\n%s", server.errorMsg.c_str(), text("Please login again!").c_str()),
      kForcedLogoutAlertTag);
}

// ---- switches ------------------------------------------------------------------------

void PelnorManager::setNeedAutoLogin(bool on) {
  callSeam(ManagerSeams::shared().setNeedAutoLogin, on);
}

void PelnorManager::setManagerNeedShowUid(bool on) {
  callSeam(ManagerSeams::shared().setNeedShowUid, on);
}

int PelnorManager::setPlatformOrientation(unsigned mask) {
  // For example, a mask of 26 returns 1 and sets nothing.
  if (mask != kOrientationPortrait && mask != kOrientationLandscape) return 1;
  callSeam(ManagerSeams::shared().setSupportOrientation, mask);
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
  // When not logged in this returns an empty string, not nullopt; when logged in the account
  // itself may be nullopt.
  if (!isLoggedIn()) return std::string();
  return User::sharedInstance().currentUser()->account();
}

std::string PelnorManager::userToken() {
  if (!isLoggedIn()) return {};
  // A missing token is returned as an empty string.
  return User::sharedInstance().currentUser()->token().value_or("");
}

bool PelnorManager::isGuestLogin() {
  // Reads the current user whatever the login state, treating an unknown value as false.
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
  // The country is set only when the locale has one; both ip fields are always set.
  if (const auto& country = locale.countryCode()) nation.set("countryCode", *country);
  const auto& product = OrvelProduct::sharedInstance();
  nation.set("ip", product.intellectua());
  // The key is assembled from parts into "ipCountryCode".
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
  // Both handlers receive the URL, in this order, and no result is returned to the caller.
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
                                std::function<void(const platform::Array&)>) {
  services::AppsFlyerLib::shared().continueUserActivity(continueUserActivity);
  // When "webpageURL" is missing, an empty URL is passed on.
  const platform::Value* page = continueUserActivity.get("webpageURL");
  services::FacebookApplicationDelegate::openURL(page != nullptr ? page->description() : "",
                                                 platform::Dictionary{});
}

}  // namespace sdk
