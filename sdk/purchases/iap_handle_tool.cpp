/*
 * Drives store product requests for two uses, buying a product and the game's product look-up.
 * startRequest registers each request in `pending_`, keyed by its address, and markRequest finds
 * that entry under the mutex when the store's thread calls back. The entry's own findInfo flag
 * sends a response to buyResponse or answerLookUp. A response sets the entry's `received` flag,
 * while a finish or an error removes the entry, and a finish with no response before it counts as
 * a failure.
 */
#include "sdk/purchases/iap_handle_tool.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/storekit/sk_payment.h"
#include "platform/storekit/sk_payment_queue.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/core/session/orvels_device.h"
#include "sdk/include/qel_product_info_callback.h"

namespace sdk {

namespace sk = platform::storekit;

namespace {

// The key handed to OrvelsNetErrorInterface::localized for each "no product" failure text of a
// look-up.
constexpr const char* kNoProductFound = "NoProductFound";

// Posts the task asynchronously, so callbacks arriving on the store's thread run their HUD and
// delegate work on the main queue.
void onMain(platform::Task task) {
  platform::DispatchQueue::main().async(std::move(task));
}

}  // namespace

// The constructor is private, so every tool lives in a shared_ptr; shared_from_this in
// reportToDelegate and weak_from_this in startRequest depend on that. make_shared cannot reach a
// private constructor.
std::shared_ptr<IAPHandleTool> IAPHandleTool::make() {
  return std::shared_ptr<IAPHandleTool>(new IAPHandleTool());
}

void IAPHandleTool::setDelegate(std::weak_ptr<GameIAPBuyDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}
std::string IAPHandleTool::orderId() const {
  std::lock_guard lock(mutex_);
  return orderId_;
}
void IAPHandleTool::setOrderId(std::string orderId) {
  std::lock_guard lock(mutex_);
  orderId_ = std::move(orderId);
}
std::string IAPHandleTool::productId() const {
  std::lock_guard lock(mutex_);
  return productId_;
}
void IAPHandleTool::setProductId(std::string productId) {
  std::lock_guard lock(mutex_);
  productId_ = std::move(productId);
}
std::uint64_t IAPHandleTool::quanlity() const {
  std::lock_guard lock(mutex_);
  return quanlity_;
}

// ---- buy mode ------------------------------------------------------------------------

void IAPHandleTool::inAppbuyProduct(const std::string& productId, std::uint64_t quanlity) {
  {
    // Stored before the capability check, so buyResponse can later read the quantity under the
    // mutex.
    std::lock_guard lock(mutex_);
    productId_ = productId;
    quanlity_ = quanlity;
  }
  // A product request starts only when the device can make payments.
  if (sk::SKPaymentQueue::canMakePayments()) {
    RequestProductDataWithProduct(productId);
    return;
  }
  std::shared_ptr<GameIAPBuyDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    delegate = delegate_.lock();
  }
  // Unlike the other buy-mode reports, this one is called directly on the calling thread. If the
  // delegate is already gone, nothing is reported.
  if (delegate) delegate->unableSubmitOrder(shared_from_this());
}

void IAPHandleTool::RequestProductDataWithProduct(const std::string& productId) {
  // This records only the tool's latest mode; routing uses the per-request flag kept in
  // `pending_`.
  findInfo_ = false;
  platform::logLine("orderfindproductbegin");
  startRequest({productId}, false);
}

void IAPHandleTool::buyResponse(const sk::SKProductsResponse& response) {
  // An empty response adds no payment and reports the failure on the main queue.
  if (response.products.empty()) {
    reportToDelegate(&GameIAPBuyDelegate::couldNotRequestProduct);
    return;
  }
  for (const sk::SKProduct& product : response.products) {
    platform::logf("product price: %s", product.price().description().c_str());
    platform::logf("Product id: %s", product.productIdentifier().c_str());
    platform::logf("SKProduct desc%s", product.description().c_str());
    platform::logf("product name %s", product.localizedTitle().c_str());
    platform::logf("product desc: %s", product.localizedDescription().c_str());
    const auto& currency = product.priceLocale().currencyCode();
    // Set only for a present, non-empty code; otherwise the device keeps its earlier currency.
    if (currency && !currency->empty()) OrvelsDevice::sharedInstance().setCurrencyCode(*currency);

    auto payment = sk::SKMutablePayment::paymentWithProduct(product);
    // The quantity is narrowed from uint64 to long, and the order id becomes the payment's
    // application user name.
    payment.setQuantity(static_cast<long>(quanlity()));
    payment.setApplicationUsername(orderId());
    std::shared_ptr<GameIAPBuyDelegate> delegate;
    {
      std::lock_guard lock(mutex_);
      delegate = delegate_.lock();
    }
    // Called directly on the store's thread, before the payment is queued.
    if (delegate) delegate->willAddPayment();
    sk::SKPaymentQueue::defaultQueue()->addPayment(payment);
    // Each product in the response gets its own payment and its own success report, so a response
    // with two products adds two payments.
    reportToDelegate(&GameIAPBuyDelegate::sendOrderSuccessMessage);
  }
}

void IAPHandleTool::reportToDelegate(
    void (GameIAPBuyDelegate::*report)(const std::shared_ptr<IAPHandleTool>&)) {
  // Capturing `self` keeps the tool alive until the main-queue task runs. The delegate is locked
  // only when the task runs, so one released in the meantime gets no report.
  auto self = shared_from_this();
  onMain([self, report] {
    std::shared_ptr<GameIAPBuyDelegate> delegate;
    {
      std::lock_guard lock(self->mutex_);
      delegate = self->delegate_.lock();
    }
    if (delegate) (delegate.get()->*report)(self);
  });
}

