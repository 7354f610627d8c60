// The simulator and test driver: runs an application delegate on a device
// profile under the scheduler's clock and acts as the user would.
//
// - launch(): the delegate's didFinishLaunching, the launch notifications,
//   the first activation and appearance calls;
// - time: advance() moves the (manual) clock, runUntilIdle() drains the main
//   queue and layout passes without moving it;
// - touches: tap a point or a view (real hit-testing from the front window
//   down), drag through points with an end velocity;
// - keyboard: type, backspace, return and the clear button go to the first
//   responder through the same paths as the real keyboard; the keyboard
//   height can be set;
// - rotation: rotate() turns the device (the interface follows when allowed),
//   setDeviceOrientation() turns it without rotating the interface;
// - queries and dumps of the window trees.
//
// Every action ends with runUntilIdle(). One simulator at a time; main
// thread only.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/ui/graphics/geometry.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/orientation.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/simulator/simulated_device.h"
#include "platform/ui/simulator/tree_dump.h"
#include "platform/ui/simulator/view_query.h"
#include "platform/ui/views/touch_router.h"

namespace platform::ui {

class View;
class Window;

struct DragResult {
  View* hitView = nullptr;
  bool panned = false;    // a pan recogniser took the drag
  bool scrolled = false;  // a scroll view moved instead
  bool tapped = false;    // it did not move beyond the slop: a tap
};

class Simulator {
 public:
  struct Options {
    InterfaceOrientation orientation = InterfaceOrientation::Portrait;
    // The project's orientation mask (empty: the main bundle's Info.plist).
    std::optional<unsigned> supportedOrientations;
    // Schemes canOpenURL accepts (empty: the application's default).
    std::set<std::string> openableSchemes;
  };

  static constexpr double kPanSlop = 10;

  explicit Simulator(SimulatedDevice device = SimulatedDevice::iPhone8());
  Simulator(SimulatedDevice device, Options options);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  const SimulatedDevice& device() const { return device_; }
  Application& app();

  // --- launch and life cycle -------------------------------------------------
  bool launch(std::shared_ptr<ApplicationDelegate> delegate, const Dictionary& launchOptions = {});
  void enterBackground();
  void enterForeground();

  // --- time ------------------------------------------------------------------
  void advance(double seconds);
  void runUntilIdle();

  // --- touches ------------------------------------------------------------------
  TapResult tap(Point screenPoint);
  // Taps the centre of the view's visible part; true when the touch reached
  // the view (or a view inside it).
  bool tap(const View& view);
  // A finger moving through `points` (screen coordinates) over `duration`
  // seconds of clock time. A move beyond the slop starts the nearest pan
  // recogniser (began, changed ..., ended with `endVelocity` or the last
  // segment's); without one, a scroll view under the finger scrolls. A move
  // within the slop is a tap.
  DragResult drag(const std::vector<Point>& points, double duration = 0.3,
                  std::optional<Point> endVelocity = {});

  // --- keyboard ---------------------------------------------------------------------
  // Types each character into the first responder; false when there is none
  // or a character was refused.
  bool type(const std::string& text);
  bool backspace(int count = 1);
  bool pressReturn();
  bool tapClearButton();
  bool keyboardShown() const;
  // The keyboard's height from now on (empty: the profile's); re-posts the
  // keyboard notifications while it is shown.
  void setKeyboardHeight(std::optional<double> height);

  // --- orientation ---------------------------------------------------------------------
  void rotate(DeviceOrientation orientation);
  // Turns the device only (face up ...); may post the status-bar-frame
  // notification as a rotation would.
  void setDeviceOrientation(DeviceOrientation orientation, bool postStatusBarNotification = false);

  // --- queries and dumps -------------------------------------------------------------------
  View* find(const ViewQuery& query) const;
  std::vector<View*> findAll(const ViewQuery& query) const;
  View* findByOutlet(const std::string& outlet) const;
  View* findByText(const std::string& text) const;
  View* findByClass(const std::string& className) const;
  View* findByAccessibilityLabel(const std::string& label) const;
  template <class T>
  T* findOutlet(const std::string& outlet) const {
    return dynamic_cast<T*>(findByOutlet(outlet));
  }
  // Every window back to front, or one window.
  std::string dumpTree(const Window* window = nullptr, const DumpOptions& options = {}) const;

 private:
  SimulatedDevice device_;
};

}  // namespace platform::ui
