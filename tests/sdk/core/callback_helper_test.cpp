// The callback helper: which of the game's methods it calls for each
// notification ("responds to" through the optional-method interfaces), the
// account type, weak objects, the init-success sequence before the hub's
// receipt upload, the floating button after a login opened with the menu
// flag, and the manager observing logins and logouts before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "manager_fixture.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/call_log.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"

namespace manager_test {
namespace {

using platform::Dictionary;
using platform::Value;
using platform::services::CallLog;
using Names = std::vector<std::string>;

// Login objects implementing different sets of methods; each records into
// `calls`.
struct Recorder {
  // Entries appear in the order the helper invoked the object's methods, and the tests compare
  // whole vectors, so both the order and the number of calls are checked.
  Names calls;
};

// Implements only the required login methods. Each entry records the method name, uid and type but
// not the token, so the expected strings in the binding table carry no token.
class PlainLogin : public sdk::VirnelLoginCallback {
 public:
  // Holds the recorder by reference, so the fixture's recorder must outlive every object built on
  // it.
  explicit PlainLogin(Recorder& r) : r_(r) {}
  void bindUid(const std::string& uid, const std::string&, long long type) override {
    r_.calls.push_back("bindUid " + uid + " " + std::to_string(type));
  }
  void unBindUid(const std::string& uid, const std::string&, long long type) override {
    r_.calls.push_back("unBindUid " + uid + " " + std::to_string(type));
  }
  void userLogout() override { r_.calls.push_back("userLogout"); }

 protected:
  Recorder& r_;
};

// Adds the three-argument login interface. The helper calls loginUid with a type only when the
// object also derives from that interface.
class TypedLoginOnly : public PlainLogin, public sdk::VirnelLoginUidTokenTypeCallback {
 public:
  using PlainLogin::PlainLogin;
  void loginUid(const std::string& uid, const std::string& token, long long type) override {
    r_.calls.push_back("loginUid:userToken:type: " + uid + " " + token + " " +
                       std::to_string(type));
  }
};

// Implements both login interfaces. The using-declaration keeps the three-argument loginUid
// visible next to the two-argument override, which would otherwise hide it by name.
class BothLogins : public TypedLoginOnly, public sdk::VirnelLoginUidTokenCallback {
 public:
  using TypedLoginOnly::loginUid;
  using TypedLoginOnly::TypedLoginOnly;
  void loginUid(const std::string& uid, const std::string& token) override {
    r_.calls.push_back("loginUid:userToken: " + uid + " " + token);
  }
};

// Records purchase outcomes. It is registered through setFunctionBuyCallback, apart from the login
// object.
class Buyer : public sdk::VirnelBuyCallback {
 public:
  explicit Buyer(Recorder& r) : r_(r) {}
  void purchaseDoneProductId(const std::string& productId, const std::string& orderNo) override {
    r_.calls.push_back("purchaseDone " + productId + " " + orderNo);
  }
  void purchaseFail() override { r_.calls.push_back("purchaseFail"); }

 private:
  Recorder& r_;
};

class CallbackHelper : public ManagerServiceTest {
 protected:
  // The base SetUp runs first so the manager environment exists. The helper singleton is then
  // touched so that it observes notifications before any test posts one.
  void SetUp() override {
    ManagerServiceTest::SetUp();
    // As at start-up: the helper exists before anything is announced (its
    // creation creates the manager first).
    sdk::TolvennCallbackHelper::sharedInstance();
  }

