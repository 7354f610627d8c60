// The manager's operations before and after a login: what each logs, what
// it returns and which screen hand-over it reaches; the login entry's choice
// between the consent screen and the login screen; the switches.
#include <gtest/gtest.h>

#include <functional>

#include "net_fixture.h"
#include "platform/foundation/io_queue.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/apps_flyer.h"
#include "platform/services/call_log.h"
#include "sdk/core/config/orvels_message.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/session/data_tool.h"
#include "sdk/core/session/game_role_info.h"
#include "sdk/core/session/user.h"
#include "sdk/include/virnel_login_kit.h"
#include "tests/support/recording_hand_overs.h"
#include "tests/support/scripted_transport.h"

namespace {

using platform::Dictionary;
using platform::Value;
using sdk::PelnorManager;
using Names = std::vector<std::string>;

// The recording fakes of the hand-overs, installed by the fixture.
test_support::RecordingHandOvers& fakes() {
  // One recording instance for the whole process, built on the first call and reached by every
  // test through this accessor, so each test must clear its calls before it checks them.
  static auto* handOvers = new test_support::RecordingHandOvers();
  return *handOvers;
}

// Names of the hand-over calls recorded since the last clear, in the order they were made.
Names seamCalls() {
  return fakes().calls.names();
}

// Builds a role record with only its role id set; the other fields keep their defaults.
sdk::GameRoleInfo roleNamed(const char* id) {
  sdk::GameRoleInfo role;
  const Value value(id);
  role.setGame_role_id(&value);
  return role;
}

// One operation: what it logs on entry, what it logs when it refuses, what
// it returns (null for nothing), and the hand-overs it reaches with a user.
struct Row {
  // Matched as a substring of the first captured line; the refusal text is matched against the
  // second.
  const char* entryLog;
  const char* refusalLog;
  std::function<Value()> call;
  Value refusedResult;
  Value loggedInResult;
  // Compared for equality with the whole ordered list of recorded calls, so an extra or reordered
  // call fails the row.
  Names handOvers;
};

// Operations that return nothing use the comma operator to yield an empty Value, so every row can
// compare a result. The user centre row shows a refused result that differs from the logged-in
// one: 92 before a login, 0 after it.
const Row kRows[] = {
    {"call:+[PelnorManager bindAccountType:]", "+[PelnorManager bindAccountType:]notlogin",
     [] { return PelnorManager::bindAccountType(1), Value(); }, Value(), Value(),
     Names{"definesPresentationContext", "centerVCOnBindEmail"}},
    {"call:+[PelnorManager unbindAccount:]", "+[PelnorManager unbindAccount:]notlogin",
     [] { return PelnorManager::unbindAccount(1), Value(); }, Value(), Value(),
     Names{"definesPresentationContext", "showAlert"}},
    {"call:+[PelnorManager getUserBindInfo]", "+[PelnorManager getUserBindInfo]notlogin",
     [] { return Value(PelnorManager::getUserBindInfo()); }, Value(Dictionary{}),
     Value(Dictionary{{"USERCENTER_TYPE_EMAIl", false}}), Names{}},
    {"call+[PelnorManager userCenter]", "+[PelnorManager userCenter]notlogin",
     [] { return Value(PelnorManager::userCenter()); }, Value(92), Value(0), Names{"userCenter"}},
    {"call+[PelnorManager bandAccount]", "+[PelnorManager bandAccount]notlogin",
     [] { return PelnorManager::bandAccount(), Value(); }, Value(), Value(), Names{"userCenter"}},
    {"call:+[PelnorManager showFloatButtonIsLeft:buttonOriginalY:]",
     "+[PelnorManager showFloatButtonIsLeft:buttonOriginalY:]notlogin",
     [] { return PelnorManager::showFloatButtonIsLeft(false, 160.0), Value(); }, Value(), Value(),
     Names{"showFloatButton"}},
    {"call:+[PelnorManager accountDeletion]", "+[PelnorManager accountDeletion]notlogin",
     [] { return PelnorManager::accountDeletion(), Value(); }, Value(), Value(),
     Names{"showAccountDeletionView"}},
    {"call:+[PelnorManager createIAPOrderWithParam:]",
     "+[PelnorManager createIAPOrderWithParam:]:notlogin",
     [] { return PelnorManager::createIAPOrderWithParam(nullptr), Value(); }, Value(), Value(),
     Names{"goumaiWithParamet"}},
    {"call+[PelnorManager logout]", "+[PelnorManager logout]notlogin",
     [] { return PelnorManager::logout(), Value(); }, Value(), Value(),
     Names{"dismissMenu", "dissmissWindow"}},
};

// Runs every operation against recording fakes and a scripted transport; no real screen or network
// is reached.
class ManagerOperations : public ::testing::Test {
 protected:
  // The order matters: the bundle and fakes must exist before the helper and manager are created,
  // and the queued writes must land before the calls are cleared.
  void SetUp() override {
    sdk::testing::installMainBundle({}, {});
    fakes().install();
    // No request of these tests reaches a network.
    sdk::OrvelsNetManager::sharedInstance().setTransport(transport);
    sdk::TolvennCallbackHelper::sharedInstance();  // and the manager, as at start-up
    // Start-up's queued writes (the device id) log when they land: before the
    // tests capture the log.
    platform::IoQueue::shared().flush();
    // Drops the calls made during start-up so only the test's own calls are compared.
    fakes().calls.clear();
  }
  void TearDown() override {
    PelnorManager::defaultManager().endTimer();  // a login starts the online report
    // Lets work the test queued finish while the scripted transport is still installed, before it
    // is removed on the next line.
    platform::Scheduler::shared().settle();
    sdk::OrvelsNetManager::sharedInstance().setTransport(nullptr);
  }

