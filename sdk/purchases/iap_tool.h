// IAPTool: the purchase flow. One instance for the process (sharedManager),
// made when the SDK starts its first initialisation request, and from then
// on the store's transaction observer.
//
// A purchase: refusal checks (an order being created, a product request or
// payment hand-over under way, transactions still pending in the store) ->
// the server order ("v2/auth/createOrder") -> two user-defaults records (the
// encrypted order number under "<productId>order", the order record under
// the order number) -> the store payment (IAPHandleTool) -> the observer.
// Every failure shows one alert and posts "CONST_IAP_FAIL", so the hub hides
// the progress HUD and the game hears purchaseFail.
//
// A purchased transaction (or a restored one the game did not ask for) is
// completed: its receipt record is written to the receipt history FIRST (on
// the serial I/O queue, so the main thread neither encodes it nor waits for
// the keychain), the transaction is finished only once the record is saved
// (a later main-queue task), then, once the store has its removal on disk
// (another main-queue task), "CONST_IAP_OK" is posted and the receipt
// uploaded. A process that ends between finishing and posting loses only the
// game's callback: the receipt is saved and uploaded at the next start. A
// transaction that cannot be saved, or whose receipt cannot be read yet,
// stays unfinished (the player paid): the game hears purchaseFail once, and
// the store delivers it again at the next start or purchase, when it is
// completed.
//
// A paid transaction whose receipt is missing stays open; the first such
// transaction of a run makes the flow ask the store to refresh the receipt,
// and what is still open is completed once the store answers.
//
// Restore and product look-up answer the game's callbacks directly. A
// restore asked for while one runs starts no second store restore: every
// request is answered when the running one ends. While it runs, its restored
// transactions are left to it (a purchase start refuses instead of
// completing them).
//
// Threads: everything runs on the main queue (the game's calls, request
// completions, the store's observer calls), except the product requests'
// answers, which IAPHandleTool brings to the main queue, and the receipt
// record's write, whose end is brought back to it. `isRestore` is also
// set from the store's thread (an atomic).
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/storekit/sk_payment_queue.h"
#include "sdk/core/config/product_parame.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/purchases/iap_handle_tool.h"
#include "sdk/purchases/orvels_iap_transaction.h"
#include "sdk/purchases/receipt_history.h"
#include "sdk/purchases/receipt_uploader.h"

