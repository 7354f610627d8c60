// Verification codes and the password reset that uses one. The service sends
// no mail: "v2/user/sendCodeByEmail" keeps the code in the outbox (tests read
// it through DevService::lastCodeFor) and, with request logging on, prints it
// on the console so that a player of the demo can type it in.
//
// Neither request needs a session: a player who cannot log in asks for them.
#include <cstdio>

#include "dev_service/handlers.h"
#include "dev_service/json_params.h"

namespace dev_service {

namespace {

// Something of the form "x@y.z": enough to tell an address from a typo; the
// screens check the address properly before they send it.
bool looksLikeAddress(std::string_view email) {
  const auto at = email.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  const auto dot = email.find('.', at + 2);
  return dot != std::string_view::npos && dot + 1 < email.size() &&
         email.find_first_of(" \t\r\n") == std::string_view::npos;
}

// "sendType" as an integer (sent as a number or as decimal text); 0 when it
// is neither.
int sendTypeParam(const nlohmann::json& params) {
  const std::string text = textParam(params, "sendType");
  if (text.empty() || text.size() > 2) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  return std::stoi(text);
}

// "email" and "sendType" (1 registration, 2 binding, 4 password reset). A
// reset code goes only to a registered address (40001 otherwise).
nlohmann::json handleSendCode(const RequestContext& request) {
  const std::string email = textParam(request.params, "email");
  const int sendType = sendTypeParam(request.params);
  if (!looksLikeAddress(email)) {
    return refusalEnvelope(kErrorGeneric, "Please use a valid email address");
  }
  if (!knownSendType(sendType)) return refusalEnvelope(kErrorGeneric, "Unknown send type");
  if (sendType == kSendTypeResetPassword) {
    auto account = request.store.emailAccount(email);
    if (!account || account->account.deleted) {
      return refusalEnvelope(kErrorUnknownEmail, "This email is not registered");
    }
  }
  const std::string code = request.codes.issue(email, sendType);
  if (request.options.logRequests) {
    std::fprintf(stderr, "dev_service: verification code for %s (send type %d): %s\n",
                 email.c_str(), sendType, code.c_str());
  }
  return okEnvelope();
}

// "email", "code" (from a send of type 4) and "newPassword" (its MD5): 40001
// for an address without account, 40011 for a wrong or used code. Success
// replaces the stored password; the account's sessions stay as they are.
nlohmann::json handleFindPass(const RequestContext& request) {
  const std::string email = textParam(request.params, "email");
  const std::string code = textParam(request.params, "code");
  const std::string newPassword = textParam(request.params, "newPassword");
  auto account = request.store.emailAccount(email);
  if (email.empty() || !account || account->account.deleted) {
    return refusalEnvelope(kErrorUnknownEmail, "This email is not registered");
  }
  if (newPassword.empty()) return refusalEnvelope(kErrorGeneric, "No new password was sent");
  if (!request.codes.consume(email, kSendTypeResetPassword, code)) {
    return refusalEnvelope(kErrorWrongCode, "The verification code is wrong");
  }
  if (!request.store.setEmailPassword(email, newPassword)) {
    return refusalEnvelope(kErrorGeneric, "The password could not be changed");
  }
  return okEnvelope();
}

}  // namespace

void addCodeHandlers(HandlerTable& table) {
  table["v2/user/sendCodeByEmail"] = handleSendCode;
  table["v2/user/findPassByEmail"] = handleFindPass;
}

}  // namespace dev_service
