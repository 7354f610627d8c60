// VirnelLoginKit: the events the game sends to the attribution and analytics
// services, forwarded one to one to EventForwarding.
#include "sdk/core/events/event_forwarding.h"
#include "sdk/core/events/event_manager.h"
#include "sdk/core/facade/login_kit_delegate_adapter.h"
#include "sdk/core/facade/virnel_login_kit_state.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/include/virnel_login_kit.h"

namespace sdk {

// This one goes to PelnorManager rather than EventForwarding; the optional parameters are moved
// on, not copied here.
void VirnelLoginKit::eventChecker(bool success, const std::string& slug,
                                  std::optional<platform::Dictionary> extraParams) {
  PelnorManager::eventChecker(success, slug, std::move(extraParams));
}

void VirnelLoginKit::logEventWithName(const std::string& name,
                                      const std::optional<platform::Dictionary>& andWithParam) {
  // The name and parameters pass through unchanged; an absent dictionary stays absent.
  EventForwarding::logEventWithName(name, andWithParam);
}

void VirnelLoginKit::logGetVirualCurrencyWithCurrencyName(
    const std::optional<std::string>& name, const std::optional<platform::Value>& andWithValue) {
  EventForwarding::logGetVirualCurrencyWithCurrencyName(name, andWithValue);
}

void VirnelLoginKit::logLevelUpWithLevel(const std::optional<platform::Value>& level,
                                         const std::optional<std::string>& andWithCharacter) {
  // The level stays a platform Value, so its type is whatever the game passed.
  EventForwarding::logLevelUpWithLevel(level, andWithCharacter);
}

void VirnelLoginKit::logJoinGroupWithGroupId(const std::optional<std::string>& groupId) {
  EventForwarding::logJoinGroupWithGroupId(groupId);
}

void VirnelLoginKit::logSpendVirtualCurrencyWithItemName(
    const std::optional<std::string>& itemName,
    const std::optional<std::string>& andWithVirtualCurrencyName,
    const std::optional<platform::Value>& andWithValue) {
  EventForwarding::logSpendVirtualCurrencyWithItemName(itemName, andWithVirtualCurrencyName,
                                                       andWithValue);
}

void VirnelLoginKit::logTutorialBegin() {
  EventForwarding::logTutorialBegin();
}

void VirnelLoginKit::logTurorialComplete() {
  EventForwarding::logTurorialComplete();
}

void VirnelLoginKit::configFireBase() {
  // Passes the process-wide adapter, so any delegate set from it stays valid for the whole
  // process.
  EventForwarding::configFireBase(LoginKitDelegateAdapter::shared());
}

void VirnelLoginKit::logEvent(const std::optional<std::string>& name, double valueToSum,
                              const std::optional<platform::Dictionary>& parameters) {
  // valueToSum and the optional name and parameters are forwarded as given.
  EventForwarding::logEvent(name, valueToSum, parameters);
}

void VirnelLoginKit::logCompleteTutorialEvent(const std::optional<std::string>& content,
                                              const std::optional<std::string>& contentId,
                                              bool success) {
  EventForwarding::logCompleteTutorialEvent(content, contentId, success);
}

void VirnelLoginKit::logAchieveLevelEvent(const std::optional<std::string>& level) {
  EventForwarding::logAchieveLevelEvent(level);
}

void VirnelLoginKit::logUnlockAchievementEvent(const std::optional<std::string>& description,
                                               const std::optional<std::string>& type) {
  EventForwarding::logUnlockAchievementEvent(description, type);
}

void VirnelLoginKit::logInitiateCheckoutEvent(const std::optional<std::string>& content,
                                              const std::optional<std::string>& contentId,
                                              const std::optional<std::string>& contentType,
                                              long long numItems, bool paymentInfoAvailable,
                                              const std::optional<std::string>& currency,
                                              double valueToSum) {
  // All seven values are forwarded in the same order; numItems and paymentInfoAvailable get no
  // checks here.
  EventForwarding::logInitiateCheckoutEvent(content, contentId, contentType, numItems,
                                            paymentInfoAvailable, currency, valueToSum);
}

void VirnelLoginKit::logPurchase(double amount, const std::string& currency,
                                 const std::optional<platform::Dictionary>& parameters) {
  EventForwarding::logPurchase(amount, currency, parameters);
}

void VirnelLoginKit::afTrackEvent(const std::string& name, const platform::Dictionary& withValues) {
  EventForwarding::afTrackEvent(name, withValues);
}

void VirnelLoginKit::setAppsFlyerDevKey(const std::string& devKey, const std::string& appleAppID,
                                        bool useReceiptValidationSandbox,
                                        const std::optional<std::string>& currencyType) {
  EventForwarding::setAppsFlyerDevKey(devKey, appleAppID, useReceiptValidationSandbox,
                                      currencyType);
}

void VirnelLoginKit::adjInitWithAppToken(int environment,
                                         AttributionCompletion attributionChanged) {
  // The attribution callback is moved into EventForwarding.
  EventForwarding::adjInitWithAppToken(environment, std::move(attributionChanged));
}

void VirnelLoginKit::adjTrackEventWithToken(const std::string& token) {
  EventForwarding::adjTrackEventWithToken(token);
}

void VirnelLoginKit::adjLoginSuccess(const std::string& token) {
  EventForwarding::adjLoginSuccess(token);
}

void VirnelLoginKit::adjFinishBeginnerGuide(const std::string& token) {
  EventForwarding::adjFinishBeginnerGuide(token);
}

void VirnelLoginKit::adjCreateRoleDone(const std::string& token) {
  EventForwarding::adjCreateRoleDone(token);
}

void VirnelLoginKit::adjPurchaseFinish(const std::string& token, float revenue,
                                       const std::string& currency,
                                       const std::optional<platform::Dictionary>& extraParameters) {
  // The revenue stays a float, and absent extra parameters stay absent.
  EventForwarding::adjPurchaseFinish(token, revenue, currency, extraParameters);
}

void VirnelLoginKit::adjustRegisterCompleted(const std::string& token) {
  EventForwarding::adjustRegisterCompleted(token);
}

void VirnelLoginKit::trackEvent(const std::string& key,
                                const std::optional<platform::Dictionary>& andWithParam) {
  // The shared_ptr copy keeps the event manager alive for the whole call, even if
  // initSDKWithProductCode replaces it meanwhile. Before any init, the pointer passed on is null.
  const auto manager = State::currentEventManager();
  EventForwarding::trackEvent(manager.get(), key, andWithParam);
}

void VirnelLoginKit::trackPurchaseEvent(const std::string& purchaseId, float purchaseAmount,
                                        const std::string& currency,
                                        const std::optional<platform::Dictionary>& andWithParam) {
  // Reads the manager the same way as trackEvent, so the raw pointer is valid until this call
  // returns and is null before init.
  const auto manager = State::currentEventManager();
  EventForwarding::trackPurchaseEvent(manager.get(), purchaseId, purchaseAmount, currency,
                                      andWithParam);
}

}  // namespace sdk
