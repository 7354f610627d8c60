/*
 * Routes one touch from the screen. hitTest walks the application's windows from the last one
 * back, skips windows that cannot take touches, and asks each window's tree for the deepest view.
 * tap then hands the touch to that view if it is a control, or else to the nearest enabled tap
 * recogniser up the superview chain. panRecognizerFor and scrollViewFor make the same upward walk.
 */
#include "platform/ui/views/touch_router.h"

#include "platform/ui/scene/application.h"
#include "platform/ui/views/control.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/main_thread.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/window.h"

namespace platform::ui {

View* TouchRouter::hitTest(Point screenPoint, Window** windowOut) {
  UI_ASSERT_MAIN_THREAD();
  const auto windows = Application::sharedApplication().windows();
  // Later windows are searched first, and the first hit returns, so windows behind it never see
  // the touch.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    Window* w = *it;
    if (w->isHidden() || w->alpha() < 0.01 || !w->isUserInteractionEnabled()) continue;
    // Takes the screen point into the window's bounds coordinates, which View::hitTest expects.
    const Point local = w->convertPointFrom(screenPoint, nullptr);
    if (View* hit = w->hitTest(local)) {
      if (windowOut) *windowOut = w;
      return hit;
    }
  }
  if (windowOut) *windowOut = nullptr;
  return nullptr;
}

TapResult TouchRouter::tap(Point screenPoint) {
  TapResult result;
  View* hit = hitTest(screenPoint);
  result.hitView = hit;
  if (!hit) return result;
  // Holds the hit view alive while a handler may remove it from its tree.
  Ref<View> keep = refOf(hit);
  if (auto* control = dynamic_cast<Control*>(hit)) {
    if (!control->isEnabled()) {
      result.handling = TapHandling::DisabledControl;
      return result;
    }
    result.handling = TapHandling::Control;
    // The control gets the point in its own coordinates; a recogniser below gets the raw screen
    // point.
    control->handleTap(control->convertPointFrom(screenPoint, nullptr));
    return result;
  }
  for (View* v = hit; v; v = v->superview()) {
    const auto recognizers = v->gestureRecognizers();
    // Within one view the most recently added recogniser is tried first; panRecognizerFor tries
    // the earliest first.
    for (auto it = recognizers.rbegin(); it != recognizers.rend(); ++it) {
      auto* tap = dynamic_cast<TapGestureRecognizer*>(it->get());
      if (!tap || !tap->isEnabled()) continue;
      result.handling = TapHandling::Recognizer;
      result.recognizer = tap;
      // Keeps the recogniser alive if its action removes it from the view.
      Ref<GestureRecognizer> hold = *it;
      tap->recognizeTap(screenPoint);
      return result;
    }
  }
  return result;
}

PanGestureRecognizer* TouchRouter::panRecognizerFor(View* view) {
  for (View* v = view; v; v = v->superview()) {
    for (const auto& r : v->gestureRecognizers()) {
      auto* pan = dynamic_cast<PanGestureRecognizer*>(r.get());
      if (pan && pan->isEnabled()) return pan;
    }
  }
  return nullptr;
}

ScrollView* TouchRouter::scrollViewFor(View* view) {
  for (View* v = view; v; v = v->superview()) {
    if (auto* scroll = dynamic_cast<ScrollView*>(v); scroll && scroll->isScrollEnabled()) {
      return scroll;
    }
  }
  return nullptr;
}

}  // namespace platform::ui
