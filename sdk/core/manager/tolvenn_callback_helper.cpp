/*
 * Turns the SDK's internal notifications into calls on the game's callback objects, and also
 * provides the analytics-id reset and the Info.plist lookup. A single helper, created on first use
 * and never freed, registers one observer per notification, each a lambda that captures this. Each
 * delegate getter holds the mutex only while promoting its weak pointer, so the game is then
 * called without the lock, and the returned shared pointer keeps the object alive for the whole
 * call. Every call into the game sits inside a GameCallTiming scope.
 */
#include "sdk/core/manager/tolvenn_callback_helper.h"

#include <optional>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/apps_flyer.h"
#include "platform/services/facebook.h"
#include "platform/services/firebase.h"
#include "sdk/core/config/sdk_resources.h"
#include "sdk/core/events/event_forwarding.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/sdk_message.h"
#include "sdk/core/session/user.h"
#include "sdk/core/support/log_redaction.h"
#include "sdk/include/qel_product_info_callback.h"
#include "sdk/include/virnel_buy_callback.h"
#include "sdk/include/virnel_init_callback.h"
#include "sdk/include/virnel_login_callback.h"
#include "sdk/include/virnel_restore_callback.h"

namespace sdk {
namespace {

namespace services = platform::services;

// The floating button follows a login opened with the menu flag this long
// after it, at the left edge, 40 points down.
constexpr double kFloatButtonDelay = 2.1;
constexpr double kFloatButtonY = 40.0;

// The account type the game is told: 1 for an e-mail account or a guest
// bound to an e-mail address, else 0.
long long currentAccountType() {
  // An e-mail binding takes priority; otherwise only an openType of 1 gives 1. A user with neither
  // field set, or with openType 2, reports 0.
  const auto user = User::sharedInstance().currentUser();
  if (user->isBindEmail().value_or(false)) return 1;
  const auto openType = user->openType();
  return openType && openType->integerValue() == 1 ? 1 : 0;
}

// A string value is taken as it is, any other value by its description, and a missing key gives an
// empty string.
std::string textOf(const platform::Dictionary& info, std::string_view key) {
  const platform::Value* value = info.get(key);
  return value != nullptr ? value->stringValue().value_or(value->description()) : std::string();
}

// Both helpers take the same mutex, so a getter that races a setter sees either the old object or
// the new one.
template <typename T>
std::shared_ptr<T> locked(std::mutex& mutex, const std::weak_ptr<T>& field) {
  std::lock_guard lock(mutex);
  return field.lock();
}

template <typename T>
void assign(std::mutex& mutex, std::weak_ptr<T>& field, std::weak_ptr<T> value) {
  std::lock_guard lock(mutex);
  field = std::move(value);
}

}  // namespace

TolvennCallbackHelper& TolvennCallbackHelper::sharedInstance() {
  static TolvennCallbackHelper* helper = new TolvennCallbackHelper();  // never destroyed
  return *helper;
}

TolvennCallbackHelper::TolvennCallbackHelper() {
  // The manager observes the login and logout first: the analytics and the
  // online-time report are in place before the game hears of a login.
  PelnorManager::defaultManager();
  auto& center = platform::NotificationCenter::defaultCenter();
  using platform::Notification;
  // Each registration is owned by this, and the six notifications map one to one onto the member
  // observers below.
  center.addObserver(this, kConstInitSuccess,
                     [this](const Notification& n) { handlesInitSuccessNotification(n); });
  center.addObserver(this, kConstLogin, [this](const Notification& n) { sdkLoginNotify(n); });
  center.addObserver(this, kConstBind, [this](const Notification& n) { sdkBindNotify(n); });
  center.addObserver(this, kConstLogout, [this](const Notification& n) { sdkLoginOutNotify(n); });
  center.addObserver(this, kConstIapOk, [this](const Notification& n) { sdkPurchaseNotifyOK(n); });
  center.addObserver(this, kConstIapFail,
                     [this](const Notification& n) { sdkPurchaseNotifyFail(n); });
}

// ---- the game's objects --------------------------------------------------------

std::shared_ptr<VirnelInitCallback> TolvennCallbackHelper::initDelegate() const {
  // Each getter returns a strong pointer, which is null once the game has released its object.
  return locked(mutex_, initDelegate_);
}
void TolvennCallbackHelper::setInitDelegate(std::weak_ptr<VirnelInitCallback> delegate) {
  assign(mutex_, initDelegate_, std::move(delegate));
}
std::shared_ptr<VirnelLoginCallback> TolvennCallbackHelper::loginDelegate() const {
  return locked(mutex_, loginDelegate_);
}
void TolvennCallbackHelper::setLoginDelegate(std::weak_ptr<VirnelLoginCallback> delegate) {
  assign(mutex_, loginDelegate_, std::move(delegate));
}
std::shared_ptr<VirnelBuyCallback> TolvennCallbackHelper::orderDelegate() const {
  return locked(mutex_, orderDelegate_);
}
void TolvennCallbackHelper::setOrderDelegate(std::weak_ptr<VirnelBuyCallback> delegate) {
  assign(mutex_, orderDelegate_, std::move(delegate));
}
std::shared_ptr<VirnelRestoreCallback> TolvennCallbackHelper::restoreDelegate() const {
  return locked(mutex_, restoreDelegate_);
}
void TolvennCallbackHelper::setRestoreDelegate(std::weak_ptr<VirnelRestoreCallback> delegate) {
  assign(mutex_, restoreDelegate_, std::move(delegate));
}
std::shared_ptr<QelProductInfoCallback> TolvennCallbackHelper::productDelegate() const {
  return locked(mutex_, productDelegate_);
}
void TolvennCallbackHelper::setProductDelegate(std::weak_ptr<QelProductInfoCallback> delegate) {
  assign(mutex_, productDelegate_, std::move(delegate));
}

// ---- observers -------------------------------------------------------------------

void TolvennCallbackHelper::handlesInitSuccessNotification(const platform::Notification&) {
  // The game hears of the init before any of the analytics events are sent.
  if (const auto delegate = initDelegate()) {
    const GameCallTiming timing;
    delegate->qgSDKInitDone();
  }
  const platform::Dictionary style = readStyleList();
  const platform::Value* configured = style.get("sdkInitAdjustToken");
  // If the style key is missing, the literal text "token is empty" is both logged and passed to
  // adjTrackEventWithToken as the token.
  const std::string token = configured != nullptr
                                ? configured->stringValue().value_or(configured->description())
                                : std::string("token is empty");
  platform::logf("sdk init %s", token.c_str());
  EventForwarding::adjTrackEventWithToken(token);
  // The same event name goes to both the logEvent and the logEventWithName forwarders, with no
  // extra parameters.
  EventForwarding::logEvent("sdk_initialization", 0, std::nullopt);
  EventForwarding::logEventWithName("sdk_initialization", std::nullopt);
}

void TolvennCallbackHelper::sdkLoginNotify(const platform::Notification&) {
  // Both values come through PelnorManager, so when logged out the token is empty and the uid is
  // absent.
  const std::string token = PelnorManager::userToken();
  const std::optional<std::string> uid = PelnorManager::userID();
  // The menu flag stored by loginWithMenuShow decides this. After 2.1 seconds,
  // showFloatButtonIsLeft checks for a user again, so a logout inside the delay leaves only a
  // notlogin log line.
  if (HandOvers::screens().isMuDisPlay()) {
    platform::DispatchQueue::main().after(
        kFloatButtonDelay, [] { PelnorManager::showFloatButtonIsLeft(true, kFloatButtonY); });
  }
  // The token is a credential: only its first characters reach the log.
  platform::logf("登录成功:\n用户ID:%s,验证码:%s", uid.value_or("(null)").c_str(),
                 redactedSecret(std::string_view(token)).c_str());
  const auto delegate = loginDelegate();
  // One timing scope covers both forms. A delegate that derives from both interfaces is called
  // twice, the uid-token form first, and a missing uid is passed as an empty string.
  const GameCallTiming timing;
  if (const auto method = respondsTo<VirnelLoginUidTokenCallback>(delegate)) {
    method->loginUid(uid.value_or(""), token);
  }
  if (const auto method = respondsTo<VirnelLoginUidTokenTypeCallback>(delegate)) {
    method->loginUid(uid.value_or(""), token, currentAccountType());
  }
}

void TolvennCallbackHelper::sdkBindNotify(const platform::Notification& notification) {
  const std::string token = PelnorManager::userToken();
  // The game gets an empty uid when there is none, while the log line shows "(null)".
  const std::string uid = PelnorManager::userID().value_or("");
  platform::logf("Bind successfully:\n用户ID:%s,验证码:%s",
                 PelnorManager::userID().value_or("(null)").c_str(),
                 redactedSecret(std::string_view(token)).c_str());
  const auto delegate = loginDelegate();
  const GameCallTiming timing;
  // bindType is checked first, so a notification carrying both keys reports only the binding; with
  // neither key, or with no delegate, the game hears nothing.
  if (const platform::Value* type = notification.userInfo.get("bindType")) {
    if (delegate) delegate->bindUid(uid, token, type->integerValue());
  } else if (const platform::Value* unbound = notification.userInfo.get("unBindType")) {
    if (delegate) delegate->unBindUid(uid, token, unbound->integerValue());
  }
}

void TolvennCallbackHelper::sdkLoginOutNotify(const platform::Notification&) {
  if (const auto delegate = loginDelegate()) {
    const GameCallTiming timing;
    delegate->userLogout();
  }
  // The ids are cleared whether or not a login delegate is set.
  clearAnalyticsUserIds();
}

void TolvennCallbackHelper::sdkPurchaseNotifyOK(const platform::Notification& notification) {
  // The order number travels under KeyMsg, as SdkMessage lays it out; a missing key on either read
  // gives the game an empty string.
  const std::string orderNo = textOf(notification.userInfo, kMessageKeyMsg);
  const std::string productId = textOf(notification.userInfo, "SDKNotiDicKeyProductId");
  if (const auto delegate = orderDelegate()) {
    const GameCallTiming timing;
    delegate->purchaseDoneProductId(productId, orderNo);
  }
  auto& defaults = platform::UserDefaults::standard();
  // The order information stored under the order number is removed only after the game has been
  // told; an empty order number skips the removal, but the defaults are still synchronized.
  if (!orderNo.empty()) defaults.removeObject(orderNo);
  defaults.synchronize();
}

void TolvennCallbackHelper::sdkPurchaseNotifyFail(const platform::Notification&) {
  if (const auto delegate = orderDelegate()) {
    const GameCallTiming timing;
    delegate->purchaseFail();
  }
}

std::filesystem::path TolvennCallbackHelper::pathOfResource() {
  return kqBundlePath();
}

void TolvennCallbackHelper::clearAnalyticsUserIds() {
  // Facebook's id is cleared with nullopt, and the AppsFlyer and Firebase ids with an empty
  // string.
  services::FacebookAppEvents::setUserID(std::nullopt);
  services::FacebookAppEvents::clearUserData();
  services::AppsFlyerLib::shared().setCustomerUserID("");
  services::FirebaseAnalytics::setUserID("");
}

platform::Value TolvennInfoPlistValue(std::string_view key, platform::Value fallback) {
  // The fallback is returned only when the main bundle's info dictionary has no value for the key.
  std::optional<platform::Value> value = platform::Bundle::main().objectForInfoDictionaryKey(key);
  return value ? std::move(*value) : std::move(fallback);
}

}  // namespace sdk
