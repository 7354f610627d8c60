// Push registration and token delivery: the 64-character token, storing and
// uploading a new token, repeated and empty deliveries, the upload retries,
// and the facade's delegate roles.
#include <gtest/gtest.h>

#include "platform/app/device_profile.h"
#include "platform/app/tracking_manager.h"
#include "platform/app/user_notification_center.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/call_log.h"
#include "platform/services/facebook.h"
#include "platform/services/firebase.h"
#include "sdk/core/facade/login_kit_delegate_adapter.h"
#include "startup_fixture.h"

namespace startup_test {
namespace {

using platform::Bytes;
using platform::Dictionary;
using platform::NotificationAuthorizationScript;
using platform::RemoteRegistrationScript;
using platform::Value;
using platform::services::CallLog;
using platform::services::FacebookApplicationDelegate;
using sdk::PelnorManager;
using sdk::VirnelLoginKit;

// Builds a 32-byte token whose byte i is first + i, wrapped to 8 bits by the cast; with first =
// 0x40 the bytes run 0x40, 0x41, …, so its hex text begins "4041".
Bytes countingToken(std::uint8_t first = 0) {
  Bytes token(32);
  for (std::size_t i = 0; i < token.size(); ++i) token[i] = static_cast<std::uint8_t>(first + i);
  return token;
}

// The lowercase hex text of countingToken() with its default start of zero: two characters per
// byte, 64 in all.
const char* kCountingHex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

class PushTest : public StartupTest {
 protected:
  // Every test starts with the RegisterRemoteNotification bundle entry set and the tracking
  // question answered Authorized. Tests that need another tracking answer set it again after
  // SetUp.
  void SetUp() override {
    StartupTest::SetUp();
    bundle.info({{"RegisterRemoteNotification", true}});
    platform::TrackingManager::shared().setAnswers(
        {{platform::TrackingAuthorizationStatus::Authorized}});
  }
  // Scripts what the platform's remote registration answers and when: its kind, the token and a
  // delay that defaults to 0.5 s. The first test's 0.4 s and 0.1 s steps straddle that delay.
  void registration(RemoteRegistrationScript::Kind kind, Bytes token = {}, double delay = 0.5) {
    RemoteRegistrationScript script;
    script.kind = kind;
    script.token = std::move(token);
    script.delay = delay;
    platform::Application::shared().setRemoteRegistrationScript(script);
  }
  // Scripts the answer to the notification permission request, given after `delay` seconds.
  void authorisation(NotificationAuthorizationScript::Answer answer, double delay = 0) {
    platform::UserNotificationCenter::current().setAuthorizationScript({answer, {}, delay});
  }
  // Reads the token the SDK keeps in user defaults under sdk::kPushTokenKey; it is empty (nullopt)
  // while nothing has been stored.
  static std::optional<std::string> storedToken() {
    return platform::UserDefaults::standard().stringForKey(sdk::kPushTokenKey);
  }
};

// At 0.4 s permission has been asked with options 7 and registration requested once, but no init
// has been sent yet. At 0.5 s the token arrives and is rendered, stored and uploaded, with one
// init beside the upload.
TEST_F(PushTest, NewTokenIsStoredAndUploadedAfterTheInitHandOver) {
  registration(RemoteRegistrationScript::Kind::Token, countingToken());
  launch();
  advance(0.4);
  EXPECT_EQ(platform::UserNotificationCenter::current().requestedOptions(),
            std::vector<unsigned>{7});
  EXPECT_EQ(platform::Application::shared().remoteRegistrationRequests(), 1);
  EXPECT_EQ(inits.count(), 0u);
  advance(0.1);

  EXPECT_EQ(VirnelLoginKit::defaultManager().deviceToken(), kCountingHex);
  EXPECT_EQ(storedToken(), kCountingHex);
  ASSERT_EQ(inits.count(), 1u);
  EXPECT_EQ(inits.at(0).storedPushToken, std::nullopt);  // the init carries the earlier token
  ASSERT_EQ(uploads.count(), 1u);
  EXPECT_EQ(uploads.at(0).storedPushToken, kCountingHex);
  // The raw token went to the messaging client first.
  EXPECT_EQ(platform::services::FirebaseMessaging::messaging().APNSToken(), countingToken());
  EXPECT_EQ(platform::UserNotificationCenter::current().settingsRequests(), 1);
}

// Delivering the stored token again uploads nothing, but it runs the launch hook and sends init
// again. A different token (starting 0x40) is uploaded and replaces the stored one, yet the third
// init records kCountingHex.
TEST_F(PushTest, SameTokenAgainReopensTheGateButStoresNothing) {
  registration(RemoteRegistrationScript::Kind::Token, countingToken());
  launch();
  advance(1);
  ASSERT_EQ(inits.count(), 1u);
  ASSERT_EQ(uploads.count(), 1u);

  VirnelLoginKit::applicationRegisterForRemoteNotificationsWithDeviceToken(countingToken());
  EXPECT_EQ(uploads.count(), 1u);
  EXPECT_EQ(inits.count(), 2u);  // the tracking gate is open: init again
  EXPECT_EQ(FacebookApplicationDelegate::launchHookCalls(), 2);

  VirnelLoginKit::applicationRegisterForRemoteNotificationsWithDeviceToken(countingToken(0x40));
  EXPECT_EQ(uploads.count(), 2u);
  EXPECT_EQ(storedToken()->substr(0, 4), "4041");
  EXPECT_EQ(inits.count(), 3u);
  EXPECT_EQ(inits.at(2).storedPushToken, kCountingHex);
}

// The Denied answer comes only after 5 s, so the delivery at 1 s sends no init even though the
// launch hook runs twice. The answer at 1 + 4 = 5 s lets exactly one init out.
TEST_F(PushTest, SameTokenBeforeTrackingIsSettledSendsNothing) {
  platform::TrackingManager::shared().setAnswers(
      {{platform::TrackingAuthorizationStatus::Denied, 5}});
  registration(RemoteRegistrationScript::Kind::Token, countingToken());
  launch();
  advance(1);
  VirnelLoginKit::applicationRegisterForRemoteNotificationsWithDeviceToken(countingToken());
  EXPECT_EQ(inits.count(), 0u);
  EXPECT_EQ(FacebookApplicationDelegate::launchHookCalls(), 2);
  advance(4);
  EXPECT_EQ(inits.count(), 1u);
}

// The refusal at 0.1 s is a first delivery with an empty token: one hook call and one init, with
// nothing stored. The scripted token at 0.5 s is a second delivery that stores, uploads and sends
// init again, and no settings request is made.
TEST_F(PushTest, RefusalAndRegistrationGiveTwoDeliveries) {
  authorisation(NotificationAuthorizationScript::Answer::Refused, 0.1);
  registration(RemoteRegistrationScript::Kind::Token, countingToken());
  platform::LogCapture log;
  launch();
  advance(0.2);
  EXPECT_TRUE(log.contains("请在设置中打开推送"));
  EXPECT_EQ(FacebookApplicationDelegate::launchHookCalls(), 1);
  EXPECT_EQ(VirnelLoginKit::defaultManager().deviceToken(), "");
  EXPECT_EQ(inits.count(), 1u);
  EXPECT_FALSE(storedToken());

  advance(0.3);
  EXPECT_EQ(FacebookApplicationDelegate::launchHookCalls(), 2);
  EXPECT_EQ(VirnelLoginKit::defaultManager().deviceToken(), kCountingHex);
  EXPECT_EQ(storedToken(), kCountingHex);
  EXPECT_EQ(inits.count(), 2u);
  EXPECT_EQ(uploads.count(), 1u);
  EXPECT_EQ(platform::UserNotificationCenter::current().settingsRequests(), 0);
}

// An authorization error behaves like a refusal: one empty delivery and one init, although
// registration never answers.
TEST_F(PushTest, AuthorisationErrorCountsAsRefusal) {
  authorisation(NotificationAuthorizationScript::Answer::Error);
  registration(RemoteRegistrationScript::Kind::Never);
  launch();
  advance(1);
  EXPECT_EQ(FacebookApplicationDelegate::launchHookCalls(), 1);
  EXPECT_EQ(inits.count(), 1u);
}

// A failed registration delivers the empty token. Init is sent, but there is no upload and nothing
// is stored.
TEST_F(PushTest, RegistrationFailureDeliversTheEmptyToken) {
  registration(RemoteRegistrationScript::Kind::Failure);
  launch();
  advance(1);
  EXPECT_EQ(FacebookApplicationDelegate::launchHookCalls(), 1);
  EXPECT_EQ(inits.count(), 1u);
  EXPECT_EQ(uploads.count(), 0u);
  EXPECT_FALSE(storedToken());
}

// With neither a refusal nor a registration answer, no delivery ever happens, so init stays unsent
// even after 60 s.
TEST_F(PushTest, NoAnswerLeavesTheProductGateClosed) {
  registration(RemoteRegistrationScript::Kind::Never);
  launch();
  advance(60);
  EXPECT_FALSE(PelnorManager::defaultManager().hasCallInit());
  EXPECT_EQ(inits.count(), 0u);
}

// Below system 10 neither permission nor registration is requested, so no delivery opens the init
// path.
TEST_F(PushTest, SystemBelowTenRegistersNothing) {
  platform::DeviceProfile::setCurrent(platform::DeviceProfile::phone("9.3"));
  launch();
  advance(5);
  EXPECT_TRUE(platform::UserNotificationCenter::current().requestedOptions().empty());
  EXPECT_EQ(platform::Application::shared().remoteRegistrationRequests(), 0);
  EXPECT_EQ(inits.count(), 0u);
}

// Without a script, registration yields a 64-character lowercase hex token. stableDeviceToken
// returns the same value on every call, and that token is uploaded once.
TEST_F(PushTest, DefaultDesktopRegistrationDeliversAStableToken) {
  launch();
  advance(1);
  const auto token = VirnelLoginKit::defaultManager().deviceToken();
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(platform::Application::stableDeviceToken(), platform::Application::stableDeviceToken());
  EXPECT_EQ(uploads.count(), 1u);
}

// With zero delay the token arrives within advance(0). A refused upload is logged as
// "code,message" and retried exactly 1 s later (not at 0.99 s). A transport failure retries on the
// same interval, while success stops the chain, as the quiet 10 s shows.
TEST_F(PushTest, UploadRetriesEverySecondUntilAccepted) {
  registration(RemoteRegistrationScript::Kind::Token, countingToken(), 0);
  platform::LogCapture log;
  launch();
  advance(0);
  ASSERT_EQ(uploads.count(), 1u);
  uploads.completeLast(serverRefusal(30001, "busy"));
  EXPECT_TRUE(log.contains("30001,busy"));
  advance(0.99);
  EXPECT_EQ(uploads.count(), 1u);
  advance(0.01);
  ASSERT_EQ(uploads.count(), 2u);
  uploads.completeLast(transportFailure());
  advance(1);
  ASSERT_EQ(uploads.count(), 3u);
  // The retry sends whatever is stored at that time.
  EXPECT_EQ(uploads.at(2).storedPushToken, kCountingHex);
  uploads.completeLast(serverSuccess());
  EXPECT_TRUE(log.contains("updatetokenSuccess"));
  advance(10);
  EXPECT_EQ(uploads.count(), 3u);
}

// Concatenates text `times` times; a count of zero or less gives the empty string.
std::string repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

struct RenderRow {
  const char* system;
  platform::Value token;
  std::string expected;
};

// On 16.0 and 13.0, data is rendered as hex and cut to its first 32 bytes. On 12.4 all bytes are
// rendered, and a string loses its angle brackets and spaces.
TEST(TokenText, RenderingTable) {
  Bytes longer = countingToken();
  longer.push_back(0xff);
  const std::vector<RenderRow> rows = {
      {"16.0", Value(countingToken()), kCountingHex},
      {"13.0", Value(Bytes(32, 0xab)), repeated("ab", 32)},
      {"16.0", Value(longer), kCountingHex},       // only the first 32 bytes
      {"16.0", Value(Bytes{0x0a, 0xff}), "0aff"},  // a short token as it is
      {"16.0", Value("not data"), ""},             // not a data object
      {"12.4", Value(Bytes{0xde, 0xad, 0xbe, 0xef, 0x01}), "deadbeef01"},
      {"12.4", Value("<a1b2 c3d4>"), "a1b2c3d4"},
  };
  for (const auto& row : rows) {
    // Names the row's system and token so a failing row can be told apart.
    SCOPED_TRACE(row.system + std::string(" ") + row.token.description());
    // The profile is set for each row because rendering depends on the system version.
    platform::DeviceProfile::setCurrent(platform::DeviceProfile::phone(row.system));
    EXPECT_EQ(VirnelLoginKit::deviceTokenText(row.token), row.expected);
  }
}

// Only load is called, without launch. A token that is not data logs the configuration failure and
// delivers the empty token, which stores nothing.
TEST_F(PushTest, TokenThatIsNotDataDeliversTheEmptyToken) {
  PelnorManager::load();
  platform::LogCapture log;
  VirnelLoginKit::applicationRegisterForRemoteNotificationsWithDeviceToken(Value("abc"));
  EXPECT_TRUE(log.contains("pushtoken获取失败请检查工程配置"));
  EXPECT_EQ(FacebookApplicationDelegate::launchHookCalls(), 0);  // no product code yet
  EXPECT_TRUE(log.contains("product lenth 0"));
  EXPECT_FALSE(storedToken());
}

// advance(0) runs the main queue. The presentation completion receives options 7, and the response
// completion is called.
TEST_F(PushTest, ForegroundNotificationIsPresentedWithBadgeSoundAndAlert) {
  launch();
  advance(1);
  std::optional<unsigned> presented;
  bool responded = false;
  auto& center = platform::UserNotificationCenter::current();
  center.presentNotification({{"aps", Dictionary{{"alert", "hi"}}}},
                             [&](unsigned options) { presented = options; });
  center.deliverResponse({}, [&] { responded = true; });
  advance(0);
  EXPECT_EQ(presented, 7u);
  EXPECT_TRUE(responded);
}

// The handler answers NoData before any clock advance, so it completes synchronously, and it logs
// the payload after "userInfo=".
TEST_F(PushTest, RemoteNotificationHandlerIsCalled) {
  platform::LogCapture log;
  std::optional<platform::BackgroundFetchResult> answer;
  VirnelLoginKit::defaultManager().application(
      platform::Application::shared(), {{"aps", Dictionary{{"badge", 1}}}},
      [&](platform::BackgroundFetchResult result) { answer = result; });
  EXPECT_EQ(answer, platform::BackgroundFetchResult::NoData);
  EXPECT_TRUE(log.contains("userInfo="));
}

// A messaging token is posted as an "FCMToken" notification carrying it under "token". The log
// shows only its beginning, and a successful integration check is recorded for the
// firebase-push-notification slug.
TEST_F(PushTest, MessagingTokenIsPostedAndLoggedShort) {
  launch();
  advance(1);
  const std::string token = "fcm-token-0123456789-abcdefghijklmnopqrstuvwxyz";
  std::optional<Dictionary> posted;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      "FCMToken", [&](const platform::Notification& n) { posted = n.userInfo; });
  platform::LogCapture log;
  auto& messaging = platform::services::FirebaseMessaging::messaging();
  // The adapter is made the messaging delegate so that fireRegistrationToken reaches the SDK.
  messaging.setDelegate(sdk::LoginKitDelegateAdapter::shared());
  messaging.fireRegistrationToken(token);
  advance(0);
  ASSERT_TRUE(posted);
  EXPECT_EQ(*posted, (Dictionary{{"token", token}}));
  EXPECT_TRUE(log.contains("FCM registration token: fcm-"));
  // The full token must never appear in the log, only the shortened form.
  EXPECT_FALSE(log.contains(token));
  const auto checks = integrationChecks();
  ASSERT_FALSE(checks.empty());
  EXPECT_EQ(checks.back(), (Dictionary{{"success", true},
                                       {"slug", "firebase-push-notification"},
                                       {"extra", Dictionary{}}}));
}

}  // namespace
}  // namespace startup_test