namespace sdk {

inline constexpr const char* kCreateOrderPath = "v2/auth/createOrder";
// The failure notice of a refused purchase, posted this long after the alert.
inline constexpr double kUndonePurchaseNoticeDelay = 0.5;

class IAPTool : public GameIAPBuyDelegate,
                public platform::storekit::SKPaymentTransactionObserver,
                public std::enable_shared_from_this<IAPTool> {
 public:
  // The process's flow, made on first use: loads the receipt history, then
  // becomes the default payment queue's observer (which delivers the
  // transactions an earlier run left unfinished).
  static std::shared_ptr<IAPTool> sharedManager();
  // Whether sharedManager() was made.
  static bool exists();
  // Stops observing and forgets the process's flow (tests: a new process run).
  static void resetSharedForTesting();

  ~IAPTool() override;

  // ---- purchase ------------------------------------------------------------------
  void goumaiWithParamet(std::shared_ptr<const ProductParame> param);
  // Refusal check; `error` receives the reason when refused.
  bool canMakePurchaseOfProduct(const std::string& productId, std::string& error);
  // Settles the queue's transactions (completes purchased and restored ones,
  // finishes failed ones); true when nothing is pending.
  bool finishAllTransactions(std::string& error);
  void sendUndonePurchaseTask();
  void cleanUnusedPurchaseInstance();
  // The order parameters of the create-order request.
  static platform::Dictionary orderParameters(const ProductParame& param);

  // ---- receipts ------------------------------------------------------------------
  // Init success: re-uploads every saved receipt, then settles the queue.
  void uploadHistoryTransaction();
  void beginUpdateHistoryTransaction();
  ReceiptHistory& history() { return *history_; }

  // ---- restore and look-up -------------------------------------------------------
  // The game's restore (a user is logged in and the callback stored).
  void restoreNonConsumptionProducts();
  // The game's look-up (the callback stored).
  void findProductsInfo(const std::vector<std::string>& productIds);
  bool isRestore() const { return isRestore_; }
  void setIsRestore(bool on) { isRestore_ = on; }

  // ---- the store's observer (main queue) -----------------------------------------
  void updatedTransactions(platform::storekit::SKPaymentQueue& queue,
                           const platform::storekit::SKPaymentTransactions& transactions) override;
  void restoreCompletedTransactionsFailedWithError(
      platform::storekit::SKPaymentQueue& queue, const platform::storekit::SKError& error) override;
  void paymentQueueRestoreCompletedTransactionsFinished(
      platform::storekit::SKPaymentQueue& queue) override;

  void completeTransaction(const std::shared_ptr<platform::storekit::SKPaymentTransaction>& t);
  void failedTransaction(const std::shared_ptr<platform::storekit::SKPaymentTransaction>& t);
  void restoreTransaction(const std::shared_ptr<platform::storekit::SKPaymentTransaction>& t);

  // ---- reports of the product requests (main queue) ------------------------------
  void unableSubmitOrder(const std::shared_ptr<IAPHandleTool>& tool) override;
  void couldNotRequestProduct(const std::shared_ptr<IAPHandleTool>& tool) override;
  void sendOrderSuccessMessage(const std::shared_ptr<IAPHandleTool>& tool) override;
  void willAddPayment() override { isRestore_ = false; }

  // State, for tests.
  bool didCreateOrder() const { return didCreateOrder_; }
  bool didRequestGoumaiItem() const { return didRequestGoumaiItem_; }
  std::size_t purchaseQueueSize() const { return purchaseQueue_.size(); }

 private:
  IAPTool();
  void observeQueue();

  void createOrderFinished(std::shared_ptr<const ProductParame> param, const RequestResult& result);
  void storeOrderRecords(const ProductParame& param, const std::string& orderNo);
  static void removeOrderRecords(const IAPHandleTool& tool);
  void refuse(const std::string& reason);

  // Completion steps.
  std::optional<std::string> readReceipt() const;
  void announceUnsettled(const platform::storekit::SKPaymentTransaction& t,
                         const std::string& message);
  // After the record's write on the I/O queue: finishes the transaction
  // when the record was saved, else announces it unsettled.
  void historySaved(const std::shared_ptr<platform::storekit::SKPaymentTransaction>& t,
                    const OrvelsIAPTransaction& record, const std::optional<std::string>& orderNo,
                    bool saved);
  // After the finished transaction is on disk: "CONST_IAP_OK", then the upload.
  void announceCompleted(const platform::storekit::SKPaymentTransaction& t,
                         OrvelsIAPTransaction record, const std::optional<std::string>& orderNo);
  void storeRenewalRecord(const platform::storekit::SKPaymentTransaction& t,
                          const std::optional<platform::Dictionary>& orderRecord);
  static void finish(const std::shared_ptr<platform::storekit::SKPaymentTransaction>& t);
  // A paid transaction is open without a receipt: asks the store, once per
  // run, to refresh the receipt, then completes what is still open.
  void askForReceiptRefresh();
  void completeOpenPurchases();
  // The transaction was handed to completeTransaction and is not finished:
  // its record is being written, or it was left open (no receipt, or the
  // record not saved). Only that road finishes it.
  bool isBeingCompleted(const platform::storekit::SKPaymentTransaction& t) const;
  // Answers every waiting restore request with `productIds` (or the failure).
  void answerRestoreRequests(const std::vector<std::string>& productIds);
  void failRestoreRequests();

  static void showAlert(const std::string& message);
  static void postFailure(const std::string& code, const std::string& message);

  std::shared_ptr<ReceiptHistory> history_;
  std::shared_ptr<ReceiptUploader> uploader_;
  std::atomic<bool> didCreateOrder_{false};
  std::atomic<bool> didRequestGoumaiItem_{false};
  std::atomic<bool> isRestore_{false};
  std::shared_ptr<const ProductParame> lastParam_;
  std::vector<std::shared_ptr<IAPHandleTool>> purchaseQueue_;
  // The look-up tool, shared by every look-up.
  std::shared_ptr<IAPHandleTool> lookUpTool_;
  // A restore asked for by the game is running, what it brought back, and
  // how many requests of the game wait for its answer (a request made while
  // it runs starts no second store restore).
  bool restoreRunning_ = false;
  std::size_t restoreAnswersOwed_ = 0;
  std::vector<std::string> restoredProductIds_;
  // The store was asked this run to refresh a receipt that never appeared.
  bool receiptRefreshAsked_ = false;
  // Purchased transactions left unfinished whose failure was already
  // announced (by transaction id): the game hears it once.
  std::set<std::string> announcedUnsettled_;
  // Transactions whose receipt record is being written on the I/O queue.
  std::set<std::string> saving_;
  std::weak_ptr<platform::storekit::SKPaymentQueue> observedQueue_;
};

}  // namespace sdk
