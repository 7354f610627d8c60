// Scaffolding of the web page screen's tests: the shipped resources, the game
// stand-in on a notch phone, pages of the scripted web engine on the account
// service's and the gateway's hosts and on a foreign host, stand-ins for the
// user centres the screen returns to, and the overlay window showing the
// screen as the root of its stack or pushed over a centre.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "overlay_page_test_base.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/web/web_engine.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/user_center/user_center_more_interface.h"
#include "sdk/user_center/user_center_more_view_controller.h"

namespace sdk::web_page_test {

namespace ui = platform::ui;
namespace web = platform::web;

// Stand-ins answering the class names of the screens a page returns to.
class UserCenterViewController : public ui::ViewController {};
class AccountUserCenterViewController : public ui::ViewController {};
class OtherScreen : public ui::ViewController {};

inline const std::string kTaskCentre =
    "https://gateway.velmora.com/account/v1/public/user-center/redirect?productCode=p1&userID=7";
inline const std::string kHelpPage = "https://api.velmora.com/pages/help";
inline const std::string kRulesPage = "https://api.velmora.com/pages/rules";
inline const std::string kForeignPage = "https://pages.example.net/promo";

// Notifications of one name.
class Posted {
 public:
  explicit Posted(std::string name)
      : token_(platform::NotificationCenter::defaultCenter().addObserver(
            std::move(name), [this](const platform::Notification&) { ++count; })) {}
  int count = 0;

 private:
  platform::NotificationCenter::Token token_;
};

class WebPageScreenTest : public user_center_test::OverlayPageTestBase {
 protected:
  void SetUp() override {
    useSourceResources();
    if (HasFatalFailure()) return;
    OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
    ASSERT_TRUE(sim.launch(game));
    sim.runUntilIdle();
    registerUserCenterMoreScreen();
    SdkScreens::shared().registerScreen("UserCenterViewController", [this](const ScreenRequest& r) {
      guestCentreTypes.push_back(r.type);
      return std::make_shared<UserCenterViewController>();
    });
    definePages();
  }

  static void definePages() {
    auto& engine = web::WebEngine::shared();
    engine.reset();
    web::WebPage task;
    task.title = "Task Centre";
    engine.definePage(kTaskCentre, task);
    web::WebPage help;
    help.title = "Help";
    help.links = {{"Rules", kRulesPage}};
    engine.definePage(kHelpPage, help);
    web::WebPage rules;
    rules.title = "Rules";
    engine.definePage(kRulesPage, rules);
    web::WebPage foreign;
    foreign.title = "Promo";
    engine.definePage(kForeignPage, foreign);
  }

  static std::shared_ptr<UserCenterMoreViewController> make(
      long long type, const std::string& address,
      std::function<void(const platform::Value&)> block = {}) {
    ScreenRequest request;
    request.type = type;
    request.text = address;
    request.handleEvent = std::move(block);
    return std::dynamic_pointer_cast<UserCenterMoreViewController>(
        SdkScreens::shared().make(UserCenterMoreViewController::kInterfaceName, request));
  }

  // Shows `root` as the root of the overlay window's stack.
  void showRoot(const std::shared_ptr<ui::ViewController>& root) {
    OrvelsWindow::sharedInstance().showWithRootViewController(root);
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
  }

  // The page as the root of the window (the task centre's way).
  std::shared_ptr<UserCenterMoreViewController> showAsRoot(
      long long type, const std::string& address,
      std::function<void(const platform::Value&)> block = {}) {
    auto screen = make(type, address, std::move(block));
    showRoot(screen);
    settle();
    return screen;
  }

  // The page as the root of the window, its load started but not committed.
  std::shared_ptr<UserCenterMoreViewController> showLoading(long long type,
                                                            const std::string& address) {
    auto screen = make(type, address);
    OrvelsWindow::sharedInstance().showWithRootViewController(screen);
    sim.runUntilIdle();
    return screen;
  }

  // The page pushed without animation over `below` (a centre's way).
  std::shared_ptr<UserCenterMoreViewController> showPushed(
      long long type, const std::string& address,
      std::vector<std::shared_ptr<ui::ViewController>> below) {
    showRoot(below.front());
    ui::NavigationController* navigation = below.front()->navigationController();
    EXPECT_NE(navigation, nullptr);
    for (std::size_t i = 1; i < below.size(); ++i) navigation->pushViewController(below[i], false);
    auto screen = make(type, address);
    navigation->pushViewController(screen, false);
    settle();
    return screen;
  }

  static bool overlayShown() { return OrvelProduct::sharedInstance().hasShowLogin(); }

  void click(UserCenterMoreViewController& screen, const std::string& url) {
    web::WebEngine::shared().clickLink(*screen.webView, url);
    settle();
  }

  void post(UserCenterMoreViewController& screen, const std::string& name,
            platform::Value body = {}) {
    EXPECT_TRUE(web::WebEngine::shared().postMessage(*screen.webView, name, std::move(body)));
    sim.runUntilIdle();
  }

  std::vector<long long> guestCentreTypes;
};

}  // namespace sdk::web_page_test
