// The pop-up road against the local gateway on 127.0.0.1: the coordinator
// asks the gateway with the game's parameters and its reply opens the real
// notice panel or pop-up (or nothing); "hide for today" then holds back the
// panel, not the pop-up, until the next day on the manual clock.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dev_service/dev_service.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/time_zone.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/window.h"
#include "platform/web/web_engine.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/notice_day.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/view_tools.h"
#include "sdk/user_center/pop_up_view_controller.h"
#include "sdk/user_center/show_notice_view_controller.h"
#include "sdk/user_center/web_page_links.h"
#include "tests/support/game_stand_in.h"
#include "tests/support/product_code.h"
#include "tests/support/test_bundle.h"

namespace sdk::notice_test {
namespace {

namespace ui = platform::ui;
using dev_service::PopupReply;

// Route of the gateway's pop-up read; the journal, the request counts and the scripted faults
// below are all looked up by this path.
constexpr const char* kPopupRoute = "account/v1/public/games/popup";
// 2026-03-01 10:00:00 UTC.
constexpr double kMorning = 1772359200;

// The gateway service lives for the whole suite, while each test gets a fresh simulator and game,
// a signed-in user with uid 10001, no "hide for today" mark, and the wall clock placed at kMorning
// in UTC.
class NoticeServiceTest : public ::testing::Test {
 protected:
  // One service for the suite: the SDK reads the gateway's address once per
  // process.
  static void SetUpTestSuite() {
    // Raw static pointer: created here, stopped and deleted in TearDownTestSuite, and shared by
    // every test through the fixture.
    service = new dev_service::DevService();
    ASSERT_TRUE(service->start());
    // Writes the service's address into the bundle's info and style lists so the SDK's gateway and
    // main address point at the local service; the popuptransparent of 0.6 is the alpha the pop-up
    // tests read back.
    const test_support::TestBundle bundle(test_support::TestBundle::Start::Kept);
    bundle.info({{"GATEWAY_BASE_URL", service->origin()}});
    bundle.style({{"mainurl", service->baseUrl()}, {"popuptransparent", 0.6}});
  }
  static void TearDownTestSuite() {
    // Pending scheduled work is settled before the service stops, so no queued request is still
    // headed for the gateway as it goes away.
    platform::Scheduler::shared().settle();
    service->stop();
    delete service;
    service = nullptr;
  }

  void SetUp() override {
    // With UTC as the zone, the day boundary for "hide for today" is UTC midnight, so the 14 hours
    // added to kMorning's 10:00 in the third test land exactly on the next day.
    ASSERT_TRUE(platform::TimeZone::setDefaultForTesting("UTC"));
    OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
    OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
    ASSERT_TRUE(sim.launch(game));
    sim.runUntilIdle();
    auto user = std::make_shared<CurUserModel>();
    user->setUid(std::string("10001"));
    User::sharedInstance().setCurrentUser(user);
    // Removes any mark left by an earlier test, so each test starts with the notice panel allowed.
    platform::UserDefaults::standard().removeObject(kNeedShowGameNoticeKey);
    registerShowNoticeScreen();
    registerPopUpScreen();
    // Resetting the web engine drops page definitions and loads from earlier tests.
    platform::web::WebEngine::shared().reset();
    // Faults and journal are cleared so counts and journal entries cover this test alone.
    service->clearFaults();
    service->clearJournal();
    auto& scheduler = platform::Scheduler::shared();
    // jumpWall takes a difference: kMorning minus the current seconds since 1970 moves the wall
    // clock exactly onto kMorning.
    scheduler.jumpWall(kMorning - scheduler.since1970());
  }

  void TearDown() override {
    OrvelsWindow::sharedInstance().dissmissWindow();
    platform::Scheduler::shared().settle();
    platform::TimeZone::resetDefault();
  }

  // Asks for the game's notice and lets the reply arrive and the screen load.
  std::shared_ptr<ui::ViewController> askForNotice(PopupReply reply) {
    // The reply is set before the request goes out, so it decides which screen, if any, the
    // coordinator opens.
    dev_service::GatewaySwitches switches;
    switches.popup = reply;
    service->setGatewaySwitches(switches);
    // gameId 7 goes to the gateway as a parameter and is expected back in the screen's
    // extraParams.
    ViewTools::sharedInstance().gamePopUpNotice({{"gameId", "7"}});
    // Settling lets the gateway request and its reply run; the extra second past the window's
    // fade-in then lets the chosen screen load.
    EXPECT_TRUE(platform::Scheduler::shared().settle());
    sim.advance(OrvelsWindow::kFadeInDuration + 1.0);
    return shownRoot();
  }

  static std::shared_ptr<ui::ViewController> shownRoot() {
    // Without a shown login window there is no screen, so the result is null, the same as an empty
    // navigation stack.
    if (!OrvelProduct::sharedInstance().hasShowLogin()) return nullptr;
    ui::Window* window = OrvelsWindow::sharedInstance().loginWindow();
    auto* navigation =
        window ? dynamic_cast<ui::NavigationController*>(window->rootViewController()) : nullptr;
    if (!navigation || navigation->viewControllers().empty()) return nullptr;
    // The screen is the first view controller of the navigation controller at the root of the
    // login window.
    return navigation->viewControllers().front();
  }

