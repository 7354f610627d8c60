// The software keyboard. It is not a view: it is shown while a text input is
// first responder, and posts the keyboard notifications with its end frame
// (0, screen height - k, screen width, k) in "UIKeyboardFrameEndUserInfoKey"
// (a rectangle value, see rectFromValue) and the duration 0.25 in
// "UIKeyboardAnimationDurationUserInfoKey":
// - will-show, then did-show, each time a text input becomes first responder,
//   including every change between text inputs while it is shown;
// - will-hide, then did-hide, when editing ends with no new text input.
// The height k is the screen metrics' keyboard height for the orientation,
// unless a test sets one. Main thread only.
//
// The keys (what the renderer draws and a finger would hit) lie inside the
// screen's safe area: above the home indicator, and in landscape on a notch
// phone clear of the notch's side and its mirror. Three letter rows; shift
// and delete beside the last one; a space bar labelled "space" and "return".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/graphics/geometry.h"

namespace platform::ui {

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey =
    "UIKeyboardAnimationDurationUserInfoKey";

enum class KeyboardKeyKind { Character, Shift, Delete, Space, Return };

struct KeyboardKey {
  KeyboardKeyKind kind = KeyboardKeyKind::Character;
  std::string label;  // "Q" ... ; "⇧", "⌫", "space", "return"
  Rect frame;         // screen coordinates
};

class Keyboard {
 public:
  static Keyboard& shared();

  // Shown while a text input is first responder.
  bool isShown() const;
  // The height for the current interface orientation.
  double height() const;
  // The frame it covers while shown, in screen coordinates.
  Rect endFrame() const;
  // A height that replaces the screen metrics' (empty: back to them). While
  // shown, the notifications are posted again with the new frame.
  void setHeightOverride(std::optional<double> height);
  // The keys for the current frame and safe area (see above).
  std::vector<KeyboardKey> keys() const;
  // Posts will-show and did-show again when shown (the interface rotated).
  void refresh();

  // Called by Responder on every first-responder change.
  void firstResponderChanged(bool previousWasTextInput, bool nowTextInput);
  // Back to hidden without notifications (a new simulator session).
  void reset();

 private:
  Keyboard() = default;
  void postShow();
  void postHide();

  bool shown_ = false;
  std::optional<double> heightOverride_;
};

}  // namespace platform::ui
