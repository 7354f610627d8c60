// The one check of an account-service reply. A RequestResult passes two
// checks: the transfer (the client's error code) and the service's own
// verdict ("result" of the reply). ServiceReply::check makes both and gives
// one typed outcome:
//   - Payload: the service accepted; the reply and its "data" payload;
//   - TransportFailure: the transfer failed (no reply, or a reply that could
//     not be read), with the client's error code and text;
//   - ServiceRefusal: the service refused, with its error id and message.
//     The id may be absent or not a number: `id` is then empty while
//     `idText` keeps the id's text form ("(null)" when absent).
// The manager, the purchase flow and the screens all read replies this way.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/value.h"
#include "sdk/core/net/orvels_net_manager.h"

namespace sdk {

// Error ids the service sends in a refusal.
inline constexpr long long kErrorIdSessionEnded = 40007;

struct ReplyPayload {
  platform::Dictionary reply;           // the whole reply
  std::optional<platform::Value> data;  // its "data", when present
};

struct TransportFailure {
  long long code = 0;
  std::string text;
};

struct ServiceRefusal {
  std::optional<long long> id;  // absent, or not a whole number: empty
  std::string idText;           // the id as text; "(null)" when absent
  std::string message;

  bool is(long long wanted) const { return id == wanted; }
};

class ServiceReply {
 public:
  static ServiceReply check(const RequestResult& result);

  const ReplyPayload* payload() const { return std::get_if<ReplyPayload>(&outcome_); }
  const TransportFailure* transportFailure() const {
    return std::get_if<TransportFailure>(&outcome_);
  }
  const ServiceRefusal* refusal() const { return std::get_if<ServiceRefusal>(&outcome_); }
  bool accepted() const { return payload() != nullptr; }

 private:
  explicit ServiceReply(std::variant<ReplyPayload, TransportFailure, ServiceRefusal> outcome)
      : outcome_(std::move(outcome)) {}
  std::variant<ReplyPayload, TransportFailure, ServiceRefusal> outcome_;
};

// How a screen wants its replies delivered.
struct ReplyOptions {
  // A 40007 refusal that arrives while a user with a uid is logged in shows
  // the forced-logout alert (forced_logout.h; the session stays until its
  // OK). The forgot-password steps opt in: they act for a logged-in account
  // only when they were reached from one.
  bool forcedLogoutOnSessionEnded = false;
};

// Applies the options to a checked reply; true when the reply was consumed
// (the forced-logout alert shows) and the caller should not handle it further.
bool applyReplyOptions(const ServiceReply& reply, const ReplyOptions& options);

// For the callers that always act for a logged-in account: a 40007 refusal
// shows the forced-logout alert (the session stays until its OK). True when
// the reply was that refusal.
bool showForcedLogoutOnSessionEnded(const ServiceReply& reply);

// A completion that holds `owner` weakly: when the reply arrives (on the
// main queue) and the owner is gone, the reply is dropped; otherwise it is
// checked, the options applied, and `handler` called with the owner.
template <typename Owner>
RequestCompletion deliverTo(std::weak_ptr<Owner> owner,
                            std::function<void(Owner&, const ServiceReply&)> handler,
                            ReplyOptions options = {}) {
  return [owner = std::move(owner), handler = std::move(handler),
          options](const RequestResult& result) {
    const std::shared_ptr<Owner> alive = owner.lock();
    if (!alive) return;
    const ServiceReply reply = ServiceReply::check(result);
    if (applyReplyOptions(reply, options)) return;
    if (handler) handler(*alive, reply);
  };
}

}  // namespace sdk
