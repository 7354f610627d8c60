// Start-up against the local account service on 127.0.0.1: the two gates
// open, "v2/system/init" goes out signed with every common key in both
// spellings, the reply's settings are stored and "CONST_INIT_SUCCESS" is
// announced once in its envelope; refusals and transport failures retry on the manual clock;
// a new push token reaches "v2/system/onNewToken", retried every second
// while it is refused.
#include <gtest/gtest.h>

#include "dev_service/dev_service.h"
#include "platform/app/tracking_manager.h"
#include "platform/app/user_notification_center.h"
#include "platform/foundation/notification_center.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/orvels_oem_model.h"
#include "startup_fixture.h"

namespace sdk {
namespace {

using dev_service::Fault;
using dev_service::FaultKind;
using startup_test::HostAppDelegate;
using startup_test::HostBundle;

constexpr const char* kInit = "v2/system/init";
constexpr const char* kNewToken = "v2/system/onNewToken";

// Each pair names one common parameter in its snake-case and camel-case spellings, as the service
// receives them. The init request must carry both spellings.
constexpr const char* kCommonKeyPairs[][2] = {
    {"sdk_ver", "sdkVersion"},     {"chanel_ckey", "channelCode"},
    {"device_id", "deviceId"},     {"product_ckey", "productCode"},
    {"client_lang", "clientLang"}, {"sug_currency", "suggestCurrecny"},
    {"game_ver", "gameVersion"},   {"auth_token", "authToken"},
    {"time_stamp", "time"},
};

// Starts the local service, points the bundle's mainurl at it, records every kNotificationSdk
// envelope, and answers tracking authorization with Authorized. That way the tracking gate opens
// as soon as the clock moves.
class NetInitEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.start());
    bundle.info(info());
    bundle.style({{"mainurl", service.baseUrl()}});
    // The observer is registered before launch so the first envelope is not missed. The stored
    // token keeps it registered for the whole test.
    envelopeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kNotificationSdk,
        [this](const platform::Notification& n) { envelopes.push_back(n.userInfo); });
    platform::TrackingManager::shared().setAnswers(
        {{platform::TrackingAuthorizationStatus::Authorized}});
  }
  void TearDown() override {
    platform::Scheduler::shared().settle();
    service.stop();
  }

  // Subclasses override this to add Info.plist keys; the base class adds none.
  virtual platform::Dictionary info() { return {}; }

  void launch() {
    delegate = std::make_shared<HostAppDelegate>();
    platform::ApplicationMain(0, nullptr, [this] { return delegate; });
  }
  // pumpUntil returns false if the condition never holds, and the callers' ASSERT_TRUE turns that
  // into a failure.
  bool waitFor(const std::function<bool()>& condition) {
    return platform::Scheduler::shared().pumpUntil(condition);
  }
  // Moves the manual clock; retry and delivery timers fire only when a test calls this.
  static void advance(double seconds) { platform::Scheduler::shared().advance(seconds); }

  dev_service::DevService service;
  HostBundle bundle;
  std::shared_ptr<HostAppDelegate> delegate;
  platform::NotificationCenter::Token envelopeObserver;
  std::vector<platform::Dictionary> envelopes;

  // "CONST_INIT_SUCCESS" envelopes posted so far.
  std::size_t initSuccesses() const {
    // Counting only CONST_INIT_SUCCESS envelopes lets the retry tests check that success is
    // announced once, however many attempts it took.
    std::size_t n = 0;
    for (const auto& e : envelopes) {
      n += platform::describe(e.get(kNotificationSdkKey)) == kConstInitSuccess ? 1 : 0;
    }
    return n;
  }
};

TEST_F(NetInitEndToEnd, InitialisesOnceBothGatesAreOpen) {
  launch();
  // Before the clock moves, both gates are still closed, so no init has gone out.
  EXPECT_EQ(service.requestCount(kInit), 0u);
  advance(0.2);  // the empty push token and the tracking answer
  ASSERT_TRUE(waitFor([&] { return PelnorManager::isInitialized(); }));

  const auto sent = service.journalFor(kInit);
  ASSERT_EQ(sent.size(), 1u);
  const auto& init = sent.front();
  EXPECT_TRUE(init.signatureOk);
  for (const auto& pair : kCommonKeyPairs) {
    ASSERT_TRUE(init.param(pair[0])) << pair[0];
    ASSERT_TRUE(init.param(pair[1])) << pair[1];
    // auth_token only has to be present in both spellings; its two values are not compared.
    if (std::string(pair[0]) != "auth_token") {
      EXPECT_EQ(*init.text(pair[0]), *init.text(pair[1])) << pair[0];
    }
  }
  for (const char* key : {"idfa", "idfv", "platform", "osLanguage", "dpi", "deviceName",
                          "countryCode", "osVersion", "ismobiledevice", "osName"}) {
    EXPECT_TRUE(init.param(key)) << key;
  }
  EXPECT_FALSE(init.param("pushToken"));  // no token stored yet
  EXPECT_EQ(init.text("product_ckey"), startup_test::kProductCode);
  EXPECT_EQ(init.text("authToken"), "anon");

  EXPECT_TRUE(VirnelLoginKit::isInitialized());
  ASSERT_EQ(envelopes.size(), 1u);
  // The whole envelope is compared, including the nested message dictionary with KeyMsg "Success"
  // and KeyCode "0".
  EXPECT_EQ(envelopes[0], (platform::Dictionary{
                              {"NOTIFICATION_SDK_KEY", "CONST_INIT_SUCCESS"},
                              {"NOTIFICATION_KEY_MSG",
                               platform::Dictionary{{"KeyMsg", "Success"}, {"KeyCode", "0"}}}}));
  // These values come from the init reply's settings that the SDK stored.
  EXPECT_EQ(OrvelsOEMModel::sharedInstance().title(), "Velmora");
  EXPECT_EQ(OrvelProduct::sharedInstance().intellectua(), "127.0.0.1");
  EXPECT_EQ(OrvelProduct::sharedInstance().intellectuaCountryCode(), "US");

  // Five idle seconds without a second request show that no retry timer was left armed.
  advance(5);
  EXPECT_EQ(service.requestCount(kInit), 1u);  // nothing more after a success
  EXPECT_EQ(initSuccesses(), 1u);
}

