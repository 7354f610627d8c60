/*
 * Drives the UI toolkit as a test harness: construction installs a simulated device and resets
 * shared state, and each action (launch, tap, drag, type, rotate) works on the shared singletons,
 * then drains the main queue with runUntilIdle so queued work and layout have settled before it
 * returns. Touch helpers drain first so geometry is current when a point is chosen.
 */
#include "platform/ui/simulator/simulator.h"

#include <cmath>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/keyboard.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/text/text_view.h"
#include "platform/ui/text/utf16.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/window.h"

namespace platform::ui {
namespace {

double distance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

Simulator::Simulator(SimulatedDevice device) : Simulator(std::move(device), Options{}) {}

Simulator::Simulator(SimulatedDevice device, Options options) : device_(std::move(device)) {
  // Set first because Screen::bounds and the Device queries read the profile on every call.
  DeviceProfile::setCurrent(device_.profile);
  Screen::mainScreen().setMetrics(device_.metrics);
  Screen::mainScreen().setInterfaceOrientation(options.orientation);
  Device::currentDevice().setOrientation(deviceOrientationFor(options.orientation));
  if (Responder* responder = Responder::currentFirstResponder()) responder->resignFirstResponder();
  Keyboard::shared().reset();
  auto& application = Application::sharedApplication();
  application.reset();
  // Set after reset(), which forgets orientation settings. Schemes are replaced only when the
  // options give some.
  application.setSupportedInterfaceOrientations(options.supportedOrientations);
  if (!options.openableSchemes.empty()) application.setOpenableSchemes(options.openableSchemes);
}

Simulator::~Simulator() {
  Keyboard::shared().reset();
}

Application& Simulator::app() {
  return Application::sharedApplication();
}

// --- launch and life cycle ---------------------------------------------------------

bool Simulator::launch(std::shared_ptr<ApplicationDelegate> delegate,
                       const Dictionary& launchOptions) {
  auto& platformApp = platform::Application::shared();
  platformApp.setDelegate(std::move(delegate));
  // The delegate is installed before finishLaunching so launch callbacks reach it, and the queue
  // is drained before the rotation attempt so work queued by launching has run when the allowed
  // orientations are checked.
  const bool launched = platformApp.finishLaunching(launchOptions);
  runUntilIdle();
  app().attemptRotationToDeviceOrientation();
  runUntilIdle();
  return launched;
}

void Simulator::enterBackground() {
  platform::Application::shared().enterBackground();
  runUntilIdle();
}

void Simulator::enterForeground() {
  platform::Application::shared().enterForeground();
  platform::Application::shared().becomeActive();
  runUntilIdle();
}

// --- time ------------------------------------------------------------------------------

void Simulator::advance(double seconds) {
  Scheduler::shared().advance(seconds);
  runUntilIdle();
}

void Simulator::runUntilIdle() {
  auto& scheduler = Scheduler::shared();
  // Each round drains the main queue and then lays out; it stops after the first round that ran
  // nothing, or gives up after 100 rounds with a log line.
  for (int round = 0; round < 100; ++round) {
    const std::size_t ran = scheduler.drainMain();
    app().layoutWindows();
    if (ran == 0) return;
  }
  logLine("Simulator: the main queue did not settle after 100 rounds");
}

// --- touches -----------------------------------------------------------------------------

TapResult Simulator::tap(Point screenPoint) {
  TapResult result = TouchRouter::tap(screenPoint);
  runUntilIdle();
  return result;
}

bool Simulator::tap(const View& view) {
  // Drained first so the view's frame reflects pending layout before its screen rectangle is
  // taken.
  runUntilIdle();
  Rect area = view.convertRect(view.bounds(), nullptr);
  const Rect screen = Screen::mainScreen().bounds();
  // The centre of the part on screen.
  const double x0 = std::max(area.minX(), screen.minX());
  const double x1 = std::min(area.maxX(), screen.maxX());
  const double y0 = std::max(area.minY(), screen.minY());
  const double y1 = std::min(area.maxY(), screen.maxY());
  // With no overlap the unclipped centre is used, off screen. A view at (300, 100, 200, 50) on a
  // 390-wide screen clips to x 300..390, so the tap lands at (345, 125).
  if (x1 > x0 && y1 > y0) area = {x0, y0, x1 - x0, y1 - y0};
  const Point point = area.center();
  View* hit = TouchRouter::hitTest(point);
  Ref<View> keep = refOf(const_cast<View*>(&view));
  // Decided before tapping, since the tap can change the hierarchy; keep holds the view alive
  // through it. The tap happens even when another view is under the point.
  const bool reached = hit && (hit == &view || hit->isDescendantOfView(&view));
  tap(point);
  return reached;
}

DragResult Simulator::drag(const std::vector<Point>& points, double duration,
                           std::optional<Point> endVelocity) {
  DragResult result;
  if (points.empty()) return result;
  runUntilIdle();
  const Point start = points.front();
  View* hit = TouchRouter::hitTest(start);
  result.hitView = hit;
  // beyond is the first point farther than kPanSlop from the start; when none is, the drag is a
  // tap at the start after waiting the whole duration.
  std::size_t beyond = points.size();
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (distance(points[i], start) > kPanSlop) {
      beyond = i;
      break;
    }
  }
  if (beyond == points.size()) {
    result.tapped = true;
    advance(duration);
    tap(start);
    return result;
  }
  // Points are evenly spaced in time and velocities are in points per second from the previous
  // point: three points over 1 s give step 0.5, and a 25-point move in one step gives 50.
  const double step = points.size() > 1 ? duration / static_cast<double>(points.size() - 1) : 0;
  auto velocityAt = [&](std::size_t i) -> Point {
    if (i == 0 || step <= 0) return {};
    return {(points[i].x - points[i - 1].x) / step, (points[i].y - points[i - 1].y) / step};
  };
  Ref<View> keep = refOf(hit);
  PanGestureRecognizer* pan = TouchRouter::panRecognizerFor(hit);
  Ref<GestureRecognizer> holdPan = pan ? refOf(static_cast<GestureRecognizer*>(pan)) : nullptr;
  // A pan recogniser takes precedence; a scroll view is looked up only when there is none. Both
  // are held so callbacks cannot free them mid-drag.
  ScrollView* scroll = pan ? nullptr : TouchRouter::scrollViewFor(hit);
  Ref<View> holdScroll = scroll ? refOf(static_cast<View*>(scroll)) : nullptr;
  for (std::size_t i = 1; i < points.size(); ++i) {
    advance(step);
    if (i < beyond) continue;
    const bool last = i + 1 == points.size();
    if (pan) {
      result.panned = true;
      // The pan begins at the crossing point; when that is also the last point it begins and ends
      // in one step with no move. An explicit endVelocity replaces the computed one.
      if (i == beyond) pan->begin(start, points[i]);
      if (last) {
        pan->end(points[i], endVelocity.value_or(velocityAt(i)));
      } else if (i != beyond) {
        pan->move(points[i], velocityAt(i));
      }
    } else if (scroll) {
      result.scrolled = true;
      // The first scroll covers the whole distance from the start, slop included.
      const Point from = i == beyond ? start : points[i - 1];
      scroll->scrollBy({points[i].x - from.x, points[i].y - from.y});
    }
    runUntilIdle();
  }
  return result;
}

// --- keyboard ---------------------------------------------------------------------------------

bool Simulator::type(const std::string& text) {
  bool all = true;
  for (const auto& character : splitCodePoints(text)) {
    Responder* responder = Responder::currentFirstResponder();
    if (auto* field = dynamic_cast<TextField*>(responder)) {
      // The call comes before && all so later characters are still typed after one is refused. The
      // first responder is re-read per character, and typing stops with false once it is neither a
      // text field nor a text view.
      all = field->typeText(character) && all;
    } else if (auto* view = dynamic_cast<TextView*>(responder)) {
      all = view->typeText(character) && all;
    } else {
      all = false;
      break;
    }
  }
  runUntilIdle();
  return all;
}

bool Simulator::backspace(int count) {
  bool all = true;
  // A count of zero or less deletes nothing and returns true.
  for (int i = 0; i < count; ++i) {
    Responder* responder = Responder::currentFirstResponder();
    if (auto* field = dynamic_cast<TextField*>(responder)) {
      all = field->deleteBackward() && all;
    } else if (auto* view = dynamic_cast<TextView*>(responder)) {
      all = view->deleteBackward() && all;
    } else {
      all = false;
      break;
    }
  }
  runUntilIdle();
  return all;
}

bool Simulator::pressReturn() {
  auto* field = dynamic_cast<TextField*>(Responder::currentFirstResponder());
  if (!field) return false;
  field->pressReturn();
  runUntilIdle();
  return true;
}

bool Simulator::tapClearButton() {
  auto* field = dynamic_cast<TextField*>(Responder::currentFirstResponder());
  // The result is whether the button was under its own centre, as for tap(view).
  if (!field || field->clearButton().isHidden()) return false;
  return tap(field->clearButton());
}

bool Simulator::keyboardShown() const {
  return Keyboard::shared().isShown();
}

void Simulator::setKeyboardHeight(std::optional<double> height) {
  Keyboard::shared().setHeightOverride(height);
  runUntilIdle();
}

// --- orientation -------------------------------------------------------------------------------

void Simulator::rotate(DeviceOrientation orientation) {
  runUntilIdle();
  Device::currentDevice().setOrientation(orientation);
  NotificationCenter::defaultCenter().post(kDeviceOrientationDidChangeNotification);
  // After the notification the application decides whether to rotate the interface.
  app().deviceOrientationDidChange();
  runUntilIdle();
}

void Simulator::setDeviceOrientation(DeviceOrientation orientation,
                                     bool postStatusBarNotification) {
  // Unlike rotate, only the device orientation changes and notifications are posted; the interface
  // is not rotated, and the status-bar notification, when asked for, comes without a frame change.
  Device::currentDevice().setOrientation(orientation);
  NotificationCenter::defaultCenter().post(kDeviceOrientationDidChangeNotification);
  if (postStatusBarNotification) {
    NotificationCenter::defaultCenter().post(kApplicationDidChangeStatusBarFrameNotification);
  }
  runUntilIdle();
}

// --- queries and dumps
// -----------------------------------------------------------------------------

View* Simulator::find(const ViewQuery& query) const {
  return findView(query);
}
std::vector<View*> Simulator::findAll(const ViewQuery& query) const {
  return findViews(query);
}
View* Simulator::findByOutlet(const std::string& outlet) const {
  return findView(ViewQuery::byOutlet(outlet));
}
View* Simulator::findByText(const std::string& text) const {
  return findView(ViewQuery::byText(text));
}
View* Simulator::findByClass(const std::string& className) const {
  return findView(ViewQuery::byClass(className));
}
View* Simulator::findByAccessibilityLabel(const std::string& label) const {
  return findView(ViewQuery::byAccessibilityLabel(label));
}

std::string Simulator::dumpTree(const Window* window, const DumpOptions& options) const {
  if (window) return dumpView(*window, options);
  return dumpWindows(options);
}

}  // namespace platform::ui