  // Dismisses and settles, so the next askForNotice starts with no window on screen.
  static void close() {
    OrvelsWindow::sharedInstance().dissmissWindow();
    platform::Scheduler::shared().settle();
  }

  static dev_service::DevService* service;
  // The simulated phone allows every orientation, matching the all-orientation mask given to the
  // product in SetUp.
  ui::Simulator sim{ui::SimulatedDevice::iPhoneX(), [] {
                      ui::Simulator::Options options;
                      options.supportedOrientations = ui::OrientationMask::All;
                      return options;
                    }()};
  std::shared_ptr<test_support::GameStandIn> game = std::make_shared<test_support::GameStandIn>();
};

dev_service::DevService* NoticeServiceTest::service = nullptr;

TEST_F(NoticeServiceTest, TheGatewaysReplyChoosesTheScreen) {
  auto notice =
      std::dynamic_pointer_cast<ShowNoticeViewController>(askForNotice(PopupReply::NoticePage));
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->notice(), service->origin() + "/pages/notice");
  EXPECT_EQ(notice->extraParams(), (platform::Dictionary{{"gameId", "7"}}));
  EXPECT_EQ(notice->webView->URL(), notice->notice());
  // Exactly one gateway request for this ask, with a valid signature and the game's parameter
  // inside its JSON.
  const auto asked = service->journalFor(kPopupRoute);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked.front().signatureOk);
  EXPECT_NE(asked.front().paramsJson.find("gameId"), std::string::npos);
  // Closing between asks keeps the previous screen from being found as the root of the next one.
  close();

  auto popUp = std::dynamic_pointer_cast<PopUpViewController>(
      askForNotice(PopupReply::InvisibleBackgroundPage));
  ASSERT_NE(popUp, nullptr);
  EXPECT_EQ(popUp->message(), service->origin() + "/pages/invisible-background");
  close();

  // A reply without an address opens no window at all.
  EXPECT_EQ(askForNotice(PopupReply::NoAddress), nullptr);
}

TEST_F(NoticeServiceTest, AFailedGatewayReadOpensNothing) {
  // Each fault kind is tried in turn; none of them may open a screen or leave a window shown.
  for (auto kind : {dev_service::FaultKind::Refuse, dev_service::FaultKind::CloseConnection,
                    dev_service::FaultKind::NonJson}) {
    SCOPED_TRACE(static_cast<int>(kind));
    dev_service::Fault fault;
    fault.kind = kind;
    fault.count = 5;  // every attempt of the read
    // The fault is scripted on the pop-up route only, so other requests keep working.
    service->scriptFault(kPopupRoute, fault);
    EXPECT_EQ(askForNotice(PopupReply::NoticePage), nullptr);
    EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
    // Cleared per kind so the next iteration sees only its own fault.
    service->clearFaults();
  }
}

TEST_F(NoticeServiceTest, HiddenForTodayHoldsBackThePanelButNotThePopUpUntilTheNextDay) {
  auto notice =
      std::dynamic_pointer_cast<ShowNoticeViewController>(askForNotice(PopupReply::NoticePage));
  ASSERT_NE(notice, nullptr);
  // The show button stores the current day under kNeedShowGameNoticeKey; in UTC at kMorning that
  // is the day expected here.
  notice->action("actionOnShowBtn:")(nullptr);
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey(kNeedShowGameNoticeKey), "20260301");
  notice->action("acitonOnCloseBtn:")(nullptr);
  // The screen is released so it cannot be taken for the next ask's result.
  notice.reset();

  EXPECT_EQ(askForNotice(PopupReply::NoticePage), nullptr);
  // Two requests, the first ask and this one: the panel is held back after the gateway answers,
  // not by skipping the read.
  EXPECT_EQ(service->requestCount(kPopupRoute), 2u) << "the gateway is still asked";
  EXPECT_NE(std::dynamic_pointer_cast<PopUpViewController>(
                askForNotice(PopupReply::InvisibleBackgroundPage)),
            nullptr)
      << "pop-ups are not held back";
  close();

  sim.advance(14 * 3600);  // past midnight
  // After the clock passes midnight the same reply opens the panel again.
  EXPECT_NE(
      std::dynamic_pointer_cast<ShowNoticeViewController>(askForNotice(PopupReply::NoticePage)),
      nullptr);
}

TEST_F(NoticeServiceTest, TheServicesNoticePagesCarryTheSdksMarkers) {
  // Talks to the service directly over HTTP, with no SDK code in between.
  httplib::Client client("127.0.0.1", service->port());
  const struct {
    const char* path;
    std::vector<const char*> markers;
  } cases[] = {
      {"/pages/notice", {web_links::kTaskCenterMarker, web_links::kOpenOutsideMarker}},
      {"/pages/invisible-background", {web_links::kTaskCenterMarker, web_links::kCloseMarker}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto reply = client.Get(c.path);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    for (const char* marker : c.markers) {
      EXPECT_NE(reply->body.find(marker), std::string::npos) << marker << " in " << reply->body;
    }
  }
}

}  // namespace
}  // namespace sdk::notice_test
