// The init request: success storing the server's settings and announcing
// itself, the retries after a refusal and a transport failure, the quick
// start remembered until the first success, and the two gates touched from
// two threads at once.
#include <gtest/gtest.h>

#include "platform/app/tracking_manager.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/call_log.h"
#include "platform/services/facebook.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/orvels_oem_model.h"
#include "startup_fixture.h"

namespace startup_test {
namespace {

using platform::Dictionary;
using platform::TrackingAuthorizationStatus;
using platform::services::CallLog;
using platform::services::FacebookApplicationDelegate;
using sdk::OrvelProduct;
using sdk::PelnorManager;

// Each test starts with an Info.plist carrying only the host identifier and an observer that keeps
// the userInfo of every SDK notification in envelopes.
class InitTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    bundle.info({});
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        sdk::kNotificationSdk,
        [this](const platform::Notification& n) { envelopes.push_back(n.userInfo); });
  }
  // Both gates open, one init request handed over.
  void openBothGates(TrackingAuthorizationStatus status = TrackingAuthorizationStatus::Authorized) {
    // The tracking answer has no delay, so by 0.2 s both gates are open: tracking at the first
    // activation, and the product gate when the empty push token arrives at 0.2 s. By then exactly
    // one init request has been handed over.
    platform::TrackingManager::shared().setAnswers({{status}});
    launch();
    advance(0.2);
    ASSERT_EQ(inits.count(), 1u);
  }

  platform::NotificationCenter::Token observer;
  std::vector<Dictionary> envelopes;
};

TEST_F(InitTest, SuccessStoresTheSettingsAndAnnouncesItself) {
  openBothGates();
  // The SDK counts as initialised only once a successful reply is handled, not when the request is
  // sent.
  EXPECT_FALSE(PelnorManager::isInitialized());
  inits.complete(0, serverSuccess({{"pt_config", Dictionary{{"title", "Velmora"}}},
                                   {"reqt_ip", "203.0.113.9"},
                                   {"countryCode", "NZ"}}));
  EXPECT_TRUE(PelnorManager::isInitialized());
  EXPECT_TRUE(sdk::VirnelLoginKit::isInitialized());
  auto& product = OrvelProduct::sharedInstance();
  EXPECT_TRUE(product.isDidInitailized());
  EXPECT_EQ(product.intellectua(), "203.0.113.9");
  EXPECT_EQ(product.intellectuaCountryCode(), "NZ");
  EXPECT_EQ(sdk::OrvelsOEMModel::sharedInstance().title(), "Velmora");
  ASSERT_EQ(envelopes.size(), 1u);
  EXPECT_EQ(
      envelopes[0],
      (Dictionary{{"NOTIFICATION_SDK_KEY", "CONST_INIT_SUCCESS"},
                  {"NOTIFICATION_KEY_MSG", Dictionary{{"KeyMsg", "Success"}, {"KeyCode", "0"}}}}));
  EXPECT_EQ(integrationChecks(), (std::vector<Dictionary>{{{"success", true},
                                                           {"slug", "sdk-basic-initialization"},
                                                           {"extra", Dictionary{}}}}));
  // Ten seconds is longer than both retry delays, so a retry would already show in the count.
  advance(10);
  EXPECT_EQ(inits.count(), 1u);  // no retry after a success
}

TEST_F(InitTest, SuccessWithoutSettingsKeepsTheDefaults) {
  sdk::OrvelsOEMModel::sharedInstance().setTitle("before");
  openBothGates();
  inits.complete(0, serverSuccess({{"pt_config", "not a dictionary"}, {"countryCode", 7}}));
  EXPECT_EQ(sdk::OrvelsOEMModel::sharedInstance().title(), "before");
  EXPECT_EQ(OrvelProduct::sharedInstance().intellectua(), "0.0.0.0");
  EXPECT_EQ(OrvelProduct::sharedInstance().intellectuaCountryCode(), "7");
}

