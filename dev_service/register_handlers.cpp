// E-mail registration and the binding of an e-mail address to a guest.
//
// - "v2/user/registerUser" ("username", "password" MD5, "vcode" from a send of
//   type 1): a new e-mail account and its session; 40045 for an address that
//   has an account, 40011 for a wrong or used code.
// - "v2/user/ckMaster" ("email"): "bindval" 1 when the address has no account,
//   3 when it has one in the request's product (registered in this game, so
//   it cannot take the guest), 2 when it has one in another product (it can
//   take the guest). Needs no session: the forgotten-password screen asks too.
// - "v2/auth/bindMail" ("uid", "email", "code" from a send of type 2,
//   "password" MD5; live guest session): the address becomes the guest's
//   e-mail account, same uid and session; 40045 for a taken address, 40011
//   for a wrong code.
// - "v2/auth/bindMaster" ("email", "password" MD5; live guest session): the
//   account of the address takes the guest, which is retired; the reply is
//   that account with a new session. 40001 unknown address, 40002 wrong
//   password.
// The binding requests answer 40007 to a missing, revoked or foreign session,
// and every account reply carries "isGuest" false, "openType" 1 and the
// address. The address of a deleted account is free again on all three
// routes: "ckMaster" calls it unregistered, "registerUser" and "bindMail"
// take it.
#include <variant>

#include "dev_service/handlers.h"
#include "dev_service/json_params.h"
#include "dev_service/protocol_codec.h"

