// Event forwarding: the routing of the game's events through "events.csv"
// and the host's switches, the direct service operations, the Adjust start
// and delegate, and the integration check (sent only with "isDebug" true).
#include "sdk/core/events/event_forwarding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>

#include "net_fixture.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/services/adjust.h"
#include "platform/services/apps_flyer.h"
#include "platform/services/call_log.h"
#include "sdk/core/events/event_manager.h"
#include "sdk/core/session/data_tool.h"
#include "sdk/core/session/user.h"

namespace {

using platform::Dictionary;
using platform::Value;
using platform::services::Adjust;
using platform::services::CallLog;
using sdk::EventForwarding;
using sdk::EventManager;
using Names = std::vector<std::string>;

// Request path of the integration check; the request count and the journal entries are both looked
// up by it.
constexpr const char* kCheckPath = "labs/third-party-integration";

// Reads tests/fixtures/events.csv under SDK_SOURCE_DIR, or under the working directory when that
// variable is unset. A missing file fails the current test through EXPECT_TRUE but still returns
// an empty string, so the caller goes on.
std::string fixtureText() {
  const char* source = std::getenv("SDK_SOURCE_DIR");
  const auto path = std::filesystem::path(source ? source : ".") / "tests/fixtures/events.csv";
  auto text = platform::FileManager::stringWithContentsOfFile(path);
  EXPECT_TRUE(text) << "missing fixture " << path;
  return text.value_or("");
}

// The host bundle: Info.plist, an optional events.csv, and a style list whose
// "mainurl" is given (empty when no service runs).
void installHost(const Dictionary& info, bool withTable, const std::string& mainUrl = "") {
  // installMainBundle writes Info.plist and the style list and returns the bundle root. events.csv
  // is then written or removed there, so the table always matches withTable for this call.
  const auto root = sdk::testing::installMainBundle(info, Dictionary{{"mainurl", Value(mainUrl)}});
  const auto table = root / "events.csv";
  if (withTable) {
    // ASSERT_TRUE inside a void helper returns only from the helper, not from the calling test.
    ASSERT_TRUE(platform::FileManager::writeAtomically(table, platform::toBytes(fixtureText())));
  } else {
    platform::FileManager::removeItem(table);
  }
}

// Sets all three Info.plist switches explicitly, so no routing case depends on a switch's default.
Dictionary switches(bool adjust, bool firebase, bool facebook) {
  return Dictionary{{"adjustEventsEnabled", Value(adjust)},
                    {"firebaseEventsEnabled", Value(firebase)},
                    {"facebookEventsEnabled", Value(facebook)}};
}

// The stage value is the integer 7, which shows whether a service receives it as a number
// (Firebase, Facebook) or as the text "7" (Adjust callback parameters).
const Dictionary kParams{{"stage", Value(7)}};

// ---- routing through the table -------------------------------------------------

struct RouteCase {
  bool adjust, firebase, facebook;
  const char* key;
  Names expected;
};

// Each row installs a fresh bundle with its switches, builds a new manager and clears the call
// log, then expects exactly the services called, in the order Adjust, Firebase, Facebook. level_up
// reaches every enabled service. open_shop reaches only Firebase, and nothing when Firebase is
// off. An unknown key reaches none.
TEST(EventForwarding, TrackEventRoutingTable) {
  const RouteCase cases[] = {
      {true,
       true,
       true,
       "level_up",
       {"Adjust.trackEvent", "Firebase.logEvent", "Facebook.logEvent"}},
      {false, true, true, "level_up", {"Firebase.logEvent", "Facebook.logEvent"}},
      {true, false, true, "level_up", {"Adjust.trackEvent", "Facebook.logEvent"}},
      {true, true, false, "level_up", {"Adjust.trackEvent", "Firebase.logEvent"}},
      {false, false, true, "level_up", {"Facebook.logEvent"}},
      {false, true, false, "level_up", {"Firebase.logEvent"}},
      {true, false, false, "level_up", {"Adjust.trackEvent"}},
      {false, false, false, "level_up", {}},
      {true, true, true, "open_shop", {"Firebase.logEvent"}},
      {true, false, true, "open_shop", {}},
      {true, true, true, "unknown_key", {}},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " adjust=" + std::to_string(c.adjust) + " firebase=" +
                 std::to_string(c.firebase) + " facebook=" + std::to_string(c.facebook));
    installHost(switches(c.adjust, c.firebase, c.facebook), true);
    // The manager is built after installHost so that it reads this row's Info.plist and table.
    const EventManager manager;
    CallLog::shared().clear();
    EventForwarding::trackEvent(&manager, c.key, kParams);
    EXPECT_EQ(CallLog::shared().names(), c.expected);
  }
}

