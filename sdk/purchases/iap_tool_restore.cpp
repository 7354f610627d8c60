// IAPTool: the game's restore and product look-up.
#include <algorithm>

#include "platform/foundation/log.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/include/virnel_restore_callback.h"
#include "sdk/purchases/iap_tool.h"

namespace sdk {

namespace sk = platform::storekit;

namespace {

void answerRestore(const std::vector<std::string>& productIds) {
  auto callback = TolvennCallbackHelper::sharedInstance().restoreDelegate();
  if (!callback) return;
  if (productIds.empty()) {
    callback->restoreFail("No product can restore");
  } else {
    callback->restoreSuccess(productIds);
  }
}

}  // namespace

void IAPTool::restoreNonConsumptionProducts() {
  HandOvers::alerts().showHUD();
  isRestore_ = true;
  restoreRunning_ = true;
  restoredProductIds_.clear();
  sk::SKPaymentQueue::defaultQueue()->restoreCompletedTransactions();
}

void IAPTool::paymentQueueRestoreCompletedTransactionsFinished(sk::SKPaymentQueue& queue) {
  platform::logLine("paymentQueueRestoreCompletedTransactionsFinished");
  HandOvers::alerts().hideAllHUDs();
  // Restored transactions not yet delivered are finished here; purchasing or
  // purchased ones are left to the observer.
  for (const auto& transaction : queue.transactions()) {
    if (transaction->transactionState() != sk::SKPaymentTransactionState::Restored) continue;
    restoredProductIds_.push_back(transaction->payment().productIdentifier());
    finish(transaction);
  }
  std::vector<std::string> distinct;
  for (const std::string& id : restoredProductIds_) {
    if (std::find(distinct.begin(), distinct.end(), id) == distinct.end()) distinct.push_back(id);
  }
  restoreRunning_ = false;
  restoredProductIds_.clear();
  answerRestore(distinct);
}

void IAPTool::restoreCompletedTransactionsFailedWithError(sk::SKPaymentQueue& /*queue*/,
                                                          const sk::SKError& error) {
  platform::logf("-------Queue---restoreCompletedTransactionsFailedWithError=%s",
                 error.localizedDescription.c_str());
  HandOvers::alerts().hideAllHUDs();
  restoreRunning_ = false;
  restoredProductIds_.clear();
  if (auto callback = TolvennCallbackHelper::sharedInstance().restoreDelegate()) {
    callback->restoreFail("Restore fail");
  }
}

void IAPTool::findProductsInfo(const std::vector<std::string>& productIds) {
  HandOvers::alerts().showHUD();
  if (!lookUpTool_) lookUpTool_ = IAPHandleTool::make();
  lookUpTool_->findProductsInfo(productIds);
}

}  // namespace sdk
