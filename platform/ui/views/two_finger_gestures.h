// Two-finger gesture recognisers: pinch (how far the fingers spread) and
// rotation (how the line through them turns). The touch routing plays one
// finger only, so whoever plays two fingers (a test, the desktop shell)
// drives these through begin / move / end, as the routing drives pans:
//
//   pinch->begin(centroid, 100);  // fingers 100 pt apart: scale 1
//   pinch->move(centroid, 150);   // scale 1.5, actions run ("changed")
//   pinch->end(centroid);
//
// The actions run on the main thread at each step. A recogniser's values
// count from the start of the gesture, or from when setScale / setRotation
// last set them (the usual "apply, then reset" pattern).
#pragma once

#include <string>

#include "platform/ui/views/gesture_recognizer.h"

namespace platform::ui {

// The common steps of the two-finger kinds: the state and the centroid.
class TwoFingerGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;

  // The fingers lift: "ended", then back to "possible".
  void end(Point screenCentroid);
  // The system takes the touches: "cancelled", then "possible".
  void cancel();

 protected:
  // Moves to `state` at the centroid and runs the actions.
  void step(GestureRecognizerState state, Point screenCentroid);

 private:
  Point centroid_;
};

class PinchGestureRecognizer : public TwoFingerGestureRecognizer {
 public:
  using TwoFingerGestureRecognizer::TwoFingerGestureRecognizer;
  std::string className() const override { return "UIPinchGestureRecognizer"; }

  // The fingers' spread now over their spread at the reference (1 at the start).
  double scale() const;
  // Makes the current spread read as `scale` (above 0; other values are ignored).
  void setScale(double scale);

  // `spread`: the distance between the fingers in points (above 0).
  void begin(Point screenCentroid, double spread);
  void move(Point screenCentroid, double spread);

 private:
  double spread_ = 1;
  double reference_ = 1;
};

class RotationGestureRecognizer : public TwoFingerGestureRecognizer {
 public:
  using TwoFingerGestureRecognizer::TwoFingerGestureRecognizer;
  std::string className() const override { return "UIRotationGestureRecognizer"; }

  // Radians turned since the reference (0 at the start); clockwise on the
  // screen is positive.
  double rotation() const { return angle_ - reference_; }
  // Makes the current angle read as `rotation`.
  void setRotation(double rotation) { reference_ = angle_ - rotation; }

  // `angle`: the direction of the line from the first finger to the second,
  // in radians.
  void begin(Point screenCentroid, double angle);
  void move(Point screenCentroid, double angle);

 private:
  double angle_ = 0;
  double reference_ = 0;
};

}  // namespace platform::ui