TEST(EventForwarding, TrackEventSendsTheTableNames) {
  // No switches are given, so all three services are on. Each service resolves level_up through
  // its own table entry: Adjust gets the token k2x9ab, Firebase keeps level_up and Facebook gets
  // fb_mobile_level_achieved.
  installHost({}, true);
  const EventManager manager;
  CallLog::shared().clear();
  EventForwarding::trackEvent(&manager, "level_up", kParams);

  const auto adjust = CallLog::shared().last("Adjust", "trackEvent");
  ASSERT_TRUE(adjust);
  EXPECT_EQ(*adjust->args.get("eventToken"), Value("k2x9ab"));
  EXPECT_EQ(*adjust->args.get("callbackParameters"), Value(Dictionary{}));  // no parameters, no uid
  EXPECT_EQ(CallLog::shared().last("Firebase", "logEvent")->args,
            Value(Dictionary{{"name", Value("level_up")}, {"parameters", Value(kParams)}}));
  EXPECT_EQ(CallLog::shared().last("Facebook", "logEvent")->args,
            Value(Dictionary{{"name", Value("fb_mobile_level_achieved")},
                             {"parameters", Value(kParams)}}));
}

// Adjust and Facebook are on and Firebase is off, so the missing key is looked up and logged
// twice; a disabled service does no lookup.
TEST(EventForwarding, UnknownKeyLogsOncePerEnabledService) {
  installHost(switches(true, false, true), true);
  const EventManager manager;
  platform::LogCapture log;
  EventForwarding::trackEvent(&manager, "unknown_key", std::nullopt);
  EXPECT_EQ(log.count("Event key not found"), 2u);
}

// Without events.csv the manager logs the missing file, each of the three enabled services logs a
// failed lookup, and no service is called.
TEST(EventForwarding, WithoutTheTableTrackEventOnlyLogs) {
  installHost({}, false);
  platform::LogCapture log;
  const EventManager manager;
  CallLog::shared().clear();
  EventForwarding::trackEvent(&manager, "level_up", kParams);
  EXPECT_TRUE(CallLog::shared().names().empty());
  EXPECT_TRUE(log.contains("Events CSV file not found"));
  EXPECT_EQ(log.count("Event key not found"), 3u);
}

// A null manager stops both tracking paths before any service is reached.
TEST(EventForwarding, WithoutSwitchboardNothingIsSent) {
  CallLog::shared().clear();
  EventForwarding::trackEvent(nullptr, "level_up", kParams);
  EventForwarding::trackPurchaseEvent(nullptr, "gem.pack", 4.99f, "USD", kParams);
  EXPECT_TRUE(CallLog::shared().names().empty());
}

struct PurchaseCase {
  const char* name;
  bool adjust, firebase, facebook, token;
  Names expected;
};

