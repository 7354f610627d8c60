// The game's callback for product look-ups. Held weakly; called on the main
// queue.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace sdk {

class VirnelOrderInfo;

class QelProductInfoCallback {
 public:
  virtual ~QelProductInfoCallback() = default;
  // The products found, in the store's order.
  virtual void findProductInfoSuccess(
      const std::vector<std::shared_ptr<VirnelOrderInfo>>& products) = 0;
  // Why the look-up failed.
  virtual void findProductInfoFail(const std::string& reason) = 0;
};

}  // namespace sdk
