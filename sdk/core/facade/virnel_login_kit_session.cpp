// VirnelLoginKit: the game's callback objects, the account and session
// operations, the screens and switches the manager carries, the role report
// and the opened URLs. Each forwards to PelnorManager or the callback helper.
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/events/event_forwarding.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/session/game_role_info.h"
#include "sdk/core/session/user.h"
#include "sdk/include/virnel_login_kit.h"

namespace sdk {

// ---- the game's callback objects -----------------------------------------------------

void VirnelLoginKit::setFunctionCallback(std::weak_ptr<VirnelInitCallback> callback) {
  // Only a weak pointer reaches the helper, so the game's own shared_ptr must keep the callback
  // object alive for it to be called.
  TolvennCallbackHelper::sharedInstance().setInitDelegate(std::move(callback));
}

void VirnelLoginKit::setFunctionLoginCallback(std::weak_ptr<VirnelLoginCallback> callback) {
  TolvennCallbackHelper::sharedInstance().setLoginDelegate(std::move(callback));
}

void VirnelLoginKit::setFunctionBuyCallback(std::weak_ptr<VirnelBuyCallback> callback) {
  // The buy callback is stored in the helper's order slot; the same helper also holds the init and
  // login slots set above.
  TolvennCallbackHelper::sharedInstance().setOrderDelegate(std::move(callback));
}

// ---- account and session -----------------------------------------------------------------

void VirnelLoginKit::loginWithMenuShow(bool menu) {
  PelnorManager::loginWithMenuShow(menu);
}

void VirnelLoginKit::logout() {
  PelnorManager::logout();
}

void VirnelLoginKit::bindAccountType(long long type) {
  PelnorManager::bindAccountType(type);
}

void VirnelLoginKit::unbindAccount(long long type) {
  PelnorManager::unbindAccount(type);
}

platform::Dictionary VirnelLoginKit::getUserBindInfo() {
  return PelnorManager::getUserBindInfo();
}

void VirnelLoginKit::bandAccount() {
  PelnorManager::bandAccount();
}

void VirnelLoginKit::accountDeletion() {
  PelnorManager::accountDeletion();
}

std::optional<std::string> VirnelLoginKit::userID() {
  return PelnorManager::userID();
}

std::string VirnelLoginKit::getUserAccount() {
  // An absent account becomes "", so this getter cannot tell "no account" from an empty one;
  // userID() keeps the optional.
  return PelnorManager::userAccount().value_or("");
}

std::string VirnelLoginKit::getUserToken() {
  return PelnorManager::userToken();
}

bool VirnelLoginKit::isNewUser() {
  return PelnorManager::isNewUser();
}

bool VirnelLoginKit::isUserGuest() {
  // Reports the manager's guest-login state under the game-facing name.
  return PelnorManager::isGuestLogin();
}

std::string VirnelLoginKit::getDeviceID() {
  return PelnorManager::getDeviceID();
}

platform::Dictionary VirnelLoginKit::getNationCode() {
  return PelnorManager::getNationCode();
}

bool VirnelLoginKit::userStopping() {
  // The stopping flag may be absent.
  const auto stopping = User::sharedInstance().currentUser()->u_stpping();
  // An absent flag reads as false; otherwise its boolValue decides.
  return stopping && stopping->boolValue();
}

std::string VirnelLoginKit::channelCode() {
  // The channel code is the product's productQudiD value, read from the OrvelProduct singleton on
  // each call.
  return OrvelProduct::sharedInstance().productQudiD();
}

// ---- screens and switches ---------------------------------------------------------------

void VirnelLoginKit::enterUserCenter() {
  PelnorManager::userCenter();
}

void VirnelLoginKit::showFloatButtonIsLeft(bool left, double buttonOriginalY) {
  PelnorManager::showFloatButtonIsLeft(left, buttonOriginalY);
}

void VirnelLoginKit::dismissMenu() {
  PelnorManager::dismissMenu();
}

void VirnelLoginKit::setNeedAutoLogin(bool on) {
  PelnorManager::setNeedAutoLogin(on);
}

void VirnelLoginKit::setNeedShowUid(bool on) {
  PelnorManager::setManagerNeedShowUid(on);
}

void VirnelLoginKit::guestBingTipDisable(bool disable) {
  // Kept in the standard user defaults under the key "IgoreGuestTip", spelled exactly so; any
  // reader must use the same spelling.
  platform::UserDefaults::standard().setBool("IgoreGuestTip", disable);
}

void VirnelLoginKit::guestBindTipDisableAfterOrder(bool disable) {
  // Unlike the tip switch above, this one is kept on OrvelProduct, not in user defaults.
  OrvelProduct::sharedInstance().setGuestBindAfterOrder(disable);
}

// Accepted for games written against earlier versions; no screen has these
// texts to hide, so the call only leaves a line in the log.
void VirnelLoginKit::setUserCenterTextIsHidden(bool hidden) {
  platform::logf("setUserCenterTextIsHidden:%d (no effect)", hidden ? 1 : 0);
}

void VirnelLoginKit::setBindAccountTextIsHidden(bool hidden) {
  // Like setUserCenterTextIsHidden, this only logs the value as 1 or 0.
  platform::logf("setBindAccountTextIsHidden:%d (no effect)", hidden ? 1 : 0);
}

void VirnelLoginKit::configAccountDeletionTipContent(const std::optional<std::string>& content) {
  // An absent or empty text returns early, so it cannot clear a tip stored earlier; the last
  // non-empty text stays.
  if (!content || content->empty()) return;
  platform::UserDefaults::standard().setObject("accountDeletionTip", platform::Value(*content));
  // Flushed straight after the write, so the new text is saved at once.
  platform::UserDefaults::standard().synchronize();
}

// ---- role ---------------------------------------------------------------------------------

void VirnelLoginKit::setGameRoleInfo(const VirnelRoleInfo& role) {
  GameRoleInfo info;
  // An absent server id becomes a null Value, not an empty string; the other fields are converted
  // as given.
  const platform::Value serverId =
      role.server_id ? platform::Value(*role.server_id) : platform::Value();
  const platform::Value serverName(role.server_name), vipLevel(role.vip_level),
      roleId(role.game_role_id), roleLevel(role.game_role_level), roleName(role.game_role_name);
  // The setters receive addresses of these locals, which stay alive until setRoleInfo below
  // returns.
  info.setServer_id(&serverId);
  info.setServer_name(&serverName);
  info.setVip_level(&vipLevel);
  info.setGame_role_id(&roleId);
  info.setGame_role_level(&roleLevel);
  info.setGame_role_name(&roleName);
  PelnorManager::setRoleInfo(info);
}

// ---- application events -----------------------------------------------------------------

void VirnelLoginKit::application(platform::Application& application, const std::string& openURL,
                                 const platform::Dictionary& options) {
  // Opened URLs arrive through two overloads, one with an options dictionary and one with source
  // application and annotation; both pass everything on unchanged.
  PelnorManager::application(application, openURL, options);
}

void VirnelLoginKit::application(platform::Application& application, const std::string& openURL,
                                 const std::string& sourceApplication,
                                 const platform::Value& annotation) {
  PelnorManager::application(application, openURL, sourceApplication, annotation);
}

}  // namespace sdk