  // A current user, as a login leaves it.
  static std::shared_ptr<sdk::CurUserModel> logIn(const std::string& uid = "u-5",
                                                  const std::string& token = "tok-5") {
    // The account is a guest with openType 0 and no e-mail binding, which the account-type table
    // maps to type 0. Tests that expect a trailing " 0" rely on these defaults.
    auto account = std::make_shared<sdk::CurUserModel>();
    account->setUid(uid);
    account->setToken(token);
    account->setIsGuest(true);
    account->setOpenType(Value(0));
    sdk::User::sharedInstance().updateCurrentUser(account);
    return account;
  }
  // Posts with no sender and only the info dictionary. The tests inspect their results right after
  // this returns, so they rely on the helper handling the notification within the call.
  static void post(const char* name, Dictionary info = {}) {
    platform::NotificationCenter::defaultCenter().post(name, {}, std::move(info));
  }
  // A new fixture is built for each test, so each test starts with an empty recorder.
  Recorder recorder;
};

TEST_F(CallbackHelper, LoginCallsExactlyTheMethodsTheObjectImplements) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<sdk::VirnelLoginCallback>(Recorder&)> make;
    Names expected;
  };
  // An object with only the required methods gets no login call. An object with both forms gets
  // the two-argument call first, then the three-argument call, in that order.
  const Case cases[] = {
      {"required methods only", [](Recorder& r) { return std::make_shared<PlainLogin>(r); },
       Names{}},
      {"three-argument login only", [](Recorder& r) { return std::make_shared<TypedLoginOnly>(r); },
       Names{"loginUid:userToken:type: u-5 tok-5 0"}},
      {"both login forms", [](Recorder& r) { return std::make_shared<BothLogins>(r); },
       Names{"loginUid:userToken: u-5 tok-5", "loginUid:userToken:type: u-5 tok-5 0"}},
  };
  // One login serves every case, so all cases see uid u-5, token tok-5 and type 0.
  logIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so calls from earlier cases do not accumulate.
    recorder.calls.clear();
    auto object = c.make(recorder);
    // Each case replaces the registered object. The previous one is destroyed when `object` leaves
    // scope at the end of the iteration.
    sdk::VirnelLoginKit::setFunctionLoginCallback(object);
    post(sdk::kConstLogin);
    EXPECT_EQ(recorder.calls, c.expected);
  }
}

// A game whose callbacks take their time (a busy loop: CPU time, not a wait).
class SlowGame : public TypedLoginOnly {
 public:
  using TypedLoginOnly::TypedLoginOnly;
  void loginUid(const std::string& uid, const std::string& token, long long type) override {
    busy();
    TypedLoginOnly::loginUid(uid, token, type);
  }
  void bindUid(const std::string& uid, const std::string& token, long long type) override {
    busy();
    PlainLogin::bindUid(uid, token, type);
  }
  void userLogout() override {
    busy();
    PlainLogin::userLogout();
  }

 private:
  // Spins on steady_clock for 2 ms instead of sleeping, so the time counts as CPU time, which is
  // what the scheduler measures.
  static void busy() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    while (std::chrono::steady_clock::now() < until) {
    }
  }
};

// The time the game spends in its callbacks, called from a main-queue task,
// is timed apart from the SDK's own: the scheduler keeps it beside the
// task's kind and leaves it out of the task's own CPU time.
TEST_F(CallbackHelper, TheGamesTimeInItsCallbacksIsTimedApart) {
  struct Case {
    const char* kind;
    const char* notification;
    Dictionary info;
  };
  // The bind case needs bindType, because without it no bind method is called (see the empty row
  // of the binding table).
  const Case cases[] = {
      {"login", sdk::kConstLogin, {}},
      {"bind", sdk::kConstBind, Dictionary{{"bindType", 1}}},
      {"logout", sdk::kConstLogout, {}},
  };
  auto& scheduler = platform::Scheduler::shared();
  auto game = std::make_shared<SlowGame>(recorder);
  sdk::VirnelLoginKit::setFunctionLoginCallback(game);
  logIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    recorder.calls.clear();
    // Stats are reset and recording switched on before the task is queued, so only this case's
    // task is counted.
    scheduler.resetMainTaskStats();
    scheduler.setRecordsMainTaskDurations(true);
    // The notification is posted from inside a main-queue task labelled with the case's kind.
    // drainMain runs that task before the iteration ends.
    platform::DispatchQueue::main().async([&c] { post(c.notification, c.info); }, c.kind);
    scheduler.drainMain();
    const auto stats = scheduler.mainTaskStats();
    scheduler.setRecordsMainTaskDurations(false);
    // Login, bind and logout each lead to exactly one slowed callback: loginUid, bindUid or
    // userLogout.
    EXPECT_EQ(recorder.calls.size(), 1u);
    const auto kind = std::find_if(stats.kinds.begin(), stats.kinds.end(),
                                   [&](const auto& k) { return k.name == c.kind; });
    ASSERT_NE(kind, stats.kinds.end());
    // The kind holds a single CPU sample. gameCpu is above zero because of the busy loop, and
    // webCpu stays zero. The task's own CPU time plus the game's time equals the longest task's
    // CPU, so the game's share is excluded from cpu[0] but counted in the total.
    ASSERT_EQ(kind->cpu.size(), 1u);
    EXPECT_GT(kind->gameCpu, std::chrono::nanoseconds(0));
    EXPECT_EQ(kind->webCpu, std::chrono::nanoseconds(0));
    EXPECT_EQ(kind->cpu[0] + kind->gameCpu, stats.longestCpu);
  }
  // Later tests then start with no stored main-task stats.
  scheduler.resetMainTaskStats();
}

