// The game notice panel and the pop-up notice in the harness, each as the
// root of the overlay window's stack the way the coordinator opens them, the
// local service's pages loaded in the WebKitGTK engine before the screen is
// dumped and drawn. Each showing starts from the shipped resources and no stack left by
// an earlier showing.
#include "notice_screen_cases.h"

#include <memory>
#include <string>

#include "case_support.h"
#include "real_web_pages.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/user_center/pop_up_view_controller.h"
#include "sdk/user_center/show_notice_view_controller.h"
#include "tests/support/screen_harness.h"

namespace test_support {
namespace {

const std::string kNotice = "/pages/notice";
const std::string kPopUp = "/pages/invisible-background";

void prepareNotices(ScreenStage& stage) {
  prepareOverlayShowing(stage);
  sdk::registerShowNoticeScreen();
  sdk::registerPopUpScreen();
  startRealWebPages();
}

ScreenCase noticeCase(std::string controllerClass, std::string address, std::string dismissAction) {
  ScreenCase c = overlayCase(controllerClass, controllerClass);
  c.prepare = prepareNotices;
  c.make = [controllerClass, address](ScreenStage&) {
    sdk::ScreenRequest request;
    request.text = localServiceOrigin() + address;
    request.extraParams = {{"accountID", "4104772"}, {"serverID", "41"}};
    return sdk::SdkScreens::shared().make(controllerClass, request);
  };
  c.waitUntilReady = webPageShown;
  c.dismissAction = std::move(dismissAction);
  return c;
}

}  // namespace

void registerNoticeScreenCases() {
  registerScreenCase(
      noticeCase(sdk::ShowNoticeViewController::kInterfaceName, kNotice, "acitonOnCloseBtn:"));
  registerScreenCase(
      noticeCase(sdk::PopUpViewController::kInterfaceName, kPopUp, "actionOnCloseBtn:"));
}

}  // namespace test_support
