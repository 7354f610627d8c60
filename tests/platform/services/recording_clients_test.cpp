// The recording service clients: one shared call log in call order with the
// arguments, one log line per call, the controls, and the misuse notes.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "platform/app/tracking_manager.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/services/adjust.h"
#include "platform/services/apps_flyer.h"
#include "platform/services/call_log.h"
#include "platform/services/facebook.h"
#include "platform/services/firebase.h"

namespace {

using platform::Dictionary;
using platform::Value;
using namespace platform::services;

void advance(double dt) {
  platform::Scheduler::shared().advance(dt);
}

TEST(CallLogTest, KeepsEveryClientsCallsInOrderWithOneLineEach) {
  platform::LogCapture log;
  AppsFlyerLib::shared().start();
  FacebookApplicationDelegate::didFinishLaunching(std::nullopt);
  FacebookAppEvents::activateApp();
  FirebaseApp::configure();
  FirebaseAnalytics::logEvent("login", {{"content", "u1"}});
  Adjust::trackEvent(AdjustEvent("abc123"));
  EXPECT_EQ(CallLog::shared().names(),
            (std::vector<std::string>{"AppsFlyer.start", "Facebook.didFinishLaunching",
                                      "Facebook.activateApp", "Firebase.configure",
                                      "Firebase.logEvent", "Adjust.trackEvent"}));
  EXPECT_EQ(log.lines().size(), 6u);
  EXPECT_TRUE(log.contains("[AppsFlyer] start"));
  const auto event = CallLog::shared().last("Firebase", "logEvent");
  ASSERT_TRUE(event);
  EXPECT_EQ(event->args,
            Value(Dictionary{{"name", "login"}, {"parameters", Dictionary{{"content", "u1"}}}}));
  EXPECT_TRUE(event->onMainThread);
  CallLog::shared().clear();
  EXPECT_TRUE(CallLog::shared().calls().empty());
}

TEST(CallLogTest, RecordsFromManyThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) AppsFlyerLib::shared().logEvent("e", {});
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(CallLog::shared().count("AppsFlyer", "logEvent"), 200u);
  EXPECT_FALSE(CallLog::shared().calls("AppsFlyer").front().onMainThread);
}

class RecordingAdjustDelegate : public AdjustDelegate {
 public:
  void adjustAttributionChanged(const AdjustAttribution& a) override {
    std::lock_guard lock(mutex);
    seen.push_back("attribution " + a.network);
    offMain = offMain && !platform::isMainThread();
  }
  void adjustEventTrackingSucceeded(const AdjustEventOutcome& o) override {
    std::lock_guard lock(mutex);
    seen.push_back("ok " + o.eventToken);
  }
  void adjustEventTrackingFailed(const AdjustEventOutcome& o) override {
    std::lock_guard lock(mutex);
    seen.push_back("failed " + o.eventToken + " " + o.message);
  }
  std::mutex mutex;
  std::vector<std::string> seen;
  bool offMain = true;
};

TEST(AdjustTest, EmptyTokenLeavesTheClientUnstarted) {
  Adjust::appDidLaunch(AdjustConfig("", kAdjustEnvironmentSandbox));
  EXPECT_FALSE(Adjust::isStarted());
  AdjustEvent event("q2m7tw");
  event.addCallbackParameter("uid", "77");
  Adjust::trackEvent(event);
  const auto call = CallLog::shared().last("Adjust", "trackEvent");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->note, "not started");
  EXPECT_EQ(call->args, Value(Dictionary{{"eventToken", "q2m7tw"},
                                         {"callbackParameters", Dictionary{{"uid", "77"}}}}));
}

TEST(AdjustTest, StartedClientReportsToItsDelegateOnItsQueue) {
  auto delegate = std::make_shared<RecordingAdjustDelegate>();
  AdjustConfig config("apptoken", kAdjustEnvironmentSandbox);
  config.setDelegate(delegate);
  Adjust::appDidLaunch(config);
  EXPECT_TRUE(Adjust::isStarted());
  EXPECT_EQ(Adjust::environment(), "sandbox");

  AdjustEvent purchase("e9hn3c");
  purchase.setRevenue(4.99, "USD");
  purchase.addCallbackParameter("order", "A1");
  purchase.addCallbackParameter("uid", "9");
  Adjust::trackEvent(purchase);
  Adjust::setEventOutcome(false, "bad token");
  Adjust::trackEvent(AdjustEvent("zzz"));
  AdjustAttribution attribution;
  attribution.network = "organic";
  Adjust::fireAttributionChanged(attribution);
  advance(0);
  std::lock_guard lock(delegate->mutex);
  EXPECT_EQ(delegate->seen,
            (std::vector<std::string>{"ok e9hn3c", "failed zzz bad token", "attribution organic"}));
  EXPECT_TRUE(delegate->offMain);
  const auto call = CallLog::shared().calls("Adjust")[1];
  EXPECT_EQ(call.args.get("revenue")->doubleValue(), 4.99);
  EXPECT_EQ(call.args.get("callbackParameters")->asDictionary()->keys(),
            (std::vector<std::string>{"order", "uid"}));
}

