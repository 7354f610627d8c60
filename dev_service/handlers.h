// The protocol handlers of the service (not a public header: it brings in
// nlohmann/json). Each handler gets the decoded, verified parameters and
// returns the whole reply envelope.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "dev_service/code_outbox.h"
#include "dev_service/dev_service.h"
#include "dev_service/store.h"

namespace dev_service {

struct RequestContext {
  std::string path;
  nlohmann::json params;  // a JSON object
  std::string remoteAddr;
  const ServiceOptions& options;
  Store& store;
  CodeOutbox& codes;  // the verification codes "e-mailed" so far
};

using Handler = std::function<nlohmann::json(const RequestContext&)>;
using HandlerTable = std::map<std::string, Handler, std::less<>>;

nlohmann::json okEnvelope(nlohmann::json data = nlohmann::json::object());
nlohmann::json refusalEnvelope(long long id, const std::string& message);

// "v2/system/init", "v2/system/onNewToken", "labs/third-party-integration".
void addSystemHandlers(HandlerTable& table);
// "v2/user/registerVisitor", "v2/user/autoLogin", "v2/user/loginByName".
void addAccountHandlers(HandlerTable& table);
// "v2/auth/setGameRoleInfo", "v2/auth/asyUonline".
void addAuthHandlers(HandlerTable& table);
// "v2/auth/createOrder", "v2/user/postAppstoreTicket" (purchase_handlers.cpp).
void addPurchaseHandlers(HandlerTable& table);
// "v2/auth/changePassword", "v2/auth/rmUser" (password_handlers.cpp).
void addPasswordHandlers(HandlerTable& table);
// "v2/user/sendCodeByEmail", "v2/user/findPassByEmail" (code_handlers.cpp).
void addCodeHandlers(HandlerTable& table);
// "v2/user/registerUser", "v2/auth/bindMail", "v2/auth/bindMaster",
// "v2/user/ckMaster" (register_handlers.cpp).
void addRegisterHandlers(HandlerTable& table);
// "v2/system/getAgreement" (agreement_handlers.cpp); `port` is the service's
// own port, read when a request comes (the terms are a page of its origin).
void addAgreementHandlers(HandlerTable& table, const std::atomic<int>& port);

}  // namespace dev_service
