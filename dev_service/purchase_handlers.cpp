// Purchases: the server order and the receipt upload.
//
//   "v2/auth/createOrder" needs a live session (40007 otherwise, as the real
//   service ends a session) and a product ("goodsId"); it issues a new order
//   number of 22 digits: {"result": true, "data": {"orderNo": ..., "goodsId": ...}}.
//   "v2/user/postAppstoreTicket" needs "ticket" and "orderNo". It credits
//   each purchase once, in the store's ledger: a receipt sent again - a
//   retry, a second trigger while the first upload is in flight, a restart
//   of the service or of the app - gets the same success with "credited"
//   false. A purchase is known by its transaction ("transactionId", else the
//   order number); a restored transaction ("origin_transaction_id" given, and
//   the receipt does not list "transactionId") is its original purchase, so
//   restoring credits nothing new. A renewal is a new transaction that the
//   receipt lists: a new credit.
//
// Refusals are scripted with faults (DevService::scriptFault): a Refuse fault
// with any id refuses the order or the receipt, with id 20003 rejects a
// receipt, with the message "UnDefinedError" gives that refusal.
//
// Orders and credits live in the SQLite store; the ledger's decision and its
// row are one statement, so a reply never claims a credit the store lacks.
#include <cstdint>
#include <mutex>
#include <random>

#include "dev_service/handlers.h"
#include "dev_service/json_params.h"
#include "dev_service/protocol_codec.h"

namespace dev_service {

namespace {

inline constexpr std::size_t kOrderNoDigits = 22;
inline constexpr int kOrderNoAttempts = 8;

class OrderNumbers {
 public:
  std::string next() {
    std::lock_guard lock(mutex_);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> first(1, 9);
    std::string number(1, static_cast<char>('0' + first(random_)));
    while (number.size() < kOrderNoDigits) number += static_cast<char>('0' + digit(random_));
    return number;
  }

 private:
  std::mutex mutex_;
  std::mt19937_64 random_{std::random_device{}()};
};

// Whether the receipt (Base64, as the app sends it) lists the transaction:
// the store's receipts hold each purchase's transaction identifier as text.
bool receiptLists(const std::string& ticket, const std::string& transactionId) {
  if (transactionId.empty()) return false;
  const auto receipt = base64DecodeText(ticket);
  return receipt && receipt->find(transactionId) != std::string::npos;
}

bool sessionIsLive(const RequestContext& request) {
  std::string token = textParam(request.params, "auth_token");
  if (token.empty()) token = textParam(request.params, "authToken");
  if (token.empty() || token == kPlaceholderAuthToken) return false;
  const auto session = request.store.session(token);
  return session && session->valid && session->productCode == productCodeParam(request.params);
}

nlohmann::json createOrder(OrderNumbers& numbers, const RequestContext& request) {
  if (!sessionIsLive(request))
    return refusalEnvelope(kErrorInvalidSession, "Your session has expired");
  const std::string productId = textParam(request.params, "goodsId");
  if (productId.empty()) return refusalEnvelope(kErrorGeneric, "No product was named");
  for (int attempt = 0; attempt < kOrderNoAttempts; ++attempt) {
    const std::string orderNo = numbers.next();
    if (request.store.recordOrder(orderNo, productId)) {
      return okEnvelope({{"orderNo", orderNo}, {"goodsId", productId}});
    }
  }
  return refusalEnvelope(kErrorGeneric, "The order could not be recorded");
}

nlohmann::json postTicket(const RequestContext& request) {
  const std::string ticket = textParam(request.params, "ticket");
  const std::string orderNo = textParam(request.params, "orderNo");
  if (ticket.empty()) return refusalEnvelope(kErrorGeneric, "No receipt was sent");
  if (orderNo.empty()) return refusalEnvelope(kErrorGeneric, "No order number was sent");
  std::string transactionId = textParam(request.params, "transactionId");
  if (transactionId.empty()) transactionId = orderNo;
  const std::string origin = textParam(request.params, "origin_transaction_id");
  const bool restored = !origin.empty() && !receiptLists(ticket, transactionId);
  const std::optional<bool> credited =
      request.store.creditOnce({restored ? origin : transactionId, transactionId, origin, orderNo});
  if (!credited) return refusalEnvelope(kErrorGeneric, "The receipt could not be recorded");
  return okEnvelope(
      {{"orderNo", orderNo}, {"transactionId", transactionId}, {"credited", *credited}});
}

}  // namespace

void addPurchaseHandlers(HandlerTable& table) {
  auto numbers = std::make_shared<OrderNumbers>();
  table["v2/auth/createOrder"] = [numbers](const RequestContext& request) {
    return createOrder(*numbers, request);
  };
  table["v2/user/postAppstoreTicket"] = [](const RequestContext& request) {
    return postTicket(request);
  };
}

}  // namespace dev_service
