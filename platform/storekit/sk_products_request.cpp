#include "platform/storekit/sk_products_request.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/storekit/store_simulator.h"

namespace platform::storekit {

namespace {

std::vector<std::string> withoutDuplicates(std::vector<std::string> identifiers) {
  std::vector<std::string> unique;
  for (auto& identifier : identifiers) {
    if (std::find(unique.begin(), unique.end(), identifier) == unique.end()) {
      unique.push_back(std::move(identifier));
    }
  }
  return unique;
}

}  // namespace

std::shared_ptr<SKProductsRequest> SKProductsRequest::make(
    std::vector<std::string> productIdentifiers, std::shared_ptr<StoreSimulator> store) {
  if (!store) store = StoreSimulator::shared();
  return std::shared_ptr<SKProductsRequest>(
      new SKProductsRequest(withoutDuplicates(std::move(productIdentifiers)), std::move(store)));
}

SKProductsRequest::SKProductsRequest(std::vector<std::string> productIdentifiers,
                                     std::shared_ptr<StoreSimulator> store)
    : productIdentifiers_(std::move(productIdentifiers)), store_(std::move(store)) {}

void SKProductsRequest::setDelegate(std::weak_ptr<SKProductsRequestDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

std::shared_ptr<SKProductsRequestDelegate> SKProductsRequest::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void SKProductsRequest::start() {
  if (started_.exchange(true)) {
    logLine("SKProductsRequest: start ignored: the request was already started");
    return;
  }
  // Each request answers on a queue (and so a thread) of its own; the block
  // keeps the request alive until it has answered.
  auto queue = DispatchQueue::makeSerial("storekit.products-request");
  queue->async([self = shared_from_this()] { self->answer(); });
}

void SKProductsRequest::cancel() {
  cancelled_ = true;
}

SKProductsResponse SKProductsRequest::lookUp() const {
  SKProductsResponse response;
  for (const auto& identifier : productIdentifiers_) {
    if (auto product = store_->product(identifier)) {
      response.products.push_back(std::move(*product));
    } else {
      response.invalidProductIdentifiers.push_back(identifier);
    }
  }
  return response;
}

void SKProductsRequest::answer() {
  if (cancelled_) return;
  auto target = delegate();
  if (auto failure = store_->takeProductsRequestFailure()) {
    if (target) target->request(*this, *failure);
    return;
  }
  const SKProductsResponse response = lookUp();
  if (!target || cancelled_) return;
  target->productsRequest(*this, response);
  if (!cancelled_) target->requestDidFinish(*this);
}

}  // namespace platform::storekit
