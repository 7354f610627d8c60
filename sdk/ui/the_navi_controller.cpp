/*
 * Implements the root controller of the SDK's screen stacks: it clears its view's background after
 * loading, leaves autorotation to its top screen and takes its orientation mask from the product
 * configuration.
 */
#include "sdk/ui/the_navi_controller.h"

#include <utility>

#include "platform/ui/views/view.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/ui/ui_main_thread.h"

namespace sdk {

namespace ui = platform::ui;

TheNaviController::TheNaviController() = default;

TheNaviController::TheNaviController(ui::Ref<ui::ViewController> rootViewController)
    : ui::NavigationController(std::move(rootViewController)) {}

void TheNaviController::viewDidLoad() {
  SDK_UI_ASSERT_MAIN_THREAD();
  ui::NavigationController::viewDidLoad();
  view().setBackgroundColor(ui::Color::clear());
}

bool TheNaviController::shouldAutorotate() const {
  const ui::ViewController* top = topViewController();
  return top != nullptr && top->shouldAutorotate();
}

unsigned TheNaviController::supportedInterfaceOrientations() const {
  // Read on each call, so a change to the configuration shows at the next orientation query.
  return static_cast<unsigned>(OrvelProduct::sharedInstance().supportedInterfaceOrientations());
}

}  // namespace sdk
