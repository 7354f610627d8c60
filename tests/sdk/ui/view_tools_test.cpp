// The screen coordinator: which screen each request asks for (by user kind
// and switches), the floating button's calls, the notice choice across a
// day change, the task-centre address (also as the facade opens it), and
// the pop-up road through the gateway with its integration reports.
#include "sdk/ui/view_tools.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dev_service/protocol_codec.h"
#include "overlay_test_support.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/time_zone.h"
#include "platform/foundation/user_defaults.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/orvels_message.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/facade/game_ui.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/include/virnel_login_kit.h"
#include "sdk/ui/notice_day.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/sdk_screens.h"
#include "tests/support/product_code.h"
#include "tests/support/scripted_transport.h"

namespace sdk::ui_test {
namespace {

using test_support::ScriptedTransport;

// Written into the host bundle as GATEWAY_BASE_URL. Every task-centre address must begin with it.
constexpr const char* kGateway = "https://gateway.example.test";
// Each of these names gets a recording screen maker in SetUp. A test makes one missing by
// registering it again with nullptr.
const char* const kScreenNames[] = {
    "LoginViewController",         "UserCenterViewController",    "AccountUserCenterViewController",
    "AccountDeleteViewController", "GuestTipViewController",      "PopUpViewController",
    "ShowNoticeViewController",    "UserCenterMoreViewController"};

// The floating button's calls, in order.
class RecordingFloatButton : public FloatButtonControl {
 public:
  // Records each call's name in order. The routing and button tests compare these sequences whole.
  void dismissTopBtn() override { calls.push_back("dismissTopBtn"); }
  void dismissTopBtnByUser() override { calls.push_back("dismissTopBtnByUser"); }
  // y is printed with no decimals, so a call with (true, 40) records "showWithIsLeft 1 40".
  void showWithIsLeft(bool left, double y) override {
    calls.push_back(platform::stringf("showWithIsLeft %d %.0f", left ? 1 : 0, y));
  }
  // The delegate is held weakly, so a test can compare it with the coordinator without taking
  // ownership.
  void setButtonDelegate(std::weak_ptr<FloatButtonDelegate> d) override {
    delegate = d;
    calls.push_back("setButtonDelegate");
  }
  std::vector<std::string> calls;
  std::weak_ptr<FloatButtonDelegate> delegate;
};

// Moves the manual clock's wall time to `since1970`.
void setWallTime(double since1970) {
  // Jumps by the difference between the target and the current wall time. For example, from 100 to
  // a target of 160, the clock jumps by 60.
  auto& scheduler = platform::Scheduler::shared();
  scheduler.jumpWall(since1970 - scheduler.since1970());
}

// Guest has a uid and the guest flag. Registered has a uid with the flag cleared.
// RegisteredWithoutFlag has a uid and never sets the flag. RegisteredWithoutUid clears the flag
// but has no uid. Nobody leaves no current user.
enum class Who { Nobody, Guest, Registered, RegisteredWithoutFlag, RegisteredWithoutUid };

class ViewToolsTest : public ::testing::Test {
 protected:
  // The bundle is written before the simulator launches the game. The screen makers are registered
  // before the button exists, so a screen made then would record no button calls. The scripted
  // transport is installed last, so every network request goes to it.
  void SetUp() override {
    writeMainBundle(false);
    allowEveryOrientation();
    ASSERT_TRUE(sim.launch(game));
    OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
    for (const char* name : kScreenNames) {
      SdkScreens::shared().registerScreen(name, [this, name](const ScreenRequest& request) {
        made.push_back(name);
        requests.push_back(request);
        // A snapshot of what the button had been told at the moment the screen was made. This is
        // how tests check that the button was hidden before the screen appeared.
        buttonCallsAtMake = button ? button->calls : std::vector<std::string>{};
        return std::make_shared<ButtonScreen>();
      });
    }
    button = std::make_shared<RecordingFloatButton>();
    tools().setFloatButton(button);
    OrvelsNetManager::sharedInstance().setTransport(transport);
  }