// Purchase routing does not use the table. Adjust needs both its switch and adjustPurchaseToken,
// while Firebase and Facebook need only their switches.
TEST(EventForwarding, TrackPurchaseEventTable) {
  const PurchaseCase cases[] = {
      {"all on with token",
       true,
       true,
       true,
       true,
       {"Adjust.trackEvent", "Firebase.logEvent", "Facebook.logEvent"}},
      {"no token: no Adjust", true, true, true, false, {"Firebase.logEvent", "Facebook.logEvent"}},
      {"Adjust off", false, true, true, true, {"Firebase.logEvent", "Facebook.logEvent"}},
      {"Firebase off", true, false, true, true, {"Adjust.trackEvent", "Facebook.logEvent"}},
      {"Facebook off", true, true, false, true, {"Adjust.trackEvent", "Firebase.logEvent"}},
      {"all off", false, false, false, true, {}},
  };
  for (const PurchaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Dictionary info = switches(c.adjust, c.firebase, c.facebook);
    if (c.token) info.set("adjustPurchaseToken", "p9q8r7");
    installHost(info, false);  // the purchase event needs no table
    const EventManager manager;
    CallLog::shared().clear();
    EventForwarding::trackPurchaseEvent(&manager, "gem.pack", 4.99f, "USD", kParams);
    EXPECT_EQ(CallLog::shared().names(), c.expected);
  }
}

// Only the token is set, so every switch defaults on. The float 2.5 arrives as the double 2.5,
// Adjust callback parameters turn 7 into "7", and Firebase gets the fixed name purchase. Facebook
// gets an initiated-checkout event with the product id as fb_content_id, one item and the
// currency.
TEST(EventForwarding, PurchaseEventArguments) {
  installHost({{"adjustPurchaseToken", Value("p9q8r7")}}, false);
  const EventManager manager;
  CallLog::shared().clear();
  EventForwarding::trackPurchaseEvent(&manager, "gem.pack", 2.5f, "EUR", kParams);

  const auto adjust = CallLog::shared().last("Adjust", "trackEvent")->args;
  EXPECT_EQ(*adjust.get("eventToken"), Value("p9q8r7"));
  EXPECT_EQ(*adjust.get("revenue"), Value(2.5));
  EXPECT_EQ(*adjust.get("currency"), Value("EUR"));
  EXPECT_EQ(*adjust.get("callbackParameters"), Value(Dictionary{{"stage", Value("7")}}));
  EXPECT_EQ(CallLog::shared().last("Firebase", "logEvent")->args,
            Value(Dictionary{{"name", Value("purchase")}, {"parameters", Value(kParams)}}));
  EXPECT_EQ(
      CallLog::shared().last("Facebook", "logEvent")->args,
      Value(Dictionary{{"name", Value("fb_mobile_initiated_checkout")},
                       {"valueToSum", Value(2.5)},
                       {"parameters", Value(Dictionary{{"fb_content", Value("")},
                                                       {"fb_content_id", Value("gem.pack")},
                                                       {"fb_content_type", Value("fb_purchase")},
                                                       {"fb_num_items", Value(1)},
                                                       {"fb_payment_info_available", Value(true)},
                                                       {"fb_currency", Value("EUR")}})}}));
}

// ---- direct operations -----------------------------------------------------------

TEST(EventForwarding, DirectFacebookOperationsIgnoreTheSwitch) {
  // Facebook is switched off here, yet logEvent, logAchieveLevelEvent and logPurchase each still
  // call Facebook, so these direct operations do not read the switch.
  installHost(switches(true, true, false), false);
  CallLog::shared().clear();
  EventForwarding::logEvent("custom", 0, std::nullopt);
  EventForwarding::logAchieveLevelEvent("12");
  EventForwarding::logPurchase(1.0, "USD", std::nullopt);
  EXPECT_EQ(CallLog::shared().names(),
            (Names{"Facebook.logEvent", "Facebook.logEvent", "Facebook.logPurchase"}));
}

struct FacebookCase {
  const char* name;
  double value;
  std::optional<Dictionary> params;
  Dictionary expected;
};

