// Recording client for the Adjust attribution service. Every call goes to
// the shared CallLog (client "Adjust"); nothing is sent anywhere.
//
// Threads: any thread may call. Delegate callbacks and the tracking
// completion run on the client's own serial queue ("services.adjust").
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace platform::services {

inline constexpr const char* kAdjustEnvironmentSandbox = "sandbox";
inline constexpr const char* kAdjustEnvironmentProduction = "production";

struct AdjustAttribution {
  std::string trackerToken, trackerName, network, campaign, adgroup, creative, clickLabel, adid;
};

struct AdjustEventOutcome {
  std::string eventToken;
  std::string message;
};

class AdjustDelegate {
 public:
  virtual ~AdjustDelegate() = default;
  virtual void adjustAttributionChanged(const AdjustAttribution& /*attribution*/) {}
  virtual void adjustEventTrackingSucceeded(const AdjustEventOutcome& /*success*/) {}
  virtual void adjustEventTrackingFailed(const AdjustEventOutcome& /*failure*/) {}
};

class AdjustConfig {
 public:
  AdjustConfig(std::string appToken, std::string environment)
      : appToken_(std::move(appToken)), environment_(std::move(environment)) {}
  const std::string& appToken() const { return appToken_; }
  const std::string& environment() const { return environment_; }
  void setDelegate(std::weak_ptr<AdjustDelegate> delegate) { delegate_ = std::move(delegate); }
  std::weak_ptr<AdjustDelegate> delegate() const { return delegate_; }

 private:
  std::string appToken_;
  std::string environment_;
  std::weak_ptr<AdjustDelegate> delegate_;
};

class AdjustEvent {
 public:
  explicit AdjustEvent(std::string eventToken) : eventToken_(std::move(eventToken)) {}
  void addCallbackParameter(const std::string& key, const std::string& value) {
    callbackParameters_.set(key, value);
  }
  void setRevenue(double amount, std::string currency) {
    revenue_ = amount;
    currency_ = std::move(currency);
  }
  const std::string& eventToken() const { return eventToken_; }
  const Dictionary& callbackParameters() const { return callbackParameters_; }
  std::optional<double> revenue() const { return revenue_; }
  const std::string& currency() const { return currency_; }

 private:
  std::string eventToken_;
  Dictionary callbackParameters_;
  std::optional<double> revenue_;
  std::string currency_;
};

class Adjust {
 public:
  // Starts the client (an empty app token leaves it unstarted).
  static void appDidLaunch(const AdjustConfig& config);
  // Recorded whether started or not (the note says "not started").
  static void trackEvent(const AdjustEvent& event);
  // Answers the current tracking status (no new prompt) on the client's queue.
  static void requestTrackingAuthorization(std::function<void(unsigned long status)> completion);

  // --- controls ------------------------------------------------------------
  static bool isStarted();
  static std::string environment();
  // Calls the delegate's attributionChanged.
  static void fireAttributionChanged(const AdjustAttribution& attribution);
  // Outcome reported to the delegate for the next tracked events (default:
  // success with "Event tracked").
  static void setEventOutcome(bool success, std::string message);
  static void resetForTesting();
};

}  // namespace platform::services