  // A fresh transport for each test, because gtest builds a new fixture object per test.
  std::shared_ptr<test_support::ScriptedTransport> transport =
      std::make_shared<test_support::ScriptedTransport>();

  // Sets a current user directly, with no login request, so the manager treats the session as
  // logged in. Its uid "g-1" and token "t-1" are the values the reader test expects back.
  static void logInAGuest() {
    auto guest = std::make_shared<sdk::CurUserModel>();
    guest->setUid("g-1");
    guest->setIsGuest(true);
    guest->setToken("t-1");
    guest->setAccount("");
    sdk::User::sharedInstance().updateCurrentUser(guest);
  }
};

// A capture is opened per row, so its lines hold only that one call: exactly the entry line and
// then the refusal line, with no hand-over reached.
TEST_F(ManagerOperations, BeforeLoginEachOperationOnlyLogsItsRefusal) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.entryLog);
    fakes().calls.clear();
    platform::LogCapture log;
    EXPECT_EQ(row.call(), row.refusedResult);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(row.entryLog), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(row.refusalLog), std::string::npos) << lines[1];
    EXPECT_TRUE(seamCalls().empty());
  }
}

// With a user, the refusal text must not appear and the recorded calls must equal the row's list
// exactly.
TEST_F(ManagerOperations, WithAUserEachOperationReachesItsHandOver) {
  logInAGuest();
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.entryLog);
    fakes().calls.clear();
    platform::LogCapture log;
    EXPECT_EQ(row.call(), row.loggedInResult);
    EXPECT_TRUE(log.contains(row.entryLog));
    EXPECT_FALSE(log.contains("notlogin"));
    EXPECT_EQ(seamCalls(), row.handOvers);
  }
}

// Before the first login the readers return empty or false values; after it they read the current
// user set by the helper.
TEST_F(ManagerOperations, ReadersBeforeAndAfterLogin) {
  platform::LogCapture log;
  EXPECT_FALSE(sdk::VirnelLoginKit::userID());
  EXPECT_EQ(sdk::VirnelLoginKit::getUserAccount(), "");
  EXPECT_EQ(sdk::VirnelLoginKit::getUserToken(), "");
  EXPECT_FALSE(sdk::VirnelLoginKit::isUserGuest());
  EXPECT_FALSE(sdk::VirnelLoginKit::isNewUser());
  EXPECT_TRUE(log.lines().empty());  // simple readers log nothing

  logInAGuest();
  auto current = sdk::User::sharedInstance().currentUser();
  current->setAuthToken("session-token");
  EXPECT_EQ(sdk::VirnelLoginKit::userID(), "g-1");
  EXPECT_EQ(sdk::VirnelLoginKit::getUserToken(), "t-1");  // the account token, not the session
  EXPECT_TRUE(sdk::VirnelLoginKit::isUserGuest());

  current->setIsBindEmail(true);
  // The bind info follows the user's email-bind flag, here switched to true after the login.
  EXPECT_EQ(sdk::VirnelLoginKit::getUserBindInfo(), (Dictionary{{"USERCENTER_TYPE_EMAIl", true}}));
}

