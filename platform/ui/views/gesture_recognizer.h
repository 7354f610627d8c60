// Gesture recognisers: taps and pans (plus a long-press kind that only
// exists to be found and switched off). The simulator's touch routing drives
// them; their actions run on the main thread.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/graphics/geometry.h"
#include "platform/ui/views/object.h"

namespace platform::ui {

class View;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer;

// The delegate a recogniser asks whether it may run together with another.
class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  // gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer: -
  // whether `recognizer` may recognise while `other` does.
  virtual bool gestureRecognizer(GestureRecognizer& recognizer, GestureRecognizer& other) = 0;
};

class GestureRecognizer : public Object {
 public:
  using Action = std::function<void(GestureRecognizer&)>;

  GestureRecognizer() = default;
  // initWithTarget:action: - the action runs only while `target` is alive
  // (a null target: always).
  GestureRecognizer(const Ref<Object>& target, Action action);
  void addTarget(const Ref<Object>& target, Action action);

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  GestureRecognizerState state() const { return state_; }
  // The view it is attached to.
  View* view() const { return view_; }
  // The touch location in `view`'s coordinates (null: the screen's).
  Point locationInView(const View* view) const;
  // Held weakly.
  void setDelegate(Weak<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
  Ref<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  // Whether this recogniser and `other` may run at once: either one's
  // delegate says so (without delegates: no).
  bool recognizesSimultaneouslyWith(GestureRecognizer& other);

  // Used by View and the touch routing.
  void setView(View* view) { view_ = view; }
  void setTouch(GestureRecognizerState state, Point screenLocation);
  void sendActions();

 private:
  struct Target {
    Weak<Object> target;
    bool hasTarget = false;
    Action action;
  };
  bool enabled_ = true;
  GestureRecognizerState state_ = GestureRecognizerState::Possible;
  View* view_ = nullptr;
  Point location_;
  std::vector<Target> targets_;
  Weak<GestureRecognizerDelegate> delegate_;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  int numberOfTapsRequired = 1;
  int numberOfTouchesRequired = 1;
  // Runs the actions for a tap at a screen location (state "ended").
  void recognizeTap(Point screenLocation);
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  // Movement since the pan began (less what setTranslation took away).
  Point translationInView(const View* view) const;
  void setTranslation(Point translation, const View* inView);
  // Points per second; the last sample's, or the one the test gave at the end.
  Point velocityInView(const View* view) const;

  // Used by the touch routing.
  void begin(Point startScreen, Point screenLocation);
  void move(Point screenLocation, Point velocity);
  void end(Point screenLocation, Point velocity);
  void cancel();

 private:
  Point start_;
  Point offset_;
  Point current_;
  Point velocity_;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  double minimumPressDuration = 0.5;
};

}  // namespace platform::ui