TEST_F(NetInitEndToEnd, RefusalRetriesOneSecondLater) {
  service.scriptFault(kInit, Fault{FaultKind::Refuse, 1, 40000, "Try again"});
  launch();
  advance(0.2);
  ASSERT_TRUE(waitFor([&] { return service.requestCount(kInit) == 1; }));
  // Settling and draining the main queue makes sure the refusal has been handled before the clock
  // moves. Each retry boundary is then measured from that point.
  platform::Scheduler::shared().settle();
  platform::Scheduler::shared().drainMain();
  EXPECT_FALSE(PelnorManager::isInitialized());

  // Advancing 0.99 s and then 0.01 s pins the retry to exactly one second: nothing happens at
  // 0.99, and the request goes out at 1.00.
  advance(0.99);
  EXPECT_EQ(service.requestCount(kInit), 1u);
  advance(0.01);
  ASSERT_TRUE(waitFor([&] { return PelnorManager::isInitialized(); }));
  EXPECT_EQ(service.requestCount(kInit), 2u);
  EXPECT_EQ(initSuccesses(), 1u);
}

TEST_F(NetInitEndToEnd, DeadServerGivesTwoAttemptsThenRetriesTwoSecondsLater) {
  // Two closed connections make both back-to-back attempts fail, so the retry after them waits two
  // seconds instead of one.
  service.scriptFault(kInit, Fault{FaultKind::CloseConnection, 2});
  platform::LogCapture log;
  launch();
  advance(0.2);
  // Waiting for the logged transport error ensures both attempts have finished before the request
  // count is checked.
  ASSERT_TRUE(waitFor([&] { return log.contains("errorCode=-1005"); }));
  platform::Scheduler::shared().settle();
  platform::Scheduler::shared().drainMain();
  EXPECT_EQ(service.requestCount(kInit), 2u);  // back to back
  EXPECT_FALSE(PelnorManager::isInitialized());

  advance(1.99);
  EXPECT_EQ(service.requestCount(kInit), 2u);
  advance(0.01);
  ASSERT_TRUE(waitFor([&] { return PelnorManager::isInitialized(); }));
  EXPECT_EQ(service.requestCount(kInit), 3u);
}

class NetPushTokenEndToEnd : public NetInitEndToEnd {
 protected:
  // Turns on remote-notification registration in the host's Info.plist so that the scripted token
  // is delivered.
  platform::Dictionary info() override { return {{"RegisterRemoteNotification", true}}; }
};

TEST_F(NetPushTokenEndToEnd, NewTokenIsUploadedAndRetriedEverySecondWhileRefused) {
  platform::Bytes token(32);
  // The 32 bytes run from 0xa0 to 0xbf. The expected hex string is those bytes in lowercase, two
  // digits each.
  for (std::size_t i = 0; i < token.size(); ++i) token[i] = static_cast<std::uint8_t>(0xa0 + i);
  const std::string hex = "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf";
  platform::RemoteRegistrationScript script;
  script.kind = platform::RemoteRegistrationScript::Kind::Token;
  script.token = token;
  // The token arrives 0.5 s after registration, which is why the test advances by 0.5 right after
  // launch.
  script.delay = 0.5;
  platform::Application::shared().setRemoteRegistrationScript(script);
  // The first two uploads are refused, so only the third attempt is accepted.
  service.scriptFault(kNewToken, Fault{FaultKind::Refuse, 2, 40000, "Not now"});

  launch();
  advance(0.5);
  ASSERT_TRUE(waitFor([&] { return service.requestCount(kNewToken) == 1; }));
  platform::Scheduler::shared().settle();
  platform::Scheduler::shared().drainMain();

  // Each pass checks one retry: it must not go out at 0.99 s and must go out at 1.00 s. The passes
  // cover attempts 2 and 3.
  for (std::size_t attempt = 2; attempt <= 3; ++attempt) {
    advance(0.99);
    EXPECT_EQ(service.requestCount(kNewToken), attempt - 1);
    advance(0.01);
    ASSERT_TRUE(waitFor([&] { return service.requestCount(kNewToken) == attempt; }));
    platform::Scheduler::shared().settle();
    platform::Scheduler::shared().drainMain();
  }
  // Three more seconds with no fourth upload show that the acceptance stopped the retries.
  advance(3);
  EXPECT_EQ(service.requestCount(kNewToken), 3u);  // accepted the third time

  for (const auto& upload : service.journalFor(kNewToken)) {
    EXPECT_TRUE(upload.signatureOk);
    // Every attempt, whether refused or accepted, sends the same hex token.
    EXPECT_EQ(upload.text("pushToken"), hex);
  }
  // The service records each stored token together with the endpoint that delivered it.
  ASSERT_FALSE(service.pushTokens().empty());
  EXPECT_EQ(service.pushTokens().back().token, hex);
  EXPECT_EQ(service.pushTokens().back().source, kNewToken);
  // The init that the delivery started carries the token stored before it.
  ASSERT_FALSE(service.journalFor(kInit).empty());
  EXPECT_FALSE(service.journalFor(kInit).front().param("pushToken"));
}

}  // namespace
}  // namespace sdk
