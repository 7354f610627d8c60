// The core's hand-overs that the UI foundation implements:
//   OrvelsOverlayControl  dissmissWindow -> OrvelsWindow::dissmissWindow (no
//                         envelope); definesPresentationContext on the current
//                         window's root controller; dismissWindowForBindThird
//                         (dismissed, and the bindThird flag cleared, when the
//                         flag is set); showPrivacyPolicyTip -> the screen
//                         "PrivacyPolicyTipVC" (made by name) as the root of
//                         a new stack.
//   OrvelsAlertPresenter  showAlert -> a one-button OrvelsAlertView (with the
//                         request's tag) on the current window; hideAllHUDs ->
//                         every progress HUD on the current window, animated;
//                         showHUD -> a new progress HUD on the current window.
// orvelsUiHandOvers() gives both, for wireSdk (sdk/core/manager/sdk_wiring.h).
// Main thread only.
#pragma once

#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/hand_overs/not_wired_hand_overs.h"

namespace sdk {

class OrvelsOverlayControl : public NotWiredOverlayWindow {
 public:
  void dissmissWindow() override;
  void definesPresentationContext() override;
  void dismissWindowForBindThird() override;
  void showPrivacyPolicyTip() override;
  std::shared_ptr<platform::ui::ViewController> currentRootViewController() override;
};

class OrvelsAlertPresenter : public AlertPresenter {
 public:
  void showAlert(const AlertRequest& request) override;
  void hideAllHUDs() override;
  void showHUD() override;
};

// The set with the overlay and the alerts of the UI foundation; the other
// members are null (the core's own).
HandOverSet orvelsUiHandOvers();

}  // namespace sdk
