#include "platform/storekit/sk_receipt_refresh_request.h"

#include <utility>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/storekit/store_simulator.h"

namespace platform::storekit {

std::shared_ptr<SKReceiptRefreshRequest> SKReceiptRefreshRequest::make(
    std::shared_ptr<StoreSimulator> store) {
  if (!store) store = StoreSimulator::shared();
  return std::shared_ptr<SKReceiptRefreshRequest>(new SKReceiptRefreshRequest(std::move(store)));
}

SKReceiptRefreshRequest::SKReceiptRefreshRequest(std::shared_ptr<StoreSimulator> store)
    : store_(std::move(store)) {}

void SKReceiptRefreshRequest::start(Completion completion) {
  if (started_.exchange(true)) {
    logLine("SKReceiptRefreshRequest: start ignored: the request was already started");
    return;
  }
  auto queue = DispatchQueue::makeSerial("storekit.receipt-refresh-request");
  queue->async([self = shared_from_this(), completion = std::move(completion)] {
    std::optional<SKError> error = self->store_->answerReceiptRefresh();
    if (completion) completion(error);
  });
}

}  // namespace platform::storekit