  // Writes Info.plist with the gateway, and with isDebug only when asked, then points the main
  // bundle at it. A later call overwrites the file, as the pop-up fixture does.
  static void writeMainBundle(bool debug) {
    const auto root = platform::Sandbox::directory() / "HostApp.app";
    std::filesystem::create_directories(root);
    platform::Dictionary info{{"GATEWAY_BASE_URL", kGateway}};
    if (debug) info.set("isDebug", true);
    platform::plist::writeFileAtomically(root / "Info.plist", platform::Value(info), false);
    platform::Bundle::setMainBundlePath(root);
  }

  static ViewTools& tools() { return ViewTools::sharedInstance(); }

  static void logIn(Who who) {
    if (who == Who::Nobody) {
      // A null current user stands for the logged-out state.
      User::sharedInstance().setCurrentUser(nullptr);
      return;
    }
    auto user = std::make_shared<CurUserModel>();
    if (who != Who::RegisteredWithoutUid) user->setUid(std::string("1234"));
    if (who == Who::Guest) user->setIsGuest(true);
    if (who == Who::Registered || who == Who::RegisteredWithoutUid) user->setIsGuest(false);
    User::sharedInstance().setCurrentUser(user);
  }

  // Returns "" when no screen was made, which matches a Route's "" for none.
  std::string lastMade() const { return made.empty() ? "" : made.back(); }

  // "<slug> <success>" of each integration report sent.
  std::vector<std::string> reports() const {
    // Only requests to the integration path are decoded, using the account API shared key. A
    // missing slug or success parameter shows up as "?" rather than being dropped.
    std::vector<std::string> out;
    for (const auto& request : transport->requests()) {
      if (request.url.find("labs/third-party-integration") == std::string::npos) continue;
      const std::string body(request.body.begin(), request.body.end());
      const auto decoded =
          dev_service::decodeRequestBody(body, SdkSettings::shared().accountApiSharedKey());
      auto slug = decoded.params.find("slug");
      auto success = decoded.params.find("success");
      out.push_back((slug == decoded.params.end() ? "?" : slug->second.text) + " " +
                    (success == decoded.params.end() ? "?" : success->second.text));
    }
    return out;
  }

