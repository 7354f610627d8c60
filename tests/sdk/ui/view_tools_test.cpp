// The screen coordinator: which screen each request asks for (by user kind
// and switches), the floating button's calls, the notice choice across a
// day change, the task-centre address, and the pop-up road through the
// gateway with its integration reports.
#include "sdk/ui/view_tools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
#include "sdk/core/cur_user_model.h"
#include "sdk/core/orvel_product.h"
#include "sdk/core/orvels_message.h"
#include "sdk/core/orvels_net_manager.h"
#include "sdk/core/sdk_settings.h"
#include "sdk/core/text_codec.h"
#include "sdk/core/user.h"
#include "sdk/ui/notice_day.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/sdk_screens.h"
#include "tests/support/product_code.h"
#include "tests/support/scripted_transport.h"

namespace sdk::ui_test {
namespace {

using test_support::ScriptedTransport;

constexpr const char* kGateway = "https://gateway.example.test";
const char* const kScreenNames[] = {
    "LoginViewController",         "UserCenterViewController",    "AccountUserCenterViewController",
    "AccountDeleteViewController", "GuestTipViewController",      "PopUpViewController",
    "ShowNoticeViewController",    "UserCenterMoreViewController"};

// The floating button's calls, in order.
class RecordingFloatButton : public FloatButtonControl {
 public:
  void dismissTopBtn() override { calls.push_back("dismissTopBtn"); }
  void dismissTopBtnByUser() override { calls.push_back("dismissTopBtnByUser"); }
  void showWithIsLeft(bool left, double y) override {
    calls.push_back(platform::stringf("showWithIsLeft %d %.0f", left ? 1 : 0, y));
  }
  void setButtonDelegate(std::weak_ptr<FloatButtonDelegate> d) override {
    delegate = d;
    calls.push_back("setButtonDelegate");
  }
  std::vector<std::string> calls;
  std::weak_ptr<FloatButtonDelegate> delegate;
};

// Moves the manual clock's wall time to `since1970`.
void setWallTime(double since1970) {
  auto& scheduler = platform::Scheduler::shared();
  scheduler.jumpWall(since1970 - scheduler.since1970());
}

enum class Who { Nobody, Guest, Registered, RegisteredWithoutFlag, RegisteredWithoutUid };

class ViewToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeMainBundle(false);
    allowEveryOrientation();
    ASSERT_TRUE(sim.launch(game));
    OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
    for (const char* name : kScreenNames) {
      SdkScreens::shared().registerScreen(name, [this, name](const ScreenRequest& request) {
        made.push_back(name);
        requests.push_back(request);
        return std::make_shared<ButtonScreen>();
      });
    }
    button = std::make_shared<RecordingFloatButton>();
    tools().setFloatButton(button);
    OrvelsNetManager::sharedInstance().setTransport(transport);
  }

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
      User::sharedInstance().setCurrentUser(nullptr);
      return;
    }
    auto user = std::make_shared<CurUserModel>();
    if (who != Who::RegisteredWithoutUid) user->setUid(std::string("1234"));
    if (who == Who::Guest) user->setIsGuest(true);
    if (who == Who::Registered || who == Who::RegisteredWithoutUid) user->setIsGuest(false);
    User::sharedInstance().setCurrentUser(user);
  }

  std::string lastMade() const { return made.empty() ? "" : made.back(); }

  platform::ui::Simulator sim{platform::ui::SimulatedDevice::iPhone8(), anyOrientation()};
  std::shared_ptr<Game> game = std::make_shared<Game>();
  std::shared_ptr<RecordingFloatButton> button;
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  std::vector<std::string> made;
  std::vector<ScreenRequest> requests;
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
  if (!made.empty() && made.back() == std::string("GuestTipViewController")) {
    EXPECT_EQ(requests.back().type, 1);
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

TEST_F(ViewToolsTest, TheAskedScreenIsShownInTheOverlayWindowAndAMissingOneShowsNothing) {
  logIn(Who::Nobody);
  tools().login();
  sim.runUntilIdle();
  EXPECT_TRUE(OrvelProduct::sharedInstance().hasShowLogin());
  OrvelsWindow::sharedInstance().dissmissWindow();

  platform::LogCapture log;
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
  EXPECT_EQ(button->calls, (std::vector<std::string>{"dismissTopBtnByUser", "showWithIsLeft 1 40",
                                                     "setButtonDelegate"}));
  EXPECT_EQ(button->delegate.lock().get(), static_cast<FloatButtonDelegate*>(&tools()));
  button->calls.clear();
  tools().userCenter();
  EXPECT_EQ(button->calls, std::vector<std::string>{"dismissTopBtn"}) << "not as the player's";
  button->calls.clear();
  tools().dismissMenu();
  EXPECT_EQ(button->calls, std::vector<std::string>{"dismissTopBtnByUser"});
  button->calls.clear();
  logIn(Who::Nobody);
  const auto madeBefore = made.size();
  tools().userDidClickedFloatBtn();
  EXPECT_EQ(button->calls, std::vector<std::string>{"dismissTopBtn"}) << "only hidden";
  EXPECT_EQ(made.size(), madeBefore);

  SdkScreens::shared().registerScreen("UserCenterViewController", nullptr);
  logIn(Who::Guest);
  button->calls.clear();
  tools().userCenter();  // the screen is missing: the button is still hidden
  EXPECT_EQ(button->calls, std::vector<std::string>{"dismissTopBtn"});
}

TEST_F(ViewToolsTest, NoticeChoiceAcrossADayChangeAtLocalMidnight) {
  ASSERT_TRUE(platform::TimeZone::setDefaultForTesting("Asia/Shanghai"));
  // 2026-03-01 23:59:30 in Shanghai (UTC+8) is 15:59:30 UTC.
  setWallTime(1772380770);
  EXPECT_EQ(noticeToday(), "20260301");
  hideNoticesForToday();

  tools().showGameNotice("https://notice.example.test/page", {});
  EXPECT_TRUE(made.empty()) << "hidden for today";
  tools().showGameNotice("https://notice.example.test/invisible-background?x=1", {{"k", "v"}});
  ASSERT_EQ(lastMade(), "PopUpViewController") << "a pop-up opens whatever the day";
  EXPECT_EQ(requests.back().text, "https://notice.example.test/invisible-background?x=1");
  EXPECT_EQ(requests.back().extraParams, (platform::Dictionary{{"k", "v"}}));
  OrvelsWindow::sharedInstance().dissmissWindow();

  sim.advance(31);  // past local midnight
  EXPECT_EQ(noticeToday(), "20260302");
  tools().showGameNotice("https://notice.example.test/page", {{"k", "v"}});
  ASSERT_EQ(lastMade(), "ShowNoticeViewController");
  EXPECT_EQ(requests.back().text, "https://notice.example.test/page");
  platform::TimeZone::resetDefault();
}

struct TaskCenterCase {
  const char* accountID;
  const char* serverID;
  const char* redirectType;
  platform::Dictionary extra;
  const char* tail;
};

class ViewToolsTaskCenter : public ViewToolsTest,
                            public ::testing::WithParamInterface<TaskCenterCase> {};

TEST_P(ViewToolsTaskCenter, AddressEndsWithTheEncodedParameters) {
  const auto& c = GetParam();
  logIn(Who::Registered);
  setWallTime(1700000000.4);
  const std::string address =
      ViewTools::taskCenterAddress(c.accountID, c.serverID, c.redirectType, c.extra);
  const std::string token =
      md5String(std::string("userId=1234&ts=1700000000&") + test_support::kProductCode);
  const std::string head =
      std::string(kGateway) +
      "/account/v1/public/user-center/redirect?productCode=" + test_support::kProductCode +
      "&ts=1700000000&userID=1234&token=" + token;
  ASSERT_EQ(address.substr(0, head.size()), head);
  EXPECT_EQ(address.substr(head.size()), c.tail);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ViewToolsTaskCenter,
    ::testing::Values(
        TaskCenterCase{"1", "2", "", {}, "&accountID=1&serverID=2&redirectType=reward"},
        TaskCenterCase{"", "", "shop", {}, "&redirectType=shop"},
        TaskCenterCase{"a&b", "s=1", "", {}, "&accountID=a%26b&serverID=s%3D1&redirectType=reward"},
        TaskCenterCase{
            "", "", "", {{"lang", "zh cn"}, {"x", 2}}, "&lang=zh%20cn&x=2&redirectType=reward"},
        TaskCenterCase{"",
                       "",
                       "",
                       {{"redirectType", "evil&admin=1"}},
                       "&redirectType=evil%26admin%3D1&redirectType=reward"}));

TEST_F(ViewToolsTest, TaskCenterOpensTheWebPageWithAnEventBlock) {
  logIn(Who::Registered);
  std::vector<platform::Value> events;
  tools().showGameTaskCenterAccountID("1", "2", "", {},
                                      [&](const platform::Value& body) { events.push_back(body); });
  ASSERT_EQ(lastMade(), "UserCenterMoreViewController");
  EXPECT_EQ(requests.back().type, 1);
  EXPECT_NE(requests.back().text.find("&accountID=1&serverID=2&redirectType=reward"),
            std::string::npos);
  ASSERT_TRUE(requests.back().handleEvent);
  requests.back().handleEvent(platform::Value("claimed"));
  EXPECT_EQ(events, std::vector<platform::Value>{platform::Value("claimed")});
}

struct PopupCase {
  const char* what;
  std::optional<ScriptedTransport::Reply> reply;  // empty: transport failure
  const char* screen;                             // "" for none
  const char* report;                             // "true", "false" or "" for none
};

class ViewToolsPopup : public ViewToolsTest, public ::testing::WithParamInterface<PopupCase> {
 protected:
  void SetUp() override {
    ViewToolsTest::SetUp();
    writeMainBundle(true);  // integration reports are sent in debug builds only
  }
  // The "success" of each integration report sent.
  std::vector<std::string> reports() const {
    std::vector<std::string> out;
    for (const auto& request : transport->requests()) {
      if (request.url.find("labs/third-party-integration") == std::string::npos) continue;
      const std::string body(request.body.begin(), request.body.end());
      const auto decoded =
          dev_service::decodeRequestBody(body, SdkSettings::shared().accountApiSharedKey());
      auto it = decoded.params.find("success");
      out.push_back(it == decoded.params.end() ? "?" : it->second.text);
    }
    return out;
  }
};

TEST_P(ViewToolsPopup, ReplyDecidesTheScreenAndTheReport) {
  const auto& c = GetParam();
  logIn(Who::Registered);
  if (c.reply) transport->scriptContaining("/games/popup/", {*c.reply});
  transport->script("labs/third-party-integration", {ScriptedTransport::accepted()});
  tools().gamePopUpNotice({{"gameId", "7"}});
  for (int i = 0; i < 5; ++i) sim.advance(1);
  EXPECT_EQ(lastMade(), c.screen) << c.what;
  const auto sent = reports();
  if (std::string(c.report).empty()) {
    EXPECT_TRUE(sent.empty()) << c.what;
  } else {
    EXPECT_EQ(sent, std::vector<std::string>{c.report}) << c.what;
  }
  ASSERT_GE(transport->attempts("/games/popup/"), 1u);
  const std::string url = transport->requests().front().url;
  EXPECT_NE(url.find("?gameId=7"), std::string::npos) << url;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ViewToolsPopup,
    ::testing::Values(
        PopupCase{"transport failure", std::nullopt, "", "false"},
        PopupCase{"success false",
                  ScriptedTransport::json(platform::Dictionary{{"success", false}}), "", "false"},
        PopupCase{"success with a notice address",
                  ScriptedTransport::json(platform::Dictionary{
                      {"success", true}, {"data", "https://notice.example.test/n1"}}),
                  "ShowNoticeViewController", "true"},
        PopupCase{
            "success with a pop-up address",
            ScriptedTransport::json(platform::Dictionary{
                {"success", true}, {"data", "https://notice.example.test/invisible-background"}}),
            "PopUpViewController", "true"},
        PopupCase{"success without an address",
                  ScriptedTransport::json(platform::Dictionary{{"success", true}}), "", ""},
        PopupCase{"success with an empty address",
                  ScriptedTransport::json(platform::Dictionary{{"success", true}, {"data", ""}}),
                  "", ""}));

}  // namespace
}  // namespace sdk::ui_test
