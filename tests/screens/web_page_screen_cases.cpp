// The web page screen in the harness: the task centre as the root of the
// overlay window's stack, the local service's page loaded in the WebKitGTK
// engine (started with the case's first showing; Xvfb when no display is
// set) before the screen is dumped and drawn. Each showing starts from the
// shipped resources and no stack left by an earlier showing.
#include "web_page_screen_cases.h"

#include <memory>
#include <string>

#include "case_support.h"
#include "real_web_pages.h"
#include "sdk/core/support/text_codec.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/user_center/user_center_more_interface.h"
#include "tests/support/screen_harness.h"

namespace test_support {
namespace {

// The local service's task centre, signed as it checks.
std::string taskCentreAddress() {
  const std::string uid = "7";
  const std::string ts = "1700000000";
  const std::string code = "p1";
  return localServiceOrigin() + "/account/v1/public/user-center/redirect?productCode=" + code +
         "&ts=" + ts + "&userID=" + uid +
         "&token=" + sdk::md5String("userId=" + uid + "&ts=" + ts + "&" + code) +
         "&redirectType=reward";
}

void prepareWebPage(ScreenStage& stage) {
  prepareOverlayShowing(stage);
  sdk::registerUserCenterMoreScreen();
  startRealWebPages();
}

}  // namespace

void registerWebPageScreenCases() {
  ScreenCase c;
  c.controllerClass = "UserCenterMoreViewController";
  c.prepare = prepareWebPage;
  c.useLanguage = useTextTables;
  c.make = [](ScreenStage&) {
    sdk::ScreenRequest request;
    request.type = 1;
    request.text = taskCentreAddress();
    return sdk::SdkScreens::shared().make("UserCenterMoreViewController", request);
  };
  c.present = presentInOverlay;
  c.waitUntilReady = webPageShown;
  c.dismissAction = "actionOnCloseBtn:";
  registerScreenCase(std::move(c));
}

}  // namespace test_support
