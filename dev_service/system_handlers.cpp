// Start-up requests: initialisation, push tokens and integration checks.
#include "dev_service/handlers.h"
#include "dev_service/json_params.h"
#include "dev_service/redaction.h"

namespace dev_service {

namespace {

nlohmann::json handleInit(const RequestContext& request) {
  const std::string token = textParam(request.params, "pushToken");
  // An empty or missing push token skips the record, but init still answers ok, unlike onNewToken,
  // which refuses.
  if (!token.empty()) {
    request.store.recordPushToken(
        {deviceIdParam(request.params), productCodeParam(request.params), token, request.path});
  }
  // The reply echoes the configured title and country code and the caller's own address.
  return okEnvelope({{"pt_config", {{"title", request.options.title}}},
                     {"reqt_ip", request.remoteAddr},
                     {"countryCode", request.options.countryCode}});
}

nlohmann::json handleNewToken(const RequestContext& request) {
  const std::string token = textParam(request.params, "pushToken");
  if (token.empty()) return refusalEnvelope(kErrorGeneric, "No push token was sent");
  // Each record carries the request path, so stored tokens show which route sent them.
  request.store.recordPushToken(
      {deviceIdParam(request.params), productCodeParam(request.params), token, request.path});
  return okEnvelope();
}

// The store's record call returns nothing, so this handler answers ok whatever the store did.
nlohmann::json handleIntegrationCheck(const RequestContext& request) {
  // The store keeps the request's parameters, its session token as a digest.
  request.store.recordIntegrationCheck({textParam(request.params, "slug"),
                                        textParam(request.params, "success"),
                                        compactJson(withTokenDigests(request.params))});
  return okEnvelope();
}

}  // namespace

// Keys are request paths; assigning replaces any handler already registered under the same path.
void addSystemHandlers(HandlerTable& table) {
  table["v2/system/init"] = handleInit;
  table["v2/system/onNewToken"] = handleNewToken;
  table["labs/third-party-integration"] = handleIntegrationCheck;
}

}  // namespace dev_service
