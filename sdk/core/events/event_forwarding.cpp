/*
 * Forwards the game's events to the Adjust, Firebase, Facebook and AppsFlyer clients, and reports
 * integration checks through OrvelsNetManager::sdkEventChecker. Firebase and Facebook calls report
 * a passing check right after sending. Adjust checks come from the outcome callbacks of one
 * process-wide AdjustEventDelegate, and that delegate is attached only in adjInitWithAppToken.
 * AppsFlyer calls report no check. trackEvent and trackPurchaseEvent use an EventManager's
 * switches and event-name table to choose which services receive an event.
 */
#include "sdk/core/events/event_forwarding.h"

#include <utility>

#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/services/apps_flyer.h"
#include "platform/services/facebook.h"
#include "platform/services/firebase.h"
#include "sdk/core/events/event_manager.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/data_tool.h"
#include "sdk/core/session/orvels_device.h"
#include "sdk/core/session/user.h"
#include "sdk/core/support/system_version.h"

namespace sdk {

namespace {

namespace services = platform::services;

// Slugs reported by eventChecker, one per service; the Adjust one is reported from the delegate's
// outcome callbacks rather than when an event is sent.
constexpr const char* kFirebaseSlug = "firebase-data-tracking";
constexpr const char* kFacebookSlug = "facebook-data-tracking";
constexpr const char* kAdjustSlug = "adjust-data-tracking";
// Reported as the token or message when the failure outcome's own text is empty.
constexpr const char* kAdjustError = "Adjust Error";

// Adds the pair only when the value is present, so an absent argument leaves the key out instead
// of sending an empty string; the Facebook events use orEmpty instead.
void setPresent(platform::Dictionary& params, const char* key,
                const std::optional<std::string>& value) {
  if (value) params.set(key, *value);
}

void setPresent(platform::Dictionary& params, const char* key,
                const std::optional<platform::Value>& value) {
  if (value) params.set(key, *value);
}

// The logged-in user's id, when there is one.
std::optional<std::string> currentUserId() {
  // An empty uid counts as no user, so trackAdjust adds no "uid" parameter for it.
  std::optional<std::string> uid = User::sharedInstance().currentUser()->uid();
  if (uid && uid->empty()) return std::nullopt;
  return uid;
}

// Takes the event by value, so "uid" is added to this copy; adjPurchaseFinish moves its event in,
// which puts its own callback parameters before "uid".
void trackAdjust(services::AdjustEvent event) {
  if (const std::optional<std::string> uid = currentUserId()) {
    event.addCallbackParameter("uid", *uid);
  }
  services::Adjust::trackEvent(event);
}

std::string orEmpty(const std::optional<std::string>& text) {
  return text.value_or("");
}

std::string orAdjustError(const std::string& text) {
  return text.empty() ? kAdjustError : text;
}

}  // namespace

// ---- Adjust delegate ---------------------------------------------------------

void AdjustEventDelegate::adjustAttributionChanged(const services::AdjustAttribution& attribution) {
  // The block is copied under the delegate's lock and called outside it, so the game's block may
  // call setAdjustChageAttribution without blocking on the same mutex; with no block set, the
  // attribution is dropped.
  AttributionCompletion block = adjustChageAttribution();
  if (!block) return;
  platform::Dictionary data;
  data.set("trackerToken", attribution.trackerToken);
  data.set("trackerName", attribution.trackerName);
  data.set("adid", attribution.adid);
  data.set("network", attribution.network);
  data.set("campaign", attribution.campaign);
  data.set("adgroup", attribution.adgroup);
  data.set("creative", attribution.creative);
  data.set("clickLabel", attribution.clickLabel);
  block(data);
}

void AdjustEventDelegate::adjustEventTrackingSucceeded(const services::AdjustEventOutcome&) {
  // Every successful Adjust event reports a passing check; the outcome's details are not used.
  EventForwarding::eventChecker(true, kAdjustSlug);
}

void AdjustEventDelegate::adjustEventTrackingFailed(const services::AdjustEventOutcome& failure) {
  platform::Dictionary extra;
  // For example, an empty event token with message "timeout" reports {"token": "Adjust Error",
  // "message": "timeout"}.
  extra.set("token", orAdjustError(failure.eventToken));
  extra.set("message", orAdjustError(failure.message));
  EventForwarding::eventChecker(false, kAdjustSlug, std::move(extra));
}

void AdjustEventDelegate::setAdjustChageAttribution(AttributionCompletion block) {
  std::lock_guard lock(mutex_);
  adjustChageAttribution_ = std::move(block);
}

AttributionCompletion AdjustEventDelegate::adjustChageAttribution() const {
  std::lock_guard lock(mutex_);
  return adjustChageAttribution_;
}

// ---- integration check -------------------------------------------------------

void EventForwarding::eventChecker(bool success, const std::string& slug,
                                   std::optional<platform::Dictionary> extraParams) {
  // The result is only logged, so neither success nor failure of the report reaches the caller;
  // extraParams moves into the request.
  OrvelsNetManager::sharedInstance().sdkEventChecker(
      success, slug, std::move(extraParams), [](const RequestResult& result) {
        const OrvelsNetErrorInterface net = OrvelsNetErrorInterface::errorFromNetDictionary(result);
        if (net.result) {
          platform::logLine("Checker Success");
        } else {
          platform::logf("Checker Failed %s", net.errorMsg.c_str());
        }
      });
}

// ---- Firebase ----------------------------------------------------------------

void EventForwarding::logEventWithName(const std::string& name,
                                       const std::optional<platform::Dictionary>& andWithParam) {
  // A missing parameter dictionary is sent as an empty one, and the check is reported as passing
  // right after handing the event over, without waiting for any answer.
  services::FirebaseAnalytics::logEvent(name, andWithParam.value_or(platform::Dictionary{}));
  eventChecker(true, kFirebaseSlug);
}

void EventForwarding::logGetVirualCurrencyWithCurrencyName(
    const std::optional<std::string>& name, const std::optional<platform::Value>& andWithValue) {
  platform::Dictionary params;
  // For example, name "gold" and value 5 give {"virtual_currency_name": "gold", "value": 5}; with
  // both absent, the event is sent with an empty dictionary.
  setPresent(params, "virtual_currency_name", name);
  setPresent(params, "value", andWithValue);
  logEventWithName("earn_virtual_currency", params);
}

void EventForwarding::logLevelUpWithLevel(const std::optional<platform::Value>& level,
                                          const std::optional<std::string>& andWithCharacter) {
  platform::Dictionary params;
  setPresent(params, "character", andWithCharacter);
  setPresent(params, "level", level);
  logEventWithName("level_up", params);
}

void EventForwarding::logJoinGroupWithGroupId(const std::optional<std::string>& groupId) {
  platform::Dictionary params;
  setPresent(params, "groupid", groupId);
  logEventWithName("join_group", params);
}

void EventForwarding::logSpendVirtualCurrencyWithItemName(
    const std::optional<std::string>& itemName,
    const std::optional<std::string>& andWithVirtualCurrencyName,
    const std::optional<platform::Value>& andWithValue) {
  platform::Dictionary params;
  setPresent(params, "item_name", itemName);
  setPresent(params, "virtual_currency_name", andWithVirtualCurrencyName);
  setPresent(params, "value", andWithValue);
  logEventWithName("spend_virtual_currency", params);
}

void EventForwarding::logTutorialBegin() {
  // No parameters, so logEventWithName sends an empty dictionary.
  logEventWithName("tutorial_begin", std::nullopt);
}

void EventForwarding::logTurorialComplete() {
  logEventWithName("tutorial_complete", std::nullopt);
}

void EventForwarding::configFireBase(
    std::weak_ptr<services::FirebaseMessagingDelegate> messagingDelegate) {
  services::FirebaseApp::configure();
  services::FirebaseMessaging& messaging = services::FirebaseMessaging::messaging();
  messaging.setAutoInitEnabled(true);
  messaging.setDelegate(std::move(messagingDelegate));
  // The consent default exists with the tracking question (14.5 and later).
  if (systemHasTrackingQuestion()) {
    services::FirebaseAnalytics::setUserProperty("NO", "allow_personalized_ads");
    services::FirebaseAnalytics::setAnalyticsCollectionEnabled(true);
  }
}

// ---- Facebook ----------------------------------------------------------------

void EventForwarding::logEvent(const std::optional<std::string>& name, double valueToSum,
                               const std::optional<platform::Dictionary>& parameters) {
  if (!name) {
    // Only a missing name stops here: an empty string is still sent, and no check is reported on
    // this path.
    platform::logLine("FB事件名为空");
    return;
  }
  // Picks one of four client calls so that a zero sum or an absent dictionary is left out; a
  // valueToSum of exactly 0 is therefore never sent as a value.
  if (valueToSum != 0 && parameters) {
    services::FacebookAppEvents::logEvent(*name, valueToSum, *parameters);
  } else if (valueToSum != 0) {
    services::FacebookAppEvents::logEvent(*name, valueToSum);
  } else if (parameters) {
    services::FacebookAppEvents::logEvent(*name, *parameters);
  } else {
    services::FacebookAppEvents::logEvent(*name);
  }
  eventChecker(true, kFacebookSlug);
}

void EventForwarding::logCompleteTutorialEvent(const std::optional<std::string>& content,
                                               const std::optional<std::string>& contentId,
                                               bool success) {
  platform::Dictionary params;
  // Absent strings are sent as "", so every Facebook key is present, unlike the Firebase helpers,
  // which omit absent ones.
  params.set("fb_content", orEmpty(content));
  params.set("fb_content_id", orEmpty(contentId));
  params.set("fb_success", success);
  services::FacebookAppEvents::logEvent("fb_mobile_tutorial_completion", params);
  eventChecker(true, kFacebookSlug);
}

void EventForwarding::logAchieveLevelEvent(const std::optional<std::string>& level) {
  platform::Dictionary params;
  params.set("fb_level", orEmpty(level));
  services::FacebookAppEvents::logEvent("fb_mobile_level_achieved", params);
  eventChecker(true, kFacebookSlug);
}

void EventForwarding::logUnlockAchievementEvent(const std::optional<std::string>& description,
                                                const std::optional<std::string>& type) {
  platform::Dictionary params;
  params.set("fb_description", orEmpty(description));
  params.set("fb_content_type", orEmpty(type));
  services::FacebookAppEvents::logEvent("fb_mobile_achievement_unlocked", params);
  eventChecker(true, kFacebookSlug);
}

void EventForwarding::logInitiateCheckoutEvent(const std::optional<std::string>& content,
                                               const std::optional<std::string>& contentId,
                                               const std::optional<std::string>& contentType,
                                               long long numItems, bool paymentInfoAvailable,
                                               const std::optional<std::string>& currency,
                                               double valueToSum) {
  platform::Dictionary params;
  params.set("fb_content", orEmpty(content));
  params.set("fb_content_id", orEmpty(contentId));
  params.set("fb_content_type", orEmpty(contentType));
  params.set("fb_num_items", numItems);
  params.set("fb_payment_info_available", paymentInfoAvailable);
  params.set("fb_currency", orEmpty(currency));
  // valueToSum is passed even when it is 0, unlike logEvent, which drops a zero sum.
  services::FacebookAppEvents::logEvent("fb_mobile_initiated_checkout", valueToSum, params);
  eventChecker(true, kFacebookSlug);
}

void EventForwarding::logPurchase(double amount, const std::string& currency,
                                  const std::optional<platform::Dictionary>& parameters) {
  // A missing dictionary is sent as an empty one.
  services::FacebookAppEvents::logPurchase(amount, currency,
                                           parameters.value_or(platform::Dictionary{}));
  eventChecker(true, kFacebookSlug);
}

// ---- AppsFlyer ---------------------------------------------------------------

void EventForwarding::afTrackEvent(const std::string& name,
                                   const platform::Dictionary& withValues) {
  // No integration check is reported for AppsFlyer events.
  services::AppsFlyerLib::shared().logEvent(name, withValues);
}

void EventForwarding::setAppsFlyerDevKey(const std::string& devKey, const std::string& appleAppID,
                                         bool useReceiptValidationSandbox,
                                         const std::optional<std::string>& currencyType) {
  services::AppsFlyerLib& appsFlyer = services::AppsFlyerLib::shared();
  appsFlyer.setAppsFlyerDevKey(devKey);
  appsFlyer.setAppleAppID(appleAppID);
  appsFlyer.setUseReceiptValidationSandbox(useReceiptValidationSandbox);
  appsFlyer.start();
  // An absent or empty currency falls back to "USD"; the chosen code is also stored in the device
  // profile.
  const std::string currency = currencyType && !currencyType->empty() ? *currencyType : "USD";
  appsFlyer.setCurrencyCode(currency);
  OrvelsDevice::sharedInstance().setCurrencyCode(currency);
  platform::logLine("AppsFlyer is set up");
  if (systemHasTrackingQuestion()) appsFlyer.waitForATTUserAuthorization(60);
}

// ---- Adjust ------------------------------------------------------------------

std::shared_ptr<AdjustEventDelegate> EventForwarding::adjustDelegate() {
  // A function-local static is created once, thread-safely by the language rules, and kept until
  // static destruction, so repeated starts share one delegate.
  static const std::shared_ptr<AdjustEventDelegate> delegate =
      std::make_shared<AdjustEventDelegate>();
  return delegate;
}

void EventForwarding::adjInitWithAppToken(int environment,
                                          AttributionCompletion attributionChanged) {
  // Any non-zero environment selects production; only 0 selects sandbox.
  const char* name = environment != 0 ? services::kAdjustEnvironmentProduction
                                      : services::kAdjustEnvironmentSandbox;
  const std::optional<platform::Value> configured =
      platform::Bundle::main().objectForInfoDictionaryKey("sdkInitAdjustToken");
  // A non-string Info.plist value is used through its description; the text "adjust token not
  // found" is only logged, because the return below follows when the key is absent.
  const std::string token = configured
                                ? configured->stringValue().value_or(configured->description())
                                : "adjust token not found";
  platform::logf("Adjust App Token :%s", token.c_str());
  platform::logf("AdjustInit:%s", name);
  // Without a configured token, the attribution block is not stored and the client does not start.
  if (!configured) return;

  services::AdjustConfig config(token, name);
  std::shared_ptr<AdjustEventDelegate> delegate = adjustDelegate();
  // The block is stored after the delegate is attached and before appDidLaunch, so attribution
  // callbacks from launch already find it.
  config.setDelegate(delegate);
  delegate->setAdjustChageAttribution(std::move(attributionChanged));
  services::Adjust::appDidLaunch(config);
}

void EventForwarding::adjTrackEventWithToken(const std::string& token) {
  trackAdjust(services::AdjustEvent(token));
}

void EventForwarding::adjLoginSuccess(const std::string& token) {
  adjTrackEventWithToken(token);
}

void EventForwarding::adjFinishBeginnerGuide(const std::string& token) {
  adjTrackEventWithToken(token);
}

void EventForwarding::adjCreateRoleDone(const std::string& token) {
  adjTrackEventWithToken(token);
}

void EventForwarding::adjPurchaseFinish(
    const std::string& token, float revenue, const std::string& currency,
    const std::optional<platform::Dictionary>& extraParameters) {
  services::AdjustEvent event(token);
  event.setRevenue(revenue, currency);
  if (extraParameters) {
    for (const auto& [key, value] : *extraParameters) {
      // Each value is sent as text: its string value, else its description.
      event.addCallbackParameter(key, value.stringValue().value_or(value.description()));
    }
  }
  trackAdjust(std::move(event));
}

void EventForwarding::adjustRegisterCompleted(const std::string& token) {
  // Only stores the token; no Adjust event is sent here.
  DataTool::sharedInstance().setAdjRegister(token);
}

// ---- through the switchboard -------------------------------------------------

void EventForwarding::trackEvent(const EventManager* manager, const std::string& key,
                                 const std::optional<platform::Dictionary>& andWithParam) {
  // A null manager means the switchboard does not exist yet: nothing is sent and no check is
  // reported.
  if (manager == nullptr) return;
  if (manager->isAdjustEnabled()) {
    // Each service looks up its own prefixed row; for example, key "login" looks up
    // "adjust_login", "firebase_login" and "facebook_login", and a missing row skips only that
    // service. The Adjust event ignores andWithParam.
    if (auto name = manager->eventNameForEventKey("adjust_" + key)) adjTrackEventWithToken(*name);
  }
  if (manager->isFirebaseEnabled()) {
    if (auto name = manager->eventNameForEventKey("firebase_" + key)) {
      logEventWithName(*name, andWithParam);
    }
  }
  if (manager->isFacebookEnabled()) {
    if (auto name = manager->eventNameForEventKey("facebook_" + key)) {
      // With a zero sum, logEvent sends only the name and, when present, the parameters.
      logEvent(*name, 0, andWithParam);
    }
  }
}

void EventForwarding::trackPurchaseEvent(const EventManager* manager, const std::string& purchaseId,
                                         float purchaseAmount, const std::string& currency,
                                         const std::optional<platform::Dictionary>& andWithParam) {
  if (manager == nullptr) return;
  // Without a purchase token, Adjust is skipped even when its switch is on.
  if (manager->isAdjustEnabled() && manager->hasAdjustPurchaseToken()) {
    adjPurchaseFinish(manager->getAdjustPurchaseToken(), purchaseAmount, currency, andWithParam);
  }
  if (manager->isFirebaseEnabled()) logEventWithName("purchase", andWithParam);
  if (manager->isFacebookEnabled()) {
    // Facebook receives the purchase as an initiated checkout: empty content, one item, payment
    // info available, and the amount widened from float to double as valueToSum.
    logInitiateCheckoutEvent("", purchaseId, "fb_purchase", 1, true, currency, purchaseAmount);
  }
}

}  // namespace sdk
