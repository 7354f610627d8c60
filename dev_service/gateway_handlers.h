// The gateway: the maker's second service, served by the same process at the
// root of its origin (whatever the account service's prefix). Its requests
// are not encrypted:
//
//   GET  account/v1/public/user-center/<uid>/<ts>/<code>/<token>
//        the user centre's data; token = md5("userId=<uid>&ts=<ts>&<code>").
//        The user is the account's e-mail address and the name before its
//        "@" (a guest without one: "Player <uid>", "player<uid>@example.com")
//   GET  account/v1/public/games/popup/<uid>/<ts>/<code>/<token>[?query]
//        the address of a notice page (same token)
//   POST quest/v1/public/quest/event
//        a task event, JSON {"productCode", "ts" (integer), "userData":
//        {"uid" (integer)}, "eventData": {"name", "value"}, "sign"} with
//        sign = md5("eventCode=<name>&ts=<ts>&uid=<uid>&<code>")
//   GET  account/v1/public/user-center/redirect?productCode&ts&userID&token
//        [&accountID][&serverID][&...]&redirectType
//        the task-centre page (same token, over userID)
//   GET  pages/<name>
//        the notice, pop-up and link pages and the pictures they show (those
//        of page_pictures.h; any other "<name>.png" is a small stand-in)
//
// Replies are JSON objects with "success" (boolean); a failure adds
// "message" and "errors"."message". A token or signature that does not
// verify is refused. Each request is journaled under its route (the path
// without the variable pieces): the path pieces or the JSON body as
// parameters, the query pairs as a JSON array of pairs in `paramsJson`, and
// `signatureOk` for the token or signature check. A fault scripted for a
// request's whole path is used before one scripted for its route.
//
// Not a public header: it brings in nlohmann/json.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "dev_service/dev_service.h"
#include "dev_service/http_server.h"

namespace dev_service {

class Store;

// The route of a gateway path (below the origin, without the leading "/"),
// or nothing when the path is not the gateway's.
std::optional<std::string> gatewayRoute(std::string_view path);

struct GatewayExchange {
  HttpResponse response;
  JournalEntry entry;
};

// Answers one gateway request of `route` (from gatewayRoute). `origin` is the
// service's "http://127.0.0.1:<port>", used in the page addresses it hands
// out; `store` gives the user centre the account's e-mail address; a
// scripted `fault` replaces the honest reply.
GatewayExchange answerGateway(const std::string& route, const HttpRequest& request,
                              const GatewaySwitches& switches, std::string_view origin,
                              const Store& store, const std::optional<Fault>& fault);

// The switches after an admin request {"popup": "notice" |
// "invisible-background" | "none", "userCenterFails": bool, "deleteURL":
// bool} (each key optional); nothing when a key holds something else.
std::optional<GatewaySwitches> gatewaySwitchesFrom(const nlohmann::json& spec,
                                                   GatewaySwitches current);

}  // namespace dev_service