TEST_F(InitTest, RefusalRetriesAfterOneSecondAndReportsTheMessage) {
  openBothGates();
  platform::LogCapture log;
  inits.complete(0, serverRefusal(10002, "product unknown"));
  // The refusal's id and message are logged as "id,message".
  EXPECT_TRUE(log.contains("10002,product unknown"));
  EXPECT_EQ(integrationChecks(),
            (std::vector<Dictionary>{{{"success", false},
                                      {"slug", "sdk-basic-initialization"},
                                      {"extra", Dictionary{{"message", "product unknown"}}}}}));
  // The retry falls exactly at 1 s: none at 0.99 s, one at 1.00 s.
  advance(0.99);
  EXPECT_EQ(inits.count(), 1u);
  advance(0.01);
  EXPECT_EQ(inits.count(), 2u);
  // A retry runs the whole product gate again, launch hook included.
  EXPECT_EQ(FacebookApplicationDelegate::launchHookCalls(), 2);
  EXPECT_FALSE(PelnorManager::isInitialized());
  EXPECT_TRUE(envelopes.empty());
}

// A transport failure (error_code -9999) waits 2 s instead of the refusal's 1 s and reports no
// integration check.
TEST_F(InitTest, TransportFailureRetriesAfterTwoSecondsWithoutReport) {
  openBothGates();
  inits.complete(0, transportFailure());
  advance(1.99);
  EXPECT_EQ(inits.count(), 1u);
  advance(0.01);
  EXPECT_EQ(inits.count(), 2u);
  EXPECT_TRUE(integrationChecks().empty());
  // Retries go on without limit.
  for (int i = 0; i < 5; ++i) {
    // Transport failures and refusals alternate; advance(2) covers either delay, so each pass adds
    // one request: 2 + 5 = 7.
    inits.completeLast(i % 2 == 0 ? transportFailure() : serverRefusal(1, "x"));
    advance(2);
  }
  EXPECT_EQ(inits.count(), 7u);
  inits.completeLast(serverSuccess());
  EXPECT_TRUE(PelnorManager::isInitialized());
}

TEST_F(InitTest, ReplyFormatErrorsRetryLikeTransportFailures) {
  openBothGates();
  // An error_code other than -9999 (-10001 here) still waits the full 2 s, not the refusal's 1 s.
  inits.complete(0, {{"error_code", -10001}, {"error_msg", "parse"}});
  advance(1);
  EXPECT_EQ(inits.count(), 1u);
  advance(1);
  EXPECT_EQ(inits.count(), 2u);
}

TEST_F(InitTest, EverySuccessAnnouncesItselfAgain) {
  openBothGates();
  inits.complete(0, serverSuccess());
  // Setting the device token again, even to the same empty value, hands over a fresh init request,
  // and its success posts a second envelope.
  sdk::VirnelLoginKit::defaultManager().setDeviceToken("");
  ASSERT_EQ(inits.count(), 2u);
  inits.complete(1, serverSuccess());
  EXPECT_EQ(envelopes.size(), 2u);
}

TEST_F(InitTest, QuickStartBeforeInitialisationRunsOnceAfterIt) {
  platform::LogCapture log;
  // Before initialisation each call only logs "notinit" and sets needfastPlay; two calls still
  // make one pending quick start.
  sdk::VirnelLoginKit::fastlyStartGame();
  sdk::VirnelLoginKit::fastlyStartGame();
  EXPECT_EQ(log.count("notinit"), 2u);
  EXPECT_TRUE(PelnorManager::defaultManager().needfastPlay());
  openBothGates();
  // A failed attempt does not run the quick start; it waits for the first successful reply.
  inits.complete(0, transportFailure());
  EXPECT_EQ(quickStarts, 0);
  advance(2);
  inits.completeLast(serverSuccess());
  EXPECT_EQ(quickStarts, 1);
  EXPECT_FALSE(PelnorManager::defaultManager().needfastPlay());

  sdk::VirnelLoginKit::defaultManager().setDeviceToken("");
  inits.completeLast(serverSuccess());
  EXPECT_EQ(quickStarts, 1);  // consumed
  sdk::VirnelLoginKit::fastlyStartGame();
  EXPECT_EQ(quickStarts, 2);  // initialised: at once
}

