// How the account-service client carries one attempt of a request: the
// client hands over the URL, method, headers and body and is told, through a
// completion, what came back (a body of any HTTP status, or a transport
// error). The completion runs once, on any thread; the client never waits
// for it. URLSessionTransport carries attempts over the client's URL session.
//
// Before its first attempt a request's body is built (signed and encrypted)
// on the transport's request queue: the global queue unless the transport
// names a better one. The URL session names its own thread, so the body is
// built where the transfer then starts, with no hand-over in between.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/url_session.h"
#include "platform/foundation/value.h"

namespace platform {
class DispatchQueue;
}

namespace sdk {

struct TransportRequest {
  std::string url;
  std::string method;
  platform::HTTPHeaders headers;
  platform::Bytes body;
  platform::Seconds timeoutInterval = 10;
};

// Exactly one of the two is set: the body that arrived (possibly empty), or
// the transport error.
struct TransportOutcome {
  std::optional<platform::Bytes> data;
  std::optional<platform::URLError> error;
};

using TransportCompletion = std::function<void(TransportOutcome outcome)>;

class NetTransport {
 public:
  virtual ~NetTransport() = default;
  virtual void send(TransportRequest request, TransportCompletion completion) = 0;
  // Where the client builds each request before sending it (a background
  // queue; it must live as long as the transport). The global queue here.
  virtual platform::DispatchQueue& requestQueue();
};

class URLSessionTransport : public NetTransport {
 public:
  explicit URLSessionTransport(platform::URLSession& session) : session_(session) {}
  void send(TransportRequest request, TransportCompletion completion) override;
  // The session thread (URLSession::delegateQueue()).
  platform::DispatchQueue& requestQueue() override;

 private:
  platform::URLSession& session_;
};

}  // namespace sdk
