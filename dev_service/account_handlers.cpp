// Guest login and automatic login.
#include "dev_service/handlers.h"
#include "dev_service/json_params.h"

namespace dev_service {

namespace {

// The account data of a login reply.
nlohmann::json accountData(const AccountRecord& account, const SessionRecord& session,
                           bool isNewUser) {
  nlohmann::json user = {
      {"uid", account.uid},
      {"username", ""},
      {"isGuest", account.isGuest},
      {"openType", account.isGuest ? 0 : 1},
      {"bindInfo", {{"bem", {{"isBind", !account.isGuest}}}}},
      {"token", randomHexToken()},
      {"isNewUser", isNewUser},
  };
  return {{"user_data", user},
          {"auth_token", session.authToken},
          {"authToken", session.authToken},
          {"u_stpping", 0}};
}

nlohmann::json handleRegisterVisitor(const RequestContext& request) {
  const std::string deviceId = deviceIdParam(request.params);
  const std::string productCode = productCodeParam(request.params);
  if (deviceId.empty()) return refusalEnvelope(kErrorGeneric, "No device id was sent");
  if (productCode.empty()) return refusalEnvelope(kErrorGeneric, "No product code was sent");
  bool created = false;
  auto account = request.store.findOrCreateGuest(deviceId, productCode, created);
  if (!account) return refusalEnvelope(kErrorGeneric, "The guest account could not be created");
  auto session = request.store.createSession(account->uid, productCode);
  if (!session) return refusalEnvelope(kErrorGeneric, "The session could not be created");
  return okEnvelope(accountData(*account, *session, created));
}

nlohmann::json handleAutoLogin(const RequestContext& request) {
  const std::string token = textParam(request.params, "auth_token");
  const std::string productCode = productCodeParam(request.params);
  if (token.empty() || token == kPlaceholderAuthToken) {
    return refusalEnvelope(kErrorInvalidSession, "Please log in");
  }
  auto session = request.store.session(token);
  if (!session || !session->valid || session->productCode != productCode) {
    return refusalEnvelope(kErrorInvalidSession, "Your session has expired");
  }
  auto account = request.store.accountByUid(session->uid);
  if (!account || account->deleted) {
    return refusalEnvelope(kErrorInvalidSession, "This account no longer exists");
  }
  return okEnvelope(accountData(*account, *session, false));
}

}  // namespace

void addAccountHandlers(HandlerTable& table) {
  table["v2/user/registerVisitor"] = handleRegisterVisitor;
  table["v2/user/autoLogin"] = handleAutoLogin;
}

}  // namespace dev_service