TEST_F(CallbackHelper, AccountTypeTable) {
  struct Case {
    const char* name;
    std::optional<Value> openType;
    std::optional<bool> isBindEmail;
    long long type;
  };
  // Type 1 comes from openType 1, whether given as a number or as the text "1", or from a guest
  // whose isBindEmail is true. Everything else gives 0, including kind 2, a missing kind, and a
  // guest whose binding is false or unknown.
  const Case cases[] = {
      {"guest", Value(0), std::nullopt, 0},
      {"guest, binding known false", Value(0), false, 0},
      {"guest bound to an e-mail address", Value(0), true, 1},
      {"e-mail account", Value(1), std::nullopt, 1},
      {"e-mail account, kind as text", Value("1"), std::nullopt, 1},
      {"other kind", Value(2), std::nullopt, 0},
      {"no kind", std::nullopt, std::nullopt, 0},
  };
  auto object = std::make_shared<TypedLoginOnly>(recorder);
  sdk::VirnelLoginKit::setFunctionLoginCallback(object);
  auto account = logIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes the same account object in place; nullopt clears the field.
    account->setOpenType(c.openType);
    account->setIsBindEmail(c.isBindEmail);
    recorder.calls.clear();
    post(sdk::kConstLogin);
    EXPECT_EQ(recorder.calls,
              Names{"loginUid:userToken:type: u-5 tok-5 " + std::to_string(c.type)});
  }
}

TEST_F(CallbackHelper, ObjectsAreHeldWeakly) {
  auto object = std::make_shared<BothLogins>(recorder);
  sdk::VirnelLoginKit::setFunctionLoginCallback(object);
  // A count of 1 shows that registering the object kept no strong reference to it.
  EXPECT_EQ(object.use_count(), 1);
  object.reset();
  // Once the only owner is gone, the helper's login delegate reads as empty.
  EXPECT_FALSE(sdk::TolvennCallbackHelper::sharedInstance().loginDelegate());
  logIn();
  post(sdk::kConstLogin);
  post(sdk::kConstLogout);
  post(sdk::kConstBind, {{"bindType", 1}});
  // None of the login, logout and bind notifications reaches the destroyed object.
  EXPECT_TRUE(recorder.calls.empty());
}

// No login object is registered in this test. The login is still logged once to AppsFlyer, and the
// manager's online timer starts.
TEST_F(CallbackHelper, WithoutALoginObjectTheLoginStillCounts) {
  logIn();
  CallLog::shared().clear();
  post(sdk::kConstLogin);
  EXPECT_EQ(CallLog::shared().count("AppsFlyer", "logEvent"), 1u);
  EXPECT_TRUE(sdk::PelnorManager::defaultManager().hasOnlineTimer());
}