// Calls load and init directly instead of launching. With an empty product code the product gate
// never opens, so even with tracking authorized and an activation there is no request and no
// launch hook.
TEST_F(InitTest, EmptyProductCodeKeepsTheProductGateClosed) {
  platform::TrackingManager::shared().setAnswers({{TrackingAuthorizationStatus::Authorized}});
  platform::LogCapture log;
  delegate = std::make_shared<HostAppDelegate>();
  PelnorManager::load();
  sdk::VirnelLoginKit::initSDKWithProductCode("", {});
  platform::Application::shared().becomeActive();
  advance(1);
  EXPECT_TRUE(log.contains("product lenth 0"));
  EXPECT_FALSE(PelnorManager::defaultManager().hasCallInit());
  EXPECT_EQ(inits.count(), 0u);
  EXPECT_EQ(FacebookApplicationDelegate::launchHookCalls(), 0);
}

TEST_F(InitTest, EmptyChannelIsLogged) {
  // A channel file holding "channel=" with nothing after it gives an empty channel and the "qd
  // legtn0" log line.
  bundle.file("KQBundle.bundle/pjInfo.txt", "channel=");
  platform::LogCapture log;
  openBothGates();
  EXPECT_EQ(OrvelProduct::sharedInstance().productQudiD(), "");
  EXPECT_TRUE(log.contains("qd legtn0"));
}

// Mended: the init path never turns the advertiser-tracking setting on; a
// refusal stays a refusal through every init and retry.
TEST_F(InitTest, InitPathLeavesTheAdvertiserTrackingSettingAlone) {
  // Denied, then three refusals each retried after 1 s, then a further init from setDeviceToken:
  // at least 1 + 3 + 1 = 5 launch hook runs. After all of them the setting is still off, and any
  // call that set it passed false.
  openBothGates(TrackingAuthorizationStatus::Denied);
  for (int i = 0; i < 3; ++i) {
    inits.completeLast(serverRefusal(1, "again"));
    advance(1);
  }
  sdk::VirnelLoginKit::defaultManager().setDeviceToken("");
  EXPECT_GE(FacebookApplicationDelegate::launchHookCalls(), 5);
  EXPECT_FALSE(platform::services::FacebookSettings::isAdvertiserTrackingEnabled());
  for (const auto& call : CallLog::shared().calls("Facebook")) {
    if (call.op == "setAdvertiserTrackingEnabled") {
      EXPECT_EQ(call.args, platform::Value(false));
    }
  }
}

// The identifier is logged only as a short prefix after ":idfa=", never in full.
TEST_F(InitTest, AdvertisingIdentifierIsLoggedShort) {
  const std::string idfa = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
  startup->onAdvertisingIdentifier = [&] { return idfa; };
  platform::LogCapture log;
  openBothGates();
  EXPECT_TRUE(log.contains(":idfa=6D92"));
  EXPECT_FALSE(log.contains(idfa));
}

// The product gate opens on main while the tracking answer opens the other
// gate on its own queue at the same instant. Either may send; both may (the
// request may be duplicated), and nothing races.
TEST_F(InitTest, GatesOpenFromTwoThreadsAtOnce) {
  // The answer is delayed 0.2 s, so the tracking gate opens on its queue at the moment the empty
  // token opens the product gate on main. Either side may send, so one or two requests are
  // allowed.
  platform::TrackingManager::shared().setAnswers({{TrackingAuthorizationStatus::Authorized, 0.2}});
  launch();
  advance(0.2);
  EXPECT_TRUE(PelnorManager::defaultManager().hasCallAtt());
  EXPECT_TRUE(PelnorManager::defaultManager().hasCallInit());
  EXPECT_GE(inits.count(), 1u);
  EXPECT_LE(inits.count(), 2u);
}

}  // namespace
}  // namespace startup_test
