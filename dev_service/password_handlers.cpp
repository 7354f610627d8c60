// Requests a logged-in player makes about the account itself: changing its
// password and deleting it. Both need a live session ("auth_token", else
// "authToken") whose account is the "uid" sent; anything else is refused
// with 40007, as the real service ends a session.
//
//   "v2/auth/changePassword"  "uid", "oldPassword" and "newPassword" (MD5):
//       40028 when the current password is wrong; afterwards only the new
//       password logs in.
//   "v2/auth/rmUser"          "uid", "tStatus" "1": the account is marked
//       deleted and its sessions revoked; its logins are refused from then on.
#include "dev_service/handlers.h"
#include "dev_service/json_params.h"

namespace dev_service {

namespace {

constexpr long long kErrorWrongCurrentPassword = 40028;

// The session of the request, when it is live, of the request's product and
// of the account the request names.
std::optional<SessionRecord> accountSession(const RequestContext& request) {
  std::string token = textParam(request.params, "auth_token");
  if (token.empty()) token = textParam(request.params, "authToken");
  if (token.empty() || token == kPlaceholderAuthToken) return std::nullopt;
  auto session = request.store.session(token);
  if (!session || !session->valid || session->productCode != productCodeParam(request.params) ||
      session->uid != textParam(request.params, "uid")) {
    return std::nullopt;
  }
  return session;
}

nlohmann::json sessionEnded() {
  return refusalEnvelope(kErrorInvalidSession, "Your session has expired");
}

nlohmann::json handleChangePassword(const RequestContext& request) {
  const auto session = accountSession(request);
  if (!session) return sessionEnded();
  const std::string email = request.store.emailOfUid(session->uid);
  auto login = request.store.emailAccount(email);
  if (email.empty() || !login || login->account.deleted) {
    return refusalEnvelope(kErrorGeneric, "This account has no password");
  }
  const std::string newPassword = textParam(request.params, "newPassword");
  if (newPassword.empty()) return refusalEnvelope(kErrorGeneric, "No new password was sent");
  if (login->passwordMd5 != textParam(request.params, "oldPassword")) {
    return refusalEnvelope(kErrorWrongCurrentPassword, "The current password is wrong");
  }
  if (!request.store.setEmailPassword(email, newPassword)) {
    return refusalEnvelope(kErrorGeneric, "The password could not be changed");
  }
  return okEnvelope({{"uid", session->uid}});
}

nlohmann::json handleRemoveUser(const RequestContext& request) {
  const auto session = accountSession(request);
  if (!session) return sessionEnded();
  if (textParam(request.params, "tStatus") != "1") {
    return refusalEnvelope(kErrorGeneric, "The deletion was not confirmed");
  }
  if (!request.store.markAccountDeleted(session->uid)) {
    return refusalEnvelope(kErrorGeneric, "The account could not be deleted");
  }
  request.store.revokeSessions(session->uid);
  return okEnvelope({{"uid", session->uid}});
}

}  // namespace

void addPasswordHandlers(HandlerTable& table) {
  table["v2/auth/changePassword"] = handleChangePassword;
  table["v2/auth/rmUser"] = handleRemoveUser;
}

}  // namespace dev_service
