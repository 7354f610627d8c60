/*
 * Adapts the core's purchase-flow interface to the process-wide IAPTool: each method fetches the
 * shared tool, creating it on first use, and forwards its arguments unchanged; ensurePurchaseFlow
 * only forces that creation.
 */
#include "sdk/purchases/iap_purchase_flow.h"

#include "sdk/purchases/iap_tool.h"

namespace sdk {

void IAPPurchaseFlow::ensurePurchaseFlow() {
  IAPTool::sharedManager();
}

void IAPPurchaseFlow::goumaiWithParamet(std::shared_ptr<const ProductParame> param) {
  IAPTool::sharedManager()->goumaiWithParamet(std::move(param));
}

void IAPPurchaseFlow::uploadHistoryTransaction() {
  IAPTool::sharedManager()->uploadHistoryTransaction();
}

void IAPPurchaseFlow::restoreNonConsumptionProducts() {
  IAPTool::sharedManager()->restoreNonConsumptionProducts();
}

void IAPPurchaseFlow::findProductsInfo(const std::vector<std::string>& productIds) {
  IAPTool::sharedManager()->findProductsInfo(productIds);
}

}  // namespace sdk
