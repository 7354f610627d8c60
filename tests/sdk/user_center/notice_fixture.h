// Scaffolding of the notice and pop-up tests: the shipped resources, the
// game stand-in on a notch phone (every orientation allowed), pages of the
// scripted web engine, the two notice screens opened the coordinator's way,
// and a stand-in for the task centre that records what it was asked for.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "overlay_page_test_base.h"
#include "platform/foundation/dispatch.h"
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
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/view_tools.h"
#include "sdk/user_center/pop_up_view_controller.h"
#include "sdk/user_center/show_notice_view_controller.h"

namespace sdk::notice_test {

namespace ui = platform::ui;
namespace web = platform::web;

inline const std::string kNotice = "https://api.velmora.com/pages/notice";
inline const std::string kPopUp = "https://api.velmora.com/pages/invisible-background";
inline const std::string kForeignPage = "https://pages.example.net/promo";
inline const std::string kCommitThenFail = "https://api.velmora.com/pages/drops";
inline const std::string kUnreachable = "https://api.velmora.com/pages/unreachable";
inline const std::string kTaskCentrePath =
    "https://gateway.velmora.com/account/v1/public/user-center/redirect?";

// What the task centre was opened with.
struct TaskCentreStandIn : ui::ViewController {};

class NoticeScreenTest : public user_center_test::OverlayPageTestBase {
 protected:
  void SetUp() override {
    useSourceResources();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(platform::TimeZone::setDefaultForTesting("UTC"));
    OrvelProduct& product = OrvelProduct::sharedInstance();
    product.setProjectInterfaceOrientation(kOrientationMaskAll);
    product.setHasCallSupportedInterfaceOrientations(false);
    product.setInterfaceOrientation(0);
    ASSERT_TRUE(sim.launch(game));
    sim.runUntilIdle();
    platform::UserDefaults::standard().removeObject(kNeedShowGameNoticeKey);
    auto user = std::make_shared<CurUserModel>();
    user->setUid(std::string("7"));
    User::sharedInstance().setCurrentUser(user);
    registerShowNoticeScreen();
    registerPopUpScreen();
    SdkScreens::shared().registerScreen("UserCenterMoreViewController",
                                        [this](const ScreenRequest& request) {
                                          taskCentres.push_back(request);
                                          return std::make_shared<TaskCentreStandIn>();
                                        });
    definePages();
  }

  void TearDown() override {
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
    platform::TimeZone::resetDefault();
  }

  static void definePages() {
    auto& engine = web::WebEngine::shared();
    engine.reset();
    web::WebPage notice;
    notice.title = "Notice";
    engine.definePage(kNotice, notice);
    web::WebPage popUp;
    popUp.title = "Pop-up";
    engine.definePage(kPopUp, popUp);
    web::WebPage foreign;
    foreign.title = "Promo";
    engine.definePage(kForeignPage, foreign);
    web::WebPage drops;
    drops.title = "Drops";
    drops.failure = web::WebError::withURLErrorCode(platform::kURLErrorNetworkConnectionLost);
    drops.failsBeforeCommit = false;
    engine.definePage(kCommitThenFail, drops);
    web::WebPage unreachable;
    unreachable.failure = web::WebError::withURLErrorCode(platform::kURLErrorCannotConnectToHost);
    engine.definePage(kUnreachable, unreachable);
  }

  // Asks the coordinator for the notice at `address` and runs what is due,
  // letting no time pass; returns the screen it showed (null when none).
  template <class Screen>
  std::shared_ptr<Screen> show(const std::string& address,
                               const platform::Dictionary& noticeDict = {}) {
    ViewTools::sharedInstance().showGameNotice(address, noticeDict);
    sim.runUntilIdle();
    return std::dynamic_pointer_cast<Screen>(shownRoot());
  }
  // Asks for the notice at `address` and lets it load; returns the screen it
  // showed (null when none).
  template <class Screen>
  std::shared_ptr<Screen> open(const std::string& address,
                               const platform::Dictionary& noticeDict = {}) {
    show<Screen>(address, noticeDict);
    sim.advance(OrvelsWindow::kFadeInDuration);
    settle();
    return std::dynamic_pointer_cast<Screen>(shownRoot());
  }
  std::shared_ptr<ShowNoticeViewController> openNotice(const std::string& address,
                                                       const platform::Dictionary& dict = {}) {
    return open<ShowNoticeViewController>(address, dict);
  }
  std::shared_ptr<PopUpViewController> openPopUp(const std::string& address,
                                                 const platform::Dictionary& dict = {}) {
    return open<PopUpViewController>(address, dict);
  }

  // The root of the overlay's stack while one is shown.
  static std::shared_ptr<ui::ViewController> shownRoot() {
    if (!OrvelProduct::sharedInstance().hasShowLogin()) return nullptr;
    ui::Window* window = OrvelsWindow::sharedInstance().loginWindow();
    if (!window || !window->rootViewController()) return nullptr;
    auto* navigation = dynamic_cast<ui::NavigationController*>(window->rootViewController());
    if (!navigation || navigation->viewControllers().empty()) return nullptr;
    return navigation->viewControllers().front();
  }

  void click(web::WebView& view, const std::string& url) {
    web::WebEngine::shared().clickLink(view, url);
    settle();
  }

  bool alertShown() const { return sim.findByClass("OrvelsAlertView") != nullptr; }

  std::vector<ScreenRequest> taskCentres;
};

}  // namespace sdk::notice_test
