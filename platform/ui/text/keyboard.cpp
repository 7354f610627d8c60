/*
 * Tracks whether the software keyboard is up, derives its frame and key layout from the main
 * screen, and posts the show and hide notifications. firstResponderChanged drives postShow and
 * postHide, which set shown_ and post a will- then a did- notification with begin and end frames.
 * refresh and setHeightOverride post show again while the keyboard is shown. keys() computes every
 * key rectangle from endFrame, shrunk by the safe area for the current orientation.
 */
#include "platform/ui/text/keyboard.h"

#include <algorithm>

#include "platform/foundation/notification_center.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/views/responder.h"

namespace platform::ui {
namespace {

// The will and did notifications of a pair carry the same frames and the same 0.25 duration.
Dictionary userInfo(Rect begin, Rect end) {
  return Dictionary{{kKeyboardFrameBeginUserInfoKey, toValue(begin)},
                    {kKeyboardFrameEndUserInfoKey, toValue(end)},
                    {kKeyboardAnimationDurationUserInfoKey, 0.25}};
}

constexpr double kKeyGap = 6;
// Caps the key height, so a tall keyboard leaves spare room below the rows instead of stretching
// the keys.
constexpr double kMaxKeyHeight = 42;

// The part of the keyboard's frame inside the safe area of the orientation.
Rect keyArea(Rect frame) {
  const ScreenMetrics metrics = Screen::mainScreen().metrics();
  const Insets safe = isLandscape(Screen::mainScreen().interfaceOrientation())
                          ? metrics.safeAreaLandscape
                          : metrics.safeAreaPortrait;
  // Only the top edge stays where it is; the sides and bottom move in by the safe area.
  return frame.inset({0, safe.left, safe.bottom, safe.right});
}

// Keys start at left and step by width plus kKeyGap; the row shares one y and one size.
void addRow(std::vector<KeyboardKey>& keys, const std::string& letters, double left, double y,
            double width, double height) {
  double x = left;
  for (char letter : letters) {
    keys.push_back({KeyboardKeyKind::Character, std::string(1, letter), {x, y, width, height}});
    x += width + kKeyGap;
  }
}

}  // namespace

std::vector<KeyboardKey> Keyboard::keys() const {
  const Rect area = keyArea(endFrame());
  const double g = kKeyGap;
  // Ten keys and eleven gaps across the first row; four rows and five gaps.
  const double w = std::max(0.0, (area.width() - 11 * g) / 10);
  // A 300-high area gives (300 − 30) / 4 = 67.5, which is clamped to 42.
  const double h = std::clamp((area.height() - 5 * g) / 4, 0.0, kMaxKeyHeight);
  std::vector<KeyboardKey> keys;
  double y = area.minY() + g;
  addRow(keys, "QWERTYUIOP", area.minX() + g, y, w, h);
  y += h + g;
  // Shifted by half a key plus half a gap, so the nine keys sit centred under the ten above.
  addRow(keys, "ASDFGHJKL", area.minX() + g + (w + g) / 2, y, w, h);
  y += h + g;
  // Shift and delete take the room the seven letters leave at each side.
  const double side = 1.5 * w + 0.5 * g;
  keys.push_back({KeyboardKeyKind::Shift, "\u21E7", {area.minX() + g, y, side, h}});
  addRow(keys, "ZXCVBNM", area.minX() + 2 * g + side, y, w, h);
  keys.push_back({KeyboardKeyKind::Delete, "\u232B", {area.maxX() - g - side, y, side, h}});
  y += h + g;
  // Return spans two and a half keys plus two gaps; space fills from the left margin to one gap
  // before return, and its width is never negative.
  const double returnWidth = 2.5 * w + 2 * g;
  const double returnX = area.maxX() - g - returnWidth;
  keys.push_back({KeyboardKeyKind::Space,
                  "space",
                  {area.minX() + g, y, std::max(0.0, returnX - g - area.minX() - g), h}});
  keys.push_back({KeyboardKeyKind::Return, "return", {returnX, y, returnWidth, h}});
  return keys;
}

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
  // An override takes precedence over the orientation, so a rotation does not change it.
  if (heightOverride_) return *heightOverride_;
  const ScreenMetrics metrics = Screen::mainScreen().metrics();
  return isLandscape(Screen::mainScreen().interfaceOrientation()) ? metrics.keyboardLandscape
                                                                  : metrics.keyboardPortrait;
}

Rect Keyboard::endFrame() const {
  const Rect screen = Screen::mainScreen().bounds();
  const double k = height();
  // Flush with the screen's bottom: an 844-high screen with a 300 keyboard gives y = 544.
  return {0, screen.height() - k, screen.width(), k};
}

void Keyboard::setHeightOverride(std::optional<double> height) {
  heightOverride_ = height;
  // refresh posts only while the keyboard is shown, so a hidden keyboard just stores the new
  // height.
  refresh();
}

void Keyboard::refresh() {
  if (isShown()) postShow();
}

void Keyboard::firstResponderChanged(bool /*previousWasTextInput*/, bool nowTextInput) {
  // Moving between text inputs posts show again, with begin equal to end because shown_ is already
  // set.
  if (nowTextInput) {
    postShow();
  } else if (shown_) {
    postHide();  // also when the responder that showed it is gone
  }
}

void Keyboard::reset() {
  shown_ = false;
  // Posts nothing, so observers keep the last frame they were sent.
  heightOverride_.reset();
}

void Keyboard::postShow() {
  const Rect end = endFrame();
  // The first show slides in from just below the screen; a repeated show starts where it ends.
  const Rect begin = shown_ ? end : end.offset(0, end.height());
  // Set before posting, so observers calling isShown from their handlers see true when a first
  // responder exists.
  shown_ = true;
  auto& center = NotificationCenter::defaultCenter();
  center.post(kKeyboardWillShowNotification, {}, userInfo(begin, end));
  center.post(kKeyboardDidShowNotification, {}, userInfo(begin, end));
}

void Keyboard::postHide() {
  const Rect begin = endFrame();
  // The hide ends one keyboard height lower, off the screen, using the frame current at the time
  // of hiding.
  const Rect end = begin.offset(0, begin.height());
  shown_ = false;
  auto& center = NotificationCenter::defaultCenter();
  center.post(kKeyboardWillHideNotification, {}, userInfo(begin, end));
  center.post(kKeyboardDidHideNotification, {}, userInfo(begin, end));
}

}  // namespace platform::ui
