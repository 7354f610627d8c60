// Receipt refresh (SKReceiptRefreshRequest): asks the store to put the App
// Store receipt in place again, for an app that finds none where a paid
// transaction needs one. start() answers once, on a thread of its own (never
// the main thread): with nothing when the receipt was refreshed, or with the
// store's error. A running request keeps itself alive until it has answered.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "platform/storekit/sk_error.h"

namespace platform::storekit {

class StoreSimulator;

class SKReceiptRefreshRequest : public std::enable_shared_from_this<SKReceiptRefreshRequest> {
 public:
  using Completion = std::function<void(const std::optional<SKError>& error)>;

  // The request asks the process's store unless given another.
  static std::shared_ptr<SKReceiptRefreshRequest> make(
      std::shared_ptr<StoreSimulator> store = nullptr);

  // A second start() is logged and ignored.
  void start(Completion completion);

 private:
  explicit SKReceiptRefreshRequest(std::shared_ptr<StoreSimulator> store);

  const std::shared_ptr<StoreSimulator> store_;
  std::atomic<bool> started_{false};
};

}  // namespace platform::storekit
