/*
 * Drives two-finger recognisers step by step: begin and move store the raw spread or angle, then
 * step saves the centroid, sets the state and runs the actions. end and cancel run one last step
 * and then return the state to possible.
 */
#include "platform/ui/views/two_finger_gestures.h"

#include <cmath>

#include "platform/ui/views/main_thread.h"

namespace platform::ui {

void TwoFingerGestureRecognizer::step(GestureRecognizerState state, Point screenCentroid) {
  UI_ASSERT_MAIN_THREAD();
  centroid_ = screenCentroid;
  setTouch(state, screenCentroid);
  // A disabled recogniser still changes state but runs no actions.
  if (isEnabled()) sendActions();
}

void TwoFingerGestureRecognizer::end(Point screenCentroid) {
  step(GestureRecognizerState::Ended, screenCentroid);
  setTouch(GestureRecognizerState::Possible, screenCentroid);
}

void TwoFingerGestureRecognizer::cancel() {
  // Cancel gets no new point, so it reuses the centroid saved by the last step.
  step(GestureRecognizerState::Cancelled, centroid_);
  setTouch(GestureRecognizerState::Possible, centroid_);
}

double PinchGestureRecognizer::scale() const {
  return spread_ / reference_;
}

void PinchGestureRecognizer::setScale(double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) return;
  // Example: with spread 150, setScale(1) makes the reference 150; a later move to 300 then reads
  // scale 2.
  reference_ = spread_ / scale;
}

void PinchGestureRecognizer::begin(Point screenCentroid, double spread) {
  // A non-positive spread becomes 1 so scale never divides by zero; move keeps the old spread
  // instead.
  spread_ = spread > 0 ? spread : 1;
  reference_ = spread_;
  step(GestureRecognizerState::Began, screenCentroid);
}

void PinchGestureRecognizer::move(Point screenCentroid, double spread) {
  if (spread > 0) spread_ = spread;
  step(GestureRecognizerState::Changed, screenCentroid);
}

void RotationGestureRecognizer::begin(Point screenCentroid, double angle) {
  angle_ = angle;
  reference_ = angle;
  step(GestureRecognizerState::Began, screenCentroid);
}

void RotationGestureRecognizer::move(Point screenCentroid, double angle) {
  angle_ = angle;
  step(GestureRecognizerState::Changed, screenCentroid);
}

}  // namespace platform::ui
