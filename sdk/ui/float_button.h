// FloatButton: the small menu button that floats over the game's window
// while a player is logged in. It docks at the left or right edge, slides
// half out of sight 3 s after it was placed, fades to `configAlpha` 3 s
// after that, can be dragged anywhere and is thrown back to an edge when
// released, and keeps clear of the notch on notch phones. A tap on the
// fully visible button goes to its delegate (the coordinator), which opens
// the user centre; a tap on the half-hidden button only brings it back.
//
// Placing waits while an SDK stack is shown: the button would otherwise
// land on the stack's window and go with it. The placement is tried again
// 2 s later, at most one retry pending; a new placement replaces it and
// dismissTopBtnByUser() cancels it, so a button the game or the player hid
// does not come back by itself.
//
// One instance per process (`sharedTopBtn`), never destroyed; tests make
// their own with make(). Its position is not stored between shows. Main
// thread only: taps, the pan, run-loop timers, delayed blocks and the
// status-bar notification all run there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/dispatch.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/signal.h"
#include "sdk/ui/float_button_control.h"

namespace sdk {

class FloatButton : public platform::ui::Button, public FloatButtonControl {
 public:
  static constexpr double kWidth = 44;
  static constexpr double kHeight = 44.5;
  static constexpr double kEdgeInset = 3;
  static constexpr double kTimerInterval = 3.0;
  static constexpr double kRetryDelay = 2.0;
  static constexpr double kAnimationDuration = 0.2;
  static constexpr double kConfigAlpha = 0.6;
  // How far the centre moves when the button slides half out of sight.
  static constexpr float kSlideDistance = 25;  // half the width plus the inset

  // Docking rules on notch phones (lockOrientation).
  enum LockOrientation : std::int32_t {
    kLockNone = 0,
    kLockLeftSide = 1,
    kLockRightSide = 2,
    kLockPortrait = 3,
    kLockOther = 4,
  };

  static std::shared_ptr<FloatButton> sharedTopBtn();
  // What the wiring installs in the coordinator: every call goes to
  // sharedTopBtn(), which is created on the first call (on the main thread,
  // after launch) rather than when the SDK is put together.
  static std::shared_ptr<FloatButtonControl> sharedControl();
  // A new button, set up as sharedTopBtn's is.
  static std::shared_ptr<FloatButton> make();
  ~FloatButton() override;

  // --- FloatButtonControl ----------------------------------------------------
  // Places the button on the current window at the left or right edge at
  // height `withOriginalY`; nothing while logged out; y <= 0 only removes it.
  void showWithIsLeft(bool left, double withOriginalY) override;
  // Shows it again where it was, unless logged out or hidden by the player;
  // it slides half out of sight 3 s later.
  void showTopBtn() override;
  void dismissTopBtn() override;
  // Marks it hidden by the player (showTopBtn then does nothing) and hides it.
  void dismissTopBtnByUser() override;
  void setButtonDelegate(std::weak_ptr<FloatButtonDelegate> delegate) override;

  // --- accessors --------------------------------------------------------------
  std::shared_ptr<FloatButtonDelegate> buttonDelegate() const { return buttonDelegate_.lock(); }
  std::int32_t lockOrientation() const { return lockOrientation_; }
  void setLockOrientation(std::int32_t lock) { lockOrientation_ = lock; }
  std::int64_t bfDeviceOrientation() const { return bfDeviceOrientation_; }
  void setBfDeviceOrientation(std::int64_t orientation) { bfDeviceOrientation_ = orientation; }
  double configAlpha() const { return configAlpha_; }
  void setConfigAlpha(double alpha) { configAlpha_ = alpha; }
  double hiddenByUser() const { return hiddenByUser_; }
  void setHiddenByUser(double hidden) { hiddenByUser_ = hidden; }
  bool isHalfHidden() const { return isHalfHidden_; }
  bool placementPending() const { return pendingPlacement_ != nullptr; }

  // --- steps --------------------------------------------------------------------
  // A tap: brings a half-hidden button back, else tells the delegate.
  void moveBtnToucheUpInside();
  void showTopBtnAndPopMenu();
  void handleWithPanGes(platform::ui::PanGestureRecognizer& pan);
  void moveWithPanGes(platform::ui::PanGestureRecognizer& pan);
  void endMoveWithPanGes(platform::ui::PanGestureRecognizer& pan);
  // Where a released button's centre goes, from the release velocity and
  // the centre (single precision, as on the phone).
  platform::ui::Point newCenterByDragWithVelocity(platform::ui::Point velocity,
                                                  platform::ui::Point center) const;
  void showTopBtnTimeUp();
  void halfHiddenTimeUp();
  void startTopBtnShowTimer();
  void stopTopBtnShowTimer();
  void startHalfHideTimer();
  void stopHalfHideTimer();
  // The status-bar frame changed: a rotated device re-places the button at
  // the left, y 40.
  void deviceOrientationDidChange();
  // "floatimgNor.png" left of the screen's middle, "floatimgRight.png"
  // otherwise (`show`); "floatImg.png" without.
  void setButtonImageWithShow(bool show);
  static platform::ui::Size buttonSize() { return {kWidth, kHeight}; }
  // The image file the button shows now.
  const std::string& imageName() const { return imageName_; }

  std::string className() const override { return "FloatButton"; }

  // Made by make() only (public for make_shared).
  FloatButton();

 private:
  void setUp();
  // Whether a placement now would land on an SDK stack's window.
  bool placementMustWait() const;
  void cancelPendingPlacement();
  std::shared_ptr<platform::RunLoopTimer> scheduleTimer(void (FloatButton::*step)());

  std::shared_ptr<platform::RunLoopTimer> showTopBtnTimer_;
  std::shared_ptr<platform::RunLoopTimer> halfHideTimer_;
  std::shared_ptr<platform::RunLoopTimer> pendingPlacement_;
  bool isHalfHidden_ = false;
  std::int32_t lockOrientation_ = kLockNone;
  std::weak_ptr<FloatButtonDelegate> buttonDelegate_;
  std::int64_t bfDeviceOrientation_ = 0;
  double configAlpha_ = kConfigAlpha;
  double hiddenByUser_ = 0;
  std::string imageName_;
  platform::ui::Connection centerObservation_;
};

}  // namespace sdk
