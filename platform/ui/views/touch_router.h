// Touches from the screen down: real hit-testing from the front window to
// the back, then the tap rules:
//  1. an enabled control under the touch handles it (buttons: touch-down,
//     touch-up-inside; text fields: become first responder); tap recognisers
//     of its ancestors do not fire; a disabled control swallows the tap;
//  2. otherwise the nearest enabled tap recogniser on the hit view or its
//     ancestors fires;
//  3. otherwise nothing happens.
// Windows that are hidden, nearly transparent (alpha < 0.01) or have
// interaction off let touches through to the windows below. Main thread only.
#pragma once

#include "platform/ui/graphics/geometry.h"

namespace platform::ui {

class View;
class Window;
class GestureRecognizer;
class PanGestureRecognizer;
class ScrollView;

enum class TapHandling { Nothing, Control, DisabledControl, Recognizer };

struct TapResult {
  View* hitView = nullptr;  // null when no window took the touch
  TapHandling handling = TapHandling::Nothing;
  GestureRecognizer* recognizer = nullptr;
};

class TouchRouter {
 public:
  // The view a touch at a screen point lands on (and its window).
  static View* hitTest(Point screenPoint, Window** window = nullptr);
  static TapResult tap(Point screenPoint);
  // The nearest enabled pan recogniser on `view` or its ancestors.
  static PanGestureRecognizer* panRecognizerFor(View* view);
  // The nearest scroll view (itself or an ancestor) that scrolls.
  static ScrollView* scrollViewFor(View* view);
};

}  // namespace platform::ui