// A value of 0 leaves valueToSum out, and parameters appear only when given, so the four rows
// cover each combination. After the rows, a missing event name sends nothing and only logs.
TEST(EventForwarding, FacebookCustomEventForms) {
  const FacebookCase cases[] = {
      {"plain", 0, std::nullopt, {{"name", Value("e")}}},
      {"value", 3, std::nullopt, {{"name", Value("e")}, {"valueToSum", Value(3.0)}}},
      {"parameters", 0, kParams, {{"name", Value("e")}, {"parameters", Value(kParams)}}},
      {"both",
       3,
       kParams,
       {{"name", Value("e")}, {"valueToSum", Value(3.0)}, {"parameters", Value(kParams)}}},
  };
  for (const FacebookCase& c : cases) {
    SCOPED_TRACE(c.name);
    CallLog::shared().clear();
    EventForwarding::logEvent("e", c.value, c.params);
    ASSERT_EQ(CallLog::shared().names(), (Names{"Facebook.logEvent"}));
    EXPECT_EQ(CallLog::shared().last("Facebook", "logEvent")->args, Value(c.expected));
  }
  CallLog::shared().clear();
  platform::LogCapture log;
  EventForwarding::logEvent(std::nullopt, 3, kParams);
  EXPECT_TRUE(CallLog::shared().names().empty());
  EXPECT_TRUE(log.contains("FB事件名为空"));
}

// No bundle is installed first. The four calls are logged in call order, and missing values are
// left out or defaulted: no second argument sends just level, no content gives fb_content "", and
// logTutorialBegin sends empty parameters.
TEST(EventForwarding, ConvenienceOperationsTolerateMissingValues) {
  CallLog::shared().clear();
  EventForwarding::logLevelUpWithLevel(Value(5), std::nullopt);
  EventForwarding::logCompleteTutorialEvent(std::nullopt, "c1", false);
  EventForwarding::logGetVirualCurrencyWithCurrencyName("gems", Value(10));
  EventForwarding::logTutorialBegin();
  const auto calls = CallLog::shared().calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(*calls[0].args.get("parameters"), Value(Dictionary{{"level", Value(5)}}));
  EXPECT_EQ(*calls[1].args.get("parameters"), Value(Dictionary{{"fb_content", Value("")},
                                                               {"fb_content_id", Value("c1")},
                                                               {"fb_success", Value(false)}}));
  EXPECT_EQ(*calls[2].args.get("name"), Value("earn_virtual_currency"));
  EXPECT_EQ(*calls[2].args.get("parameters"),
            Value(Dictionary{{"virtual_currency_name", Value("gems")}, {"value", Value(10)}}));
  EXPECT_EQ(*calls[3].args.get("parameters"), Value(Dictionary{}));
}

// adjLoginSuccess runs before any user is set, so its callback parameters are empty. After
// updateCurrentUser with uid u5, each later Adjust event carries uid. uid is appended after the
// caller's own keys, which keep their given order b, a.
TEST(EventForwarding, AdjustEventsCarryTheLoggedInUid) {
  CallLog::shared().clear();
  EventForwarding::adjLoginSuccess("t0");
  auto user = std::make_shared<sdk::CurUserModel>();
  user->setUid("u5");
  sdk::User::sharedInstance().updateCurrentUser(user);
  EventForwarding::adjCreateRoleDone("t1");
  EventForwarding::adjPurchaseFinish("t2", 1.5f, "USD",
                                     Dictionary{{"b", Value("2")}, {"a", Value(1)}});
  const auto calls = CallLog::shared().calls("Adjust");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(*calls[0].args.get("callbackParameters"), Value(Dictionary{}));
  EXPECT_EQ(*calls[1].args.get("callbackParameters"), Value(Dictionary{{"uid", Value("u5")}}));
  const Value& purchase = calls[2].args;
  EXPECT_EQ(purchase.get("callbackParameters")->asDictionary()->keys(), (Names{"b", "a", "uid"}));
  EXPECT_EQ(*purchase.get("revenue"), Value(1.5));
}

TEST(EventForwarding, RegistrationTokenGoesToDataTool) {
  // The registration token is kept by DataTool and read back through adjRegister.
  EventForwarding::adjustRegisterCompleted("reg-7");
  EXPECT_EQ(sdk::DataTool::sharedInstance().adjRegister(), "reg-7");
}