TEST_F(CallbackHelper, BindingTable) {
  struct Case {
    Dictionary info;
    Names expected;
  };
  // bindType as a number or as text gives bindUid with type 1. unBindType gives unBindUid. When
  // both keys are present, only the bind is reported. An empty dictionary calls nothing.
  const Case cases[] = {
      {{{"bindType", 1}}, Names{"bindUid u-5 1"}},
      {{{"bindType", "1"}}, Names{"bindUid u-5 1"}},
      {{{"unBindType", 2}}, Names{"unBindUid u-5 2"}},
      {{{"unBindType", 2}, {"bindType", 1}}, Names{"bindUid u-5 1"}},
      {{}, Names{}},
  };
  auto object = std::make_shared<PlainLogin>(recorder);
  sdk::VirnelLoginKit::setFunctionLoginCallback(object);
  logIn();
  for (const Case& c : cases) {
    recorder.calls.clear();
    // A new capture for each case, so each check sees only that post's log lines.
    platform::LogCapture log;
    post(sdk::kConstBind, c.info);
    EXPECT_EQ(recorder.calls, c.expected);
    // The success line is logged even for the empty dictionary. Only the first four characters of
    // the token appear in it.
    EXPECT_TRUE(log.contains("Bind successfully:\n用户ID:u-5,验证码:tok-\xE2\x80\xA6"));
  }
}

// No login precedes this logout, yet userLogout is still called.
TEST_F(CallbackHelper, ScreenLogoutCallsUserLogoutAndClearsTheAnalyticsIds) {
  auto object = std::make_shared<PlainLogin>(recorder);
  sdk::VirnelLoginKit::setFunctionLoginCallback(object);
  CallLog::shared().clear();
  post(sdk::kConstLogout);
  EXPECT_EQ(recorder.calls, Names{"userLogout"});
  // The services are reset in exactly this order, and Facebook's user id is set with null
  // arguments.
  EXPECT_EQ(CallLog::shared().names(),
            (Names{"Facebook.setUserID", "Facebook.clearUserData", "AppsFlyer.setCustomerUserID",
                   "Firebase.setUserID"}));
  EXPECT_TRUE(CallLog::shared().last("Facebook", "setUserID")->args.isNull());
}

TEST_F(CallbackHelper, PurchaseOutcomes) {
  auto buyer = std::make_shared<Buyer>(recorder);
  sdk::VirnelLoginKit::setFunctionBuyCallback(buyer);
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObject("ORD-7", Dictionary{{"price", "0.99"}});
  post(sdk::kConstIapOk, {{"KeyCode", "0"}, {"KeyMsg", "ORD-7"}, {"SDKNotiDicKeyProductId", "p1"}});
  // A failure with KeyCode 1 leads to purchaseFail, which takes no arguments.
  post(sdk::kConstIapFail, {{"KeyCode", "1"}, {"KeyMsg", "cancelled"}});
  EXPECT_EQ(recorder.calls, (Names{"purchaseDone p1 ORD-7", "purchaseFail"}));
  EXPECT_FALSE(defaults.objectForKey("ORD-7"));
}

// Init success: qgSDKInitDone, the Adjust event with the style list's token,
// the Facebook and Firebase "sdk_initialization" events - all before the hub
// uploads the receipts.
struct InitTokenCase {
  // When absent, the style key is not set at all. eventToken is the description the Adjust event
  // and the log line are expected to carry.
  std::optional<Value> styleToken;
  const char* eventToken;
};

// Lets gtest print a parameter by its expected token.
void PrintTo(const InitTokenCase& c, std::ostream* os) {
  *os << c.eventToken;
}

std::string initTokenCaseName(const ::testing::TestParamInfo<InitTokenCase>& info) {
  // One name per value, in the order the values are listed at instantiation, because the name is
  // looked up by index.
  static const char* const kNames[] = {"TextToken", "NoToken", "NumberToken"};
  return kNames[info.index];
}

class InitSuccessSequence : public CallbackHelper,
                            public ::testing::WithParamInterface<InitTokenCase> {};

