// Event forwarding: what the game's event operations send to the four
// outside services (Adjust and AppsFlyer for attribution, Firebase for
// analytics and messaging, Facebook app events), and the integration check
// each of them reports to the account service ("labs/third-party-integration",
// sent only when the host's Info.plist "isDebug" is true).
//
// The facade's class operations forward here one to one. The switchboard
// (EventManager) is the facade's; the operations that consult it take it as
// an argument, and a missing one (before initialisation) sends nothing.
//
// Threads: every operation runs on the caller's thread; the clients do their
// own work. The Adjust delegate runs on the Adjust client's queue, where it
// reports the integration check or calls the game's attribution block.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "platform/services/adjust.h"

namespace platform::services {
class FirebaseMessagingDelegate;
}

namespace sdk {

class EventManager;

// Receives the attribution as {"trackerToken", "trackerName", "adid",
// "network", "campaign", "adgroup", "creative", "clickLabel"}, each the
// attribution's value or "". Runs on the Adjust client's queue.
using AttributionCompletion = std::function<void(const platform::Dictionary& attribution)>;

// The Adjust client's delegate: keeps the game's attribution block and
// reports the "adjust-data-tracking" integration check.
class AdjustEventDelegate : public platform::services::AdjustDelegate {
 public:
  void adjustAttributionChanged(const platform::services::AdjustAttribution& attribution) override;
  void adjustEventTrackingSucceeded(const platform::services::AdjustEventOutcome& success) override;
  void adjustEventTrackingFailed(const platform::services::AdjustEventOutcome& failure) override;

  // The game's block (adjustChageAttribution); any thread.
  void setAdjustChageAttribution(AttributionCompletion block);
  AttributionCompletion adjustChageAttribution() const;

 private:
  mutable std::mutex mutex_;
  AttributionCompletion adjustChageAttribution_;
};

class EventForwarding {
 public:
  // ---- integration check ---------------------------------------------------
  // Reports which integration works ("success" "true"/"false", "slug" and the
  // extra pairs); the account-service client sends it only when the host's
  // Info.plist "isDebug" is true. Logs "Checker Success" or
  // "Checker Failed %@" when the request completes.
  static void eventChecker(bool success, const std::string& slug,
                           std::optional<platform::Dictionary> extraParams = std::nullopt);

  // ---- Firebase (each reports "firebase-data-tracking") ---------------------
  static void logEventWithName(const std::string& name,
                               const std::optional<platform::Dictionary>& andWithParam);
  static void logGetVirualCurrencyWithCurrencyName(
      const std::optional<std::string>& name, const std::optional<platform::Value>& andWithValue);
  static void logLevelUpWithLevel(const std::optional<platform::Value>& level,
                                  const std::optional<std::string>& andWithCharacter);
  static void logJoinGroupWithGroupId(const std::optional<std::string>& groupId);
  static void logSpendVirtualCurrencyWithItemName(
      const std::optional<std::string>& itemName,
      const std::optional<std::string>& andWithVirtualCurrencyName,
      const std::optional<platform::Value>& andWithValue);
  static void logTutorialBegin();
  static void logTurorialComplete();
  // Configures Firebase: messaging auto-init on, the facade as messaging
  // delegate (given by the caller); on system 14.5 and later (the device
  // profile's version, compared component by component)
  // "allow_personalized_ads" "NO" and analytics collection on.
  static void configFireBase(
      std::weak_ptr<platform::services::FirebaseMessagingDelegate> messagingDelegate = {});

  // ---- Facebook (each reports "facebook-data-tracking") ---------------------
  // A missing name logs "FB事件名为空" and sends nothing.
  static void logEvent(const std::optional<std::string>& name, double valueToSum,
                       const std::optional<platform::Dictionary>& parameters);
  static void logCompleteTutorialEvent(const std::optional<std::string>& content,
                                       const std::optional<std::string>& contentId, bool success);
  static void logAchieveLevelEvent(const std::optional<std::string>& level);
  static void logUnlockAchievementEvent(const std::optional<std::string>& description,
                                        const std::optional<std::string>& type);
  static void logInitiateCheckoutEvent(const std::optional<std::string>& content,
                                       const std::optional<std::string>& contentId,
                                       const std::optional<std::string>& contentType,
                                       long long numItems, bool paymentInfoAvailable,
                                       const std::optional<std::string>& currency,
                                       double valueToSum);
  static void logPurchase(double amount, const std::string& currency,
                          const std::optional<platform::Dictionary>& parameters);

  // ---- AppsFlyer -----------------------------------------------------------
  static void afTrackEvent(const std::string& name, const platform::Dictionary& withValues);
  // Developer key, app id, receipt sandbox flag, start, currency (the given
  // one when non-empty, else "USD"), then, on system 14.5 and later, waits
  // for the tracking answer (60 s).
  static void setAppsFlyerDevKey(const std::string& devKey, const std::string& appleAppID,
                                 bool useReceiptValidationSandbox,
                                 const std::optional<std::string>& currencyType);

  // ---- Adjust --------------------------------------------------------------
  // Starts the Adjust client with the Info.plist "sdkInitAdjustToken"
  // (production when the flag is non-zero, sandbox otherwise), with
  // adjustDelegate() as its delegate keeping `attributionChanged`. Without a
  // token the client is not started.
  static void adjInitWithAppToken(int environment, AttributionCompletion attributionChanged);
  // An Adjust event with the token and, when someone is logged in, the
  // callback parameter "uid".
  static void adjTrackEventWithToken(const std::string& token);
  static void adjLoginSuccess(const std::string& token);
  static void adjFinishBeginnerGuide(const std::string& token);
  static void adjCreateRoleDone(const std::string& token);
  // With revenue and currency, every pair of `extraParameters` as a callback
  // parameter in order, then "uid".
  static void adjPurchaseFinish(const std::string& token, float revenue,
                                const std::string& currency,
                                const std::optional<platform::Dictionary>& extraParameters);
  // The Adjust event token of a first registration.
  static void adjustRegisterCompleted(const std::string& token);
  // The process-wide delegate of the Adjust client.
  static std::shared_ptr<AdjustEventDelegate> adjustDelegate();

  // ---- through the switchboard ----------------------------------------------
  // For Adjust, Firebase and Facebook in that order, when its switch is on:
  // the event name of "<service>_<key>" from the table, sent when found
  // (Adjust without the parameters).
  static void trackEvent(const EventManager* manager, const std::string& key,
                         const std::optional<platform::Dictionary>& andWithParam);
  // Adjust (switch on and an Info.plist purchase token) with revenue;
  // Firebase "purchase"; Facebook initiated checkout of the purchase id.
  static void trackPurchaseEvent(const EventManager* manager, const std::string& purchaseId,
                                 float purchaseAmount, const std::string& currency,
                                 const std::optional<platform::Dictionary>& andWithParam);
};

}  // namespace sdk