// Only type 1 acts: binding logs that nothing was shown and unbinding raises one alert. Types 2
// and 0 each still reach the presentation-context hand-over but show nothing, so the alert count
// stays at one.
TEST_F(ManagerOperations, BindingEntriesOnlyActOnTypeOne) {
  logInAGuest();
  platform::LogCapture log;
  PelnorManager::bindAccountType(1);
  EXPECT_TRUE(log.contains("nothing was shown"));
  PelnorManager::unbindAccount(1);
  const std::vector<sdk::AlertRequest> alerts = fakes().alerts->alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Message");
  EXPECT_EQ(alerts[0].message, " You Will Not Be Able To Unbind After This.");
  EXPECT_EQ(alerts[0].button, "OK");

  fakes().calls.clear();
  PelnorManager::bindAccountType(2);
  PelnorManager::unbindAccount(0);
  EXPECT_EQ(seamCalls(), (Names{"definesPresentationContext", "definesPresentationContext"}));
  EXPECT_EQ(fakes().alerts->alerts().size(), 1u);
}

// The refusal is logged, yet the shared role record still takes the reported id.
TEST_F(ManagerOperations, RoleReportWithoutAUserStillUpdatesTheSharedRecord) {
  platform::LogCapture log;
  PelnorManager::setRoleInfo(roleNamed("hero-9"));
  EXPECT_TRUE(log.contains("call+[PelnorManager setRoleInfo:]"));
  EXPECT_TRUE(log.contains("+[PelnorManager setRoleInfo:]notlogin"));
  EXPECT_EQ(sdk::DataTool::sharedInstance().sharedGameRolInfo().game_role_id(), "hero-9");
}

// Unlike the table's operations, dismissing the menu reaches its hand-over with no user set.
TEST_F(ManagerOperations, DismissMenuNeedsNoUser) {
  platform::LogCapture log;
  PelnorManager::dismissMenu();
  EXPECT_TRUE(log.contains("call:+[PelnorManager dismissMenu]"));
  EXPECT_EQ(seamCalls(), (Names{"dismissMenu"}));
}

// The consent screen is chosen only when the style list's tip is true and the user has not yet
// accepted it; an absent or false tip, or an acceptance, leads to the login screen.
TEST_F(ManagerOperations, LoginEntryChoosesConsentOrLoginScreen) {
  struct Case {
    std::optional<bool> styleTip;  // "privacyPolicyTip" of the style list
    bool accepted;                 // user defaults "PrivacyPolicyTip"
    const char* screen;
  };
  const Case cases[] = {
      {std::nullopt, false, "login"},
      {false, false, "login"},
      {true, false, "showPrivacyPolicyTip"},
      {true, true, "login"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + (c.accepted ? " accepted" : ""));
    Dictionary style;
    if (c.styleTip) style.set("privacyPolicyTip", *c.styleTip);
    // The bundle is reinstalled for each case so the style of the previous case does not carry
    // over.
    sdk::testing::installMainBundle({}, style);
    platform::UserDefaults::standard().setBool("PrivacyPolicyTip", c.accepted);
    fakes().calls.clear();
    sdk::VirnelLoginKit::loginWithMenuShow(true);
    // The menu flag is always set first, then exactly one screen is shown.
    EXPECT_EQ(seamCalls(), (Names{"setIsMuDisPlay", c.screen}));
    EXPECT_TRUE(fakes().screens->isMuDisPlay());
  }
}

// The login notification is posted on the calling thread: the observer runs on the spawned thread,
// not the test's thread.
TEST_F(ManagerOperations, LoginEntryWhileLoggedInAnnouncesTheLoginOnTheCallersThread) {
  logInAGuest();
  std::vector<std::thread::id> heard;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      sdk::kConstLogin,
      [&](const platform::Notification&) { heard.push_back(std::this_thread::get_id()); });
  platform::LogCapture log;
  fakes().calls.clear();
  std::thread game([] { sdk::VirnelLoginKit::loginWithMenuShow(true); });
  game.join();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NE(heard[0], std::this_thread::get_id());
  EXPECT_TRUE(log.contains("已经登录"));
  EXPECT_EQ(seamCalls(), Names{});  // no screen, no menu flag change
}

