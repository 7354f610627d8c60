// IAPTool: the store's transaction observer and the completion of a
// purchase (receipt record saved before the transaction is finished).
#include "platform/app/device_profile.h"
#include "platform/crypto/crypto.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/storekit/app_store_receipt.h"
#include "platform/storekit/sk_receipt_refresh_request.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/sdk_message.h"
#include "sdk/purchases/iap_tool.h"
#include "sdk/purchases/order_number.h"
#include "sdk/purchases/purchase_step_hook.h"

namespace sdk {

namespace sk = platform::storekit;

namespace {

bool nonEmpty(const std::optional<std::string>& text) {
  return text && !text->empty();
}

// Example: contactUs("ticket", "42") gives "Contact us(error:No ticket transactionId=42，iOS "
// followed by the device's system version and ")".
std::string contactUs(const char* missing, const std::string& transactionId) {
  const std::string version = platform::DeviceProfile::current().systemVersion;
  return platform::stringf("Contact us(error:No %s transactionId=%s，iOS %s)", missing,
                           transactionId.c_str(), version.c_str());
}

// Empty when the store gives no original transaction, which makes completeTransaction fall back to
// the recovered order number.
std::string originalIdentifier(const sk::SKPaymentTransaction& t) {
  return t.originalTransaction() ? t.originalTransaction()->transactionIdentifier() : "";
}

}  // namespace

void IAPTool::updatedTransactions(sk::SKPaymentQueue& /*queue*/,
                                  const sk::SKPaymentTransactions& transactions) {
  platform::logLine("-----paymentQueue--------");
  for (const auto& transaction : transactions) {
    switch (transaction->transactionState()) {
      case sk::SKPaymentTransactionState::Purchasing: {
        platform::logLine("iapSKPaymentTransactionStatePurchasing");
        // The throwaway tool carries only the product id: passing it to sendOrderSuccessMessage
        // clears the product-request flag so the next purchase is not refused.
        auto tool = IAPHandleTool::make();
        tool->setProductId(transaction->payment().productIdentifier());
        sendOrderSuccessMessage(tool);
        break;
      }
      case sk::SKPaymentTransactionState::Purchased:
        platform::logLine("iapSKPaymentTransactionStatePurchased");
        passPurchaseStep(PurchaseStep::PaymentApproved);
        completeTransaction(transaction);
        break;
      case sk::SKPaymentTransactionState::Failed:
        platform::logLine("iapSKPaymentTransactionStateFailed");
        // Reported, then finished at once, without a receipt record.
        failedTransaction(transaction);
        finish(transaction);
        break;
      case sk::SKPaymentTransactionState::Restored:
        platform::logLine("iapSKPaymentTransactionStateRestored");
        // isRestore_ is set by restoreNonConsumptionProducts and cleared by willAddPayment, so
        // restored transactions arriving after a new payment is added go through
        // completeTransaction.
        if (isRestore_) {
          // A restore the game asked for: only finished; the answer names it.
          if (restoreRunning_)
            restoredProductIds_.push_back(transaction->payment().productIdentifier());
          // When no game request runs (restore mode stays on after one ends), the transaction is
          // finished without being named.
          finish(transaction);
        } else {
          restoreTransaction(transaction);
        }
        break;
      case sk::SKPaymentTransactionState::Deferred:
        platform::logLine("iapSKPaymentTransactionStateDeferred");
        // Nothing is done; the store reports it again when it turns purchased or failed.
        break;
    }
  }
}

void IAPTool::restoreTransaction(const std::shared_ptr<sk::SKPaymentTransaction>& t) {
  platform::logLine("IAPTool:restoreTransaction:");
  completeTransaction(t);
}

std::optional<std::string> IAPTool::readReceipt() const {
  const auto path = sk::appStoreReceiptURL();
  platform::logf("receipt url:%s", path.c_str());
  // Through the store: a receipt it has written but not yet put on disk counts.
  const std::optional<platform::Bytes> bytes = sk::appStoreReceiptData();
  // Missing and empty receipt data both count as no receipt.
  if (!bytes || bytes->empty()) return std::nullopt;
  return platform::crypto::base64Encode(*bytes);
}

void IAPTool::completeTransaction(const std::shared_ptr<sk::SKPaymentTransaction>& t) {
  const sk::SKPayment& payment = t->payment();
  const std::string transactionId = t->transactionIdentifier();
  const std::string productId = payment.productIdentifier();
  platform::logLine("-----completeTransaction--------");
  platform::logf("iapendwithorderno:%s", transactionId.c_str());
  platform::logf("orderNo：%s", payment.applicationUsername().c_str());

  const std::optional<std::string> receipt = readReceipt();
  // The order number is recovered from the payment's applicationUsername.
  const std::optional<std::string> orderNo =
      orderNoFromUUIDString(payment.applicationUsername(), true, productId);
  const std::string original = originalIdentifier(*t);
  // Example: a transaction whose original id is "A" is recorded as "A"; a first purchase with
  // recovered number "N" as "N"; with neither, recordId is empty.
  const std::string recordId = !original.empty() ? original : orderNo.value_or("");

  OrvelsIAPTransaction record;
  record.orderId = recordId;
  record.transctionReceipt = receipt.value_or("");
  // Seconds since the reference date in %lf form with six decimals, e.g. "700000000.500000".
  record.buyTimeStr =
      platform::stringf("%lf", platform::Scheduler::shared().now().sinceReferenceDate());
  record.transactionIdentifier = transactionId;
  if (t->originalTransaction()) record.origin_transactionId = original;

  // Checked before recordId, so a paid transaction without a receipt is never finished, even when
  // its order number is also missing.
  if (!nonEmpty(receipt)) {
    // The player paid but the receipt is not there yet: the transaction stays
    // open and is completed at a later start or purchase.
    const std::string message = contactUs("ticket", transactionId);
    platform::logLine(message);
    announceUnsettled(*t, message);
    askForReceiptRefresh();
    return;
  }
  if (recordId.empty()) {
    const std::string message = contactUs("orderId", transactionId);
    platform::logLine(message);
    // With a receipt but no id, the transaction is finished without a history record, and the
    // failure is posted only once the store has its removal on disk.
    finish(t);
    sk::SKPaymentQueue::defaultQueue()->whenSaved([message] { postFailure("0", message); });
    return;
  }
  // The record goes to the history on the I/O queue; the transaction is
  // finished only once it is there. A second delivery of the transaction
  // meanwhile waits for that one.
  if (!saving_.insert(transactionId).second) return;
  std::weak_ptr<IAPTool> weak = weak_from_this();
  // The record is captured by value; the callback holds the flow weakly and drops the result if
  // the flow is gone.
  ReceiptHistory::paymentSuccessSaveTransactionInBackground(
      history_, record, [weak, t, record, orderNo](bool saved) {
        if (auto self = weak.lock()) self->historySaved(t, record, orderNo, saved);
      });
}

void IAPTool::historySaved(const std::shared_ptr<sk::SKPaymentTransaction>& t,
                           const OrvelsIAPTransaction& record,
                           const std::optional<std::string>& orderNo, bool saved) {
  const std::string& transactionId = record.transactionIdentifier;
  // Erased first, so a later delivery of an unsaved transaction can start a new write.
  saving_.erase(transactionId);
  if (!saved) {
    // Not saved: finishing now could lose the receipt. The record stays in
    // memory and the transaction open until a later trigger saves it.
    announceUnsettled(*t, "receipt history not saved");
    return;
  }
  passPurchaseStep(PurchaseStep::HistoryWritten);
  finish(t);
  // Drops the announced mark, so once finished the transaction no longer counts as being
  // completed.
  announcedUnsettled_.erase(transactionId);
  // The game hears of the purchase once the store's removal of the
  // transaction is on disk as well: a process that ends after the game
  // heard it cannot be handed the same transaction again.
  std::weak_ptr<IAPTool> weak = weak_from_this();
  sk::SKPaymentQueue::defaultQueue()->whenSaved([weak, t, record, orderNo] {
    if (auto self = weak.lock()) self->announceCompleted(*t, record, orderNo);
  });
}

void IAPTool::announceCompleted(const sk::SKPaymentTransaction& t, OrvelsIAPTransaction record,
                                const std::optional<std::string>& orderNo) {
  passPurchaseStep(PurchaseStep::TransactionFinished);
  const std::string& recordId = record.orderId;
  const std::string& transactionId = record.transactionIdentifier;
  const std::string productId = t.payment().productIdentifier();
  const std::string original = originalIdentifier(t);

  // The notice's value is the record id: the original transaction id, or else the order number.
  SdkMessage message{platform::Value(recordId)};
  message.with("SDKNotiDicKeyProductId", productId)
      .with("KeyTransactionId", transactionId)
      .with("appStoreReceiptBase64EncodedString", record.transctionReceipt);
  std::optional<platform::Dictionary> orderRecord;
  if (nonEmpty(orderNo)) {
    // The order record is looked up only when an order number was recovered; gameOrderNo is added
    // only as non-empty text, and also goes into the uploaded record, this function's own copy.
    orderRecord = platform::UserDefaults::standard().dictionaryForKey(*orderNo);
    const platform::Value* game = orderRecord ? orderRecord->get("gameOrderNo") : nullptr;
    if (game && game->isString() && !game->asString()->empty()) {
      message.with("gameOrderNo", *game);
      record.gameOrderId = *game->asString();
    }
  }
  // Only a transaction with an original one adds origintransactionId and writes the renewal
  // record.
  if (t.originalTransaction()) {
    message.with("origintransactionId", original);
    storeRenewalRecord(t, orderRecord);
  }
  // The game hears of success before the upload starts, and the upload gets the record with
  // gameOrderId filled in.
  postSdkNotification(kConstIapOk, message);
  passPurchaseStep(PurchaseStep::SuccessPosted);
  uploader_->uploadTransactionMsgToServer(record);
}

void IAPTool::announceUnsettled(const sk::SKPaymentTransaction& t, const std::string& message) {
  HandOvers::alerts().hideAllHUDs();
  // HUDs are hidden on each call, but the failure is posted only for the first announcement of a
  // given transaction id.
  if (!announcedUnsettled_.insert(t.transactionIdentifier()).second) return;
  postFailure("0", message);
}

void IAPTool::storeRenewalRecord(const sk::SKPaymentTransaction& t,
                                 const std::optional<platform::Dictionary>& orderRecord) {
  // Starts from the order record, or nothing; when lastParam_ is for this product its fields
  // overwrite the record's, while userId and productName stay from the record. With neither,
  // nothing is written.
  platform::Dictionary renewal = orderRecord.value_or(platform::Dictionary{});
  const std::string productId = t.payment().productIdentifier();
  if (lastParam_ && lastParam_->productId == productId) {
    renewal.set("gameOrderNo", lastParam_->product_order_no);
    renewal.set("productId", productId);
    renewal.set("totalFee", lastParam_->total_fee);
    renewal.set("quantity", std::to_string(lastParam_->effectiveQuantity()));
    renewal.set("price", lastParam_->price);
  }
  if (renewal.empty()) return;
  auto& defaults = platform::UserDefaults::standard();
  // Keyed by product id, so each product keeps one renewal record, the latest.
  defaults.setObject(productId, platform::Value(renewal));
  defaults.synchronize();
}

void IAPTool::failedTransaction(const std::shared_ptr<sk::SKPaymentTransaction>& t) {
  // A transaction without an error is treated as SKErrorUnknown, which falls into the generic
  // failure.
  const auto error = t->error().value_or(sk::SKError::withCode(sk::SKErrorUnknown));
  platform::logLine("-[IAPTool failedTransaction:]");
  platform::logf("iapendwitherrorcode：%ld==errormsg=%s", error.code,
                 error.localizedDescription.c_str());
  // Only a cancellation removes this order's records (order record and encrypted number); other
  // failures keep them.
  if (error.code == sk::SKErrorPaymentCancelled) {
    const std::string productId = t->payment().productIdentifier();
    auto& defaults = platform::UserDefaults::standard();
    const auto orderNo = orderNoFromUUIDString(t->payment().applicationUsername(), true, productId);
    if (nonEmpty(orderNo)) defaults.removeObject(*orderNo);
    defaults.removeObject(encryptedOrderNoKey(productId));
    defaults.synchronize();
    postFailure("0", "user cancel when present the product");
  } else {
    postFailure("0", "failed Transaction for unknown reason");
  }
}

void IAPTool::finish(const std::shared_ptr<sk::SKPaymentTransaction>& t) {
  passPurchaseStep(PurchaseStep::FinishRequested);
  sk::SKPaymentQueue::defaultQueue()->finishTransaction(t);
}

void IAPTool::askForReceiptRefresh() {
  // The flag is never reset, so at most one refresh is asked per run, however many transactions
  // lack a receipt.
  if (receiptRefreshAsked_) return;
  receiptRefreshAsked_ = true;
  platform::logLine("A paid transaction has no receipt: asking the store to refresh it");
  std::weak_ptr<IAPTool> weak = weak_from_this();
  sk::SKReceiptRefreshRequest::make()->start([weak](const std::optional<sk::SKError>& error) {
    if (error) {
      platform::logf("The receipt refresh failed: %s", error->localizedDescription.c_str());
    }
    // Success or failure, the open purchases are retried; the answer may come on another thread,
    // so the retry is moved to the main queue.
    platform::DispatchQueue::main().async([weak] {
      if (auto self = weak.lock()) self->completeOpenPurchases();
    });
  });
}

void IAPTool::completeOpenPurchases() {
  // Only purchased ones are retried; those still without a receipt stay open with no second
  // failure notice or refresh, and those mid-write return at the saving_ check.
  for (const auto& transaction : sk::SKPaymentQueue::defaultQueue()->transactions()) {
    if (transaction->transactionState() == sk::SKPaymentTransactionState::Purchased) {
      completeTransaction(transaction);
    }
  }
}

}  // namespace sdk
