/*
 * Carries one request attempt over a URL session. By default a transport builds requests on the
 * global queue. URLSessionTransport builds them on its session's delegate queue. send moves the
 * request into a URLRequest, starts a data task and turns the reply into a TransportOutcome.
 */
#include "sdk/core/net/net_transport.h"

#include <utility>

#include "platform/foundation/dispatch.h"

namespace sdk {

platform::DispatchQueue& NetTransport::requestQueue() {
  return platform::DispatchQueue::global();
}

platform::DispatchQueue& URLSessionTransport::requestQueue() {
  return session_.delegateQueue();
}

void URLSessionTransport::send(TransportRequest request, TransportCompletion completion) {
  platform::URLRequest urlRequest;
  urlRequest.url = std::move(request.url);
  urlRequest.method = std::move(request.method);
  urlRequest.headers = std::move(request.headers);
  urlRequest.body = std::move(request.body);
  urlRequest.timeoutInterval = request.timeoutInterval;
  // The HTTP response is dropped. Only the body or the transport error reaches the completion.
  auto task = session_.dataTask(
      std::move(urlRequest),
      [completion = std::move(completion)](std::optional<platform::Bytes> data,
                                           std::optional<platform::HTTPURLResponse>,
                                           std::optional<platform::URLError> error) {
        TransportOutcome outcome{std::move(data), std::move(error)};
        // A reply without a body is an empty body, not a failure.
        if (!outcome.error && !outcome.data) outcome.data = platform::Bytes{};
        completion(std::move(outcome));
      });
  // The data task does not start until it is resumed.
  task->resume();
}

}  // namespace sdk
