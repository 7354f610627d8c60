// VirnelLoginKit: the game's order becomes the purchase flow's parameters;
// restore and product look-up go to the purchase flow.
#include <memory>

#include "platform/foundation/log.h"
#include "platform/foundation/value.h"
#include "sdk/core/config/product_parame.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/include/virnel_login_kit.h"

namespace sdk {

// Each order field is wrapped in a platform Value, except quantity, which passes as is. An absent
// productId is stored as the text "(null)".
std::shared_ptr<ProductParame> productParameFor(const VirnelOrderInfo& info) {
  using platform::Value;
  auto param = ProductParame::parameterWithName(
      Value(info.subject), Value(info.price), info.quantity, Value(info.total),
      Value(info.product_order_no), Value(info.callback_url), Value(info.extras_params));
  param->productId = info.productId.value_or("(null)");
  return param;
}

void VirnelLoginKit::IAPWithParameter(const VirnelOrderInfo& info) {
  PelnorManager::createIAPOrderWithParam(productParameFor(info));
}

void VirnelLoginKit::restoreNonConsumptionProducts(std::weak_ptr<VirnelRestoreCallback> callback) {
  const auto uid = PelnorManager::userID();
  // Restoring needs a logged-in player: an absent or empty uid logs and returns before the
  // callback is stored, so this call leaves it unused.
  if (!uid || uid->empty()) {
    platform::logLine("未登录");
    return;
  }
  // The delegate is set before the restore starts, so results from the purchase flow can reach it.
  TolvennCallbackHelper::sharedInstance().setRestoreDelegate(std::move(callback));
  HandOvers::purchases().restoreNonConsumptionProducts();
}

void VirnelLoginKit::findProductInfoWithProductIds(const std::vector<std::string>& productIds,
                                                   std::weak_ptr<QelProductInfoCallback> delegate) {
  // There is no login check here; the delegate is set before the look-up starts.
  TolvennCallbackHelper::sharedInstance().setProductDelegate(std::move(delegate));
  HandOvers::purchases().findProductsInfo(productIds);
}

}  // namespace sdk
