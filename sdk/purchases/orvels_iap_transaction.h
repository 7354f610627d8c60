// OrvelsIAPTransaction: one receipt record, kept until the account service
// has accepted (or finally rejected) the receipt. The receipt history keeps
// records in their dictionary form (transactionDicInfo), a dictionary of
// texts under the keys below.
//
// A plain value; any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace sdk {

// Dictionary keys of a record.
inline constexpr const char* kRecordProductId = "productId";
inline constexpr const char* kRecordOrderId = "buyUsrName";
inline constexpr const char* kRecordBuyTime = "buyTime";
inline constexpr const char* kRecordRetryCount = "Nz_TRANS_ACTION_RETRYCOUNT";
inline constexpr const char* kRecordQuantity = "productNum";
inline constexpr const char* kRecordTransactionId = "transactionIdentifier";
inline constexpr const char* kRecordReceipt = "transctionReceipt";
inline constexpr const char* kRecordState = "transctonState";
inline constexpr const char* kRecordOriginTransactionId = "origin_transactionId";
inline constexpr const char* kRecordGameOrderId = "gameOrderId";

// The number of upload attempts a record gets in one round.
inline constexpr int kReceiptUploadAttempts = 4;

class OrvelsIAPTransaction {
 public:
  std::string productId;
  // The server order number, or the original transaction's identifier for a
  // renewal or restore.
  std::string orderId;
  // "%lf" of the seconds since 1 January 2001 at completion.
  std::string buyTimeStr;
  // The upload attempts left in this round, as text.
  std::string retryCount = "4";
  std::string quanlity = "0";
  // The store's transaction identifier.
  std::string transactionIdentifier;
  // The store receipt as Base64 text.
  std::string transctionReceipt;
  std::string transctonState;
  // The original transaction's identifier, when there is one.
  std::optional<std::string> origin_transactionId;
  // The game's order number; set only after the record was saved, so it
  // never reaches the stored history or the upload.
  std::optional<std::string> gameOrderId;

  // Every property that is present, under its key.
  platform::Dictionary transactionDicInfo() const;

  // A record with the initial values and then the dictionary's entries.
  static OrvelsIAPTransaction transactionOfDic(const platform::Dictionary& dic);
  // Copies each key the dictionary holds into its property (a number is
  // taken as its text form; other kinds of value are skipped).
  void setTransactionWithDictionary(const platform::Dictionary& dic);

  // The retry count's leading integer ("" and other texts: 0).
  long long retryCountValue() const;
};

}  // namespace sdk
