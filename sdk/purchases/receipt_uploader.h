// ReceiptUploader: sends saved receipts to the account service
// ("v2/user/postAppstoreTicket") and reacts to each answer:
//   - accepted: the record leaves the history and "CONST_IAP_SYNC_RECEIPT_DONE"
//     is posted with the order id;
//   - refused with the message "UnDefinedError": the record leaves the history;
//   - refused with error id 20003 (receipt rejected): the record leaves the
//     history, and the upload-failure alert is shown unless the record has an
//     original transaction id (a renewal or restore);
//   - refused otherwise: one attempt fewer is saved and the record is sent
//     again at once, until its attempts are used up (the alert then shows
//     once and the record waits for the next trigger, which gives it a new
//     round of attempts);
//   - the transfer failed: nothing; the record waits for the next trigger
//     with the attempts it has.
// A record without a receipt or an order id cannot be sent and leaves the
// history.
//
// Threads: call on the main queue; answers arrive there (a refusal for a
// missing product code arrives at once, on the calling thread). Uploads run
// in parallel, so a record may be in flight twice: the service is idempotent
// and the later answer finds nothing left to remove. An answer that arrives
// after the uploader is gone is dropped.
#pragma once

#include <memory>
#include <string>

#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/purchases/orvels_iap_transaction.h"
#include "sdk/purchases/receipt_history.h"

namespace sdk {

inline constexpr const char* kReceiptUploadPath = "v2/user/postAppstoreTicket";
// The service's refusals the uploader treats apart.
inline constexpr const char* kReceiptRefusalUndefined = "UnDefinedError";
inline constexpr long long kReceiptRejected = 20003;

class ReceiptUploader : public std::enable_shared_from_this<ReceiptUploader> {
 public:
  static std::shared_ptr<ReceiptUploader> create(std::shared_ptr<ReceiptHistory> history);

  // A trigger (purchase start, init success): settles the stored history
  // (ReceiptHistory::reconcile) and sends every saved record, each with a
  // fresh round of attempts when its last round is used up.
  void beginUpdateHistoryTransaction();
  // Sends one record as attempt 5 - its retry count.
  void uploadTransactionMsgToServer(const OrvelsIAPTransaction& record);

  // The request's own pairs for a record.
  static platform::Dictionary uploadParameters(const OrvelsIAPTransaction& record);

 private:
  explicit ReceiptUploader(std::shared_ptr<ReceiptHistory> history);

  void handleAnswer(OrvelsIAPTransaction record, long long attemptsLeft,
                    const RequestResult& result);
  void retryOrGiveUp(OrvelsIAPTransaction record, long long attemptsLeft,
                     const std::string& message);
  void removeRecord(const OrvelsIAPTransaction& record);
  static void showUploadFailureAlert(const std::string& orderId, const std::string& reason);

  std::shared_ptr<ReceiptHistory> history_;
};

}  // namespace sdk