TEST_P(InitSuccessSequence, ComesBeforeTheReceiptUpload) {
  // The style key has to be set before installBundle and launch for the bundle to include it.
  if (GetParam().styleToken) extraStyle.set("sdkInitAdjustToken", *GetParam().styleToken);
  installBundle();
  ASSERT_NO_FATAL_FAILURE(launch());

  Names timeline;
  struct Init : sdk::VirnelInitCallback {
    Names* timeline = nullptr;
    // Records how many service calls had been logged when the game was told, counting from the
    // hub's first step.
    void qgSDKInitDone() override {
      timeline->push_back("qgSDKInitDone after " +
                          std::to_string(CallLog::shared().calls().size()) + " service calls");
    }
  };
  auto init = std::make_shared<Init>();
  init->timeline = &timeline;
  sdk::VirnelLoginKit::setFunctionCallback(init);
  // On hideAllHUDs the call log is cleared, so later counts start from zero. On the upload, the
  // names of the services logged since then are appended.
  handOvers.calls.listener = [&](const test_support::HandOverCalls::Call& call) {
    if (call.name == "hideAllHUDs") {
      timeline.push_back("hideAllHUDs");  // the hub's first step
      CallLog::shared().clear();
    } else if (call.name == "uploadHistoryTransaction") {
      timeline.push_back("upload");
      for (const auto& name : CallLog::shared().names()) timeline.push_back(name);
    }
  };
  platform::LogCapture log;

  // Per the comment below, each init success repeats the whole sequence. The test waits until all
  // six timeline entries are present.
  sdk::VirnelLoginKit::defaultManager().setDeviceToken("");  // another init success
  ASSERT_TRUE(waitFor([&] { return timeline.size() >= 6; }));
  // "after 0 service calls" means the game heard qgSDKInitDone before Adjust, Facebook and
  // Firebase were called. All three were logged before the upload took its snapshot.
  EXPECT_EQ(timeline, (Names{"hideAllHUDs", "qgSDKInitDone after 0 service calls", "upload",
                             "Adjust.trackEvent", "Facebook.logEvent", "Firebase.logEvent"}));
  const auto adjust = CallLog::shared().last("Adjust", "trackEvent");
  // A text token passes through unchanged, the number 42 is described as "42", and a missing token
  // gives "token is empty".
  EXPECT_EQ(platform::describe(adjust->args.get("eventToken")), GetParam().eventToken);
  const auto facebook = CallLog::shared().last("Facebook", "logEvent");
  EXPECT_EQ(platform::describe(facebook->args.get("name")), "sdk_initialization");
  // The Facebook event is sent by name alone, with no parameters and no valueToSum.
  EXPECT_FALSE(facebook->args.get("parameters"));
  EXPECT_FALSE(facebook->args.get("valueToSum"));
  EXPECT_EQ(platform::describe(CallLog::shared().last("Firebase", "logEvent")->args.get("name")),
            "sdk_initialization");
  EXPECT_TRUE(log.contains(std::string("sdk init ") + GetParam().eventToken));
}

INSTANTIATE_TEST_SUITE_P(StyleTokens, InitSuccessSequence,
                         ::testing::Values(InitTokenCase{Value("ab12cd"), "ab12cd"},
                                           InitTokenCase{std::nullopt, "token is empty"},
                                           InitTokenCase{Value(42), "42"}),
                         initTokenCaseName);

// Launch alone yields one Adjust event with the empty-token text. The repeated init success yields
// a second qgSDKInitDone and a second trackEvent, so nothing suppresses repeats.
TEST_F(CallbackHelper, EveryInitSuccessTellsTheGameAndTheServicesAgain) {
  ASSERT_NO_FATAL_FAILURE(launch());
  EXPECT_EQ(
      platform::describe(CallLog::shared().last("Adjust", "trackEvent")->args.get("eventToken")),
      "token is empty");
  // Every init success tells the game again.
  sdk::VirnelLoginKit::defaultManager().setDeviceToken("");
  ASSERT_TRUE(waitFor([&] { return game->heard.count("qgSDKInitDone") == 2; }));
  EXPECT_EQ(CallLog::shared().count("Adjust", "trackEvent"), 2u);
}

