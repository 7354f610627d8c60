// Hand-over points from the manager, its notification hub and the callback
// helper to the pieces that come with the SDK's screens: the screen
// coordinator (ViewTools), the overlay window (OrvelsWindow), the themed
// alert, the progress HUD, the consent screen, the guest user centre and the
// purchase flow (IAPTool).
//
// Each hand-over is a replaceable function. Until the piece behind it is
// wired in, the default logs "manager hand-over <name> (not wired)" and
// records the call in SeamRecorder (name and arguments), so a test can see
// that it was made. The ViewTools flags are kept by the defaults, so a flag
// set through a hand-over reads back. Replace hand-overs before the SDK runs
// (tests: at the start of the test); they are read from the main queue and
// from the game's thread and are not meant to change while the SDK runs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/value.h"

namespace sdk {

class ProductParame;

// An OrvelsAlertView shown on the key window: title, message and one button,
// each already through the text table. Tag 200 marks the forced-logout alert
// (confirming it ends the session).
struct AlertRequest {
  std::string title;
  std::string message;
  std::string button;
  int tag = 0;
};

inline constexpr int kForcedLogoutAlertTag = 200;

struct ManagerSeams {
  // ---- screen coordinator (ViewTools) ------------------------------------------
  // The login screen.
  std::function<void()> login;
  // The user centre of the current account (guest or registered).
  std::function<void()> userCenter;
  // The floating menu button at the given side and height.
  std::function<void(bool left, double buttonOriginalY)> showFloatButton;
  // Hides the floating button, marked as hidden by the user.
  std::function<void()> dismissMenu;
  std::function<void()> showAccountDeletionView;
  // The guest-binding tip after a purchase.
  std::function<void()> showGuestBindTipView;
  // `isMuDisPlay`: the login was opened with the menu flag (the floating
  // button follows the login).
  std::function<void(bool)> setIsMuDisPlay;
  std::function<bool()> isMuDisPlay;
  // The login screen's automatic login (default on).
  std::function<void(bool)> setNeedAutoLogin;
  std::function<bool()> needAutoLogin;
  // `needShowUid` (nothing reads it).
  std::function<void(bool)> setNeedShowUid;
  // `supportOrientation` (nothing reads it).
  std::function<void(unsigned mask)> setSupportOrientation;

  // ---- overlay window (OrvelsWindow) -------------------------------------------
  // Dismisses the SDK window, with no envelope.
  std::function<void()> dissmissWindow;
  // The consent screen "PrivacyPolicyTipVC" of KQBundle.bundle shown with
  // showWithRootViewController (the login screen follows the consent).
  std::function<void()> showPrivacyPolicyTip;
  // definesPresentationContext := YES on the current window's root view
  // controller (before a binding entry point).
  std::function<void()> definesPresentationContext;

  // ---- alerts and the progress HUD ---------------------------------------------
  std::function<void(const AlertRequest&)> showAlert;
  // Hides every progress HUD on the current window, animated.
  std::function<void()> hideAllHUDs;

  // ---- guest user centre (the manager's centerVC) ------------------------------
  // Its e-mail binding step (onBindEmail): pushes the binding screen onto the
  // guest centre's own navigation stack, which is never on screen.
  std::function<void()> centerVCOnBindEmail;

  // ---- purchase flow (IAPTool) -------------------------------------------------
  // Starts a purchase with the game's parameters.
  std::function<void(std::shared_ptr<const ProductParame>)> goumaiWithParamet;
  // Uploads every saved receipt again.
  std::function<void()> uploadHistoryTransaction;

  // The process-wide hand-overs (defaults installed on first use).
  static ManagerSeams& shared();
  // Back to the defaults (the kept flags too).
  static void reset();
};

}  // namespace sdk
