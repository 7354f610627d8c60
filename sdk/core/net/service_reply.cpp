/*
 * Turns a raw request result into one typed outcome in two steps: the client's transfer check
 * first, then the service's own verdict on the body under "data". Only when both pass is the body
 * copied out as the payload. A refusal takes its numeric id from "error"."id", read as an integer
 * or as whole decimal text, and its text id from the service's error code. The two functions at
 * the end act on a refusal that carries the session-ended id; the option-driven one does so only
 * when the caller opted in and the current user has a uid.
 */
#include "sdk/core/net/service_reply.h"

#include <charconv>

#include "sdk/core/manager/forced_logout.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"

namespace sdk {
namespace {

// A whole number written as an integer value or as its decimal text.
std::optional<long long> wholeNumber(const platform::Value* value) {
  // Accepts either an integer value or a string. A null value, an empty string or a value of any
  // other kind yields no number.
  if (value == nullptr) return std::nullopt;
  if (value->isInteger()) return value->integerValue();
  const std::string* text = value->asString();
  if (text == nullptr || text->empty()) return std::nullopt;
  long long number = 0;
  const char* end = text->data() + text->size();
  // from_chars must consume the whole text. "42" gives 42, but "42a", " 42" and digits beyond the
  // range of long long give nothing.
  const auto [at, error] = std::from_chars(text->data(), end, number);
  if (error != std::errc() || at != end) return std::nullopt;
  return number;
}

// A missing body, or a body without an "error" entry, yields null, so wholeNumber then gives an
// empty id.
const platform::Value* errorField(const platform::Value* body, std::string_view key) {
  const platform::Value* error = body != nullptr ? body->get("error") : nullptr;
  return error != nullptr ? error->get(key) : nullptr;
}

}  // namespace

ServiceReply ServiceReply::check(const RequestResult& result) {
  const auto net = OrvelsNetErrorInterface::errorFromNetDictionary(result);
  if (!net.result) {
    const platform::Value* code = result.get("error_code");
    // A result without "error_code" is reported as transport code 0.
    return ServiceReply(TransportFailure{code != nullptr ? code->integerValue() : 0, net.errorMsg});
  }
  const platform::Value* body = result.get("data");
  const auto server = OrvelsNetErrorInterface::errorFromServer(body);
  if (!server.result) {
    return ServiceReply(
        ServiceRefusal{wholeNumber(errorField(body, "id")), server.errorCode, server.errorMsg});
  }
  ReplyPayload payload;
  if (body != nullptr) {
    // The reply is filled only when the body is a dictionary; "data" is copied whenever get finds
    // it, separately from that check.
    if (const auto* reply = body->asDictionary()) payload.reply = *reply;
    if (const auto* data = body->get("data")) payload.data = *data;
  }
  return ServiceReply(std::move(payload));
}

bool showForcedLogoutOnSessionEnded(const ServiceReply& reply) {
  const ServiceRefusal* refusal = reply.refusal();
  // Only an id that parsed to exactly 40007 matches. An absent or unparsable id never matches,
  // because is() compares the optional.
  if (refusal == nullptr || !refusal->is(kErrorIdSessionEnded)) return false;
  showForcedLogoutAlert(refusal->message);
  return true;
}

bool applyReplyOptions(const ServiceReply& reply, const ReplyOptions& options) {
  if (!options.forcedLogoutOnSessionEnded) return false;
  // With no uid, the 40007 refusal is not consumed here and goes on to the caller's handler.
  if (!User::sharedInstance().currentUser()->uid().has_value()) return false;
  return showForcedLogoutOnSessionEnded(reply);
}

}  // namespace sdk