TEST_F(CallbackHelper, FloatingButtonFollowsALoginOpenedWithTheMenuFlag) {
  // Collects the side (left) and the y position of every showFloatButton hand-over made so far.
  const auto shown = [this] {
    std::vector<std::pair<bool, double>> buttons;
    for (const auto& call : handOvers.calls.calls()) {
      if (call.name != "showFloatButton") continue;
      buttons.emplace_back(call.args.get("left")->boolValue(), call.args.get("y")->doubleValue());
    }
    return buttons;
  };
  sdk::VirnelLoginKit::loginWithMenuShow(true);  // opens the login screen
  logIn();
  post(sdk::kConstLogin);
  // At 2.0 s no button has appeared yet. By 2.1 s one appears on the left at y 40.
  advance(2.0);
  EXPECT_TRUE(shown().empty());
  advance(0.1);
  EXPECT_EQ(shown(), (std::vector<std::pair<bool, double>>{{true, 40.0}}));

  // Logged out within 2.1 s: no button.
  post(sdk::kConstLogin);
  // Logging out right after the second login leaves no user when the delay ends. The button count
  // stays at the earlier one, and the manager logs that no one is logged in.
  sdk::VirnelLoginKit::logout();
  platform::LogCapture log;
  advance(2.1);
  EXPECT_EQ(shown().size(), 1u);
  EXPECT_TRUE(log.contains("+[PelnorManager showFloatButtonIsLeft:buttonOriginalY:]notlogin"));
}

TEST_F(CallbackHelper, NoFloatingButtonWithoutTheMenuFlag) {
  sdk::VirnelLoginKit::loginWithMenuShow(false);
  logIn();
  post(sdk::kConstLogin);
  // Five seconds is well past the 2.1 s delay, so no button is ever shown without the flag.
  advance(5);
  EXPECT_EQ(handOvers.calls.count("showFloatButton"), 0u);
}

// The helper is created before anything else exists (SetUp); the manager
// still hears a login and a logout first.
TEST_F(CallbackHelper, ManagerObservesLoginAndLogoutFirst) {
  // Reads the manager's state from inside the game's callbacks. One af_login already sent shows
  // that the manager handled the login first, and a stopped online timer shows that it handled the
  // logout first.
  struct Probe : TypedLoginOnly {
    using TypedLoginOnly::TypedLoginOnly;
    void loginUid(const std::string&, const std::string&, long long) override {
      r_.calls.push_back("login, af_login sent: " +
                         std::to_string(CallLog::shared().count("AppsFlyer", "logEvent")));
    }
    void userLogout() override {
      r_.calls.push_back(std::string("logout, report running: ") +
                         (sdk::PelnorManager::defaultManager().hasOnlineTimer() ? "yes" : "no"));
    }
  };
  auto probe = std::make_shared<Probe>(recorder);
  sdk::VirnelLoginKit::setFunctionLoginCallback(probe);
  logIn();
  post(sdk::kConstLogin);
  post(sdk::kConstLogout);
  EXPECT_EQ(recorder.calls, (Names{"login, af_login sent: 1", "logout, report running: no"}));
}

TEST_F(CallbackHelper, LoginLineShowsOnlyTheStartOfTheToken) {
  // The token is longer than four characters, so the cut is visible and the full token must be
  // absent.
  logIn("u-8", "secret-login-token");
  platform::LogCapture log;
  post(sdk::kConstLogin);
  EXPECT_TRUE(log.contains("登录成功:\n用户ID:u-8,验证码:secr\xE2\x80\xA6"));
  EXPECT_FALSE(log.contains("secret-login-token"));
}

TEST_F(CallbackHelper, InfoPlistValues) {
  extraInfo = {{"sdkInitAdjustToken", "app-token"}, {"isDebug", true}};
  installBundle();
  // Stored values come back with their own type, as with the boolean true. A missing key returns
  // the given default.
  EXPECT_EQ(sdk::TolvennInfoPlistValue("sdkInitAdjustToken", Value("none")), Value("app-token"));
  EXPECT_EQ(sdk::TolvennInfoPlistValue("isDebug", Value(false)), Value(true));
  EXPECT_EQ(sdk::TolvennInfoPlistValue("missing", Value("none")), Value("none"));
  // The resource path's last component is the bundle's file name.
  EXPECT_EQ(sdk::TolvennCallbackHelper::pathOfResource().filename(), "KQBundle.bundle");
}

}  // namespace
}  // namespace manager_test