TEST_F(ManagerOperations, Switches) {
  struct Case {
    unsigned mask;
    int result;
  };
  // Masks 2 and 24 are accepted (result 0) and each reaches one hand-over; 0, 8, 16, 26 and 30 are
  // refused (result 1) and reach none, so 26 fails even though it contains 24 and 2.
  for (const Case c :
       {Case{2, 0}, Case{24, 0}, Case{0, 1}, Case{8, 1}, Case{16, 1}, Case{26, 1}, Case{30, 1}}) {
    fakes().calls.clear();
    EXPECT_EQ(PelnorManager::setPlatformOrientation(c.mask), c.result) << c.mask;
    EXPECT_EQ(seamCalls().size(), c.result == 0 ? 1u : 0u) << c.mask;
  }
  // Each of these three switches is checked through the state it leaves in the screens fake, the
  // message settings or user defaults.
  sdk::VirnelLoginKit::setNeedAutoLogin(false);
  EXPECT_FALSE(fakes().screens->needAutoLogin());
  PelnorManager::facebukLoginEnable(false);
  EXPECT_FALSE(sdk::OrvelsMessage::sharedInstance().facebukLoginEnabled());
  sdk::VirnelLoginKit::guestBingTipDisable(true);
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("IgoreGuestTip"));
  // Accepted and logged; nothing else changes.
  platform::LogCapture log;
  fakes().calls.clear();
  sdk::VirnelLoginKit::setUserCenterTextIsHidden(true);
  sdk::VirnelLoginKit::setBindAccountTextIsHidden(false);
  // The exact log is compared, so these two setters must write one line each and nothing more.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"setUserCenterTextIsHidden:1 (no effect)",
                                                   "setBindAccountTextIsHidden:0 (no effect)"}));
  EXPECT_EQ(seamCalls(), Names{});
}

// Each of the three entry points makes two calls, AppsFlyer first and then Facebook, giving six
// calls in that order.
TEST_F(ManagerOperations, OpenedUrlsAndActivitiesGoToAppsFlyerThenFacebook) {
  using platform::services::CallLog;
  auto& app = platform::Application::shared();
  CallLog::shared().clear();
  sdk::VirnelLoginKit::application(app, "fb123://authorize", Dictionary{{"source", "x"}});
  sdk::VirnelLoginKit::application(app, "af://open", "com.example.mail", Value("note"));
  PelnorManager::application(app, Dictionary{{"webpageURL", "https://velmora.example/link"}},
                             nullptr);
  EXPECT_EQ(CallLog::shared().names(),
            (Names{"AppsFlyer.handleOpenUrl", "Facebook.openURL", "AppsFlyer.handleOpenURL",
                   "Facebook.openURL", "AppsFlyer.continueUserActivity", "Facebook.openURL"}));
  // Index 1 is the first Facebook call, carrying the URL together with the options passed in.
  EXPECT_EQ(
      CallLog::shared().calls()[1].args,
      Value(Dictionary{{"url", "fb123://authorize"}, {"options", Dictionary{{"source", "x"}}}}));
  EXPECT_EQ(CallLog::shared().calls()[3].args,
            Value(Dictionary{{"url", "af://open"},
                             {"sourceApplication", "com.example.mail"},
                             {"annotation", "note"}}));
  // For a user activity the webpage URL is forwarded as the URL with empty options.
  EXPECT_EQ(CallLog::shared().calls()[5].args,
            Value(Dictionary{{"url", "https://velmora.example/link"}, {"options", Dictionary{}}}));
}

// The restoration handler given to the manager reaches AppsFlyer, which passes the restored
// objects back unchanged.
TEST_F(ManagerOperations, UserActivityHandsAppsFlyerTheRestorationHandler) {
  auto& appsFlyer = platform::services::AppsFlyerLib::shared();
  std::vector<platform::Array> restored;
  PelnorManager::application(platform::Application::shared(),
                             Dictionary{{"webpageURL", "https://velmora.example/link"}},
                             [&](const platform::Array& objects) { restored.push_back(objects); });
  ASSERT_TRUE(appsFlyer.invokeRestorationHandler({Value("restorable")}));
  EXPECT_EQ(restored, (std::vector<platform::Array>{{Value("restorable")}}));

  // Without a handler there is nothing to call.
  PelnorManager::application(platform::Application::shared(),
                             Dictionary{{"webpageURL", "https://velmora.example/link"}}, nullptr);
  // After a call with no handler, AppsFlyer has nothing to invoke and reports false.
  EXPECT_FALSE(appsFlyer.invokeRestorationHandler({}));
}

TEST_F(ManagerOperations, NationCodeBeforeAnyInitSuccess) {
  const Dictionary nation = sdk::VirnelLoginKit::getNationCode();
  EXPECT_EQ(platform::describe(nation.get("ip")), "0.0.0.0");
  EXPECT_EQ(platform::describe(nation.get("ipCountryCode")), "");
}

}  // namespace