  platform::ui::Simulator sim{platform::ui::SimulatedDevice::iPhone8(), anyOrientation()};
  std::shared_ptr<Game> game = std::make_shared<Game>();
  std::shared_ptr<RecordingFloatButton> button;
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  std::vector<std::string> made;
  std::vector<ScreenRequest> requests;
  // The floating button's calls when the last screen was made.
  std::vector<std::string> buttonCallsAtMake;
};

struct Route {
  const char* operation;
  Who who;
  bool emailLogin;
  bool guestBindAfterOrder;
  const char* screen;  // "" for none
};

class ViewToolsRouting : public ViewToolsTest, public ::testing::WithParamInterface<Route> {};

TEST_P(ViewToolsRouting, AsksForTheScreenOfTheUserAndSwitches) {
  // The email-login switch and the guest-bind-after-order switch are set before each request. The
  // table shows their effect: login opens nothing while email login is off, and the guest tip
  // opens nothing once binding after an order is on.
  const Route& r = GetParam();
  logIn(r.who);
  OrvelsMessage::sharedInstance().setEmilLogEnable(r.emailLogin);
  OrvelProduct::sharedInstance().setGuestBindAfterOrder(r.guestBindAfterOrder);
  const std::string op = r.operation;
  if (op == "login") tools().login();
  if (op == "userCenter") tools().userCenter();
  if (op == "deletion") tools().showAccountDeletionView();
  if (op == "guestTip") tools().showGuestBindTipView();
  if (op == "floatTap") tools().userDidClickedFloatBtn();
  EXPECT_EQ(lastMade(), r.screen) << op;
  if (lastMade() == "GuestTipViewController") {
    // The guest tip is asked for with request type 1.
    EXPECT_EQ(requests.back().type, 1);
  }
  if (lastMade() == "AccountDeleteViewController") {
    EXPECT_EQ(requests.back().text, "") << "an empty tipContent: the screen fetches its page";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ViewToolsRouting,
    ::testing::Values(
        Route{"login", Who::Nobody, true, false, "LoginViewController"},
        Route{"login", Who::Nobody, false, false, ""},
        Route{"userCenter", Who::Guest, true, false, "UserCenterViewController"},
        Route{"userCenter", Who::Registered, true, false, "AccountUserCenterViewController"},
        Route{"userCenter", Who::RegisteredWithoutFlag, true, false,
              "AccountUserCenterViewController"},
        Route{"userCenter", Who::Nobody, true, false, "AccountUserCenterViewController"},
        Route{"deletion", Who::Registered, true, false, "AccountDeleteViewController"},
        Route{"deletion", Who::RegisteredWithoutFlag, true, false, "AccountDeleteViewController"},
        Route{"deletion", Who::Guest, true, false, ""},
        Route{"deletion", Who::RegisteredWithoutUid, true, false, ""},
        Route{"deletion", Who::Nobody, true, false, ""},
        Route{"guestTip", Who::Guest, true, false, "GuestTipViewController"},
        Route{"guestTip", Who::Guest, true, true, ""},
        Route{"guestTip", Who::Registered, true, false, ""},
        Route{"guestTip", Who::RegisteredWithoutFlag, true, false, ""},
        Route{"floatTap", Who::Registered, true, false, "AccountUserCenterViewController"},
        Route{"floatTap", Who::Guest, true, false, "UserCenterViewController"},
        Route{"floatTap", Who::Nobody, true, false, ""}));

// A made login screen goes into the overlay window and sets hasShowLogin. Dismissing the window
// afterwards resets this before the missing-screen half of the test.
TEST_F(ViewToolsTest, TheAskedScreenIsShownInTheOverlayWindowAndAMissingOneShowsNothing) {
  logIn(Who::Nobody);
  tools().login();
  sim.runUntilIdle();
  EXPECT_TRUE(OrvelProduct::sharedInstance().hasShowLogin());
  OrvelsWindow::sharedInstance().dissmissWindow();

  platform::LogCapture log;
  // Email login must be on, or login asks for no screen at all, and the missing-screen path would
  // then never be reached.
  OrvelsMessage::sharedInstance().setEmilLogEnable(true);
  SdkScreens::shared().registerScreen("LoginViewController", nullptr);
  tools().login();
  sim.runUntilIdle();
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_TRUE(log.contains("SDK screen LoginViewController is missing"));
}

TEST_F(ViewToolsTest, FloatingButtonCalls) {
  logIn(Who::Registered);
  tools().showFloatButton(true, 40);
  // Showing the button first dismisses it as the player would, then shows it at the given side and
  // y, then sets the coordinator as its delegate.
  EXPECT_EQ(button->calls, (std::vector<std::string>{"dismissTopBtnByUser", "showWithIsLeft 1 40",
                                                     "setButtonDelegate"}));
  EXPECT_EQ(button->delegate.lock().get(), static_cast<FloatButtonDelegate*>(&tools()));
  button->calls.clear();
  tools().userCenter();
  // Opening the centre hides the button with dismissTopBtn, not with dismissTopBtnByUser, and does
  // so before the screen is made.
  EXPECT_EQ(button->calls, std::vector<std::string>{"dismissTopBtn"}) << "not as the player's";
  EXPECT_EQ(buttonCallsAtMake, std::vector<std::string>{"dismissTopBtn"}) << "hidden first";
  button->calls.clear();
  tools().userDidClickedFloatBtn();  // a tap with a user id: the centre, then hidden again
  EXPECT_EQ(lastMade(), "AccountUserCenterViewController");
  // One hide comes from the tap itself and one from the user centre it opens.
  EXPECT_EQ(button->calls, (std::vector<std::string>{"dismissTopBtn", "dismissTopBtn"}));
  // The window is dismissed so that dismissMenu runs with no screen showing.
  OrvelsWindow::sharedInstance().dissmissWindow();
  button->calls.clear();
  tools().dismissMenu();
  EXPECT_EQ(button->calls, std::vector<std::string>{"dismissTopBtnByUser"});
  button->calls.clear();
  logIn(Who::Nobody);
  const auto madeBefore = made.size();
  tools().userDidClickedFloatBtn();
  // Without a user the tap hides the button, and no screen is made.
  EXPECT_EQ(button->calls, std::vector<std::string>{"dismissTopBtn"}) << "only hidden";
  EXPECT_EQ(made.size(), madeBefore);

  SdkScreens::shared().registerScreen("UserCenterViewController", nullptr);
  logIn(Who::Guest);
  button->calls.clear();
  // The button is hidden before the screen lookup fails, so even a missing screen leaves it
  // hidden.
  tools().userCenter();  // the screen is missing: the button is still hidden
  EXPECT_EQ(button->calls, std::vector<std::string>{"dismissTopBtn"});
}

TEST_F(ViewToolsTest, WithoutAnInstalledButtonEachCallIsLogged) {
  tools().setFloatButton(nullptr);
  platform::LogCapture log;
  tools().showFloatButton(false, 120);
  tools().dismissMenu();
  // Counted twice because both showFloatButton and dismissMenu begin with this call. The logged y
  // uses one decimal place, unlike the recorder's "%.0f".
  EXPECT_EQ(log.count("floating button dismissTopBtnByUser (not wired)"), 2u);
  EXPECT_TRUE(log.contains("floating button showWithIsLeft 0 120.0 (not wired)"));
  EXPECT_TRUE(log.contains("floating button setButtonDelegate (not wired)"));
}

TEST(ViewToolsSign, TheShareSignerOfTheCoreSignsForTheCoordinatorToo) {
  // A non-empty description gives a signature, and the coordinator's result must equal the
  // facade's. An empty dictionary gives no signature.
  const platform::Dictionary description{
      {"productCode", "p"}, {"uid", "7"}, {"serverInfo", "1"}, {"roleInfo", "r"}};
  EXPECT_EQ(ViewTools::makeSignStringWithDic(description),
            GameUI::makeSignStringWithDic(description));
  EXPECT_TRUE(ViewTools::makeSignStringWithDic(description).has_value());
  EXPECT_EQ(ViewTools::makeSignStringWithDic({}), std::nullopt);
}

TEST_F(ViewToolsTest, NoticeChoiceAcrossADayChangeAtLocalMidnight) {
  ASSERT_TRUE(platform::TimeZone::setDefaultForTesting("Asia/Shanghai"));
  // 2026-03-01 23:59:30 in Shanghai (UTC+8) is 15:59:30 UTC.
  setWallTime(1772380770);
  // The day key follows the test time zone, not UTC.
  EXPECT_EQ(noticeToday(), "20260301");
  // Marks the current local day as hidden, so plain notices stay closed until the date changes.
  hideNoticesForToday();

  tools().showGameNotice("https://notice.example.test/page", {});
  EXPECT_TRUE(made.empty()) << "hidden for today";
  // An address containing invisible-background always opens as a pop-up. It carries the full
  // address and the extra parameters.
  tools().showGameNotice("https://notice.example.test/invisible-background?x=1", {{"k", "v"}});
  ASSERT_EQ(lastMade(), "PopUpViewController") << "a pop-up opens whatever the day";
  EXPECT_EQ(requests.back().text, "https://notice.example.test/invisible-background?x=1");
  EXPECT_EQ(requests.back().extraParams, (platform::Dictionary{{"k", "v"}}));
  OrvelsWindow::sharedInstance().dissmissWindow();

  // 31 s crosses local midnight, so the day key changes and the plain notice opens again.
  sim.advance(31);  // past local midnight
  EXPECT_EQ(noticeToday(), "20260302");
  tools().showGameNotice("https://notice.example.test/page", {{"k", "v"}});
  ASSERT_EQ(lastMade(), "ShowNoticeViewController");
  EXPECT_EQ(requests.back().text, "https://notice.example.test/page");
  platform::TimeZone::resetDefault();
}

// The clock is 2026-01-01 00:00:00 UTC plus `clock` seconds; ts is "%.0f" of
// it (halves round to even). token = md5("userId=<uid>&ts=<ts>&<code>"),
// computed once outside the code for the test product code.
struct TaskCenterCase {
  // Seconds added to the base wall time before the address is built.
  double clock;
  Who who;
  const char* accountID;
  const char* serverID;
  const char* redirectType;
  platform::Dictionary extra;
  const char* uid;
  const char* ts;
  const char* token;
  const char* tail;
};

class ViewToolsTaskCenter : public ViewToolsTest,
                            public ::testing::WithParamInterface<TaskCenterCase> {};

// The head is the gateway, the redirect path, then productCode, ts, userID and token in that
// order. The tail holds accountID and serverID only when they are non-empty, then the extra
// parameters, then redirectType, which is "reward" when the argument is empty.
TEST_P(ViewToolsTaskCenter, AddressEndsWithTheEncodedParameters) {
  const auto& c = GetParam();
  logIn(c.who);
  // ts comes from this wall time. For example, clock 0.6 gives ts 1767225601.
  setWallTime(1767225600 + c.clock);
  const std::string address =
      ViewTools::taskCenterAddress(c.accountID, c.serverID, c.redirectType, c.extra);
  const std::string head =
      std::string(kGateway) +
      "/account/v1/public/user-center/redirect?productCode=" + test_support::kProductCode +
      "&ts=" + c.ts + "&userID=" + c.uid + "&token=" + c.token;
  // The head is compared on its own first, so a failure shows whether the prefix or the encoded
  // tail is wrong.
  ASSERT_EQ(address.substr(0, head.size()), head);
  EXPECT_EQ(address.substr(head.size()), c.tail);
}

// Rows with the same uid and ts share one token. Clock 0.4 and 0.5 both give ts 1767225600, so
// both use this one.
constexpr const char* kToken1234At600 = "aaf4591a674de061e8c1e1861ed6b217";
constexpr const char* kToken1234At601 = "6ad4dc302a3c9020c22001b8e7de5827";
constexpr const char* kToken1234At602 = "b40586772fdda854e7952411d9c037fb";
constexpr const char* kTokenNoUidAt600 = "082a6ffa11a2bbd1bc195f6760eed9b7";

// A row for the registered user "1234" (or nobody, with an empty uid).
TaskCenterCase row(double clock, const char* ts, const char* token, const char* accountID,
                   const char* serverID, const char* redirectType, const char* tail,
                   platform::Dictionary extra = {}, Who who = Who::Registered) {
  // The expected uid is empty only for Nobody. Every other row uses the registered user's "1234".
  const char* uid = who == Who::Nobody ? "" : "1234";
  return {clock, who, accountID, serverID, redirectType, std::move(extra), uid, ts, token, tail};
}

INSTANTIATE_TEST_SUITE_P(
    Table, ViewToolsTaskCenter,
    ::testing::Values(row(0.4, "1767225600", kToken1234At600, "1", "2", "",
                          "&accountID=1&serverID=2&redirectType=reward"),
                      row(0.4, "1767225600", kToken1234At600, "", "", "shop", "&redirectType=shop"),
                      row(0.4, "1767225600", kToken1234At600, "a&b", "s=1", "",
                          "&accountID=a%26b&serverID=s%3D1&redirectType=reward"),
                      row(0.4, "1767225600", kToken1234At600, "", "", "",
                          "&lang=zh%20cn&x=2&redirectType=reward", {{"lang", "zh cn"}, {"x", 2}}),
                      row(0.4, "1767225600", kToken1234At600, "", "", "",
                          "&redirectType=evil%26admin%3D1&redirectType=reward",
                          {{"redirectType", "evil&admin=1"}}),
                      // ts rounding: x.5 goes to the even second, x.6 up.
                      row(0.5, "1767225600", kToken1234At600, "", "", "", "&redirectType=reward"),
                      row(0.6, "1767225601", kToken1234At601, "", "", "", "&redirectType=reward"),
                      row(1.5, "1767225602", kToken1234At602, "", "", "", "&redirectType=reward"),
                      // Without a user the address is still built, with an empty uid.
                      row(0.0, "1767225600", kTokenNoUidAt600, "", "", "", "&redirectType=reward",
                          {}, Who::Nobody)));

// The facade's task centre through the installed coordinator: an absent id
// is left out of the address; without a user id nothing opens.
struct FacadeTaskCenterCase {
  const char* what;
  Who who;
  std::optional<std::string> accountID;
  std::optional<std::string> serverID;
  const char* redirectType;
  const char* tail;  // the address after its token; nullptr: nothing opens
};

class ViewToolsFacadeTaskCenter : public ViewToolsTest,
                                  public ::testing::WithParamInterface<FacadeTaskCenterCase> {};

TEST_P(ViewToolsFacadeTaskCenter, AbsentIdsAreDroppedAndNoUserOpensNothing) {
  const auto& c = GetParam();
  // Installing the coordinator as the facade's screens lets the facade's call end up in the
  // recording makers.
  HandOverSet set;
  set.screens = ViewTools::sharedPointer();
  HandOvers::install(set);
  logIn(c.who);
  platform::LogCapture log;
  VirnelLoginKit::showGameTaskCenterAccountID(c.accountID, c.serverID, c.redirectType, nullptr);
  // Opening needs a uid. A guest has one and opens, while Nobody and RegisteredWithoutUid only log
  // the message.
  if (!c.tail) {
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(log.contains("please logTaskEvent after login success"));
    return;
  }
  ASSERT_EQ(lastMade(), "UserCenterMoreViewController");
  const std::string& address = requests.back().text;
  const auto token = address.find("&token=");
  ASSERT_NE(token, std::string::npos) << address;
  // The token is 32 characters long, so the tail starts right after it. For example, absent
  // account id leaves "&serverID=2&redirectType=reward".
  EXPECT_EQ(address.substr(token + std::string("&token=").size() + 32), c.tail) << address;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ViewToolsFacadeTaskCenter,
    ::testing::Values(FacadeTaskCenterCase{"both ids", Who::Registered, "1", "2", "",
                                           "&accountID=1&serverID=2&redirectType=reward"},
                      FacadeTaskCenterCase{"absent account id", Who::Registered, std::nullopt, "2",
                                           "", "&serverID=2&redirectType=reward"},
                      FacadeTaskCenterCase{"absent server id", Who::Guest, "1", std::nullopt, "",
                                           "&accountID=1&redirectType=reward"},
                      FacadeTaskCenterCase{"both absent", Who::Registered, std::nullopt,
                                           std::nullopt, "shop", "&redirectType=shop"},
                      FacadeTaskCenterCase{"no user", Who::Nobody, "1", "2", "", nullptr},
                      FacadeTaskCenterCase{"a user without a uid", Who::RegisteredWithoutUid, "1",
                                           "2", "", nullptr}));

TEST_F(ViewToolsTest, TaskCenterOpensTheWebPageWithAnEventBlock) {
  logIn(Who::Registered);
  std::vector<platform::Value> events;
  // An empty redirectType becomes "reward" in the address, as the tail check shows.
  tools().showGameTaskCenterAccountID("1", "2", "", {},
                                      [&](const platform::Value& body) { events.push_back(body); });
  ASSERT_EQ(lastMade(), "UserCenterMoreViewController");
  EXPECT_EQ(requests.back().type, 1);
  EXPECT_NE(requests.back().text.find("&accountID=1&serverID=2&redirectType=reward"),
            std::string::npos);
  ASSERT_TRUE(requests.back().handleEvent);
  // A page event passed to the request's handler must reach the caller's block unchanged.
  requests.back().handleEvent(platform::Value("claimed"));
  EXPECT_EQ(events, std::vector<platform::Value>{platform::Value("claimed")});
}

struct PopupCase {
  const char* what;
  // An empty reply leaves the pop-up endpoint unscripted, which the transport treats as a failure.
  std::optional<ScriptedTransport::Reply> reply;  // empty: transport failure
  bool debug;                                     // the host's "isDebug"
  const char* screen;                             // "" for none
  const char* report;                             // "true", "false" or "" for none
};

class ViewToolsPopup : public ViewToolsTest, public ::testing::WithParamInterface<PopupCase> {
 protected:
  void SetUp() override {
    // The base SetUp wrote the bundle without isDebug. It is written again here with the case's
    // flag before any request is made.
    ViewToolsTest::SetUp();
    // Integration reports are sent only when the host's Info.plist says
    // "isDebug" is true.
    writeMainBundle(GetParam().debug);
  }
};

TEST_P(ViewToolsPopup, ReplyDecidesTheScreenAndTheReport) {
  const auto& c = GetParam();
  logIn(Who::Registered);
  // The pop-up endpoint is scripted only when the case has a reply. The integration endpoint
  // always accepts, so a report's outcome depends only on the pop-up reply.
  if (c.reply) transport->scriptContaining("/games/popup/", {*c.reply});
  transport->script("labs/third-party-integration", {ScriptedTransport::accepted()});
  tools().gamePopUpNotice({{"gameId", "7"}});
  // Five one-second steps give time for the pop-up request, its reply and any report round trip to
  // finish.
  for (int i = 0; i < 5; ++i) sim.advance(1);
  EXPECT_EQ(lastMade(), c.screen) << c.what;
  const auto sent = reports();
  // "" means no report may be sent at all. Otherwise exactly one in-game pop-up report is
  // expected, with the case's success value.
  if (std::string(c.report).empty()) {
    EXPECT_TRUE(sent.empty()) << c.what;
  } else {
    EXPECT_EQ(sent, std::vector<std::string>{std::string("in-game-popup-integration ") + c.report})
        << c.what;
  }
  ASSERT_GE(transport->attempts("/games/popup/"), 1u);
  // The first request recorded must be the pop-up request, and the game id goes in its query.
  const std::string url = transport->requests().front().url;
  EXPECT_NE(url.find("?gameId=7"), std::string::npos) << url;
}

const ScriptedTransport::Reply kNoticeReply = ScriptedTransport::json(
    platform::Dictionary{{"success", true}, {"data", "https://notice.example.test/n1"}});

// With isDebug set, a failure or success false reports false and a usable address reports true. A
// missing or empty address opens nothing and reports nothing. Without isDebug, no report is ever
// sent.
INSTANTIATE_TEST_SUITE_P(
    Table, ViewToolsPopup,
    ::testing::Values(
        PopupCase{"transport failure", std::nullopt, true, "", "false"},
        PopupCase{"success false",
                  ScriptedTransport::json(platform::Dictionary{{"success", false}}), true, "",
                  "false"},
        PopupCase{"success with a notice address", kNoticeReply, true, "ShowNoticeViewController",
                  "true"},
        PopupCase{
            "success with a pop-up address",
            ScriptedTransport::json(platform::Dictionary{
                {"success", true}, {"data", "https://notice.example.test/invisible-background"}}),
            true, "PopUpViewController", "true"},
        PopupCase{"success without an address",
                  ScriptedTransport::json(platform::Dictionary{{"success", true}}), true, "", ""},
        PopupCase{"success with an empty address",
                  ScriptedTransport::json(platform::Dictionary{{"success", true}, {"data", ""}}),
                  true, "", ""},
        PopupCase{"transport failure, not a debug build", std::nullopt, false, "", ""},
        PopupCase{"success false, not a debug build",
                  ScriptedTransport::json(platform::Dictionary{{"success", false}}), false, "", ""},
        PopupCase{"notice address, not a debug build", kNoticeReply, false,
                  "ShowNoticeViewController", ""}));

TEST_F(ViewToolsTest, TaskCenterReportsTheSpecialButtonEvenWhileItsScreenIsMissing) {
  // isDebug is set again because this test needs the report to be sent.
  writeMainBundle(true);
  transport->script("labs/third-party-integration", {ScriptedTransport::accepted()});
  logIn(Who::Registered);
  SdkScreens::shared().registerScreen("UserCenterMoreViewController", nullptr);
  platform::LogCapture log;
  tools().showGameTaskCenterAccountID("1", "2", "", {}, nullptr);
  for (int i = 0; i < 5; ++i) sim.advance(1);
  EXPECT_TRUE(made.empty());
  EXPECT_TRUE(log.contains("SDK screen UserCenterMoreViewController is missing"));
  // The special-button report is sent as true even though the screen lookup failed and nothing was
  // made.
  EXPECT_EQ(reports(), std::vector<std::string>{"special-button true"});
}

}  // namespace
}  // namespace sdk::ui_test
