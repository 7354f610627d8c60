/*
 * Keeps a recogniser's targets, state and last screen location, and runs its actions when the
 * touch routing reports a gesture phase. Each phase sets state and location with setTouch before
 * sendActions, so actions can read them. Taps, pan ends and cancels reset the state to Possible
 * afterwards. Pan values stay in screen points, and the view arguments are ignored.
 */
#include "platform/ui/views/gesture_recognizer.h"

#include "platform/ui/views/view.h"

namespace platform::ui {

GestureRecognizer::GestureRecognizer(const Ref<Object>& target, Action action) {
  addTarget(target, std::move(action));
}

void GestureRecognizer::addTarget(const Ref<Object>& target, Action action) {
  if (!action) return;
  targets_.push_back({target, target != nullptr, std::move(action)});
}

Point GestureRecognizer::locationInView(const View* view) const {
  if (!view) return location_;
  // The stored location is in screen coordinates and is converted into the given view's.
  return view->convertPointFrom(location_, nullptr);
}

bool GestureRecognizer::recognizesSimultaneouslyWith(GestureRecognizer& other) {
  // The recogniser's own delegate is asked first, then the other's with the two swapped, so each
  // delegate sees its own recogniser as the first argument.
  if (auto mine = delegate(); mine && mine->gestureRecognizer(*this, other)) return true;
  auto theirs = other.delegate();
  return theirs && theirs->gestureRecognizer(other, *this);
}

void GestureRecognizer::setTouch(GestureRecognizerState state, Point screenLocation) {
  state_ = state;
  location_ = screenLocation;
}

void GestureRecognizer::sendActions() {
  // The strong self-reference and the copy let an action add targets or drop the recogniser
  // mid-dispatch.
  Ref<Object> keep = refOf(static_cast<Object*>(this));
  const auto targets = targets_;
  for (const auto& t : targets) {
    Ref<Object> alive = t.target.lock();
    if (t.hasTarget && !alive) continue;
    t.action(*this);
  }
}

void TapGestureRecognizer::recognizeTap(Point screenLocation) {
  setTouch(GestureRecognizerState::Ended, screenLocation);
  sendActions();
  setTouch(GestureRecognizerState::Possible, screenLocation);
}

Point PanGestureRecognizer::translationInView(const View* /*view*/) const {
  return {current_.x - start_.x - offset_.x, current_.y - start_.y - offset_.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View* /*inView*/) {
  // Chooses the offset so translation reads as given. With start (10,10) and current (40,25),
  // setTranslation({0,0}) stores (30,15), so a move to (50,25) then reads (10,0).
  offset_ = {current_.x - start_.x - translation.x, current_.y - start_.y - translation.y};
}

Point PanGestureRecognizer::velocityInView(const View* /*view*/) const {
  return velocity_;
}

void PanGestureRecognizer::begin(Point startScreen, Point screenLocation) {
  start_ = startScreen;
  // A new pan drops the offset and velocity left from the previous one.
  offset_ = {};
  current_ = screenLocation;
  velocity_ = {};
  setTouch(GestureRecognizerState::Began, screenLocation);
  sendActions();
}

void PanGestureRecognizer::move(Point screenLocation, Point velocity) {
  current_ = screenLocation;
  velocity_ = velocity;
  setTouch(GestureRecognizerState::Changed, screenLocation);
  sendActions();
}

void PanGestureRecognizer::end(Point screenLocation, Point velocity) {
  current_ = screenLocation;
  velocity_ = velocity;
  setTouch(GestureRecognizerState::Ended, screenLocation);
  sendActions();
  setTouch(GestureRecognizerState::Possible, screenLocation);
}

void PanGestureRecognizer::cancel() {
  // No touch point comes with a cancel, so the last location is kept.
  setTouch(GestureRecognizerState::Cancelled, current_);
  sendActions();
  setTouch(GestureRecognizerState::Possible, current_);
}

}  // namespace platform::ui
