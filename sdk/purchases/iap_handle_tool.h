// IAPHandleTool: one product request to the store, in one of two modes.
//
//   Buy mode (inAppbuyProduct): asks the store for the product being bought;
//   when it is known, adds a payment for it (the quantity, and the order
//   number in UUID shape as the application user name) and reports the
//   hand-over to the purchase flow; otherwise reports that the product could
//   not be found. Every report reaches the purchase flow on the main queue,
//   except "cannot make payments", which comes at once on the calling thread.
//
//   Info mode (findProductsInfo): the game's product look-up. The products
//   become VirnelOrderInfo objects for the game's product callback; every
//   look-up gets exactly one answer (the products, or a failure text), on the
//   main queue, and the progress HUD is hidden first. Look-ups are not
//   queued: several may run at once on one tool, each with its own response
//   flag.
//
// The store answers product requests on a thread of its own; the response
// flags are per request and the fields the store's thread reads are behind a
// mutex. Call the entry points on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/storekit/sk_products_request.h"
#include "sdk/include/virnel_order_info.h"

namespace sdk {

class IAPHandleTool;

// How a buy-mode tool reports to the purchase flow.
class GameIAPBuyDelegate {
 public:
  virtual ~GameIAPBuyDelegate() = default;
  // The device cannot make payments (tool: null when none is given).
  virtual void unableSubmitOrder(const std::shared_ptr<IAPHandleTool>& tool) = 0;
  // The store does not know the product, or the product request failed.
  virtual void couldNotRequestProduct(const std::shared_ptr<IAPHandleTool>& tool) = 0;
  // The payment was handed to the store.
  virtual void sendOrderSuccessMessage(const std::shared_ptr<IAPHandleTool>& tool) = 0;
  // The payment is about to be added (the flow stops suppressing restores).
  virtual void willAddPayment() {}
};

class IAPHandleTool : public platform::storekit::SKProductsRequestDelegate,
                      public std::enable_shared_from_this<IAPHandleTool> {
 public:
  static std::shared_ptr<IAPHandleTool> make();

  // ---- buy mode --------------------------------------------------------------
  void inAppbuyProduct(const std::string& productId, std::uint64_t quanlity);
  void RequestProductDataWithProduct(const std::string& productId);

  void setDelegate(std::weak_ptr<GameIAPBuyDelegate> delegate);
  std::string orderId() const;
  void setOrderId(std::string orderId);
  // Empty once the payment was handed over.
  std::string productId() const;
  void setProductId(std::string productId);
  std::uint64_t quanlity() const;

  // ---- info mode -------------------------------------------------------------
  // An empty list starts nothing and answers "NoProductFound" at once.
  void findProductsInfo(const std::vector<std::string>& productIds);
  bool findInfo() const { return findInfo_; }

  // The look-up's form of a product.
  static std::shared_ptr<VirnelOrderInfo> orderInfoFor(
      const platform::storekit::SKProduct& product);

  // ---- the store's callbacks (its own thread) --------------------------------
  void productsRequest(platform::storekit::SKProductsRequest& request,
                       const platform::storekit::SKProductsResponse& response) override;
  void requestDidFinish(platform::storekit::SKProductsRequest& request) override;
  void request(platform::storekit::SKProductsRequest& request,
               const platform::storekit::SKError& error) override;

 private:
  IAPHandleTool() = default;

  struct Pending {
    std::shared_ptr<platform::storekit::SKProductsRequest> request;
    bool findInfo = false;
    bool received = false;  // isRecivedProduct of this request
  };

  void startRequest(std::vector<std::string> productIds, bool findInfo);
  // The request's entry; `received` marks a response. Null when unknown.
  std::optional<Pending> markRequest(platform::storekit::SKProductsRequest& request, bool received,
                                     bool finished);
  static const char* logPrefix(bool findInfo) { return findInfo ? "" : "order"; }

  void buyResponse(const platform::storekit::SKProductsResponse& response);
  void reportToDelegate(void (GameIAPBuyDelegate::*report)(const std::shared_ptr<IAPHandleTool>&));
  static void answerLookUp(const platform::storekit::SKProductsResponse& response);
  static void failLookUp(const std::string& reason);

  mutable std::mutex mutex_;
  std::weak_ptr<GameIAPBuyDelegate> delegate_;
  std::string orderId_;
  std::string productId_;
  std::uint64_t quanlity_ = 1;
  std::atomic<bool> findInfo_{false};
  std::unordered_map<const platform::storekit::SKProductsRequest*, Pending> pending_;
};

}  // namespace sdk
