// The host's screens carry fixed texts (no text tables), so each language
// shows the same words. Each showing starts from the shipped resources.
#include "host_screen_cases.h"

#include <memory>
#include <string>
#include <utility>

#include "case_support.h"
#include "host_app/app_lovin_ad_view_controller.h"
#include "host_app/bind_view_controller.h"
#include "host_app/view_controller.h"
#include "tests/support/screen_harness.h"

namespace test_support {
namespace {

namespace ui = platform::ui;

// The shipped resources, and the test screen's background standing still.
void useShippedResourcesStill(ScreenStage&) {
  useShippedResources();
  host::ViewController::setAnimatesBackground(false);
}

void presentOverTheGame(ScreenStage& stage, const std::shared_ptr<ui::ViewController>& controller) {
  controller->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
  controller->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
  stage.game().root->presentViewController(controller, false);
  stage.sim().advance(0.5);
}

// A host screen made fresh for each showing; shown as the game window's root
// when `present` is empty.
template <typename Screen>
ScreenCase hostCase(std::string controllerClass, Present present = {},
                    std::string dismissAction = {}) {
  ScreenCase c;
  c.controllerClass = std::move(controllerClass);
  c.prepare = useShippedResourcesStill;
  c.make = [](ScreenStage&) { return std::make_shared<Screen>(); };
  c.present = std::move(present);
  c.dismissAction = std::move(dismissAction);
  return c;
}

}  // namespace

void registerHostScreenCases() {
  registerScreenCase(hostCase<host::ViewController>("ViewController"));
  registerScreenCase(hostCase<host::BindViewController>("BindViewController", presentOverTheGame,
                                                        "actionOnCloseBtn:"));
  registerScreenCase(hostCase<host::AppLovinAdViewController>("AppLovinAdViewController",
                                                              presentOverTheGame, "dismiss"));
}

}  // namespace test_support