// The expected sequence puts start before setCurrencyCode and the ATT wait. The currency code left
// on the AppsFlyer client is USD.
TEST(EventForwarding, AppsFlyerSetUpOrder) {
  CallLog::shared().clear();
  EventForwarding::setAppsFlyerDevKey("dev", "id123", true, "");
  EXPECT_EQ(CallLog::shared().names("AppsFlyer"),
            (Names{"AppsFlyer.setAppsFlyerDevKey", "AppsFlyer.setAppleAppID",
                   "AppsFlyer.setUseReceiptValidationSandbox", "AppsFlyer.start",
                   "AppsFlyer.setCurrencyCode", "AppsFlyer.waitForATTUserAuthorization"}));
  EXPECT_EQ(platform::services::AppsFlyerLib::shared().currencyCode(), "USD");
}

TEST(EventForwarding, FirebaseConfiguration) {
  CallLog::shared().clear();
  // configFireBase makes these five Firebase calls in this order, and the user property it sets
  // has the value "NO".
  EventForwarding::configFireBase();
  EXPECT_EQ(CallLog::shared().names(),
            (Names{"Firebase.configure", "Firebase.setAutoInitEnabled", "Firebase.setDelegate",
                   "Firebase.setUserProperty", "Firebase.setAnalyticsCollectionEnabled"}));
  EXPECT_EQ(*CallLog::shared().last("Firebase", "setUserProperty")->args.get("value"), Value("NO"));
}

// ---- Adjust start and delegate ---------------------------------------------------

TEST(EventForwarding, AdjustWithoutTokenIsNeverStarted) {
  // Info.plist has no sdkInitAdjustToken, so the missing token is logged, mode 0 logs sandbox, and
  // Adjust is never started. A later event therefore reaches an unstarted client, and the
  // attribution callback never runs.
  installHost({}, false);
  platform::LogCapture log;
  bool called = false;
  EventForwarding::adjInitWithAppToken(0, [&](const Dictionary&) { called = true; });
  EXPECT_TRUE(log.contains("Adjust App Token :adjust token not found"));
  EXPECT_TRUE(log.contains("AdjustInit:sandbox"));
  EXPECT_FALSE(Adjust::isStarted());
  EventForwarding::adjTrackEventWithToken("e1");  // goes to an unstarted client
  EXPECT_EQ(CallLog::shared().last("Adjust", "trackEvent")->note, "not started");
  EXPECT_FALSE(called);
}

// Mode 1 starts Adjust in production. The callback's writes are guarded by the mutex, and settle
// waits for the scheduler to deliver it. The dictionary has eight keys in a fixed order, and
// fields left unset such as campaign arrive as empty strings.
TEST(EventForwarding, AdjustStartAndAttribution) {
  installHost({{"sdkInitAdjustToken", Value("app-tok")}}, false);
  std::mutex mutex;
  std::optional<Dictionary> received;
  EventForwarding::adjInitWithAppToken(1, [&](const Dictionary& attribution) {
    std::lock_guard lock(mutex);
    received = attribution;
  });
  EXPECT_TRUE(Adjust::isStarted());
  EXPECT_EQ(Adjust::environment(), "production");
  platform::services::AdjustAttribution attribution;
  attribution.trackerToken = "tt";
  attribution.network = "net";
  Adjust::fireAttributionChanged(attribution);
  ASSERT_TRUE(platform::Scheduler::shared().settle());
  std::lock_guard lock(mutex);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->keys(), (Names{"trackerToken", "trackerName", "adid", "network", "campaign",
                                     "adgroup", "creative", "clickLabel"}));
  EXPECT_EQ(*received->get("trackerToken"), Value("tt"));
  EXPECT_EQ(*received->get("network"), Value("net"));
  EXPECT_EQ(*received->get("campaign"), Value(""));
}

// ---- integration check -----------------------------------------------------------

class EventIntegrationCheck : public sdk::testing::ServiceTest {
 protected:
  // Each check host gets a fixed bundle id, the table, and a mainurl pointing at the local service
  // so that checks reach it.
  void useInfo(Dictionary info) {
    info.set("CFBundleIdentifier", "com.velmora.tests");
    installHost(info, true, service.baseUrl());
  }
  // Pumps the scheduler until both the stored checks and the journal for kCheckPath hold at least
  // count entries. The result is whatever pumpUntil reports.
  bool waitForChecks(std::size_t count) {
    // The store and the journal are written at different moments of a request.
    return platform::Scheduler::shared().pumpUntil([&] {
      return service.integrationChecks().size() >= count &&
             service.journalFor(kCheckPath).size() >= count;
    });
  }
};

