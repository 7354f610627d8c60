// IAPTool: the game's restore and product look-up.
#include <algorithm>
#include <utility>

#include "platform/foundation/log.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/include/virnel_restore_callback.h"
#include "sdk/purchases/iap_tool.h"

namespace sdk {

namespace sk = platform::storekit;

void IAPTool::restoreNonConsumptionProducts() {
  HandOvers::alerts().showHUD();
  isRestore_ = true;
  ++restoreAnswersOwed_;
  if (restoreRunning_) {
    // A second request (a double tap): answered when the running one ends.
    platform::logLine("A restore is running: this request is answered with it");
    return;
  }
  restoreRunning_ = true;
  restoredProductIds_.clear();
  sk::SKPaymentQueue::defaultQueue()->restoreCompletedTransactions();
}

void IAPTool::paymentQueueRestoreCompletedTransactionsFinished(sk::SKPaymentQueue& queue) {
  platform::logLine("paymentQueueRestoreCompletedTransactionsFinished");
  HandOvers::alerts().hideAllHUDs();
  // Restored transactions not yet delivered are finished here; purchasing or
  // purchased ones are left to the observer, and so are restored ones it
  // completes as purchases (outside restore mode): those are finished only
  // once their receipt record is saved, or stay open, and the answer does
  // not name them.
  for (const auto& transaction : queue.transactions()) {
    if (transaction->transactionState() != sk::SKPaymentTransactionState::Restored) continue;
    if (isBeingCompleted(*transaction)) continue;
    restoredProductIds_.push_back(transaction->payment().productIdentifier());
    finish(transaction);
  }
  std::vector<std::string> distinct;
  for (const std::string& id : restoredProductIds_) {
    if (std::find(distinct.begin(), distinct.end(), id) == distinct.end()) distinct.push_back(id);
  }
  restoreRunning_ = false;
  restoredProductIds_.clear();
  answerRestoreRequests(distinct);
}

void IAPTool::restoreCompletedTransactionsFailedWithError(sk::SKPaymentQueue& /*queue*/,
                                                          const sk::SKError& error) {
  platform::logf("-------Queue---restoreCompletedTransactionsFailedWithError=%s",
                 error.localizedDescription.c_str());
  HandOvers::alerts().hideAllHUDs();
  restoreRunning_ = false;
  restoredProductIds_.clear();
  failRestoreRequests();
}

bool IAPTool::isBeingCompleted(const sk::SKPaymentTransaction& t) const {
  const std::string id = t.transactionIdentifier();
  return saving_.contains(id) || announcedUnsettled_.contains(id);
}

// A restore the store ran on its own (no request waiting) is answered once,
// as every restore end is.
void IAPTool::answerRestoreRequests(const std::vector<std::string>& productIds) {
  const std::size_t answers = std::max<std::size_t>(std::exchange(restoreAnswersOwed_, 0), 1);
  for (std::size_t i = 0; i < answers; ++i) {
    auto callback = TolvennCallbackHelper::sharedInstance().restoreDelegate();
    if (!callback) return;
    const GameCallTiming timing;
    if (productIds.empty()) {
      callback->restoreFail("No product can restore");
    } else {
      callback->restoreSuccess(productIds);
    }
  }
}

void IAPTool::failRestoreRequests() {
  const std::size_t answers = std::max<std::size_t>(std::exchange(restoreAnswersOwed_, 0), 1);
  for (std::size_t i = 0; i < answers; ++i) {
    auto callback = TolvennCallbackHelper::sharedInstance().restoreDelegate();
    if (!callback) return;
    const GameCallTiming timing;
    callback->restoreFail("Restore fail");
  }
}

void IAPTool::findProductsInfo(const std::vector<std::string>& productIds) {
  HandOvers::alerts().showHUD();
  if (!lookUpTool_) lookUpTool_ = IAPHandleTool::make();
  lookUpTool_->findProductsInfo(productIds);
}

}  // namespace sdk
