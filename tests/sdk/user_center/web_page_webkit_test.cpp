// The web page screen on the WebKitGTK engine against the local service's
// task centre (CSS, a picture, Chinese and Arabic text): a "handleEvent"
// click reaches the game's block, "qyxCloseScreen" reaches it and closes the
// window, the back-to-centre link is cancelled (the page stays) and pushes
// the guest centre, a confirm panel is answered through the screen. Clicks
// go through evaluateJavaScript (element.click()).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dev_service/dev_service.h"
#include "platform/foundation/json.h"
#include "platform/render/renderer.h"
#include "platform/ui/navigation/alert_controller.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "sdk/user_center/web_page_links.h"
#include "web_page_fixture.h"
#include "webkit_test_support.h"

namespace sdk::web_page_test {
namespace {

class WebPageRealEngineTest : public WebPageScreenTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(webkit_test::startEngine(), "");
    WebPageScreenTest::SetUp();
    ASSERT_TRUE(service.start());
  }

  std::string taskCentreAddress() const { return service.origin() + webkit_test::taskCentrePath(); }

  // Turns the SDK's loop and GLib until `done` holds (15 s of real time).
  bool pumpUntil(const std::function<bool()>& done) {
    return webkit_test::pumpUntil([&] {
      sim.runUntilIdle();
      return done();
    });
  }

  // Runs a script in the screen's page.
  static void run(UserCenterMoreViewController& screen, const std::string& script) {
    screen.webView->evaluateJavaScript(script);
  }

  static bool loaded(const UserCenterMoreViewController& screen) {
    return screen.webView->title() == "Task centre" && !screen.webView->isLoading() &&
           screen.webView->snapshot() != nullptr;
  }

  dev_service::DevService service;
};

TEST_F(WebPageRealEngineTest, TheTaskCentresScriptMessagesReachTheGameThenCloseTheWindow) {
  std::vector<std::string> heard;
  const std::string address = taskCentreAddress();
  auto screen = showAsRoot(1, address, [&](const platform::Value& body) {
    heard.push_back(platform::json::write(body).value_or("?"));
  });
  ASSERT_TRUE(pumpUntil([&] { return loaded(*screen); })) << "the page did not load";
  EXPECT_EQ(screen->webView->URL(), address);
  EXPECT_EQ(screen->titleLabel->text(), "Task centre");
  ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>());
  platform::render::Renderer renderer;
  EXPECT_TRUE(renderer.writeScreenPNG(std::filesystem::path(SDK_ARTIFACTS_DIR) / "web" /
                                      "task-centre-webkit-375x812.png"));
  ui::TextMeasurer::install(nullptr);

  run(*screen, "document.querySelectorAll('button')[0].click()");
  ASSERT_TRUE(pumpUntil([&] { return heard.size() == 1; }));
  EXPECT_EQ(heard[0], "{\"event\":\"claimReward\"}");
  EXPECT_TRUE(overlayShown());

  std::weak_ptr<UserCenterMoreViewController> gone = screen;
  run(*screen, "document.querySelectorAll('button')[1].click()");
  screen.reset();
  ASSERT_TRUE(pumpUntil([&] { return !overlayShown(); }));
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1], "{}");
  sim.advance(1.0);
  EXPECT_TRUE(gone.expired());
}

TEST_F(WebPageRealEngineTest, TheBackToCentreLinkIsCancelledAndPushesTheGuestCentre) {
  const std::string address = taskCentreAddress();
  auto screen = showAsRoot(1, address);
  ASSERT_TRUE(pumpUntil([&] { return loaded(*screen); }));
  run(*screen, "document.querySelector('a').click()");
  ASSERT_TRUE(pumpUntil([&] { return !guestCentreTypes.empty(); }));
  sim.advance(1.0);
  EXPECT_EQ(guestCentreTypes, std::vector<long long>{1});
  EXPECT_EQ(screen->webView->URL(), address) << "the page stays";
  EXPECT_FALSE(screen->webView->isLoading());
}

TEST_F(WebPageRealEngineTest, AConfirmPanelIsAnsweredThroughTheScreen) {
  const std::string address = taskCentreAddress();
  auto screen = showAsRoot(1, address);
  ASSERT_TRUE(pumpUntil([&] { return loaded(*screen); }));
  run(*screen, "setTimeout(function() { document.title = confirm('Leave?') ? 'yes' : 'no'; }, 0)");
  ASSERT_TRUE(pumpUntil([&] { return screen->presentedViewController() != nullptr; }));
  auto* alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message(), "Leave?");
  EXPECT_TRUE(alert->tapActionWithTitle("OK"));
  sim.advance(1.0);
  EXPECT_TRUE(pumpUntil([&] { return screen->webView->title() == "yes"; }))
      << screen->webView->title();
}

}  // namespace
}  // namespace sdk::web_page_test
