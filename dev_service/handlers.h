// The protocol handlers of the service (not a public header: it brings in
// nlohmann/json). Each handler gets the decoded, verified parameters and
// returns the whole reply envelope.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "dev_service/dev_service.h"
#include "dev_service/store.h"

namespace dev_service {

struct RequestContext {
  std::string path;
  nlohmann::json params;  // a JSON object
  std::string remoteAddr;
  const ServiceOptions& options;
  Store& store;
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

}  // namespace dev_service
