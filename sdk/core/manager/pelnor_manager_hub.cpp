// PelnorManager: the work after a login or a logout (analytics user ids,
// login events, the online-time report) and the hub of "NOTIFICATION_SDK".
#include <optional>
#include <string>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/apps_flyer.h"
#include "platform/services/facebook.h"
#include "platform/services/firebase.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/sdk_message.h"
#include "sdk/core/session/user.h"

namespace sdk {
namespace {

namespace services = platform::services;

// Seconds between online-time reports; the first report fires at once.
constexpr double kOnlineReportInterval = 60.0;
// Compared with the text of the validation response's "status".
constexpr const char* kResubmittedStatus = "21004";

// {first: a, second: b}, ending at the first absent value.
platform::Dictionary pairsUntilAbsent(const char* firstKey, const std::optional<std::string>& first,
                                      const char* secondKey,
                                      const std::optional<std::string>& second) {
  platform::Dictionary values;
  // Example: no uid gives {} even when an account exists. uid "42" with no account gives
  // {firstKey: "42"}.
  if (!first) return values;
  values.set(firstKey, *first);
  if (second) values.set(secondKey, *second);
  return values;
}

const platform::Value* valueOf(const platform::Dictionary& dictionary, std::string_view key) {
  return dictionary.get(key);
}

// A string value is used as it is, any other value gives its description, and a missing value
// gives "".
std::string textOf(const platform::Value* value) {
  return value != nullptr ? value->stringValue().value_or(value->description()) : std::string();
}

}  // namespace

// ---- after a login ---------------------------------------------------------------

void PelnorManager::loginSuccess(const platform::Notification&) {
  // The first observer of every announced login: from now on a logout of
  // this session is announced too.
  User::sharedInstance().setIsLoginAnnounced(true);
  // Read after the announcement flag is set. An absent uid leaves the pair dictionaries below
  // empty.
  const std::optional<std::string> uid = userID();
  const std::optional<std::string> account = userAccount();

  services::FacebookAppEvents::setUserID(uid);
  services::FacebookAppEvents::logEvent("fb_custom_login_user_name");

  platform::logLine("AF调用登录事件");
  platform::logf("AppsFlyer login event: %s", "af_login");
  auto& appsFlyer = services::AppsFlyerLib::shared();
  appsFlyer.logEvent("af_login",
                     pairsUntilAbsent("af_customer_user_id", uid, "af_customer_username", account));
  // An absent uid sets an empty customer user id.
  appsFlyer.setCustomerUserID(uid.value_or(""));

  services::FirebaseAnalytics::logEvent("login",
                                        pairsUntilAbsent("content", uid, "character", account));
  services::FirebaseAnalytics::setUserID(uid);

  // Starts the report only if it is not running already.
  startOnlineTimer();
}

void PelnorManager::startOnlineTimer() {
  // timer_ is touched by the login observer, by the CONST_LOGOUT observer and by the game's logout
  // on its own thread, hence the lock.
  std::lock_guard lock(timerMutex_);
  if (timer_) return;  // a login while the report runs does not restart it
  // The handler runs on the global queue, not the main queue.
  timer_ = platform::DispatchTimerSource::make(platform::DispatchQueue::global());
  // Start delay 0 and interval 60 s: one report at once, then one every minute.
  timer_->setTimer(0, kOnlineReportInterval);
  timer_->setHandler([] { OrvelsNetManager::sharedInstance().logEventUserOnlineTime(); });
  timer_->resume();
}

void PelnorManager::endTimer() {
  std::lock_guard lock(timerMutex_);
  if (!timer_) return;
  // Cancelled before it is dropped; clearing timer_ lets the next login start a new report.
  timer_->cancel();
  timer_.reset();
}

bool PelnorManager::hasOnlineTimer() const {
  std::lock_guard lock(timerMutex_);
  return timer_ != nullptr;
}

void PelnorManager::announceViewClosed() {
  // No notification routes here; it runs only when called directly.
  HandOvers::screens().login();
}

// ---- the hub -----------------------------------------------------------------------

void PelnorManager::handleMektoSDKNotification(const platform::Notification& notification) {
  // Every envelope hides all HUDs, even one with no usable inner name.
  HandOvers::alerts().hideAllHUDs();

  const platform::Dictionary envelope = notification.userInfo;
  const platform::Value* nameValue = envelope.get(kNotificationSdkKey);
  // A missing or non-string name gives "", which blocks the re-post below.
  const std::string inner =
      nameValue != nullptr && nameValue->isString() ? *nameValue->asString() : std::string();
  const platform::Value* messageValue = envelope.get(kNotificationKeyMsg);
  // A missing or non-dictionary message becomes an empty dictionary.
  const platform::Dictionary message = messageValue != nullptr && messageValue->isDictionary()
                                           ? *messageValue->asDictionary()
                                           : platform::Dictionary{};

  // A completed purchase: its stored order information is taken before the
  // game's callback (which drops it) runs.
  std::optional<platform::Dictionary> orderInfo;
  if (inner == kConstIapOk) {
    const std::string orderNo = textOf(valueOf(message, kMessageKeyMsg));
    const std::string productId = textOf(valueOf(message, "SDKNotiDicKeyProductId"));
    const platform::Value* original = valueOf(message, "origintransactionId");
    // A restored purchase has a present, non-null, non-empty original transaction id. Its order
    // information is looked up by product id instead of order number.
    const bool restored = original != nullptr && !original->isNull() && !textOf(original).empty();
    orderInfo = platform::UserDefaults::standard().dictionaryForKey(restored ? productId : orderNo);
  }

  // The re-post is synchronous, so the game's observers run before the follow-up work below.
  if (!envelope.empty() && !inner.empty()) {
    platform::NotificationCenter::defaultCenter().post(inner, {}, message);
  }

  if (inner == kConstInitSuccess) {
    HandOvers::purchases().uploadHistoryTransaction();
  } else if (inner == kConstIapOk && orderInfo && !orderInfo->empty()) {
    completedPurchaseFollowUp(message, *orderInfo);
  }
}

void PelnorManager::completedPurchaseFollowUp(const platform::Dictionary& message,
                                              const platform::Dictionary& orderInfo) {
  auto& appsFlyer = services::AppsFlyerLib::shared();
  const std::string orderNo = textOf(valueOf(message, kMessageKeyMsg));
  const std::string productId = textOf(valueOf(message, "SDKNotiDicKeyProductId"));
  const std::string transactionId = textOf(valueOf(message, "KeyTransactionId"));
  // An empty AppsFlyer currency code falls back to "USD".
  const std::string currency =
      appsFlyer.currencyCode().empty() ? std::string("USD") : appsFlyer.currencyCode();
  const platform::Value* gameOrderNo = valueOf(message, "gameOrderNo");

  platform::Dictionary values;
  // setIfPresent leaves out a key whose order-information field is absent.
  values.setIfPresent("af_revenue", orderInfo.get("totalFee"));
  values.set("af_content_type", "category_a");
  values.set("af_content_id", productId);
  values.setIfPresent("af_price", orderInfo.get("price"));
  values.setIfPresent("af_quantity", orderInfo.get("quantity"));
  values.set("af_currency", currency);
  // The game's order number from the message is preferred; otherwise the SDK order number is used.
  values.set("af_order_id", gameOrderNo != nullptr ? *gameOrderNo : platform::Value(orderNo));
  values.set("qk_order_id", orderNo);

  platform::logf("AppsFlyer purchase %s, receipts validated against %s",
                 platform::Value(values).description().c_str(),
                 appsFlyer.useReceiptValidationSandbox() ? "the sandbox" : "production");
  appsFlyer.validateAndLogInAppPurchase(
      productId, textOf(orderInfo.get("price")), currency, transactionId, values,
      [](const platform::Dictionary& response) {
        platform::logf("AppsFlyer purchase validated: %s",
                       platform::Value(response).description().c_str());
      },
      [values](const platform::AppError& error, const platform::Value& response) {
        platform::logf("AppsFlyer purchase validation failed: %s, %s",
                       error.localizedDescription.c_str(), response.description().c_str());
        // Only the resubmission status logs af_purchase without validation; any other failure is
        // only logged.
        if (platform::describe(response.get("status")) != kResubmittedStatus) return;
        platform::logf("AF resubmits the purchase result (without validating): %s",
                       platform::Value(values).description().c_str());
        services::AppsFlyerLib::shared().logEvent("af_purchase", values);
      });

  auto& defaults = platform::UserDefaults::standard();
  // The stored order information is removed under the order number as soon as validation has
  // started, not when it finishes.
  defaults.removeObject(orderNo);
  // The tip is a screen of its own: it comes up in the next main-queue task,
  // so that the purchase's announcement and the tip's making are two short
  // tasks rather than one long one.
  platform::DispatchQueue::main().async([] { HandOvers::screens().showGuestBindTipView(); },
                                        "guest tip after a purchase");
}

}  // namespace sdk
