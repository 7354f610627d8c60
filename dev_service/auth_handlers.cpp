// Requests of a logged-in player: the role report and the online-time
// report. Both need a live session ("auth_token", else "authToken"); an
// unknown or revoked one is refused with 40007, as the real service ends a
// session. Every request is in the journal (its parameters included), which
// is what tests and the demo read back; a 40007 answer can also be scripted
// with a Refuse fault.
#include "dev_service/handlers.h"
#include "dev_service/json_params.h"

namespace dev_service {

namespace {

// The session of the request, when it is live and of the request's product.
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

nlohmann::json handleSetGameRoleInfo(const RequestContext& request) {
  const auto session = liveSession(request);
  if (!session) return refusalEnvelope(kErrorInvalidSession, "Your session has expired");
  const std::string uid = textParam(request.params, "uid");
  if (!uid.empty() && uid != session->uid) {
    return refusalEnvelope(kErrorInvalidSession, "This role belongs to another account");
  }
  return okEnvelope({{"uid", session->uid},
                     {"gameRoleId", textParam(request.params, "gameRoleId")},
                     {"serverId", textParam(request.params, "serverId")}});
}

nlohmann::json handleUserOnline(const RequestContext& request) {
  const auto session = liveSession(request);
  if (!session) return refusalEnvelope(kErrorInvalidSession, "Your session has expired");
  return okEnvelope({{"uid", session->uid}});
}

}  // namespace

void addAuthHandlers(HandlerTable& table) {
  table["v2/auth/setGameRoleInfo"] = handleSetGameRoleInfo;
  table["v2/auth/asyUonline"] = handleUserOnline;
}

}  // namespace dev_service
