// IAPTool: creation, the purchase start, the refusal checks, the server order
// and the reports of the product requests.
#include "sdk/purchases/iap_tool.h"

#include <mutex>

#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/manager/forced_logout.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/sdk_message.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/core/net/service_reply.h"
#include "sdk/core/session/data_tool.h"
#include "sdk/purchases/order_number.h"
#include "sdk/purchases/purchase_step_hook.h"

namespace sdk {

namespace sk = platform::storekit;

namespace {

// The slot and its lock live for the whole process: the store's threads
// may still answer while the process exits.
std::mutex& sharedMutex() {
  // A function-local static is initialised once even when first reached from several threads at
  // once, and the object made with new is never deleted, so no destructor runs during static
  // teardown.
  static auto* const mutex = new std::mutex();
  return *mutex;
}
std::shared_ptr<IAPTool>& sharedSlot() {
  static auto* const tool = new std::shared_ptr<IAPTool>();
  return *tool;
}

std::string text(std::string_view key) {
  return OrvelsNetErrorInterface::localized(key);
}

// Gives an empty uid when no user is logged in, so the order and its record still carry the key.
std::string currentUid() {
  return PelnorManager::userID().value_or("");
}

// Feeds printf-style %s, which must not receive a null pointer; the returned pointer stays valid
// only while the optional it came from lives.
const char* orNull(const std::optional<std::string>& value) {
  return value ? value->c_str() : "(null)";
}

}  // namespace

// ---- life ------------------------------------------------------------------------------

std::shared_ptr<IAPTool> IAPTool::sharedManager() {
  // The whole check-and-create runs under the lock, so two threads calling at once get the same
  // instance and the observer is added once.
  std::lock_guard lock(sharedMutex());
  std::shared_ptr<IAPTool>& slot = sharedSlot();
  if (!slot) {
    slot = std::shared_ptr<IAPTool>(new IAPTool());
    // Registration waits until the shared_ptr owns the object: shared_from_this, which
    // observeQueue uses, cannot work inside the constructor.
    slot->observeQueue();
  }
  return slot;
}

bool IAPTool::exists() {
  std::lock_guard lock(sharedMutex());
  return sharedSlot() != nullptr;
}

void IAPTool::resetSharedForTesting() {
  std::shared_ptr<IAPTool> old;
  {
    std::lock_guard lock(sharedMutex());
    // The slot is emptied under the lock, but the observer is removed after the lock is released,
    // so the lock is never held while calling into the store's queue.
    old = std::move(sharedSlot());
    sharedSlot().reset();
  }
  if (!old) return;
  if (auto queue = old->observedQueue_.lock()) queue->removeTransactionObserver(old);
}

// The uploader is handed the same history pointer that the completion path writes to.
IAPTool::IAPTool()
    : history_(std::make_shared<ReceiptHistory>()), uploader_(ReceiptUploader::create(history_)) {}

IAPTool::~IAPTool() = default;

void IAPTool::observeQueue() {
  auto queue = sk::SKPaymentQueue::defaultQueue();
  observedQueue_ = queue;
  queue->addTransactionObserver(shared_from_this());
}

// ---- purchase start ------------------------------------------------------------------

void IAPTool::goumaiWithParamet(std::shared_ptr<const ProductParame> param) {
  // A null parameter set is ignored without any alert or notice.
  if (!param) return;
  // Drops queued tools whose product id was cleared by sendOrderSuccessMessage before anything
  // else, so the queue is pruned even when this purchase is refused.
  cleanUnusedPurchaseInstance();
  beginUpdateHistoryTransaction();
  if (!sk::SKPaymentQueue::canMakePayments()) {
    // No tool exists yet, so no order records are removed; the report still clears the request
    // flag, alerts and posts the failure.
    unableSubmitOrder(nullptr);
    return;
  }
  platform::logf(
      "createorderbeginwithinfo=productid:%s | productcount:%u | productname:%s | "
      "productprice:%s | productamount:%s | productdesc:%s | cporderno:%s | notifyurl:%s | "
      "ext:%s| bundleid:%s | productCode:%s",
      orNull(param->productId), param->amount, param->subject.c_str(), param->price.c_str(),
      param->total_fee.c_str(), param->desc.c_str(), param->product_order_no.c_str(),
      orNull(param->callback_url), param->extras_params.c_str(),
      orNull(platform::Bundle::main().bundleIdentifier()), DataTool::product().productID().c_str());

  std::string reason;
  if (!canMakePurchaseOfProduct(param->productId.value_or(""), reason)) {
    refuse(reason);
    return;
  }
  HandOvers::alerts().showHUD();
  lastParam_ = param;
  const platform::Dictionary order = orderParameters(*param);
  // Set before the request leaves, so a second purchase in the meantime is refused with "under
  // order..."; createOrderFinished clears it first thing on every outcome.
  didCreateOrder_ = true;
  std::weak_ptr<IAPTool> weak = weak_from_this();
  // The request holds the flow only weakly, so an answer arriving after resetSharedForTesting is
  // dropped; the parameters are held strongly and reach the handler.
  OrvelsNetManager::sharedInstance().createOrder(0, order, [weak, param](const RequestResult& r) {
    if (auto self = weak.lock()) self->createOrderFinished(param, r);
  });
}

void IAPTool::refuse(const std::string& reason) {
  platform::logf("createorderendwitherror=%s", reason.c_str());
  // The alert shows at once; the failure notice follows after kUndonePurchaseNoticeDelay, and is
  // dropped if the flow is gone by then.
  showAlert(reason);
  std::weak_ptr<IAPTool> weak = weak_from_this();
  platform::performAfterDelay(kUndonePurchaseNoticeDelay, [weak] {
    if (auto self = weak.lock()) self->sendUndonePurchaseTask();
  });
}

bool IAPTool::canMakePurchaseOfProduct(const std::string& /*productId*/, std::string& error) {
  // Checked in order (open order request, product request, store queue), so the reason names the
  // first obstacle found.
  if (didCreateOrder_) {
    error = text("under order...");
    return false;
  }
  if (didRequestGoumaiItem_) {
    error = text("under searching product");
    return false;
  }
  return finishAllTransactions(error);
}

bool IAPTool::finishAllTransactions(std::string& error) {
  const sk::SKPaymentTransactions transactions = sk::SKPaymentQueue::defaultQueue()->transactions();
  // An empty queue allows the purchase and leaves error untouched.
  if (transactions.empty()) return true;
  platform::logLine("orderbeginchecktransactions");
  bool settled = true;
  // Every transaction is visited, so purchased and failed ones are all settled in this pass. A
  // failed one writes a reason without clearing settled: with only failed transactions the result
  // is true and the caller never reads that text.
  for (const auto& transaction : transactions) {
    switch (transaction->transactionState()) {
      case sk::SKPaymentTransactionState::Purchasing:
        settled = false;
        error = text("Purchasing");
        break;
      case sk::SKPaymentTransactionState::Purchased:
        // Completion is asynchronous, so the transaction is still pending when this returns and
        // the purchase is refused.
        completeTransaction(transaction);
        settled = false;
        error = text("Verifying purchase");
        break;
      case sk::SKPaymentTransactionState::Failed:
        finish(transaction);
        error = text("purchase fail");
        break;
      case sk::SKPaymentTransactionState::Restored:
        // A restore the game asked for is still running: its transactions
        // are left to it (completing them here would make them purchases).
        if (!restoreRunning_) completeTransaction(transaction);
        settled = false;
        error = text("Restored，Verifying purchase");
        break;
      // Example: [Failed, Deferred] ends with "Purchasing", since settled is still true when the
      // deferred one is reached; [Purchased, Deferred] keeps "Verifying purchase".
      case sk::SKPaymentTransactionState::Deferred:
        // A deferred payment is still pending: it refuses with the
        // "Purchasing" text unless another transaction gave a reason.
        if (settled || error.empty()) error = text("Purchasing");
        settled = false;
        break;
    }
  }
  return settled;
}

void IAPTool::sendUndonePurchaseTask() {
  postFailure("0", "还有未完成订单");
}

void IAPTool::cleanUnusedPurchaseInstance() {
  std::erase_if(purchaseQueue_, [](const auto& tool) { return tool->productId().empty(); });
}

platform::Dictionary IAPTool::orderParameters(const ProductParame& param) {
  // Missing role fields get fixed fill-ins ("serverName", "roleName", level "0"); a missing role
  // id leaves its key out altogether, and callbackUrl is sent only when the parameters carry one.
  const GameRoleInfo& role = DataTool::sharedInstance().sharedGameRolInfo();
  platform::Dictionary order{
      {"orderSubject", param.subject},
      {"productOrderNo", param.product_order_no},
      {"amount", param.total_fee},
      {"uid", currentUid()},
      {"goodsId", param.productId.value_or("")},
      {"order_product_pt", "8"},
      {"serverId", role.server_id()},
      {"serverName", role.server_name().empty() ? std::string("serverName") : role.server_name()}};
  if (!role.game_role_id().empty()) order.set("roleId", role.game_role_id());
  order.set("roleName",
            role.game_role_name().empty() ? std::string("roleName") : role.game_role_name());
  order.set("role_level",
            role.game_role_level().empty() ? std::string("0") : role.game_role_level());
  order.set("payParams", "");
  order.set("extrasParams", param.extras_params);
  if (param.callback_url) order.set("callbackUrl", *param.callback_url);
  return order;
}

// ---- the server order ----------------------------------------------------------------

void IAPTool::createOrderFinished(std::shared_ptr<const ProductParame> param,
                                  const RequestResult& result) {
  platform::logf("createorderendwithresult=%s", platform::Value(result).description().c_str());
  // Cleared before the reply is read, so every outcome below, failure or success, lets a new
  // purchase through the order check.
  didCreateOrder_ = false;
  const ServiceReply reply = ServiceReply::check(result);
  if (const TransportFailure* failure = reply.transportFailure()) {
    // A transport failure shows its own text and posts code "100"; the server refusals below post
    // code "0".
    showAlert(failure->text);
    postFailure("100", "网络连接失败，下单失败");
    return;
  }
  if (const ServiceRefusal* refusal = reply.refusal()) {
    // An ended session hides every HUD and shows the forced-logout alert instead of the plain one.
    if (refusal->is(kErrorIdSessionEnded)) {
      HandOvers::alerts().hideAllHUDs();
      showForcedLogoutAlert(refusal->message);
    } else {
      platform::logf("IAPTool:createOrderFinished:%s", refusal->message.c_str());
      showAlert(refusal->message);
    }
    postFailure("0", text("order failed"));
    return;
  }
  // The payload (the reply's "data") carries the order number.
  std::string orderNo;
  // The number is the description of data's "orderNo", whatever its type; a missing, null or
  // non-dictionary data leaves it empty before the conversion below.
  if (const auto& data = reply.payload()->data; data && data->isDictionary()) {
    const platform::Value* number = data->asDictionary()->get("orderNo");
    if (number && !number->isNull()) orderNo = number->description();
  }
  // A number that cannot travel with the payment and come back unchanged
  // counts as no number: a wrong one would be uploaded with the receipt.
  const std::optional<std::string> userName = handleOrderNoToUUIDString(orderNo);
  if (!userName) {
    HandOvers::alerts().hideAllHUDs();
    showAlert(text("No server oderId was found"));
    postFailure("0", "order failed,no server oderId was found");
    return;
  }
  // The tool is kept in purchaseQueue_ so it lives through the store request; it reports back
  // through the weak delegate.
  auto tool = IAPHandleTool::make();
  purchaseQueue_.push_back(tool);
  tool->setOrderId(*userName);
  tool->setDelegate(weak_from_this());
  // Records are written before the payment is requested, so any transaction the store delivers for
  // it can find its order record by the number.
  storeOrderRecords(*param, orderNo);
  // Stays true until a report (sendOrderSuccessMessage, unableSubmitOrder or
  // couldNotRequestProduct) clears it; meanwhile canMakePurchaseOfProduct refuses.
  didRequestGoumaiItem_ = true;
  passPurchaseStep(PurchaseStep::OrderCreated);
  tool->inAppbuyProduct(param->productId.value_or(""), param->effectiveQuantity());
}

void IAPTool::storeOrderRecords(const ProductParame& param, const std::string& orderNo) {
  // The encrypted number is keyed per product, so a second order of the same product replaces the
  // first; the order record is keyed per order number.
  const std::string productId = param.productId.value_or("");
  storeEncryptedOrderNo(productId, orderNo);
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObject(orderNo, platform::Value(platform::Dictionary{
                                  {"gameOrderNo", param.product_order_no},
                                  {"userId", currentUid()},
                                  {"productId", productId},
                                  {"totalFee", param.total_fee},
                                  {"productName", param.subject},
                                  {"quantity", std::to_string(param.effectiveQuantity())},
                                  {"price", param.price}}));
  // synchronize writes the defaults out now, before the payment can be made.
  defaults.synchronize();
}

void IAPTool::removeOrderRecords(const IAPHandleTool& tool) {
  auto& defaults = platform::UserDefaults::standard();
  // The order number is recovered from the converted string the tool carries; each removal is
  // skipped when its key would be empty.
  const auto orderNo = orderNoFromUUIDString(tool.orderId(), false, "");
  if (orderNo && !orderNo->empty()) defaults.removeObject(*orderNo);
  const std::string productId = tool.productId();
  if (!productId.empty()) defaults.removeObject(encryptedOrderNoKey(productId));
  defaults.synchronize();
}

// ---- reports of the product requests ---------------------------------------------------

void IAPTool::unableSubmitOrder(const std::shared_ptr<IAPHandleTool>& tool) {
  platform::logLine("iapendwithunableSubmitOrder");
  // Tool is null when the device cannot make payments at all; then there are no records to drop.
  if (tool) removeOrderRecords(*tool);
  didRequestGoumaiItem_ = false;
  showAlert("this device is not able or allowed to make ");
  postFailure("0", "can not make ");
}

void IAPTool::couldNotRequestProduct(const std::shared_ptr<IAPHandleTool>& tool) {
  didRequestGoumaiItem_ = false;
  if (tool) removeOrderRecords(*tool);
  showAlert(text("NoProductFound"));
  postFailure("0", "can not find the product in iTunes or iTunes connect fail");
}

void IAPTool::sendOrderSuccessMessage(const std::shared_ptr<IAPHandleTool>& tool) {
  // Clearing the product id marks the tool for cleanUnusedPurchaseInstance at the next purchase.
  if (tool) tool->setProductId("");
  didRequestGoumaiItem_ = false;
  platform::logLine("iapbeginsubmittoapple");
}

// ---- receipts --------------------------------------------------------------------------

void IAPTool::beginUpdateHistoryTransaction() {
  uploader_->beginUpdateHistoryTransaction();
}

void IAPTool::uploadHistoryTransaction() {
  beginUpdateHistoryTransaction();
  // The reason text is not needed here: nothing is refused, only settled.
  std::string ignored;
  finishAllTransactions(ignored);
}

// ---- alerts and notices ----------------------------------------------------------------

void IAPTool::showAlert(const std::string& message) {
  HandOvers::alerts().showAlert({text("Message"), message, text("OK"), 0});
}

void IAPTool::postFailure(const std::string& code, const std::string& message) {
  postSdkNotification(kConstIapFail, SdkMessage(platform::Value(message), code));
}

}  // namespace sdk
