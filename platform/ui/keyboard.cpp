/*
 * Keeps one process-wide keyboard state and turns first-responder changes into will/did show and
 * hide notifications on the default center, each carrying begin and end frames and a 0.25 s
 * duration. The keyboard always sits at the bottom of the main screen's bounds, its height taken
 * from an override or from the screen metrics for the current orientation. Showing slides it up
 * from just below the screen, or keeps it in place when it is already shown; hiding slides it back
 * down below the screen.
 */
#include "platform/ui/keyboard.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

namespace platform::ui {
namespace {

Dictionary userInfo(Rect begin, Rect end) {
  return Dictionary{{kKeyboardFrameBeginUserInfoKey, toValue(begin)},
                    {kKeyboardFrameEndUserInfoKey, toValue(end)},
                    {kKeyboardAnimationDurationUserInfoKey, 0.25}};
}

}  // namespace

Keyboard& Keyboard::shared() {
  static Keyboard keyboard;
  return keyboard;
}

bool Keyboard::isShown() const {
  // A first responder that was destroyed without leaving its window (its
  // whole window went away) takes the keyboard with it.
  return shown_ && Responder::currentFirstResponder() != nullptr;
}

double Keyboard::height() const {
  if (heightOverride_) return *heightOverride_;
  const ScreenMetrics metrics = Screen::mainScreen().metrics();
  return isLandscape(Screen::mainScreen().interfaceOrientation()) ? metrics.keyboardLandscape
                                                                  : metrics.keyboardPortrait;
}

Rect Keyboard::endFrame() const {
  const Rect screen = Screen::mainScreen().bounds();
  const double k = height();
  return {0, screen.height() - k, screen.width(), k};
}

void Keyboard::setHeightOverride(std::optional<double> height) {
  heightOverride_ = height;
  refresh();
}

void Keyboard::refresh() {
  if (isShown()) postShow();
}

void Keyboard::firstResponderChanged(bool /*previousWasTextInput*/, bool nowTextInput) {
  if (nowTextInput) {
    postShow();
  } else if (shown_) {
    postHide();  // also when the responder that showed it is gone
  }
}

void Keyboard::reset() {
  shown_ = false;
  heightOverride_.reset();
}

void Keyboard::postShow() {
  const Rect end = endFrame();
  // When already shown (a height change or another text field), begin equals end so nothing
  // slides; otherwise begin is one keyboard height lower, e.g. end {0, 352, 320, 216} on a
  // 568-high screen begins at y 568.
  const Rect begin = shown_ ? end : end.offset(0, end.height());
  shown_ = true;
  auto& center = NotificationCenter::defaultCenter();
  center.post(kKeyboardWillShowNotification, {}, userInfo(begin, end));
  center.post(kKeyboardDidShowNotification, {}, userInfo(begin, end));
}

void Keyboard::postHide() {
  const Rect begin = endFrame();
  const Rect end = begin.offset(0, begin.height());
  shown_ = false;
  auto& center = NotificationCenter::defaultCenter();
  center.post(kKeyboardWillHideNotification, {}, userInfo(begin, end));
  center.post(kKeyboardDidHideNotification, {}, userInfo(begin, end));
}

}  // namespace platform::ui
