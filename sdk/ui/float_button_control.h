// The floating menu button as the coordinator drives it: hidden (by the
// SDK, or marked as hidden by the player), shown at a side and height, and
// its taps delivered to a delegate. FloatButton (float_button.h) implements
// it and the wiring installs it (ViewTools::setFloatButton); until then the
// coordinator uses NotWiredFloatButton, which logs each call. Main thread only.
#pragma once

#include <memory>

namespace sdk {

class FloatButtonDelegate {
 public:
  virtual ~FloatButtonDelegate() = default;
  virtual void userDidClickedFloatBtn() = 0;
};

class FloatButtonControl {
 public:
  virtual ~FloatButtonControl() = default;
  // Hides the button.
  virtual void dismissTopBtn() = 0;
  // Hides the button, marked as hidden by the player.
  virtual void dismissTopBtnByUser() = 0;
  // Shows the button at the left or right edge, at height `withOriginalY`.
  virtual void showWithIsLeft(bool left, double withOriginalY) = 0;
  // Shows the button again where it was, unless it is marked as hidden by
  // the player (the user centres call this when they close).
  virtual void showTopBtn() {}
  // Taps go to `delegate` (held weakly).
  virtual void setButtonDelegate(std::weak_ptr<FloatButtonDelegate> delegate) = 0;
};

// Logs "floating button <call> (not wired)" for each call.
class NotWiredFloatButton : public FloatButtonControl {
 public:
  void dismissTopBtn() override;
  void dismissTopBtnByUser() override;
  void showWithIsLeft(bool left, double withOriginalY) override;
  void showTopBtn() override;
  void setButtonDelegate(std::weak_ptr<FloatButtonDelegate> delegate) override;
};

}  // namespace sdk
