// Purchases: the server order and the receipt upload.
//
//   "v2/auth/createOrder" needs a live session (40007 otherwise, as the real
//   service ends a session) and a product ("goodsId"); it issues a new order
//   number of 22 digits: {"result": true, "data": {"orderNo": ..., "goodsId": ...}}.
//   "v2/user/postAppstoreTicket" needs "ticket" and "orderNo". It credits
//   each store transaction ("transactionId", else the order number) once: a
//   receipt sent again - a retry, a second trigger while the first upload is
//   in flight, a restart after a crash - gets the same success with
//   "credited" false, and nothing is credited twice.
//
// Refusals are scripted with faults (DevService::scriptFault): a Refuse fault
// with any id refuses the order or the receipt, with id 20003 rejects a
// receipt, with the message "UnDefinedError" gives that refusal.
//
// The orders and credits live in memory, per service object.
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "dev_service/handlers.h"
#include "dev_service/json_params.h"

namespace dev_service {

namespace {

inline constexpr std::size_t kOrderNoDigits = 22;

struct PurchaseLedger {
  std::mutex mutex;
  std::mt19937_64 random{std::random_device{}()};
  std::set<std::string> orders;
  std::map<std::string, std::string> credits;  // transaction id -> order number
};

std::string newOrderNo(PurchaseLedger& ledger) {
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> first(1, 9);
  for (;;) {
    std::string number(1, static_cast<char>('0' + first(ledger.random)));
    while (number.size() < kOrderNoDigits) number += static_cast<char>('0' + digit(ledger.random));
    if (ledger.orders.insert(number).second) return number;
  }
}

bool sessionIsLive(const RequestContext& request) {
  std::string token = textParam(request.params, "auth_token");
  if (token.empty()) token = textParam(request.params, "authToken");
  if (token.empty() || token == kPlaceholderAuthToken) return false;
  const auto session = request.store.session(token);
  return session && session->valid && session->productCode == productCodeParam(request.params);
}

nlohmann::json createOrder(PurchaseLedger& ledger, const RequestContext& request) {
  if (!sessionIsLive(request))
    return refusalEnvelope(kErrorInvalidSession, "Your session has expired");
  const std::string productId = textParam(request.params, "goodsId");
  if (productId.empty()) return refusalEnvelope(kErrorGeneric, "No product was named");
  std::lock_guard lock(ledger.mutex);
  const std::string orderNo = newOrderNo(ledger);
  return okEnvelope({{"orderNo", orderNo}, {"goodsId", productId}});
}

nlohmann::json postTicket(PurchaseLedger& ledger, const RequestContext& request) {
  const std::string ticket = textParam(request.params, "ticket");
  const std::string orderNo = textParam(request.params, "orderNo");
  if (ticket.empty()) return refusalEnvelope(kErrorGeneric, "No receipt was sent");
  if (orderNo.empty()) return refusalEnvelope(kErrorGeneric, "No order number was sent");
  std::string transactionId = textParam(request.params, "transactionId");
  if (transactionId.empty()) transactionId = orderNo;
  std::lock_guard lock(ledger.mutex);
  const bool credited = ledger.credits.emplace(transactionId, orderNo).second;
  return okEnvelope(
      {{"orderNo", orderNo}, {"transactionId", transactionId}, {"credited", credited}});
}

}  // namespace

void addPurchaseHandlers(HandlerTable& table) {
  auto ledger = std::make_shared<PurchaseLedger>();
  table["v2/auth/createOrder"] = [ledger](const RequestContext& request) {
    return createOrder(*ledger, request);
  };
  table["v2/user/postAppstoreTicket"] = [ledger](const RequestContext& request) {
    return postTicket(*ledger, request);
  };
}

}  // namespace dev_service
