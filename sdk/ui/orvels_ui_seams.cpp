/*
 * Installs the UI foundation's behaviour into the manager's and start-up's hand-over slots as
 * lambdas that do what OrvelsAlertPresenter and OrvelsOverlayControl do. install overwrites
 * whatever those slots held, so it has to run again after any reset of ManagerSeams or
 * StartupSeams.
 */
#include "sdk/ui/orvels_ui_seams.h"

#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "platform/widgets/progress_hud.h"
#include "sdk/core/manager_seams.h"
#include "sdk/core/startup_seams.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/orvels_window.h"

namespace sdk {

namespace ui = platform::ui;

namespace {

ui::Window* currentWindow() {
  return OrvelsWindow::sharedInstance().getCurrentWindow();
}

}  // namespace

void OrvelsUiSeams::install() {
  ManagerSeams& manager = ManagerSeams::shared();
  // The lambdas capture nothing and look up the shared OrvelsWindow on each call, so they do not
  // depend on when that window is first created.
  manager.showAlert = [](const AlertRequest& request) {
    auto alert = OrvelsAlertView::initWithTitle(request.title, request.message, request.button);
    alert->setTag(request.tag);
    alert->OnKeyWindowshow();
  };
  manager.dissmissWindow = [] { OrvelsWindow::sharedInstance().dissmissWindow(); };
  manager.hideAllHUDs = [] {
    if (ui::Window* window = currentWindow()) {
      platform::widgets::ProgressHUD::hideAllHUDsForView(*window, true);
    }
  };
  manager.definesPresentationContext = [] {
    ui::Window* window = currentWindow();
    if (ui::ViewController* root = window ? window->rootViewController() : nullptr) {
      root->setDefinesPresentationContext(true);
    }
  };

  StartupSeams::shared().dismissWindowForBindThird = [] {
    OrvelsWindow& overlay = OrvelsWindow::sharedInstance();
    if (!overlay.bindThird()) return;
    overlay.dissmissWindow();
    overlay.setBindThird(false);
  };
}

}  // namespace sdk
