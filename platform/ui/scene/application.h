// The UI side of the application object: windows and the key window, the
// scene, the status bar and the interface orientation. The application
// delegate, the life cycle, push registration and URL opening belong to
// platform::Application (platform/app/application.h); this object reads the
// delegate from there. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/ui/graphics/geometry.h"
#include "platform/ui/scene/orientation.h"
#include "platform/ui/views/responder.h"

namespace platform::ui {

class Window;
class WindowScene;
class ViewController;

inline constexpr const char* kApplicationDidChangeStatusBarFrameNotification =
    "UIApplicationDidChangeStatusBarFrameNotification";
inline constexpr const char* kApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
inline constexpr const char* kDeviceOrientationDidChangeNotification =
    "UIDeviceOrientationDidChangeNotification";

// The application delegate's `window` property: an application delegate that
// owns a window also implements this interface (found with dynamic_cast).
struct ApplicationDelegateWindow {
  virtual ~ApplicationDelegateWindow() = default;
  virtual Window* window() const = 0;
};

class Application : public Responder {
 public:
  static Application& sharedApplication();

  // The delegate of platform::Application.
  std::shared_ptr<ApplicationDelegate> delegate() const;
  // The delegate's window, when the delegate has one.
  Window* delegateWindow() const;

  // --- windows -------------------------------------------------------------
  Window* keyWindow() const;
  // Every live window, hidden ones included, back to front: by level, then
  // by the order they were last shown.
  std::vector<Window*> windows() const;
  std::vector<WindowScene*> connectedScenes() const;
  WindowScene& scene() { return *scene_; }

  // --- status bar ----------------------------------------------------------
  bool isStatusBarHidden() const { return statusBarHidden_; }
  // Hiding or showing posts no notification unless asked for below.
  void setStatusBarHidden(bool hidden);
  void setPostsStatusBarFrameNotificationOnHide(bool posts) { postOnStatusBarHide_ = posts; }
  // (0, 0, screen width, height); the height is 0 while hidden.
  Rect statusBarFrame() const;
  InterfaceOrientation statusBarOrientation() const;

  // --- URLs (forwarded to platform::Application) ------------------------------
  bool canOpenURL(const std::string& url) const;
  // Records the URL when it can be opened; the completion runs on the main
  // queue with the answer.
  void openURL(const std::string& url, const Dictionary& options = {},
               std::function<void(bool)> completionHandler = {});
  std::vector<std::string> openedURLs() const;
  // Only URLs with these schemes can be opened ("http", "https", ...).
  void setOpenableSchemes(std::set<std::string> schemes);

  // --- orientation -----------------------------------------------------------
  // The project's mask: the one set here, else the main bundle's Info.plist
  // "UISupportedInterfaceOrientations" (the "~ipad" key on pads), else all (30).
  unsigned supportedInterfaceOrientations() const;
  void setSupportedInterfaceOrientations(std::optional<unsigned> mask) { projectMask_ = mask; }
  // The project mask cut by the mask of the controller that decides: the
  // key window's root (or its presented screen), else the front-most visible
  // window's.
  unsigned allowedInterfaceOrientations() const;
  // The device turned: rotates the interface when the deciding controller
  // agrees (shouldAutorotate) and the orientation is allowed.
  void deviceOrientationDidChange();
  // Rotates to the device orientation when allowed, or away from an
  // orientation that is no longer allowed.
  void attemptRotationToDeviceOrientation();
  // The rotation itself: swaps the screen bounds, sets the status-bar
  // orientation and frame, resizes full-screen windows, runs a layout pass,
  // re-posts the keyboard frame when shown, then posts
  // "UIApplicationDidChangeStatusBarOrientationNotification" and
  // "UIApplicationDidChangeStatusBarFrameNotification". False when already there.
  bool rotateInterface(InterfaceOrientation orientation);

  // Runs every pending layout pass now.
  void layoutWindows();

  // --- bookkeeping (windows call these) ------------------------------------------
  void registerWindow(Window* window);
  void unregisterWindow(Window* window);
  void setKeyWindow(Window* window);
  std::uint64_t nextRaiseOrder() { return ++raiseCounter_; }
  // Forgets key window, status bar and orientation settings (a new session).
  void reset();

 private:
  Application();
  ViewController* orientationController() const;

  std::vector<Window*> windows_;
  Window* keyWindow_ = nullptr;
  std::shared_ptr<WindowScene> scene_;
  bool statusBarHidden_ = false;
  bool postOnStatusBarHide_ = false;
  std::optional<unsigned> projectMask_;
  std::uint64_t raiseCounter_ = 0;
};

}  // namespace platform::ui
