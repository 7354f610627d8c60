// Product look-up (SKProductsRequest) and its delegates.
//
// start() answers on a thread of its own (never the main thread): either
// productsRequest(request, response) followed by requestDidFinish(request),
// both on that one thread, or request(request, error) alone. Exactly one of
// the two final callbacks (requestDidFinish or request-with-error) comes for
// each started request. A cancelled request calls nothing more. The
// delegate is held weakly; a running request keeps itself alive until it has
// answered.
//
// Delegate member names follow the phone's operations by their first keyword
// part: productsRequest:didReceiveResponse: is productsRequest(),
// requestDidFinish: is requestDidFinish(), request:didFailWithError: is
// request().
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/storekit/sk_error.h"
#include "platform/storekit/sk_product.h"

namespace platform::storekit {

class SKProductsRequest;
class StoreSimulator;

struct SKProductsResponse {
  // The known products, in the order the request named them.
  std::vector<SKProduct> products;
  // The requested identifiers the store does not sell.
  std::vector<std::string> invalidProductIdentifiers;
};

// SKRequestDelegate: both methods may be left out.
class SKRequestDelegate {
 public:
  virtual ~SKRequestDelegate() = default;
  virtual void requestDidFinish(SKProductsRequest& /*request*/) {}
  // request:didFailWithError:
  virtual void request(SKProductsRequest& /*request*/, const SKError& /*error*/) {}
};

// SKProductsRequestDelegate: the response is required.
class SKProductsRequestDelegate : public SKRequestDelegate {
 public:
  // productsRequest:didReceiveResponse:
  virtual void productsRequest(SKProductsRequest& request, const SKProductsResponse& response) = 0;
};

class SKProductsRequest : public std::enable_shared_from_this<SKProductsRequest> {
 public:
  // initWithProductIdentifiers: - duplicates are dropped, the order is kept.
  // The request asks the process's store unless given another.
  static std::shared_ptr<SKProductsRequest> make(std::vector<std::string> productIdentifiers,
                                                 std::shared_ptr<StoreSimulator> store = nullptr);

  void setDelegate(std::weak_ptr<SKProductsRequestDelegate> delegate);
  std::shared_ptr<SKProductsRequestDelegate> delegate() const;
  const std::vector<std::string>& productIdentifiers() const { return productIdentifiers_; }

  // A second start() is logged and ignored.
  void start();
  void cancel();

 private:
  SKProductsRequest(std::vector<std::string> productIdentifiers,
                    std::shared_ptr<StoreSimulator> store);
  void answer();
  SKProductsResponse lookUp() const;

  const std::vector<std::string> productIdentifiers_;
  const std::shared_ptr<StoreSimulator> store_;
  mutable std::mutex mutex_;
  std::weak_ptr<SKProductsRequestDelegate> delegate_;
  std::atomic<bool> started_{false};
  std::atomic<bool> cancelled_{false};
};

}  // namespace platform::storekit
