// Guest login, e-mail login and automatic login.
#include "dev_service/handlers.h"
#include "dev_service/json_params.h"
#include "dev_service/protocol_codec.h"

namespace dev_service {

namespace {

// The account data of a login reply.
// "username" is the account's e-mail address ("" for a guest).
nlohmann::json accountData(const AccountRecord& account, const SessionRecord& session,
                           bool isNewUser, const std::string& email) {
  // openType is 0 for a guest and 1 otherwise, and isBind is the opposite of isGuest. "token" is a
  // new random value on every reply, separate from the session's auth token.
  nlohmann::json user = {
      {"uid", account.uid},
      {"username", email},
      {"isGuest", account.isGuest},
      {"openType", account.isGuest ? 0 : 1},
      {"bindInfo", {{"bem", {{"isBind", !account.isGuest}}}}},
      {"token", randomHexToken()},
      {"isNewUser", isNewUser},
  };
  // The session token goes out under both spellings; the auth handlers read "auth_token" first,
  // else "authToken".
  return {{"user_data", user},
          {"auth_token", session.authToken},
          {"authToken", session.authToken},
          {"u_stpping", 0}};
}

// Refusals come in order: no device id, then no product code, then a store failure, each with
// kErrorGeneric. isNewUser carries whatever findOrCreateGuest left in `created`.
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
  return okEnvelope(accountData(*account, *session, created, ""));
}

// "username" (the e-mail address) and "password" (its MD5): 40001 for an
// address without account, 40002 for a wrong password.
nlohmann::json handleLoginByName(const RequestContext& request) {
  // A deleted account is answered exactly like an unregistered address (40001), so the two cannot
  // be told apart from the reply.
  const std::string email = textParam(request.params, "username");
  const std::string password = textParam(request.params, "password");
  const std::string productCode = productCodeParam(request.params);
  auto login = request.store.emailAccount(email);
  if (!login || login->account.deleted) {
    return refusalEnvelope(kErrorUnknownEmail, "This email is not registered");
  }
  // The digest is compared as an exact string, so the case of its hex digits must match the stored
  // one.
  if (login->passwordMd5 != password) {
    return refusalEnvelope(kErrorWrongPassword, "The password is wrong");
  }
  auto session = request.store.createSession(login->account.uid, productCode);
  if (!session) return refusalEnvelope(kErrorGeneric, "The session could not be created");
  // E-mail login always reports isNewUser false, and "username" is the stored address for the uid,
  // not the text the client sent.
  return okEnvelope(
      accountData(login->account, *session, false, request.store.emailOfUid(login->account.uid)));
}

// An empty or placeholder token is refused before any store lookup. Each failure here uses 40007
// and differs only in its message; a session of another product counts as expired.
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
  return okEnvelope(accountData(*account, *session, false, request.store.emailOfUid(account->uid)));
}

}  // namespace

// Keys are request paths; assigning replaces any handler already set for that path.
void addAccountHandlers(HandlerTable& table) {
  table["v2/user/registerVisitor"] = handleRegisterVisitor;
  table["v2/user/autoLogin"] = handleAutoLogin;
  table["v2/user/loginByName"] = handleLoginByName;
}

}  // namespace dev_service
