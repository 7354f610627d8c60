/*
 * Uploads saved purchase receipts to the service and updates the shared ReceiptHistory from each
 * answer. beginUpdateHistoryTransaction reconciles the history and sends every record.
 * uploadTransactionMsgToServer checks one record and starts the request. handleAnswer sorts the
 * reply into remove, alert, ignore or retry, and retryOrGiveUp saves the lowered count, then
 * resends or alerts. The request callback holds only a weak reference, so an answer that arrives
 * after the uploader is destroyed is ignored.
 */
#include "sdk/purchases/receipt_uploader.h"

#include "platform/app/device_profile.h"
#include "platform/foundation/log.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/sdk_message.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/core/net/service_reply.h"
#include "sdk/purchases/purchase_step_hook.h"

namespace sdk {

namespace {

std::string text(std::string_view key) {
  return OrvelsNetErrorInterface::localized(key);
}

void logCannotSend(const char* missing, const OrvelsIAPTransaction& record) {
  const std::string version = platform::DeviceProfile::current().systemVersion;
  platform::logf("Contact us(error:No %s transactionId=%s，iOS %s)", missing,
                 record.transactionIdentifier.c_str(), version.c_str());
}

// The rejected-receipt id is matched either through the refusal's own check or through its text
// form, e.g. idText "20003".
bool isRejectedReceipt(const ServiceRefusal& refusal) {
  return refusal.is(kReceiptRejected) || refusal.idText == std::to_string(kReceiptRejected);
}

}  // namespace

// Construction goes only through a shared_ptr because uploads call weak_from_this; an uploader not
// owned by a shared_ptr would get an empty weak pointer.
std::shared_ptr<ReceiptUploader> ReceiptUploader::create(std::shared_ptr<ReceiptHistory> history) {
  return std::shared_ptr<ReceiptUploader>(new ReceiptUploader(std::move(history)));
}

ReceiptUploader::ReceiptUploader(std::shared_ptr<ReceiptHistory> history)
    : history_(std::move(history)) {}

platform::Dictionary ReceiptUploader::uploadParameters(const OrvelsIAPTransaction& record) {
  platform::Dictionary param{{"ticket", record.transctionReceipt},
                             {"orderNo", record.orderId},
                             {"transactionId", record.transactionIdentifier}};
  // The origin id is sent only when it is present and non-empty.
  if (record.origin_transactionId && !record.origin_transactionId->empty()) {
    param.set("origin_transaction_id", *record.origin_transactionId);
  }
  return param;
}

void ReceiptUploader::beginUpdateHistoryTransaction() {
  history_->reconcile();
  for (const platform::Dictionary& saved : history_->transactionHistory()) {
    OrvelsIAPTransaction record = OrvelsIAPTransaction::transactionOfDic(saved);
    // A used-up count is refilled only in this local copy; the stored record keeps its old count
    // until retryOrGiveUp saves one.
    if (record.retryCountValue() < 1) record.retryCount = std::to_string(kReceiptUploadAttempts);
    uploadTransactionMsgToServer(record);
  }
}

void ReceiptUploader::uploadTransactionMsgToServer(const OrvelsIAPTransaction& record) {
  if (record.transctionReceipt.empty()) {
    logCannotSend("ticket", record);
    return removeRecord(record);
  }
  if (record.orderId.empty()) {
    logCannotSend("orderId", record);
    return removeRecord(record);
  }
  const long long attemptsLeft = record.retryCountValue();
  // A record with no attempts left is only logged and stays in the history; the next
  // beginUpdateHistoryTransaction gives it a new round.
  if (attemptsLeft < 1) {
    platform::logf("trytimesout，delete(%s)", record.orderId.c_str());
    return;
  }
  std::weak_ptr<ReceiptUploader> weak = weak_from_this();
  OrvelsNetManager::sharedInstance().uploadSuccBuyReceiptInfo(
      uploadParameters(record), [weak, record, attemptsLeft](const RequestResult& result) {
        if (auto self = weak.lock()) self->handleAnswer(record, attemptsLeft, result);
      });
  passPurchaseStep(PurchaseStep::UploadSent);
}

void ReceiptUploader::handleAnswer(OrvelsIAPTransaction record, long long attemptsLeft,
                                   const RequestResult& result) {
  passPurchaseStep(PurchaseStep::UploadAnswered);
  const std::string resultText = platform::Value(result).description();
  // The attempt number is kReceiptUploadAttempts + 1 - attemptsLeft, so a first attempt sent with
  // the full count logs 1.
  platform::logf("=====submitreceiptinfo(%lldtry)=====", kReceiptUploadAttempts + 1 - attemptsLeft);
  platform::logf("=====submitorderno(%s)=====", record.orderId.c_str());
  platform::logLine("=====submitresult=====");
  platform::logLine(resultText);
  platform::logf("=====%s=====", resultText.c_str());

  const ServiceReply reply = ServiceReply::check(result);
  // On a transfer failure the record keeps its current count in the history.
  if (reply.transportFailure()) return;
  if (reply.accepted()) {
    removeRecord(record);
    postSdkNotification(kConstIapSyncReceiptDone, SdkMessage(platform::Value(record.orderId)));
    return;
  }
  const ServiceRefusal& refusal = *reply.refusal();
  // The undefined-message check comes before the rejected-id check, so such a refusal is removed
  // without an alert.
  if (refusal.message == kReceiptRefusalUndefined) return removeRecord(record);
  if (isRejectedReceipt(refusal)) {
    removeRecord(record);
    if (!record.origin_transactionId || record.origin_transactionId->empty()) {
      showUploadFailureAlert(record.orderId, refusal.message);
    }
    return;
  }
  retryOrGiveUp(std::move(record), attemptsLeft, refusal.message);
}

void ReceiptUploader::retryOrGiveUp(OrvelsIAPTransaction record, long long attemptsLeft,
                                    const std::string& message) {
  // For example, attemptsLeft 2 saves "1" and resends at once, while attemptsLeft 1 saves "0" and
  // shows the alert, leaving the record for the next trigger.
  const long long left = attemptsLeft - 1;
  record.retryCount = std::to_string(left);
  history_->updateAHistoryTransaction(record);
  if (left > 0) {
    uploadTransactionMsgToServer(record);
  } else {
    showUploadFailureAlert(record.orderId, message);
  }
}

void ReceiptUploader::removeRecord(const OrvelsIAPTransaction& record) {
  history_->removeHistoryTransaction(record);
}

void ReceiptUploader::showUploadFailureAlert(const std::string& orderId,
                                             const std::string& reason) {
  const std::string message = platform::stringf("upload receipt fail:\norderNo: %s\nreason: %s",
                                                orderId.c_str(), reason.c_str());
  // The composed message is itself passed through the localization lookup, like the fixed title
  // and button texts.
  HandOvers::alerts().showAlert({text("Message"), text(message), text("OK"), 0});
}

}  // namespace sdk