// Both an absent isDebug and an explicit false must send no check. The two events together log
// "Debug is 0" twice and "Debug is false" twice. settle then lets any pending work finish before
// the request count is checked.
TEST_F(EventIntegrationCheck, NotSentWithoutIsDebug) {
  for (const Dictionary& info : {Dictionary{}, Dictionary{{"isDebug", Value(false)}}}) {
    useInfo(info);
    platform::LogCapture log;
    EventForwarding::logAchieveLevelEvent("3");
    EventForwarding::logEventWithName("e", std::nullopt);
    EXPECT_EQ(log.count("Debug is 0"), 2u);
    EXPECT_EQ(log.count("Debug is false"), 2u);
  }
  ASSERT_TRUE(platform::Scheduler::shared().settle());
  EXPECT_EQ(service.requestCount(kCheckPath), 0u);
}

// With isDebug true, the two events produce two checks with the Facebook and Firebase slugs, each
// with success "true". The success log is pumped for separately, since the check can be stored
// before that log appears.
TEST_F(EventIntegrationCheck, SentWithIsDebugForEachService) {
  useInfo({{"isDebug", Value(true)}});
  platform::LogCapture log;
  EventForwarding::logAchieveLevelEvent("3");
  EventForwarding::logJoinGroupWithGroupId("g");
  ASSERT_TRUE(waitForChecks(2));
  // Requests are not serialised: they may arrive in either order.
  std::set<std::string> slugs;
  for (const auto& check : service.integrationChecks()) {
    slugs.insert(check.slug);
    EXPECT_EQ(check.success, "true");
  }
  EXPECT_EQ(slugs, (std::set<std::string>{"facebook-data-tracking", "firebase-data-tracking"}));
  EXPECT_TRUE(
      platform::Scheduler::shared().pumpUntil([&] { return log.count("Checker Success") >= 2; }));
  EXPECT_TRUE(log.contains("Debug is 1"));
}

// The token is present, so mode 0 starts Adjust. The scripted failure yields a check with success
// "false" carrying the event token and Adjust's message. After the outcome is switched, the second
// event adds a successful check as the second entry.
TEST_F(EventIntegrationCheck, FailedAdjustEventReportsFailure) {
  useInfo({{"isDebug", Value(true)}, {"sdkInitAdjustToken", Value("app-tok")}});
  EventForwarding::adjInitWithAppToken(0, nullptr);
  Adjust::setEventOutcome(false, "bad event token");
  EventForwarding::adjTrackEventWithToken("e1");
  ASSERT_TRUE(waitForChecks(1));
  const auto check = service.integrationChecks().front();
  EXPECT_EQ(check.slug, "adjust-data-tracking");
  EXPECT_EQ(check.success, "false");
  const auto entry = service.journalFor(kCheckPath).front();
  EXPECT_EQ(entry.text("token"), "e1");
  EXPECT_EQ(entry.text("message"), "bad event token");

  Adjust::setEventOutcome(true, "Event tracked");
  EventForwarding::adjTrackEventWithToken("e2");
  ASSERT_TRUE(waitForChecks(2));
  EXPECT_EQ(service.integrationChecks()[1].success, "true");
}

TEST_F(EventIntegrationCheck, RefusedCheckIsLogged) {
  useInfo({{"isDebug", Value(true)}});
  // The scripted fault makes the service close the connection on the check path, so the request
  // fails and only the failure message is logged.
  service.scriptFault(kCheckPath, dev_service::Fault{dev_service::FaultKind::CloseConnection, 2});
  platform::LogCapture log;
  EventForwarding::eventChecker(true, "special-button");
  EXPECT_TRUE(
      platform::Scheduler::shared().pumpUntil([&] { return log.contains("Checker Failed "); }));
  EXPECT_FALSE(log.contains("Checker Success"));
}

}  // namespace
