// Recording client for Facebook: the application-delegate hooks, settings
// (with the advertiser-tracking flag) and app events. Sharing: facebook_share.h.
// Every call goes to the shared CallLog (client "Facebook"); an app-events or
// settings call made before the launch hook is recorded with the note
// "before launch hook". Nothing is sent anywhere. Thread-safe.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace platform::services {

class FacebookApplicationDelegate {
 public:
  // The launch hook (launch options may be absent).
  static bool didFinishLaunching(const std::optional<Dictionary>& launchOptions);
  static bool openURL(const std::string& url, const Dictionary& options);
  static bool openURL(const std::string& url, const std::string& sourceApplication,
                      const Value& annotation);
  static int launchHookCalls();
};

class FacebookSettings {
 public:
  static void setAdvertiserTrackingEnabled(bool enabled);
  // False until set.
  static bool isAdvertiserTrackingEnabled();
};

class FacebookAppEvents {
 public:
  static void activateApp();
  static void logEvent(const std::string& name);
  static void logEvent(const std::string& name, double valueToSum);
  static void logEvent(const std::string& name, const Dictionary& parameters);
  static void logEvent(const std::string& name, double valueToSum, const Dictionary& parameters);
  static void logPurchase(double amount, const std::string& currency, const Dictionary& parameters);
  static void setUserID(std::optional<std::string> userID);
  static std::optional<std::string> userID();
  static void clearUserData();
};

class FacebookControls {
 public:
  // Some app-events or settings call came before the first launch hook.
  static bool usedBeforeLaunchHook();
  static void resetForTesting();
};

}  // namespace platform::services
