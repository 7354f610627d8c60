// The registered user centre in the harness, as the root of the overlay
// window's stack for a logged-in account: once with canned gateway data
// (banner, account, points, seven tiles; pictures from the resource bundle
// through a local image fetcher) and once after a transport failure (the
// no-network view). Each showing starts from the shipped resources, a
// scripted transport and no stack left by an earlier showing.
#include "user_center_screen_cases.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "case_support.h"
#include "platform/foundation/bundle.h"
#include "platform/widgets/web_image.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/user_center/account_user_center_interface.h"
#include "tests/support/screen_harness.h"
#include "tests/support/scripted_transport.h"

namespace test_support {
namespace {

namespace ui = platform::ui;

constexpr const char* kRoute = "/user-center/";

// Remote pictures come from the resource bundle: banners, tiles and heads
// by a word in their address.
void fetchPicturesLocally() {
  platform::widgets::WebImageManager::shared().clearCache();
  platform::widgets::WebImageManager::shared().setFetcher(
      [](const std::string& url, std::function<void(std::optional<platform::Bytes>)> done) {
        std::string file = "IconAccountUserCenter10@2x.png";
        if (url.find("banner") != std::string::npos) file = "IconGuestUserCenterBanner2@2x.png";
        if (url.find("head") != std::string::npos) file = "logo_head@2x.png";
        std::ifstream in(shippedResources() / "KQBundle.bundle" / file, std::ios::binary);
        done(platform::Bytes(std::istreambuf_iterator<char>(in), {}));
      });
}

}  // namespace

platform::Dictionary userCentreReplyData() {
  const char* names[] = {"Daily rewards", "Events",  "Community",  "Gift codes",
                         "Leaderboard",   "Support", "Season pass"};
  platform::Array buttons;
  int i = 0;
  for (const char* name : names) {
    buttons.push_back(platform::Dictionary{{"icon", "https://cdn.test/tile.png"},
                                           {"name", name},
                                           {"url", "https://pages.test/tile"},
                                           {"showRedNotification", i++ == 0}});
  }
  return platform::Dictionary{
      {"user", platform::Dictionary{{"id", 100234},
                                    {"nickname", "Aster"},
                                    {"email", "aster@example.com"},
                                    {"configuration",
                                     platform::Dictionary{{"image", "https://cdn.test/head.png"}}},
                                    {"friendCount", 12},
                                    {"totalCoin", 3450}}},
      {"banners", platform::Array{platform::Dictionary{{"image", "https://cdn.test/banner.png"},
                                                       {"url", "https://pages.test/event"}}}},
      {"buttons", buttons},
      {"profileURL", "https://pages.test/profile"},
      {"deleteURL", "https://pages.test/delete"}};
}

namespace {

void prepareCentre(ScreenStage& stage, ScriptedTransport::Reply reply) {
  platform::Bundle::setMainBundlePath(shippedResources());  // also without SDK_SOURCE_DIR
  prepareOverlayShowing(stage);
  auto transport = std::make_shared<ScriptedTransport>();
  transport->scriptContaining(kRoute, {std::move(reply)});
  sdk::OrvelsNetManager::sharedInstance().setTransport(transport);
  fetchPicturesLocally();
  sdk::User::sharedInstance().setCurrentUser(emailAccount());
  sdk::registerAccountUserCenterScreen();
}

ScreenCase centreCase(std::string controllerClass, ScriptedTransport::Reply reply) {
  ScreenCase c = overlayCase(std::move(controllerClass), "AccountUserCenterViewController");
  c.prepare = [reply](ScreenStage& stage) { prepareCentre(stage, reply); };
  c.present =
      presentInOverlayThen([](ScreenStage& stage, const std::shared_ptr<ui::ViewController>&) {
        stage.sim().advance(1.0);  // the reply, the pictures
      });
  return c;
}

}  // namespace

void registerUserCenterScreenCases() {
  registerScreenCase(centreCase("AccountUserCenterViewController",
                                ScriptedTransport::json(platform::Dictionary{
                                    {"success", true}, {"data", userCentreReplyData()}})));
  registerScreenCase(
      centreCase("AccountUserCenterViewController_NoNetwork", ScriptedTransport::failure()));
  // Opened after a binding (the tip shows), with the account panel open.
  ScreenCase panel = centreCase("AccountUserCenterViewController_BoundWithPanel",
                                ScriptedTransport::json(platform::Dictionary{
                                    {"success", true}, {"data", userCentreReplyData()}}));
  panel.make = [](ScreenStage&) {
    sdk::ScreenRequest request;
    request.type = 1;
    return sdk::SdkScreens::shared().make("AccountUserCenterViewController", request);
  };
  panel.present = presentInOverlayThen(
      [](ScreenStage& stage, const std::shared_ptr<ui::ViewController>& controller) {
        stage.sim().advance(1.0);
        controller->action("actionOnAccountHandleBtn:")(nullptr);
        stage.sim().runUntilIdle();
      });
  registerScreenCase(std::move(panel));
}

}  // namespace test_support
