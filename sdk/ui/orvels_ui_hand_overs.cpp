/*
 * Implements the core's overlay and alert hand-over interfaces on top of the shared OrvelsWindow.
 * Each method asserts the main thread, and the ones that need a window find the overlay's current
 * window and do nothing when there is none. orvelsUiHandOvers packages a fresh instance of each
 * presenter for wiring.
 */
#include "sdk/ui/orvels_ui_hand_overs.h"

#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/window.h"
#include "platform/widgets/progress_hud.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/ui_main_thread.h"

namespace sdk {

namespace ui = platform::ui;

namespace {

ui::Window* currentWindow() {
  return OrvelsWindow::sharedInstance().getCurrentWindow();
}

}  // namespace

void OrvelsOverlayControl::dissmissWindow() {
  SDK_UI_ASSERT_MAIN_THREAD();
  OrvelsWindow::sharedInstance().dissmissWindow();
}

void OrvelsOverlayControl::definesPresentationContext() {
  SDK_UI_ASSERT_MAIN_THREAD();
  ui::Window* window = currentWindow();
  // A missing window, or a window without a root controller, is skipped silently.
  if (ui::ViewController* root = window ? window->rootViewController() : nullptr) {
    root->setDefinesPresentationContext(true);
  }
}

std::shared_ptr<ui::ViewController> OrvelsOverlayControl::currentRootViewController() {
  SDK_UI_ASSERT_MAIN_THREAD();
  ui::Window* window = currentWindow();
  // Gives a null reference when there is no window or no root controller.
  return ui::refOf(window ? window->rootViewController() : nullptr);
}

void OrvelsOverlayControl::dismissWindowForBindThird() {
  SDK_UI_ASSERT_MAIN_THREAD();
  OrvelsWindow& overlay = OrvelsWindow::sharedInstance();
  // With the bindThird flag off this call does nothing. Otherwise it dismisses the window and only
  // then clears the flag, so a repeated call does nothing.
  if (!overlay.bindThird()) return;
  overlay.dissmissWindow();
  overlay.setBindThird(false);
}

void OrvelsOverlayControl::showPrivacyPolicyTip() {
  SDK_UI_ASSERT_MAIN_THREAD();
  // A missing screen shows nothing (SdkScreens logs it).
  if (auto consent = SdkScreens::shared().make(screen_name::kPrivacyPolicyTip)) {
    OrvelsWindow::sharedInstance().showWithRootViewController(std::move(consent));
  }
}

void OrvelsAlertPresenter::showAlert(const AlertRequest& request) {
  SDK_UI_ASSERT_MAIN_THREAD();
  auto alert = OrvelsAlertView::initWithTitle(request.title, request.message, request.button);
  // The tag is set before showing because okBtnClicked reads it later; a tag of 200 makes the
  // confirm button log the player out.
  alert->setTag(request.tag);
  alert->OnKeyWindowshow();
}

void OrvelsAlertPresenter::hideAllHUDs() {
  SDK_UI_ASSERT_MAIN_THREAD();
  if (ui::Window* window = currentWindow()) {
    platform::widgets::ProgressHUD::hideAllHUDsForView(*window, true);
  }
}

void OrvelsAlertPresenter::showHUD() {
  SDK_UI_ASSERT_MAIN_THREAD();
  // Without a current window no HUD is shown.
  if (ui::Window* window = currentWindow()) {
    platform::widgets::ProgressHUD::showHUDAddedTo(*window, true);
  }
}

HandOverSet orvelsUiHandOvers() {
  HandOverSet set;
  set.overlay = std::make_shared<OrvelsOverlayControl>();
  set.alerts = std::make_shared<OrvelsAlertPresenter>();
  return set;
}

}  // namespace sdk
