// The purchase flow as the core reaches it (PurchaseFlow): each call goes to
// the process's IAPTool, which is made on the first call (normally
// ensurePurchaseFlow, before the first initialisation request), so that
// installing the flow touches neither the store nor the keychain.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdk/core/hand_overs/hand_overs.h"

namespace sdk {

class IAPPurchaseFlow : public PurchaseFlow {
 public:
  void ensurePurchaseFlow() override;
  void goumaiWithParamet(std::shared_ptr<const ProductParame> param) override;
  void uploadHistoryTransaction() override;
  void restoreNonConsumptionProducts() override;
  void findProductsInfo(const std::vector<std::string>& productIds) override;
};

}  // namespace sdk
