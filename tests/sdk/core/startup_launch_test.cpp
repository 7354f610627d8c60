// Start-up: the manager and configuration records before the launch, the
// empty push token of a host without push, and the tracking gate.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/app/device_profile.h"
#include "platform/app/tracking_manager.h"
#include "platform/services/apps_flyer.h"
#include "platform/services/call_log.h"
#include "platform/services/facebook.h"
#include "sdk/core/config/orvel_product.h"
#include "startup_fixture.h"

namespace startup_test {
namespace {

using platform::Dictionary;
using platform::TrackingAnswer;
using platform::TrackingAuthorizationStatus;
using platform::services::CallLog;
using platform::services::FacebookApplicationDelegate;
using sdk::PelnorManager;

// Builds a tracking-answer script from raw status numbers, cast to TrackingAuthorizationStatus,
// all using the same delay.
std::vector<TrackingAnswer> answers(std::initializer_list<int> statuses, double delay = 0) {
  std::vector<TrackingAnswer> list;
  for (int s : statuses) list.push_back({static_cast<TrackingAuthorizationStatus>(s), delay});
  return list;
}

// n NotDetermined answers with no delay, used to keep the tracking gate unsettled.
std::vector<TrackingAnswer> zeros(int n) {
  return std::vector<TrackingAnswer>(n, TrackingAnswer{TrackingAuthorizationStatus::NotDetermined});
}

// How many times tracking authorization has been asked for so far.
int asks() {
  return platform::TrackingManager::shared().requests();
}

class LaunchTest : public StartupTest {};

// Checks what start-up sets up before the delegate's didFinishLaunching runs: the session store
// and then the device identity, the channel from the ChannelID folder's entry name, the version,
// the product code, the PelnorManager load hook and a single version log line.
TEST_F(LaunchTest, RecordsExistBeforeTheDelegatesLaunch) {
  bundle.info({{"CFBundleShortVersionString", "3.1.0"}});
  bundle.file("ChannelID/abc", "");
  std::vector<std::string> order;
  startup->onCreateSessionStore = [&] { order.push_back("User"); };
  startup->onCreateDeviceIdentity = [&] { order.push_back("OrvelsDevice"); };
  platform::LogCapture log;

  delegate = std::make_shared<HostAppDelegate>();
  std::string channelAtLaunch;
  delegate->atLaunch = [&] {
    order.push_back("launch");
    // The channel was read before the launch: moving the folder now changes nothing.
    std::filesystem::rename(bundle.root() / "ChannelID", bundle.root() / "Moved");
    channelAtLaunch = sdk::OrvelProduct::sharedInstance().productQudiD();
    // The version line is already logged when the delegate's launch runs, and the check after
    // launch shows it appears only once.
    EXPECT_TRUE(log.contains("Version 2.0.4.3"));
  };
  platform::ApplicationMain(0, nullptr, [this] { return delegate; });

  EXPECT_EQ(order, (std::vector<std::string>{"User", "OrvelsDevice", "launch"}));
  EXPECT_EQ(channelAtLaunch, "abc");
  // The short version "3.1.0" comes out as 310.
  EXPECT_EQ(sdk::OrvelProduct::sharedInstance().productVer_Num(), 310);
  EXPECT_EQ(sdk::OrvelProduct::sharedInstance().productID(), kProductCode);
  const auto hooks = platform::loadHookNames();
  EXPECT_NE(std::find(hooks.begin(), hooks.end(), "PelnorManager"), hooks.end());
  EXPECT_EQ(log.count("Version 2.0.4.3"), 1u);
  EXPECT_TRUE(log.contains("初始化"));
}

// A host that never registers for push: the first activation settles tracking (answer 3, no
// delay), but the product gate waits until the empty device token is set at 0.2 s. That runs the
// launch hook once and sends init on main; after that there is no further token, upload, stored
// push token or registration request.
TEST_F(LaunchTest, HostWithoutPushGetsOneEmptyTokenAfterTwoTenths) {
  bundle.info({});
  platform::TrackingManager::shared().setAnswers(answers({3}));
  launch();
  advance(0);  // the first activation: the tracking gate opens
  EXPECT_TRUE(PelnorManager::defaultManager().hasCallAtt());
  EXPECT_FALSE(PelnorManager::defaultManager().hasCallInit());
  EXPECT_EQ(inits.count(), 0u);

  advance(0.19);
  EXPECT_EQ(inits.count(), 0u);
  EXPECT_EQ(FacebookApplicationDelegate::launchHookCalls(), 0);
  advance(0.01);
  EXPECT_EQ(inits.count(), 1u);
  EXPECT_TRUE(inits.at(0).onMainThread);
  EXPECT_EQ(FacebookApplicationDelegate::launchHookCalls(), 1);
  EXPECT_EQ(sdk::VirnelLoginKit::defaultManager().deviceToken(), "");

  advance(30);
  EXPECT_EQ(FacebookApplicationDelegate::launchHookCalls(), 1);  // exactly one empty token
  EXPECT_EQ(inits.count(), 1u);
  EXPECT_EQ(uploads.count(), 0u);
  EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(sdk::kPushTokenKey));
  EXPECT_EQ(platform::Application::shared().remoteRegistrationRequests(), 0);
}

// A settled answer opens the gate; only the player's answer moves the
// advertiser-tracking setting.
struct SettledRow {
  // Raw status given to the tracking answer, with the advertiser-tracking setting it should leave
  // and whether one Firebase setUserProperty call is expected.
  int status;
  bool advertiserTracking;
  bool personalisedAds;
};

class SettledAnswerTest : public StartupTest, public ::testing::WithParamInterface<SettledRow> {};

// The answer is delayed 1 s. At 0.2 s the product gate is open but nothing is sent; at 1.2 s the
// answer opens the tracking gate and the request leaves from the answering queue. Each settled
// status asks once, sets the Facebook setting once and asks Adjust once.
TEST_P(SettledAnswerTest, OpensTheTrackingGateOnTheAnsweringQueue) {
  const SettledRow row = GetParam();
  bundle.info({});
  platform::TrackingManager::shared().setAnswers(answers({row.status}, 1.0));
  launch();
  advance(0.2);  // product gate open, tracking answer outstanding
  EXPECT_TRUE(PelnorManager::defaultManager().hasCallInit());
  EXPECT_EQ(inits.count(), 0u);
  advance(1.0);
  ASSERT_EQ(inits.count(), 1u);
  EXPECT_FALSE(inits.at(0).onMainThread);  // sent from the tracking-answer queue
  EXPECT_EQ(asks(), 1);
  EXPECT_EQ(platform::services::FacebookSettings::isAdvertiserTrackingEnabled(),
            row.advertiserTracking);
  EXPECT_EQ(CallLog::shared().count("Facebook", "setAdvertiserTrackingEnabled"), 1u);
  EXPECT_EQ(CallLog::shared().count("Firebase", "setUserProperty"), row.personalisedAds ? 1u : 0u);
  EXPECT_EQ(CallLog::shared().count("Adjust", "requestTrackingAuthorization"), 1u);
}

// Statuses 1 and 2 leave tracking off without a Firebase property; status 3 turns it on and sets
// one.
INSTANTIATE_TEST_SUITE_P(Statuses, SettledAnswerTest,
                         ::testing::Values(SettledRow{1, false, false}, SettledRow{2, false, false},
                                           SettledRow{3, true, true}),
                         [](const auto& info) {
                           return "Status" + std::to_string(info.param.status);
                         });

// Undetermined answers are asked again every 3 s. The eleventh, at t = 30, is taken as final: the
// gate opens, init is sent and the asking stops.
TEST_F(LaunchTest, ElevenUndeterminedAnswersThreeSecondsApartOpenTheGate) {
  bundle.info({});
  platform::TrackingManager::shared().setAnswers(zeros(20));
  launch();
  advance(0.2);
  EXPECT_EQ(asks(), 1);
  // attCount counts the asks of the current series.
  EXPECT_EQ(PelnorManager::defaultManager().attCount(), 1);
  advance(29.7);  // t = 29.9: asks at 0, 3, ..., 27
  EXPECT_EQ(asks(), 10);
  EXPECT_FALSE(PelnorManager::defaultManager().hasCallAtt());
  EXPECT_EQ(inits.count(), 0u);
  advance(0.1);  // t = 30: the eleventh answer is final
  EXPECT_EQ(asks(), 11);
  EXPECT_TRUE(PelnorManager::defaultManager().hasCallAtt());
  EXPECT_EQ(inits.count(), 1u);
  advance(60);
  EXPECT_EQ(asks(), 11);
  // The setting is untouched by an unsettled answer.
  EXPECT_EQ(CallLog::shared().count("Facebook", "setAdvertiserTrackingEnabled"), 0u);
}

// Here the eleventh ask, at t = 30, is answered with consent, so the gate opens and the
// advertiser-tracking setting is turned on.
TEST_F(LaunchTest, TenUndeterminedAnswersThenAConsentOpenTheGate) {
  bundle.info({});
  auto script = zeros(10);
  script.push_back({TrackingAuthorizationStatus::Authorized});
  platform::TrackingManager::shared().setAnswers(script);
  launch();
  advance(29.9);
  EXPECT_FALSE(PelnorManager::defaultManager().hasCallAtt());
  advance(0.1);
  EXPECT_EQ(asks(), 11);
  EXPECT_TRUE(PelnorManager::defaultManager().hasCallAtt());
  EXPECT_TRUE(platform::services::FacebookSettings::isAdvertiserTrackingEnabled());
}

// With appTrackingAuthorization false in the style list, no activation asks, even after going
// inactive and active again. The gate stays closed until the game calls
// requestTrackingAuthorization, which asks at once and sends init, since the product gate is
// already open.
TEST_F(LaunchTest, StyleSwitchOffWaitsForTheGame) {
  bundle.info({});
  bundle.style({{"appTrackingAuthorization", false}});
  platform::TrackingManager::shared().setAnswers(answers({3}));
  launch();
  advance(60);
  platform::Application::shared().resignActive();
  platform::Application::shared().becomeActive();
  advance(60);
  EXPECT_EQ(asks(), 0);
  EXPECT_EQ(inits.count(), 0u);
  EXPECT_FALSE(PelnorManager::defaultManager().hasCallAtt());

  sdk::VirnelLoginKit::requestTrackingAuthorization();
  advance(0);
  EXPECT_EQ(asks(), 1);
  EXPECT_EQ(inits.count(), 1u);
}

// An explicit true behaves like an absent switch: the first activation asks.
TEST_F(LaunchTest, StyleSwitchOnOrAbsentAsksAtActivation) {
  bundle.info({});
  bundle.style({{"appTrackingAuthorization", true}});
  platform::TrackingManager::shared().setAnswers(answers({2}));
  launch();
  advance(0.2);
  EXPECT_EQ(asks(), 1);
  EXPECT_EQ(inits.count(), 1u);
}

// On a 14.4 device there is no tracking ask. Load and init run without ApplicationMain; the empty
// token at 0.2 s opens the product gate, and the first activation opens the tracking gate and
// sends the request before becomeActive returns.
TEST_F(LaunchTest, OlderSystemOpensTheGateAtTheFirstActivation) {
  platform::DeviceProfile::setCurrent(platform::DeviceProfile::phone("14.4"));
  bundle.info({});
  PelnorManager::load();
  sdk::VirnelLoginKit::initSDKWithProductCode(kProductCode, {});
  advance(0.2);  // the empty token opens the product gate
  EXPECT_TRUE(PelnorManager::defaultManager().hasCallInit());
  EXPECT_EQ(inits.count(), 0u);

  platform::Application::shared().becomeActive();  // sent from the activation itself
  EXPECT_EQ(inits.count(), 1u);
  EXPECT_EQ(asks(), 0);
  EXPECT_TRUE(PelnorManager::defaultManager().hasCallAtt());
}

TEST_F(LaunchTest, ActivationWhileClosedRestartsTheCount) {
  bundle.info({});
  platform::TrackingManager::shared().setAnswers(zeros(40));
  launch();
  advance(7);  // asks at 0, 3, 6
  // The first series asked at 0, 3 and 6.
  EXPECT_EQ(PelnorManager::defaultManager().attCount(), 3);
  platform::Application::shared().resignActive();
  platform::Application::shared().becomeActive();
  advance(0);
  // The new activation asks at once (t = 7), the fourth ask overall.
  EXPECT_EQ(asks(), 4);
  EXPECT_EQ(PelnorManager::defaultManager().attCount(), 1);  // a new series
  // Eleven undetermined answers counted from the restart (both pending
  // series keep asking every 3 s) settle it; without the restart the count
  // would have reached eleven sooner.
  advance(14.9);  // t = 21.9
  // From the restart at t = 7 the count is 1. The old series' asks at 9, 12, 15, 18 and 21 and the
  // new series' asks at 10, 13, 16 and 19 bring it to 10; the new series' ask at 22 is the
  // eleventh.
  EXPECT_FALSE(PelnorManager::defaultManager().hasCallAtt());
  EXPECT_EQ(PelnorManager::defaultManager().attCount(), 10);
  advance(0.1);  // t = 22
  EXPECT_TRUE(PelnorManager::defaultManager().hasCallAtt());
}

// Two answers are scripted, but the activation after the gate opened asks nothing, so only the
// first is used.
TEST_F(LaunchTest, ActivationAfterTheGateOpenedAsksNothing) {
  bundle.info({});
  platform::TrackingManager::shared().setAnswers(answers({3, 3}));
  launch();
  advance(1);
  platform::Application::shared().resignActive();
  platform::Application::shared().becomeActive();
  advance(1);
  EXPECT_EQ(asks(), 1);
}

TEST_F(LaunchTest, EveryActivationStartsAppsFlyerAndFacebookEvents) {
  bundle.info({});
  platform::TrackingManager::shared().setAnswers(answers({3}));
  launch();
  advance(1);
  auto& app = platform::Application::shared();
  app.resignActive();
  app.becomeActive();
  app.enterBackground();
  app.enterForeground();
  app.becomeActive();
  // Three activations: the one after launch, one after resignActive, and one after returning from
  // the background.
  EXPECT_EQ(platform::services::AppsFlyerLib::shared().startCount(), 3);
  EXPECT_EQ(CallLog::shared().count("Facebook", "activateApp"), 3u);
  // The first activation came before the first launch hook (at 0.2 s).
  EXPECT_TRUE(platform::services::FacebookControls::usedBeforeLaunchHook());
  // The tracking answer may reach Facebook first; the activation still comes
  // before the launch hook's didFinishLaunching.
  const auto names = CallLog::shared().names("Facebook");
  const auto activate = std::find(names.begin(), names.end(), "Facebook.activateApp");
  const auto launched = std::find(names.begin(), names.end(), "Facebook.didFinishLaunching");
  ASSERT_NE(activate, names.end());
  EXPECT_LT(activate, launched) << ::testing::PrintToString(names);
}

// With answer-zero-when-inactive on, an ask made while inactive is answered NotDetermined at once
// and leaves the scripted answers untouched. The re-ask at 3 s therefore counts as a second ask
// with one script entry left, and the activation at 3.5 s starts a new series whose ask takes the
// 3 and opens the gate.
TEST_F(LaunchTest, AskWhileInactiveIsAnsweredUndeterminedAtOnce) {
  bundle.info({});
  auto& tracking = platform::TrackingManager::shared();
  tracking.setAnswerZeroWhenNotActive(true);
  tracking.setAnswers(answers({0, 3}));
  launch();
  advance(1);  // asked at 0 (undetermined)
  platform::Application::shared().resignActive();
  advance(2.5);  // the re-ask at 3 comes while inactive
  EXPECT_EQ(asks(), 2);
  EXPECT_EQ(PelnorManager::defaultManager().attCount(), 2);
  EXPECT_EQ(tracking.scriptedAnswersLeft(), 1u);
  platform::Application::shared().becomeActive();  // t = 3.5: a new series, answered 3
  advance(0);
  EXPECT_EQ(asks(), 3);
  EXPECT_TRUE(PelnorManager::defaultManager().hasCallAtt());
}

}  // namespace
}  // namespace startup_test
