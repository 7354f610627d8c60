// OrvelsWindow: the SDK's overlay window. It shows one SDK screen stack at a
// time in a window of its own (`loginWindow`) one level above the game's
// window, rooted in a TheNaviController without a navigation bar, fades it
// in over 0.3 s and keeps the game's window from taking touches until the
// dismissal, which makes the game's window key again and restores the
// status bar. It also answers, for the whole SDK, which window transient
// views (alerts, progress HUDs, the floating button) attach to.
//
// The single state of the overlay is `hasShowLogin` of OrvelProduct: a show
// while a stack is shown is ignored (the controller is discarded).
//
// One instance per process (`sharedInstance`), created on first use and
// never destroyed; it is itself a window that is never shown. The game's
// window (`originalWindow`) is what getCurrentWindow() answered at that
// moment and may be null (the screen window then has level 1).
//
// Main thread only. The delayed work (scene attachment 0.1 s after a show,
// the root-controller update 2.0 s after a dismissal) runs on the main queue.
#pragma once

#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/views/window.h"

namespace sdk {

class OrvelsWindow : public platform::ui::Window {
 public:
  static constexpr double kFadeInDuration = 0.3;
  static constexpr double kSceneAttachDelay = 0.1;
  static constexpr double kRootUpdateDelay = 2.0;

  static OrvelsWindow& sharedInstance();

  // Shows a new stack whose root screen is `controller`; ignored (the
  // controller discarded) while a stack is shown.
  void showWithRootViewController(platform::ui::Ref<platform::ui::ViewController> controller);
  // Hides the stack at once (no fade-out), releases its screens and gives
  // the game's window back its key state and touches, and the status bar its
  // saved state. A dictionary with entries also posts the notification named
  // by its "NOTIFICATION_SDK_KEY" entry with its "NOTIFICATION_KEY_MSG" entry
  // as user info. Runs every step also when no stack is shown.
  void dissmissWindow(const platform::Dictionary& dictionary = {});

  // The window to attach transient views to, first answer wins: the key
  // window; the application delegate's window; the last normal-level
  // window; on iOS 13 and later the window of the last foreground-active
  // scene (its delegate's window, else its first window). May be null.
  platform::ui::Window* getCurrentWindow() const;
  // The application's first window, or on iOS 13 and later the window of the
  // last foreground-active scene whose delegate has one. May be null.
  platform::ui::Window* getFirstWindow() const;
  // The class name of the top controller of this object's own root
  // navigation controller; "" when it has none (always, in practice).
  std::string getCurrentViewController() const;

  // --- accessors ------------------------------------------------------------
  platform::ui::Window* originalWindow() const { return originalWindow_.get(); }
  // The screen window of the last show (null before the first show); kept,
  // hidden and empty, after a dismissal until the next show replaces it.
  platform::ui::Window* loginWindow() const { return loginWindow_.get(); }
  void setLoginWindow(platform::ui::Ref<platform::ui::Window> window) {
    loginWindow_ = std::move(window);
  }
  // Whether the status bar was hidden at the last show (NO before any show).
  bool statusBarOriginalStatus() const { return statusBarOriginalStatus_; }
  // Read by the manager each time the application returns to the
  // foreground: YES dismisses the window and sets it back to NO.
  bool bindThird() const { return bindThird_; }
  void setBindThird(bool bindThird) { bindThird_ = bindThird; }

  // Made by sharedInstance() only (public for make_shared).
  explicit OrvelsWindow(platform::ui::Ref<platform::ui::Window> originalWindow);

 private:
  // getCurrentWindow()'s chain, without an instance.
  static platform::ui::Window* findCurrentWindow();
  // iOS 13 and later: the system version read as a number.
  static bool hasScenes();
  // Attaches `window` to the first foreground-active scene, if any.
  static void attachToActiveScene(platform::ui::Window& window);
  // The level screen windows take: the game window's level + 1.
  double overlayLevel() const;

  platform::ui::Ref<platform::ui::Window> originalWindow_;
  platform::ui::Ref<platform::ui::Window> loginWindow_;
  bool statusBarOriginalStatus_ = false;
  bool bindThird_ = false;
};

}  // namespace sdk