TEST(AdjustTest, TrackingRequestAnswersTheCurrentStatusWithoutAPrompt) {
  platform::TrackingManager::shared().setStatus(platform::TrackingAuthorizationStatus::Denied);
  std::atomic<unsigned long> answer{99};
  Adjust::requestTrackingAuthorization([&](unsigned long s) { answer = s; });
  advance(0);
  EXPECT_EQ(answer, 2u);
  EXPECT_EQ(platform::TrackingManager::shared().requests(), 0);
}

TEST(AppsFlyerTest, ValidationOutcomeIsScriptable) {
  auto& lib = AppsFlyerLib::shared();
  lib.setCurrencyCode("EUR");
  EXPECT_EQ(lib.currencyCode(), "EUR");
  std::vector<std::string> seen;
  auto run = [&] {
    lib.validateAndLogInAppPurchase(
        "gem.pack", "0.99", "USD", "1000001", {{"order", "A"}},
        [&](const Dictionary&) { seen.push_back("success"); },
        [&](const platform::AppError&, const Value& response) {
          seen.push_back("failure " + response.get("status")->description());
        });
  };
  run();
  lib.setValidationOutcome({false, {{"status", 21004}}, {}});
  run();
  advance(0);
  EXPECT_EQ(seen, (std::vector<std::string>{"success", "failure 21004"}));
  EXPECT_EQ(CallLog::shared().count("AppsFlyer", "validateAndLogInAppPurchase"), 2u);
}

TEST(AppsFlyerTest, UrlAndActivityHooksAreRecorded) {
  auto& lib = AppsFlyerLib::shared();
  lib.handleOpenUrl("game://a", {});
  lib.handleOpenURL("game://b", "com.src", Value());
  EXPECT_TRUE(lib.continueUserActivity({{"webpageURL", "https://x"}}));
  lib.setCustomerUserID("");
  EXPECT_EQ(
      CallLog::shared().names("AppsFlyer"),
      (std::vector<std::string>{"AppsFlyer.handleOpenUrl", "AppsFlyer.handleOpenURL",
                                "AppsFlyer.continueUserActivity", "AppsFlyer.setCustomerUserID"}));
}

class TokenDelegate : public FirebaseMessagingDelegate {
 public:
  void messaging(FirebaseMessaging&, const std::string& token) override {
    tokens.push_back(token);
    onMain = platform::isMainThread();
  }
  std::vector<std::string> tokens;
  bool onMain = false;
};

TEST(FirebaseTest, CallsBeforeConfigureAreFlagged) {
  FirebaseAnalytics::setUserID("u1");
  FirebaseApp::configure();
  FirebaseAnalytics::setUserProperty("NO", "allow_personalized_ads");
  FirebaseApp::configure();
  const auto calls = CallLog::shared().calls("Firebase");
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].note, "before configure");
  EXPECT_EQ(calls[1].note, "");
  EXPECT_EQ(calls[2].note, "");
  EXPECT_EQ(calls[3].note, "configured twice");
  EXPECT_EQ(calls[2].args, Value(Dictionary{{"name", "allow_personalized_ads"}, {"value", "NO"}}));
}

TEST(FirebaseTest, MessagingTokenReachesTheDelegateOnMain) {
  auto delegate = std::make_shared<TokenDelegate>();
  auto& messaging = FirebaseMessaging::messaging();
  messaging.setDelegate(delegate);
  messaging.setAutoInitEnabled(true);
  messaging.setAPNSToken(platform::Bytes{1, 2, 3});
  EXPECT_EQ(messaging.APNSToken(), (platform::Bytes{1, 2, 3}));
  std::thread([&] { messaging.fireRegistrationToken("fcm-1"); }).join();
  advance(0);
  EXPECT_EQ(delegate->tokens, std::vector<std::string>{"fcm-1"});
  EXPECT_TRUE(delegate->onMain);
  delegate.reset();
  messaging.fireRegistrationToken("fcm-2");  // the delegate is gone: nothing
  advance(0);
  FirebaseCrashlytics::setUserID("u1");
  EXPECT_EQ(CallLog::shared().count("Firebase", "crashlyticsSetUserID"), 1u);
}

TEST(FacebookTest, AdvertiserTrackingFlagAndEarlyUse) {
  EXPECT_FALSE(FacebookSettings::isAdvertiserTrackingEnabled());
  FacebookAppEvents::activateApp();
  EXPECT_TRUE(FacebookControls::usedBeforeLaunchHook());
  EXPECT_TRUE(FacebookApplicationDelegate::didFinishLaunching(std::nullopt));
  FacebookSettings::setAdvertiserTrackingEnabled(true);
  EXPECT_TRUE(FacebookSettings::isAdvertiserTrackingEnabled());
  FacebookAppEvents::logEvent("fb_custom_login_user_name");
  FacebookAppEvents::logEvent("level", 3.0, {{"k", "v"}});
  FacebookAppEvents::logPurchase(1.99, "USD", {});
  FacebookAppEvents::setUserID("42");
  EXPECT_EQ(FacebookAppEvents::userID(), "42");
  FacebookAppEvents::setUserID(std::nullopt);
  FacebookAppEvents::clearUserData();
  const auto calls = CallLog::shared().calls("Facebook");
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(calls[0].note, "before launch hook");
  EXPECT_EQ(calls[2].note, "");
  EXPECT_EQ(calls[7].args, Value());  // setUserID(nil)
  EXPECT_EQ(FacebookApplicationDelegate::launchHookCalls(), 1);
}

}  // namespace
