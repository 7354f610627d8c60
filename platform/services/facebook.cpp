/*
 * Keeps the client's state in one never-deleted struct behind a mutex. didFinishLaunching() counts
 * launch hooks. Every settings and app-events call goes through recordAfterLaunch(), which adds
 * the note "before launch hook" while no hook has been counted and sets a flag that
 * usedBeforeLaunchHook() reports. openURL calls are logged without that check, and
 * resetForTesting() clears the state but not the CallLog.
 */
#include "platform/services/facebook.h"

#include <mutex>

#include "platform/services/call_log.h"

namespace platform::services {
namespace {

constexpr const char* kClient = "Facebook";

struct FacebookState {
  std::mutex mutex;
  // Number of didFinishLaunching() calls; zero means app-events and settings calls are early.
  int launchHooks = 0;
  // Stays true after a later launch hook, until resetForTesting().
  bool usedEarly = false;
  bool advertiserTracking = false;
  std::optional<std::string> userID;
};

FacebookState& state() {
  static FacebookState* s = new FacebookState();  // lives for the whole process
  return *s;
}

// Records a call that needs the launch hook first.
void recordAfterLaunch(std::string op, Value args = {}) {
  bool early = false;
  {
    std::lock_guard lock(state().mutex);
    // The check and the flag are set under one lock; the log entry is written after unlocking.
    early = state().launchHooks == 0;
    if (early) state().usedEarly = true;
  }
  CallLog::shared().record(kClient, std::move(op), std::move(args),
                           early ? "before launch hook" : "");
}

}  // namespace

bool FacebookApplicationDelegate::didFinishLaunching(
    const std::optional<Dictionary>& launchOptions) {
  // Logged before the counter goes up, so calls made on other threads in between are still
  // recorded as early.
  CallLog::shared().record(kClient, "didFinishLaunching",
                           launchOptions ? Value(*launchOptions) : Value());
  std::lock_guard lock(state().mutex);
  ++state().launchHooks;
  // Returns true whatever the launch options are.
  return true;
}

bool FacebookApplicationDelegate::openURL(const std::string& url, const Dictionary& options) {
  CallLog::shared().record(kClient, "openURL", Dictionary{{"url", url}, {"options", options}});
  return true;
}

bool FacebookApplicationDelegate::openURL(const std::string& url,
                                          const std::string& sourceApplication,
                                          const Value& annotation) {
  CallLog::shared().record(
      kClient, "openURL",
      Dictionary{
          {"url", url}, {"sourceApplication", sourceApplication}, {"annotation", annotation}});
  return true;
}

int FacebookApplicationDelegate::launchHookCalls() {
  std::lock_guard lock(state().mutex);
  return state().launchHooks;
}

void FacebookSettings::setAdvertiserTrackingEnabled(bool enabled) {
  recordAfterLaunch("setAdvertiserTrackingEnabled", enabled);
  // The value is stored even when the call came before the launch hook.
  std::lock_guard lock(state().mutex);
  state().advertiserTracking = enabled;
}

bool FacebookSettings::isAdvertiserTrackingEnabled() {
  std::lock_guard lock(state().mutex);
  return state().advertiserTracking;
}

void FacebookAppEvents::activateApp() {
  recordAfterLaunch("activateApp");
}

void FacebookAppEvents::logEvent(const std::string& name) {
  recordAfterLaunch("logEvent", Dictionary{{"name", name}});
}

void FacebookAppEvents::logEvent(const std::string& name, double valueToSum) {
  recordAfterLaunch("logEvent", Dictionary{{"name", name}, {"valueToSum", valueToSum}});
}

void FacebookAppEvents::logEvent(const std::string& name, const Dictionary& parameters) {
  recordAfterLaunch("logEvent", Dictionary{{"name", name}, {"parameters", parameters}});
}

void FacebookAppEvents::logEvent(const std::string& name, double valueToSum,
                                 const Dictionary& parameters) {
  recordAfterLaunch(
      "logEvent",
      Dictionary{{"name", name}, {"valueToSum", valueToSum}, {"parameters", parameters}});
}

void FacebookAppEvents::logPurchase(double amount, const std::string& currency,
                                    const Dictionary& parameters) {
  recordAfterLaunch(
      "logPurchase",
      Dictionary{{"amount", amount}, {"currency", currency}, {"parameters", parameters}});
}

void FacebookAppEvents::setUserID(std::optional<std::string> userID) {
  // nullopt is logged as a null value and clears the stored id.
  recordAfterLaunch("setUserID", userID ? Value(*userID) : Value());
  std::lock_guard lock(state().mutex);
  state().userID = std::move(userID);
}

std::optional<std::string> FacebookAppEvents::userID() {
  std::lock_guard lock(state().mutex);
  return state().userID;
}

void FacebookAppEvents::clearUserData() {
  // Only logs; the stored user id and tracking flag stay as they were.
  recordAfterLaunch("clearUserData");
}

bool FacebookControls::usedBeforeLaunchHook() {
  std::lock_guard lock(state().mutex);
  return state().usedEarly;
}

// Entries already written to the CallLog stay.
void FacebookControls::resetForTesting() {
  std::lock_guard lock(state().mutex);
  state().launchHooks = 0;
  state().usedEarly = false;
  state().advertiserTracking = false;
  state().userID.reset();
}

}  // namespace platform::services
