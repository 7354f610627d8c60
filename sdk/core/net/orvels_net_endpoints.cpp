// The endpoint catalogue of OrvelsNetManager: one operation per account-service
// request, each building its parameter dictionary on the caller's thread.
#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/support/text_codec.h"

namespace sdk {

namespace {

// Common parameters, then the request's own pairs (own pairs win).
platform::Dictionary with(platform::Dictionary common, const platform::Dictionary& own) {
  common.merge(own);
  return common;
}

// The request's own pairs with a "uid" first, when there is one: an empty
// uid means nobody is logged in, and an absent value is left out rather
// than sent as "".
platform::Dictionary withUid(const std::string& uid, platform::Dictionary rest = {}) {
  platform::Dictionary own;
  // For example, withUid("", {{"tStatus","1"}}) gives only tStatus. withUid("42", ...) gives uid
  // "42" first, then tStatus.
  if (!uid.empty()) own.set("uid", uid);
  own.merge(rest);
  return own;
}

}  // namespace

void OrvelsNetManager::initsdk(RequestCompletion completion) {
  const std::string path = "v2/system/init";
  // Init and token refresh start from the public parameters without the auth token, then merge the
  // device parameters over them.
  platform::Dictionary params = getPublicParamsIgnoreAuthToken(path);
  params.merge(getDeviceParams());
  addRequest(path, params, std::move(completion));
}

void OrvelsNetManager::updataToken(RequestCompletion completion) {
  const std::string path = "v2/system/onNewToken";
  platform::Dictionary params = getPublicParamsIgnoreAuthToken(path);
  params.merge(getDeviceParams());
  addRequest(path, params, std::move(completion));
}

void OrvelsNetManager::sdkEventChecker(bool success, const std::string& slug,
                                       std::optional<platform::Dictionary> extraParams,
                                       RequestCompletion completion) {
  auto debug = platform::Bundle::main().objectForInfoDictionaryKey("isDebug");
  // With no "isDebug" key in the main bundle's Info dictionary, nothing is sent and the completion
  // is never called. The same happens when the key reads false.
  if (!debug) {
    platform::logLine("Debug is 0");
    platform::logLine("Debug is false");
    return;
  }
  const bool on = debug->boolValue();
  platform::logLine(platform::stringf("Debug is %d", on ? 1 : 0));
  if (!on) {
    platform::logLine("Debug is false");
    return;
  }
  const std::string path = "labs/third-party-integration";
  // Extra parameters go in first and the public parameters are merged over them, so a common key
  // replaces the caller's. success, slug and productCode are set last and always win.
  platform::Dictionary params = extraParams ? std::move(*extraParams) : platform::Dictionary{};
  params.merge(getPublicParamsIgnoreAuthToken(path));  // common keys win here
  // Sent as the text "true" or "false", not as a boolean.
  params.set("success", success ? "true" : "false");
  params.set("slug", slug);
  params.set("productCode", OrvelProduct::sharedInstance().productID());
  addRequestWithNecessaryCheck(path, params, std::move(completion));
}

void OrvelsNetManager::loginuAsTeepUser(RequestCompletion completion) {
  const std::string path = "v2/user/registerVisitor";
  // Visitor registration sends only the public parameters, without the auth token.
  addRequestWithNecessaryCheck(path, getPublicParamsIgnoreAuthToken(path), std::move(completion));
}

void OrvelsNetManager::checkAuth(RequestCompletion completion) {
  const std::string path = "v2/user/autoLogin";
  // Auto-login uses getPublicParams, which carries the session's auth token. The name and password
  // logins do not.
  addRequestWithNecessaryCheck(path, getPublicParams(path), std::move(completion));
}

void OrvelsNetManager::loginWithAccount(const std::string& account, const std::string& password,
                                        RequestCompletion completion) {
  const std::string path = "v2/user/loginByName";
  addRequestWithNecessaryCheck(path,
                               with(getPublicParamsIgnoreAuthToken(path),
                                    {{"username", account}, {"password", md5String(password)}}),
                               std::move(completion));
}

void OrvelsNetManager::registtererWithaAccount(const std::string& account,
                                               const std::string& password,
                                               const std::optional<std::string>& code,
                                               RequestCompletion completion) {
  const std::string path = "v2/user/registerUser";
  platform::Dictionary own{{"password", md5String(password)}, {"username", account}};
  // vcode is added only when a code is given. An empty string still counts as given.
  if (code) own.set("vcode", *code);
  addRequestWithNecessaryCheck(path, with(getPublicParamsIgnoreAuthToken(path), own),
                               std::move(completion));
}

void OrvelsNetManager::bindEmail(const std::string& email, const std::string& pwd,
                                 const std::string& code, const std::string& uid,
                                 RequestCompletion backeBlock) {
  const std::string path = "v2/auth/bindMail";
  addRequestWithNecessaryCheck(
      path,
      with(getPublicParams(path),
           withUid(uid, {{"email", email}, {"code", code}, {"password", md5String(pwd)}})),
      std::move(backeBlock));
}

void OrvelsNetManager::getCodeToEmail(const std::string& email, long long type,
                                      RequestCompletion completion) {
  const std::string path = "v2/user/sendCodeByEmail";
  // sendType is sent as an integer value, not as text.
  addRequestWithNecessaryCheck(path,
                               with(getPublicParams(path), {{"email", email}, {"sendType", type}}),
                               std::move(completion));
}

void OrvelsNetManager::checkAccountIsExist(const std::string& email, RequestCompletion completion) {
  const std::string path = "v2/user/ckMaster";
  addRequestWithNecessaryCheck(path, with(getPublicParams(path), {{"email", email}}),
                               std::move(completion));
}

void OrvelsNetManager::guestBindAccount(const std::string& email, const std::string& password,
                                        RequestCompletion completion) {
  const std::string path = "v2/auth/bindMaster";
  addRequestWithNecessaryCheck(
      path, with(getPublicParams(path), {{"email", email}, {"password", md5String(password)}}),
      std::move(completion));
}

void OrvelsNetManager::resetPwd(const std::string& pwd, const std::string& email,
                                const std::string& code, RequestCompletion completion) {
  const std::string path = "v2/user/findPassByEmail";
  // Password reset runs without a login, so it starts from the parameters without the auth token.
  // It then sets both token keys to the settings' placeholder, and these override any common ones.
  const std::string placeholder(SdkSettings::kPlaceholderAuthToken);
  addRequestWithNecessaryCheck(
      path,
      with(getPublicParamsIgnoreAuthToken(path), {{"newPassword", md5String(pwd)},
                                                  {"email", email},
                                                  {"code", code},
                                                  {"authToken", placeholder},
                                                  {"auth_token", placeholder}}),
      std::move(completion));
}

void OrvelsNetManager::updatePwd(const std::string& oldPwd, const std::string& newPwd,
                                 const std::string& forUser, RequestCompletion completion) {
  const std::string path = "v2/auth/changePassword";
  platform::Dictionary own{{"oldPassword", md5String(oldPwd)}, {"newPassword", md5String(newPwd)}};
  // This is the same empty-means-absent rule as withUid. Here uid is added after the two
  // passwords.
  if (!forUser.empty()) own.set("uid", forUser);
  addRequestWithNecessaryCheck(path, with(getPublicParams(path), own), std::move(completion));
}

void OrvelsNetManager::accountDeletion(const std::string& uid, RequestCompletion completion) {
  const std::string path = "v2/auth/rmUser";
  // tStatus is sent as the text "1".
  addRequestWithNecessaryCheck(path, with(getPublicParams(path), withUid(uid, {{"tStatus", "1"}})),
                               std::move(completion));
}

void OrvelsNetManager::getUserAgreements(RequestCompletion completion) {
  const std::string path = "v2/system/getAgreement";
  addRequestWithNecessaryCheck(path, getPublicParams(path), std::move(completion));
}

void OrvelsNetManager::postRoleInfo(const platform::Dictionary& roleInfo,
                                    RequestCompletion completion) {
  const std::string path = "v2/auth/setGameRoleInfo";
  // Any role-info key that matches a public parameter replaces it.
  addRequestWithNecessaryCheck(path, with(getPublicParams(path), roleInfo), std::move(completion));
}

// The first argument is ignored. The order fields are merged over the public parameters.
void OrvelsNetManager::createOrder(long long /*unused*/, const platform::Dictionary& param,
                                   RequestCompletion completion) {
  const std::string path = "v2/auth/createOrder";
  addRequestWithNecessaryCheck(path, with(getPublicParams(path), param), std::move(completion));
}

void OrvelsNetManager::uploadSuccBuyReceiptInfo(const platform::Dictionary& receipt,
                                                RequestCompletion completion) {
  const std::string path = "v2/user/postAppstoreTicket";
  addRequestWithNecessaryCheck(path, with(getPublicParams(path), receipt), std::move(completion));
}

void OrvelsNetManager::logEventUserOnlineTime() {
  const std::string path = "v2/auth/asyUonline";
  // Sent without retry and with no completion, so its outcome is never seen.
  addRequestWithoutRetry(path, getPublicParams(path), nullptr);
}

void OrvelsNetManager::registerGuestWithAccount(const std::string& account,
                                                const std::string& password,
                                                const std::optional<std::string>& code,
                                                RequestCompletion completion) {
  const std::string path = "v2/auth/bindUsername";
  // The uid comes from the session's current uid. When nobody is logged in it is empty and left
  // out.
  platform::Dictionary own = withUid(session().currentUid, {{"username", account}});
  if (code) own.set("vcode", *code);
  own.set("password", md5String(password));
  addRequestWithNecessaryCheck(path, with(getPublicParams(path), own), std::move(completion));
}

void OrvelsNetManager::loginWithOpenFs(long long openType, const std::string& userId,
                                       const std::string& accessToken,
                                       RequestCompletion backeBlock) {
  const std::string path = "v2/user/userLoginByOtherSdk";
  // This is a login, so it uses the parameters without the auth token. openType is sent as an
  // integer.
  addRequestWithNecessaryCheck(
      path,
      with(getPublicParamsIgnoreAuthToken(path),
           {{"openType", openType}, {"access_token", accessToken}, {"userOpenId", userId}}),
      std::move(backeBlock));
}

void OrvelsNetManager::unBindOtherSDKFs(long long openType, const std::string& uid,
                                        RequestCompletion backeBlock) {
  const std::string path = "v2/auth/unBindOtherInfo";
  addRequestWithNecessaryCheck(path,
                               with(getPublicParams(path), withUid(uid, {{"openType", openType}})),
                               std::move(backeBlock));
}

void OrvelsNetManager::bindOtherSDKFs(long long openType, const std::string& userId,
                                      const std::string& uid, const std::string& accessToken,
                                      RequestCompletion backeBlock) {
  const std::string path = "v2/auth/userBindOtherSdk";
  platform::Dictionary own{{"openType", openType}};
  // This is withUid's rule written inline, so openType stays the first pair.
  if (!uid.empty()) own.set("uid", uid);
  own.set("access_token", accessToken);
  own.set("userOpenId", userId);
  addRequestWithNecessaryCheck(path, with(getPublicParams(path), own), std::move(backeBlock));
}

void OrvelsNetManager::logout(std::function<void()> completion) {
  // No request is made. The completion, if any, runs at once on the caller's thread.
  if (completion) completion();
}

}  // namespace sdk
