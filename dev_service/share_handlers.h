// The share page: GET <prefix>secent/fbActive?data=<D>&clientLang=<L>&sign=<S>
// with D the Base64 of a JSON object ({"productCode", "uid", "serverInfo",
// "roleInfo"}) and S = md5 of its sorted "key=value" pairs joined by "&",
// then "&<share salt>". A page whose data decodes and whose signature
// verifies gets 200 and a small HTML page naming the product, player, server
// and role; anything else gets 403 (bad signature) or 400 (undecodable
// data). Journaled under "secent/fbActive" with the decoded pairs as
// parameters and `signatureOk`.
//
// Not a public header: it brings in the HTTP layer.
#pragma once

#include <string_view>

#include "dev_service/dev_service.h"
#include "dev_service/http_server.h"

namespace dev_service {

inline constexpr std::string_view kSharePagePath = "secent/fbActive";

struct SharePageExchange {
  HttpResponse response;
  JournalEntry entry;
};

SharePageExchange answerSharePage(const HttpRequest& request, std::string_view salt);

}  // namespace dev_service
