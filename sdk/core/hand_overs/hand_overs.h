// What the core hands to the pieces that sit above it: the screen
// coordinator, the overlay window, alerts and the progress HUD, the purchase
// flow and the guest centre's binding step. The core calls these interfaces;
// the layers above implement them.
//
// HandOvers holds the one implementation of each. wireSdk (sdk_wiring.h)
// installs them while the program loads; an interface nothing installed is
// served by the core's own stand-in, which logs "manager hand-over <name>
// (not wired)" and records the call in HandOverRecorder. Implementations are
// installed before the SDK runs and are not replaced while it runs: the main
// queue and the game's thread read them without a lock.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace platform::ui {
class ViewController;
}  // namespace platform::ui

namespace sdk {

class ProductParame;

// An alert on the key window: title, message and one button, each already
// through the text table. kForcedLogoutAlertTag marks the alert whose
// confirmation ends the session.
struct AlertRequest {
  std::string title;
  std::string message;
  std::string button;
  int tag = 0;
};

inline constexpr int kForcedLogoutAlertTag = 200;

// Receives the body of each script message of the task-centre page.
using TaskCenterEventHandler = std::function<void(const platform::Value& body)>;

// The screen coordinator: opens the SDK's screens and keeps their switches.
class ScreenCoordinator {
 public:
  virtual ~ScreenCoordinator() = default;
  // The login screen.
  virtual void login() = 0;
  // The user centre of the current account (guest or registered).
  virtual void userCenter() = 0;
  // The floating menu button at the given side and height.
  virtual void showFloatButton(bool left, double buttonOriginalY) = 0;
  // Hides the floating button, marked as hidden by the user.
  virtual void dismissMenu() = 0;
  virtual void showAccountDeletionView() = 0;
  // The guest-binding tip after a purchase.
  virtual void showGuestBindTipView() = 0;
  // Asks the gateway for the game's pop-up notice and shows it.
  virtual void gamePopUpNotice(const platform::Dictionary& extraParams) = 0;
  // The task-centre page; every script message of the page reaches
  // `handleEvent` when one is given.
  virtual void showGameTaskCenterAccountID(const std::string& accountID,
                                           const std::string& serverID,
                                           const std::string& redirectType,
                                           const platform::Dictionary& extraParams,
                                           TaskCenterEventHandler handleEvent) = 0;
  // The login was opened with the menu flag: the floating button follows it.
  virtual void setIsMuDisPlay(bool on) = 0;
  virtual bool isMuDisPlay() const = 0;
  // The login screen's automatic login (on unless switched off).
  virtual void setNeedAutoLogin(bool on) = 0;
  virtual bool needAutoLogin() const = 0;
  virtual void setNeedShowUid(bool on) = 0;
  virtual void setSupportOrientation(unsigned mask) = 0;
};

// The SDK's overlay window.
class OverlayWindowControl {
 public:
  virtual ~OverlayWindowControl() = default;
  // Dismisses the SDK window, with no envelope.
  virtual void dissmissWindow() = 0;
  // The consent screen "PrivacyPolicyTipVC" (the login screen follows it).
  virtual void showPrivacyPolicyTip() = 0;
  // definesPresentationContext on the current window's root controller
  // (before a binding entry point).
  virtual void definesPresentationContext() = 0;
  // Back in the foreground: the window is dismissed when its bindThird flag
  // is set, and the flag cleared.
  virtual void dismissWindowForBindThird() = 0;
  // The current window's root controller, which share dialogs are presented
  // from; null when there is none.
  virtual std::shared_ptr<platform::ui::ViewController> currentRootViewController() {
    return nullptr;
  }
};

// Alerts and the progress HUD.
class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  virtual void showAlert(const AlertRequest& alert) = 0;
  // Hides every progress HUD on the current window, animated.
  virtual void hideAllHUDs() = 0;
  // Shows a progress HUD on the current window, animated (the purchase,
  // restore and look-up show it while they run).
  virtual void showHUD() {}
};

// The purchase flow.
class PurchaseFlow {
 public:
  virtual ~PurchaseFlow() = default;
  // The flow exists before the init request goes out (it observes receipts).
  virtual void ensurePurchaseFlow() = 0;
  // Starts a purchase with the game's parameters.
  virtual void goumaiWithParamet(std::shared_ptr<const ProductParame> param) = 0;
  // Uploads every saved receipt again.
  virtual void uploadHistoryTransaction() = 0;
  // The game's restore of earlier purchases (a user is logged in; the
  // answer goes to the callback helper's restore callback).
  virtual void restoreNonConsumptionProducts() = 0;
  // The game's product look-up (the answer goes to the callback helper's
  // product callback).
  virtual void findProductsInfo(const std::vector<std::string>& productIds) = 0;
};

// The guest user centre's binding step.
class GuestCenterBinding {
 public:
  virtual ~GuestCenterBinding() = default;
  // Pushes the e-mail binding screen onto the guest centre's own stack.
  virtual void centerVCOnBindEmail() = 0;
};

class StartupServices;

// One implementation per interface. A null member stands for the core's own.
struct HandOverSet {
  std::shared_ptr<ScreenCoordinator> screens;
  std::shared_ptr<OverlayWindowControl> overlay;
  std::shared_ptr<AlertPresenter> alerts;
  std::shared_ptr<PurchaseFlow> purchases;
  std::shared_ptr<GuestCenterBinding> guestCenter;
  std::shared_ptr<StartupServices> startup;
};

class HandOvers {
 public:
  // Installs the set; each null member gets the core's own implementation.
  static void install(HandOverSet set);
  static ScreenCoordinator& screens();
  static OverlayWindowControl& overlay();
  static AlertPresenter& alerts();
  static PurchaseFlow& purchases();
  static GuestCenterBinding& guestCenter();
  static StartupServices& startup();

  HandOvers() = delete;
};

}  // namespace sdk
