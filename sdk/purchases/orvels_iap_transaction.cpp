/*
 * Turns a receipt record into its dictionary form and back. transactionDicInfo writes every text
 * field, and writes the two optional ids only when they are set. transactionOfDic starts from a
 * default record and copies in whatever readable entries the dictionary holds, so missing keys
 * keep the initial values.
 */
#include "sdk/purchases/orvels_iap_transaction.h"

namespace sdk {

namespace {

// The text form of a stored value: a text as it is, a number as its text.
std::optional<std::string> textOf(const platform::Value* value) {
  // A missing key and a value that is neither text nor number both give nothing, so the caller's
  // field keeps its value. For example, retryCount stays "4" when its key is absent.
  if (value == nullptr) return std::nullopt;
  if (!value->isString() && !value->isNumber()) return std::nullopt;
  return value->stringValue();
}

void copyText(const platform::Dictionary& dic, const char* key, std::string& into) {
  if (auto text = textOf(dic.get(key))) into = std::move(*text);
}

// Used for the optional ids: an absent or unreadable entry leaves them as they were rather than
// resetting them.
void copyText(const platform::Dictionary& dic, const char* key, std::optional<std::string>& into) {
  if (auto text = textOf(dic.get(key))) into = std::move(*text);
}

}  // namespace

platform::Dictionary OrvelsIAPTransaction::transactionDicInfo() const {
  platform::Dictionary dic;
  dic.set(kRecordProductId, productId);
  dic.set(kRecordOrderId, orderId);
  dic.set(kRecordBuyTime, buyTimeStr);
  dic.set(kRecordRetryCount, retryCount);
  dic.set(kRecordQuantity, quanlity);
  dic.set(kRecordTransactionId, transactionIdentifier);
  dic.set(kRecordReceipt, transctionReceipt);
  dic.set(kRecordState, transctonState);
  if (origin_transactionId) dic.set(kRecordOriginTransactionId, *origin_transactionId);
  if (gameOrderId) dic.set(kRecordGameOrderId, *gameOrderId);
  return dic;
}

OrvelsIAPTransaction OrvelsIAPTransaction::transactionOfDic(const platform::Dictionary& dic) {
  OrvelsIAPTransaction record;
  record.setTransactionWithDictionary(dic);
  return record;
}

void OrvelsIAPTransaction::setTransactionWithDictionary(const platform::Dictionary& dic) {
  copyText(dic, kRecordProductId, productId);
  copyText(dic, kRecordOrderId, orderId);
  copyText(dic, kRecordBuyTime, buyTimeStr);
  copyText(dic, kRecordRetryCount, retryCount);
  copyText(dic, kRecordQuantity, quanlity);
  copyText(dic, kRecordTransactionId, transactionIdentifier);
  copyText(dic, kRecordReceipt, transctionReceipt);
  copyText(dic, kRecordState, transctonState);
  copyText(dic, kRecordOriginTransactionId, origin_transactionId);
  copyText(dic, kRecordGameOrderId, gameOrderId);
}

long long OrvelsIAPTransaction::retryCountValue() const {
  // The text is converted through platform::Value's integer reading rather than parsed here.
  return platform::Value(retryCount).integerValue();
}

}  // namespace sdk