// ---- info mode -----------------------------------------------------------------------

void IAPHandleTool::findProductsInfo(const std::vector<std::string>& productIds) {
  // With an empty list, the HUD is hidden and the failure is answered on the calling thread, with
  // no request sent.
  if (productIds.empty()) {
    platform::logLine("pleaseenterproducts");
    HandOvers::alerts().hideAllHUDs();
    failLookUp(OrvelsNetErrorInterface::localized(kNoProductFound));
    return;
  }
  findInfo_ = true;
  platform::logLine("findproductsinfobegin");
  startRequest(productIds, true);
}

std::shared_ptr<VirnelOrderInfo> IAPHandleTool::orderInfoFor(const sk::SKProduct& product) {
  auto info = std::make_shared<VirnelOrderInfo>();
  info->productId = product.productIdentifier();
  // Price and total both get the same price text and quantity stays 1. extras_params is empty when
  // the locale has no currency symbol.
  info->price = product.price().description();
  info->total = product.price().description();
  info->subject = product.localizedTitle();
  info->desc = product.localizedDescription();
  info->extras_params = product.priceLocale().currencySymbol().value_or("");
  return info;
}

void IAPHandleTool::answerLookUp(const sk::SKProductsResponse& response) {
  // The response is copied into the task. The HUD is hidden even when no product callback is
  // registered.
  onMain([response] {
    HandOvers::alerts().hideAllHUDs();
    if (response.products.empty()) {
      failLookUp(OrvelsNetErrorInterface::localized(kNoProductFound));
      return;
    }
    auto callback = TolvennCallbackHelper::sharedInstance().productDelegate();
    if (!callback) return;
    std::vector<std::shared_ptr<VirnelOrderInfo>> products;
    for (const sk::SKProduct& product : response.products)
      products.push_back(orderInfoFor(product));
    const GameCallTiming timing;
    callback->findProductInfoSuccess(products);
  });
}

void IAPHandleTool::failLookUp(const std::string& reason) {
  // Runs on the calling thread; callers on the store's thread wrap it in onMain.
  if (auto callback = TolvennCallbackHelper::sharedInstance().productDelegate()) {
    const GameCallTiming timing;
    callback->findProductInfoFail(reason);
  }
}

// ---- requests ------------------------------------------------------------------------

void IAPHandleTool::startRequest(std::vector<std::string> productIds, bool findInfo) {
  auto request = sk::SKProductsRequest::make(std::move(productIds));
  {
    std::lock_guard lock(mutex_);
    // Registered before start, so even an early callback finds it. The entry's shared_ptr keeps
    // the request, and with it the address key, alive until a finish or an error erases it.
    pending_[request.get()] = Pending{request, findInfo, false};
  }
  request->setDelegate(weak_from_this());
  request->start();
}

std::optional<IAPHandleTool::Pending> IAPHandleTool::markRequest(sk::SKProductsRequest& request,
                                                                 bool received, bool finished) {
  std::lock_guard lock(mutex_);
  auto found = pending_.find(&request);
  if (found == pending_.end()) return std::nullopt;
  // The copy is taken before the update. Example: for a response then a finish, productsRequest
  // gets received=false and sets it, and requestDidFinish then gets received=true and returns
  // quietly.
  Pending before = found->second;
  if (received) found->second.received = true;
  // Once erased, later callbacks for the same request return nullopt and are ignored, so a finish
  // after an error reports nothing more.
  if (finished) pending_.erase(found);
  return before;
}

void IAPHandleTool::productsRequest(sk::SKProductsRequest& request,
                                    const sk::SKProductsResponse& response) {
  const auto pending = markRequest(request, true, false);
  if (!pending) return;
  platform::logf("%sfindproductsinfoend", logPrefix(pending->findInfo));
  platform::logf("findproductsinfoendwithcount: %lu",
                 static_cast<unsigned long>(response.products.size()));
  if (pending->findInfo) {
    answerLookUp(response);
  } else {
    buyResponse(response);
  }
}

void IAPHandleTool::requestDidFinish(sk::SKProductsRequest& request) {
  const auto pending = markRequest(request, false, true);
  if (!pending) return;
  platform::logf("%sfindproductfinish", logPrefix(pending->findInfo));
  // Only a finish with no response reports a failure, which is how a look-up that got no products
  // still gets exactly one answer.
  if (pending->received) return;
  if (pending->findInfo) {
    onMain([] {
      HandOvers::alerts().hideAllHUDs();
      failLookUp(OrvelsNetErrorInterface::localized(kNoProductFound));
    });
  } else {
    reportToDelegate(&GameIAPBuyDelegate::couldNotRequestProduct);
  }
}

void IAPHandleTool::request(sk::SKProductsRequest& request, const sk::SKError& error) {
  const auto pending = markRequest(request, false, true);
  if (!pending) return;
  platform::logf("%sfindproducterror=%s", logPrefix(pending->findInfo),
                 error.localizedDescription.c_str());
  if (pending->findInfo) {
    // The error's description, not its localized text, reaches the game; it is copied into the
    // main-queue task.
    const std::string reason = error.description();
    onMain([reason] {
      HandOvers::alerts().hideAllHUDs();
      failLookUp(reason);
    });
  } else {
    reportToDelegate(&GameIAPBuyDelegate::couldNotRequestProduct);
  }
}

}  // namespace sdk