namespace dev_service {

namespace {

constexpr long long kErrorEmailTaken = 40045;
constexpr int kBindvalNotRegistered = 1;
constexpr int kBindvalCanTakeGuest = 2;
constexpr int kBindvalRegisteredHere = 3;

bool looksLikeAddress(std::string_view email) {
  const auto at = email.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  const auto dot = email.find('.', at + 2);
  return dot != std::string_view::npos && dot + 1 < email.size() &&
         email.find_first_of(" \t\r\n") == std::string_view::npos;
}

// The account data of a reply for an e-mail account.
nlohmann::json emailAccountData(const std::string& uid, const std::string& email,
                                const std::string& authToken, bool isNewUser) {
  nlohmann::json user = {
      {"uid", uid},
      {"username", email},
      {"isGuest", false},
      {"openType", 1},
      {"bindInfo", {{"bem", {{"isBind", true}}}}},
      {"token", randomHexToken()},
      {"isNewUser", isNewUser},
  };
  return {
      {"user_data", user}, {"auth_token", authToken}, {"authToken", authToken}, {"u_stpping", 0}};
}

// The live session of the request in its product, when there is one.
std::optional<SessionRecord> liveSession(const RequestContext& request) {
  std::string token = textParam(request.params, "auth_token");
  if (token.empty()) token = textParam(request.params, "authToken");
  if (token.empty() || token == kPlaceholderAuthToken) return std::nullopt;
  auto session = request.store.session(token);
  if (!session || !session->valid || session->productCode != productCodeParam(request.params)) {
    return std::nullopt;
  }
  return session;
}

// The guest account of a live session; a refusal envelope otherwise.
std::variant<AccountRecord, nlohmann::json> sessionGuest(
    const RequestContext& request, const std::optional<SessionRecord>& session) {
  if (!session) return refusalEnvelope(kErrorInvalidSession, "Your session has expired");
  auto account = request.store.accountByUid(session->uid);
  if (!account || account->deleted) {
    return refusalEnvelope(kErrorInvalidSession, "This account no longer exists");
  }
  if (!account->isGuest) return refusalEnvelope(kErrorGeneric, "This account is bound already");
  return *account;
}

nlohmann::json handleRegisterUser(const RequestContext& request) {
  const std::string email = textParam(request.params, "username");
  const std::string password = textParam(request.params, "password");
  const std::string productCode = productCodeParam(request.params);
  if (!looksLikeAddress(email)) {
    return refusalEnvelope(kErrorGeneric, "Please use a valid email address");
  }
  if (password.empty()) return refusalEnvelope(kErrorGeneric, "No password was sent");
  if (request.store.emailTaken(email)) {
    return refusalEnvelope(kErrorEmailTaken, "This email is registered already");
  }
  if (!request.codes.consume(email, kSendTypeRegister, textParam(request.params, "vcode"))) {
    return refusalEnvelope(kErrorWrongCode, "The verification code is wrong");
  }
  auto account = request.store.createEmailAccount(email, password, productCode);
  if (!account) return refusalEnvelope(kErrorGeneric, "The account could not be created");
  auto session = request.store.createSession(account->uid, productCode);
  if (!session) return refusalEnvelope(kErrorGeneric, "The session could not be created");
  return okEnvelope(emailAccountData(account->uid, request.store.emailOfUid(account->uid),
                                     session->authToken, true));
}

nlohmann::json handleCheckMaster(const RequestContext& request) {
  const std::string email = textParam(request.params, "email");
  auto login = request.store.emailAccount(email);
  int bindval = kBindvalNotRegistered;
  if (login && !login->account.deleted) {
    bindval = login->account.productCode == productCodeParam(request.params)
                  ? kBindvalRegisteredHere
                  : kBindvalCanTakeGuest;
  }
  return okEnvelope({{"bindval", bindval}});
}

nlohmann::json handleBindMail(const RequestContext& request) {
  const auto session = liveSession(request);
  auto guest = sessionGuest(request, session);
  if (auto* refusal = std::get_if<nlohmann::json>(&guest)) return *refusal;
  const AccountRecord& account = std::get<AccountRecord>(guest);
  const std::string uid = textParam(request.params, "uid");
  if (!uid.empty() && uid != account.uid) {
    return refusalEnvelope(kErrorInvalidSession, "This account belongs to another player");
  }
  const std::string email = textParam(request.params, "email");
  const std::string password = textParam(request.params, "password");
  if (!looksLikeAddress(email)) {
    return refusalEnvelope(kErrorGeneric, "Please use a valid email address");
  }
  if (password.empty()) return refusalEnvelope(kErrorGeneric, "No password was sent");
  if (request.store.emailTaken(email)) {
    return refusalEnvelope(kErrorEmailTaken, "This email is registered already");
  }
  if (!request.codes.consume(email, kSendTypeBind, textParam(request.params, "code"))) {
    return refusalEnvelope(kErrorWrongCode, "The verification code is wrong");
  }
  if (!request.store.attachEmail(account.uid, email, password)) {
    return refusalEnvelope(kErrorGeneric, "The email could not be bound");
  }
  return okEnvelope(emailAccountData(account.uid, request.store.emailOfUid(account.uid),
                                     session->authToken, false));
}

nlohmann::json handleBindMaster(const RequestContext& request) {
  const auto session = liveSession(request);
  auto guest = sessionGuest(request, session);
  if (auto* refusal = std::get_if<nlohmann::json>(&guest)) return *refusal;
  const AccountRecord& account = std::get<AccountRecord>(guest);
  const std::string email = textParam(request.params, "email");
  auto login = request.store.emailAccount(email);
  if (!login || login->account.deleted) {
    return refusalEnvelope(kErrorUnknownEmail, "This email is not registered");
  }
  if (login->passwordMd5 != textParam(request.params, "password")) {
    return refusalEnvelope(kErrorWrongPassword, "The password is wrong");
  }
  const std::string productCode = productCodeParam(request.params);
  auto master = request.store.createSession(login->account.uid, productCode);
  if (!master) return refusalEnvelope(kErrorGeneric, "The session could not be created");
  // The guest's progress now belongs to the e-mail account.
  request.store.revokeSessions(account.uid);
  request.store.markAccountDeleted(account.uid);
  return okEnvelope(emailAccountData(
      login->account.uid, request.store.emailOfUid(login->account.uid), master->authToken, false));
}

}  // namespace

void addRegisterHandlers(HandlerTable& table) {
  table["v2/user/registerUser"] = handleRegisterUser;
  table["v2/user/ckMaster"] = handleCheckMaster;
  table["v2/auth/bindMail"] = handleBindMail;
  table["v2/auth/bindMaster"] = handleBindMaster;
}

}  // namespace dev_service
