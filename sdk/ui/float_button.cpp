/*
 * Runs the floating button that logged-in players see over the current window. It places the
 * button at a side, slides it half off the edge and fades it after a quiet spell, brings it back
 * on a tap, and snaps it to an edge after a drag. One shared instance lives for the whole process,
 * and SharedFloatButton forwards the control calls to it. One-shot run-loop timers drive the idle
 * steps, each step re-checking the login and isHalfHidden_. Delayed callbacks hold the button
 * weakly, and a status-bar frame notification re-places it when the orientation changes.
 */
#include "sdk/ui/float_button.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/notification_center.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/ui_main_thread.h"

namespace sdk {
namespace {

namespace ui = platform::ui;

constexpr float kMargin = FloatButton::kWidth / 2 + FloatButton::kEdgeInset;  // 25
constexpr float kThrowVelocity = 1000;
constexpr float kThrowTime = 10;  // vy / 10: where a 0.1-s throw carries the centre
constexpr double kNotchTopY = 40;
constexpr double kNotchBottomGap = 30;
constexpr double kBottomGap = 10;
constexpr double kRotationY = 40;

bool loggedIn() {
  return User::sharedInstance().isLogined();
}

ui::Rect screenBounds() {
  return ui::Screen::mainScreen().bounds();
}

std::int64_t deviceOrientation() {
  return static_cast<std::int64_t>(ui::Device::currentDevice().orientation());
}

// Forwards every call to the shared button, made on first use.
class SharedFloatButton : public FloatButtonControl {
 public:
  // SharedFloatButton holds no state, so every forwarder that sharedControl returns drives the
  // same button.
  void dismissTopBtn() override { FloatButton::sharedTopBtn()->dismissTopBtn(); }
  void dismissTopBtnByUser() override { FloatButton::sharedTopBtn()->dismissTopBtnByUser(); }
  void showWithIsLeft(bool left, double withOriginalY) override {
    FloatButton::sharedTopBtn()->showWithIsLeft(left, withOriginalY);
  }
  void showTopBtn() override { FloatButton::sharedTopBtn()->showTopBtn(); }
  void setButtonDelegate(std::weak_ptr<FloatButtonDelegate> delegate) override {
    FloatButton::sharedTopBtn()->setButtonDelegate(std::move(delegate));
  }
};

}  // namespace

FloatButton::FloatButton() : Button(ui::ButtonType::Custom) {}

FloatButton::~FloatButton() {
  // The observer block captures a raw this, so it is removed here; the timers and any pending
  // retry are stopped too.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  stopTopBtnShowTimer();
  stopHalfHideTimer();
  cancelPendingPlacement();
}

std::shared_ptr<FloatButton> FloatButton::sharedTopBtn() {
  // Never destroyed: the coordinator drives it for the whole process.
  static auto* instance = new std::shared_ptr<FloatButton>(make());
  return *instance;
}

std::shared_ptr<FloatButtonControl> FloatButton::sharedControl() {
  return std::make_shared<SharedFloatButton>();
}

std::shared_ptr<FloatButton> FloatButton::make() {
  auto button = std::make_shared<FloatButton>();
  // setUp calls shared_from_this, so it can run only after make_shared has built the owner, not in
  // the constructor.
  button->setUp();
  return button;
}

void FloatButton::setUp() {
  SDK_UI_ASSERT_MAIN_THREAD();
  configAlpha_ = kConfigAlpha;
  // Recording the starting orientation keeps a notification for that same orientation from
  // re-placing the button.
  bfDeviceOrientation_ = deviceOrientation();
  isHalfHidden_ = false;
  std::weak_ptr<FloatButton> weak = std::static_pointer_cast<FloatButton>(shared_from_this());
  platform::NotificationCenter::defaultCenter().addObserver(
      this, ui::kApplicationDidChangeStatusBarFrameNotification,
      [this](const platform::Notification&) { deviceOrientationDidChange(); });
  addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>(
      nullptr, [weak](ui::GestureRecognizer& recognizer) {
        auto self = weak.lock();
        auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
        if (self && pan) self->handleWithPanGes(*pan);
      }));
  addTarget(
      nullptr,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->moveBtnToucheUpInside();
      },
      ui::ControlEvent::TouchUpInside, "moveBtnToucheUpInside");
  setFrame({20, 70, kWidth, kHeight});
  // Every move of the centre re-picks the left or right image by which half of the screen the
  // centre is in.
  centerObservation_ = observeCenter([this](ui::Point) { setButtonImageWithShow(true); });
  setButtonImageWithShow(true);
}

// ---- placing ------------------------------------------------------------------

bool FloatButton::placementMustWait() const {
  // While a stack is shown the key window is the stack's own, which goes
  // (and takes the button with it) when the stack is dismissed.
  if (OrvelProduct::sharedInstance().hasShowLogin()) return true;
  const ui::Window* host = OrvelsWindow::sharedInstance().getCurrentWindow();
  // Placement also waits while the current window is the shared window itself; showWithIsLeft then
  // retries after kRetryDelay.
  return host == &OrvelsWindow::sharedInstance();
}

void FloatButton::cancelPendingPlacement() {
  if (pendingPlacement_) pendingPlacement_->invalidate();
  pendingPlacement_.reset();
}

void FloatButton::showWithIsLeft(bool left, double withOriginalY) {
  SDK_UI_ASSERT_MAIN_THREAD();
  if (!loggedIn()) return;
  // Leaving its window may drop the last reference to this button.
  const auto self = shared_from_this();
  cancelPendingPlacement();
  if (superview()) removeFromSuperview();
  // A y of 0 or less only removes the button and leaves no pending retry.
  if (withOriginalY <= 0) return;

  // Placing clears an earlier user dismissal, so showTopBtn works again afterwards.
  hiddenByUser_ = 0;
  setHidden(false);
  setAlpha(1);
  setButtonImageWithShow(true);
  isHalfHidden_ = false;

  if (placementMustWait()) {
    std::weak_ptr<FloatButton> weak = std::static_pointer_cast<FloatButton>(shared_from_this());
    // Each retry re-runs the whole method with the same side and y. Retries continue until the
    // wait ends or a new placement, a user dismissal or destruction cancels them.
    pendingPlacement_ = platform::performAfterDelay(kRetryDelay, [weak, left, withOriginalY] {
      if (auto self = weak.lock()) {
        self->pendingPlacement_.reset();
        self->showWithIsLeft(left, withOriginalY);
      }
    });
    return;
  }
  ui::Window* host = OrvelsWindow::sharedInstance().getCurrentWindow();
  if (!host) return;
  host->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));

  const ui::Rect b = screenBounds();
  const float w = static_cast<float>(b.width());
  const float h = static_cast<float>(b.height());
  const float height = static_cast<float>(kHeight);
  float y = static_cast<float>(withOriginalY);
  // A button that would reach the bottom is lifted to sit kBottomGap above it. For a 50-high
  // button on an 800-high screen, y 780 becomes 740.
  if (!(y + height < h)) y = h - static_cast<float>(kBottomGap) - height;
  float x = left ? static_cast<float>(kEdgeInset) : w - static_cast<float>(kWidth + kEdgeInset);

  if (isNotchPhone()) {
    const auto orientation = static_cast<ui::DeviceOrientation>(deviceOrientation());
    // On a notch phone in landscape the side is forced whatever `left` says. It is recorded in
    // lockOrientation_ so that later drags keep the button there.
    if (orientation == ui::DeviceOrientation::LandscapeRight) {
      lockOrientation_ = kLockLeftSide;
      x = static_cast<float>(kEdgeInset);
    } else if (orientation == ui::DeviceOrientation::LandscapeLeft) {
      lockOrientation_ = kLockRightSide;
      x = w - static_cast<float>(kWidth + kEdgeInset);
    } else {
      lockOrientation_ =
          orientation == ui::DeviceOrientation::Portrait ? kLockPortrait : kLockOther;
      // Otherwise y is kept at least 40 from the top and at least 30 clear of the bottom. With a
      // 50-high button on an 800-high screen, y 10 becomes 40.
      const float lowest = std::max(y, static_cast<float>(kNotchTopY));
      y = lowest + static_cast<float>(kNotchBottomGap) + height < h
              ? lowest
              : h - static_cast<float>(kNotchBottomGap) - height;
    }
  }
  setFrame({x, y, kWidth, static_cast<float>(kHeight)});
  // The idle sequence restarts from the new position: after kTimerInterval the button slides, then
  // fades.
  startTopBtnShowTimer();
}

void FloatButton::showTopBtn() {
  SDK_UI_ASSERT_MAIN_THREAD();
  if (!loggedIn() || hiddenByUser_ != 0) return;
  setHidden(false);
  std::weak_ptr<FloatButton> weak = std::static_pointer_cast<FloatButton>(shared_from_this());
  // This step is queued on the main queue rather than kept in showTopBtnTimer_, so
  // stopTopBtnShowTimer cannot cancel it; the step's own checks decide whether it slides.
  platform::DispatchQueue::main().after(kTimerInterval, [weak] {
    if (auto self = weak.lock()) self->showTopBtnTimeUp();
  });
}

void FloatButton::dismissTopBtn() {
  SDK_UI_ASSERT_MAIN_THREAD();
  // The timers keep running: their steps hide the button again once the
  // player has logged out.
  View::animateWithDuration(kAnimationDuration, [this] { setHidden(true); });
}

void FloatButton::dismissTopBtnByUser() {
  SDK_UI_ASSERT_MAIN_THREAD();
  // Any nonzero value blocks showTopBtn until showWithIsLeft resets it to 0.
  hiddenByUser_ = 1.0;
  cancelPendingPlacement();
  dismissTopBtn();
}

void FloatButton::setButtonDelegate(std::weak_ptr<FloatButtonDelegate> delegate) {
  buttonDelegate_ = std::move(delegate);
}

// ---- timers -------------------------------------------------------------------

std::shared_ptr<platform::RunLoopTimer> FloatButton::scheduleTimer(void (FloatButton::*step)()) {
  std::weak_ptr<FloatButton> weak = std::static_pointer_cast<FloatButton>(shared_from_this());
  // The timer fires once, not repeatedly; a step that needs a follow-up starts the next timer
  // itself.
  return platform::RunLoopTimer::scheduled(kTimerInterval, false, platform::Value(""),
                                           [weak, step](platform::RunLoopTimer&) {
                                             if (auto self = weak.lock()) ((*self).*step)();
                                           });
}

void FloatButton::startTopBtnShowTimer() {
  stopTopBtnShowTimer();
  showTopBtnTimer_ = scheduleTimer(&FloatButton::showTopBtnTimeUp);
}

void FloatButton::stopTopBtnShowTimer() {
  if (showTopBtnTimer_) showTopBtnTimer_->invalidate();
  showTopBtnTimer_.reset();
}

void FloatButton::startHalfHideTimer() {
  stopHalfHideTimer();
  halfHideTimer_ = scheduleTimer(&FloatButton::halfHiddenTimeUp);
}

void FloatButton::stopHalfHideTimer() {
  if (halfHideTimer_) halfHideTimer_->invalidate();
  halfHideTimer_.reset();
}

void FloatButton::showTopBtnTimeUp() {
  if (!loggedIn()) {
    setHidden(true);
    return;
  }
  if (isHalfHidden_) return;
  std::weak_ptr<FloatButton> weak = std::static_pointer_cast<FloatButton>(shared_from_this());
  // Touches are off while the button slides and come back on in the completion, so a tap cannot
  // land mid-animation.
  setUserInteractionEnabled(false);
  // A minX at or below kEdgeInset means the button sits on the left, so it slides left by
  // kSlideDistance; otherwise it slides right.
  const bool towardsLeft = frame().minX() <= kEdgeInset;
  View::animateWithDuration(
      kAnimationDuration,
      [this, towardsLeft] {
        ui::Point c = center();
        const float x = static_cast<float>(c.x);
        c.x = towardsLeft ? x - kSlideDistance : x + kSlideDistance;
        setCenter(c);
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->setUserInteractionEnabled(true);
        self->isHalfHidden_ = true;
        // The fade timer starts only once the button is half hidden.
        self->startHalfHideTimer();
      });
}

void FloatButton::halfHiddenTimeUp() {
  if (!loggedIn()) {
    setHidden(true);
    return;
  }
  // A tap or drag in between clears isHalfHidden_, so the fade is skipped.
  if (!isHalfHidden_) return;
  std::weak_ptr<FloatButton> weak = std::static_pointer_cast<FloatButton>(shared_from_this());
  setUserInteractionEnabled(false);
  View::animateWithDuration(
      kAnimationDuration, [this] { setAlpha(configAlpha_); },
      [weak](bool) {
        if (auto self = weak.lock()) self->setUserInteractionEnabled(true);
      });
}

// ---- taps -------------------------------------------------------------------------

void FloatButton::moveBtnToucheUpInside() {
  // A tap on the half-hidden button only brings it back; the delegate hears only taps on a fully
  // shown one.
  if (isHalfHidden_) {
    showTopBtnAndPopMenu();
    return;
  }
  stopTopBtnShowTimer();
  if (auto delegate = buttonDelegate_.lock()) delegate->userDidClickedFloatBtn();
}

void FloatButton::showTopBtnAndPopMenu() {
  if (!loggedIn()) {
    setHidden(true);
    return;
  }
  isHalfHidden_ = false;
  setAlpha(1);
  setButtonImageWithShow(true);
  std::weak_ptr<FloatButton> weak = std::static_pointer_cast<FloatButton>(shared_from_this());
  setUserInteractionEnabled(false);
  // A minX at or below 0 means the button was slid past the left edge, so it slides back right;
  // otherwise it slides back left.
  const bool towardsRight = frame().minX() <= 0;
  View::animateWithDuration(
      kAnimationDuration,
      [this, towardsRight] {
        ui::Point c = center();
        const float x = static_cast<float>(c.x);
        c.x = towardsRight ? x + kSlideDistance : x - kSlideDistance;
        setCenter(c);
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->setUserInteractionEnabled(true);
      });
  // No timer: the button stays fully visible until it is dragged, tapped or
  // placed again.
}

// ---- dragging ---------------------------------------------------------------------

void FloatButton::handleWithPanGes(ui::PanGestureRecognizer& pan) {
  switch (pan.state()) {
    case ui::GestureRecognizerState::Began:
      // Starting a drag cancels both idle steps and shows the button whole.
      setAlpha(1);
      setButtonImageWithShow(true);
      stopTopBtnShowTimer();
      stopHalfHideTimer();
      isHalfHidden_ = false;
      break;
    case ui::GestureRecognizerState::Changed:
      if (isHalfHidden_) {
        isHalfHidden_ = false;
        setAlpha(1);
        setButtonImageWithShow(true);
      }
      moveWithPanGes(pan);
      break;
    // Every other state, ended or cancelled alike, snaps the button to an edge and restarts the
    // idle sequence.
    default:
      endMoveWithPanGes(pan);
      startTopBtnShowTimer();
      break;
  }
}

void FloatButton::moveWithPanGes(ui::PanGestureRecognizer& pan) {
  setHighlighted(true);
  // The centre follows the finger's position in the superview, not the translation.
  setCenter(pan.locationInView(superview()));
}

void FloatButton::endMoveWithPanGes(ui::PanGestureRecognizer& pan) {
  const ui::Point target = newCenterByDragWithVelocity(pan.velocityInView(superview()), center());
  std::weak_ptr<FloatButton> weak = std::static_pointer_cast<FloatButton>(shared_from_this());
  View::animateWithDuration(
      kAnimationDuration, 0, 0, [this, target] { setCenter(target); },
      [weak](bool) {
        if (auto self = weak.lock()) self->setHighlighted(false);
      });
}

ui::Point FloatButton::newCenterByDragWithVelocity(ui::Point velocity, ui::Point center) const {
  const ui::Rect b = screenBounds();
  const float w = static_cast<float>(b.width());
  const float h = static_cast<float>(b.height());
  const float vx = static_cast<float>(velocity.x);
  // For example, centre y 300 with vy 500 gives t = 350.
  const float t = static_cast<float>(center.y) + static_cast<float>(velocity.y) / kThrowTime;

  // Thrown hard enough, the button goes the way it was thrown; otherwise to
  // the nearer side.
  float x = 0;
  // On a 375-wide screen, vx 1200 sends the button to 375 - kMargin, and vx 200 with centre x 100
  // (left of 187.5) sends it to kMargin.
  if (vx >= kThrowVelocity) {
    x = w - kMargin;
  } else if (vx <= -kThrowVelocity) {
    x = kMargin;
  } else {
    x = static_cast<float>(center.x) <= w / 2 ? kMargin : w - kMargin;
  }
  // A landscape lock overrides both the throw and the nearer side.
  if (lockOrientation_ == kLockLeftSide) x = kMargin;
  if (lockOrientation_ == kLockRightSide) x = w - kMargin;

  float y = 0;
  if (lockOrientation_ == kLockOther) {
    // kLockOther pins y at kMargin + 33 whatever t is.
    y = kMargin + 33;
  } else if (lockOrientation_ == kLockLeftSide || lockOrientation_ == kLockRightSide) {
    // Landscape on a notch phone: clear of the rounded corners.
    y = t >= h - kMargin ? h - kMargin - 8 : (t > kMargin ? t : kMargin + 8);
  } else {
    const float top = isUprightNotchPhone() ? kMargin + 30 : kMargin + 3;
    // A t at or past h - kMargin becomes h - kMargin - 3, and a t above kMargin is kept. A t at or
    // above the top margin goes to top, which is 27 lower on an upright notch phone.
    y = t >= h - kMargin ? h - kMargin - 3 : (t > kMargin ? t : top);
  }
  return {x, y};
}

// ---- rotation and image -------------------------------------------------------------

void FloatButton::deviceOrientationDidChange() {
  // A hidden button is not re-placed on rotation.
  if (isHidden()) return;
  const std::int64_t current = deviceOrientation();
  // Repeat notifications for the same orientation are ignored; a recorded 0 lets any orientation
  // through.
  if (bfDeviceOrientation_ != 0 && bfDeviceOrientation_ == current) return;
  // Only values 1 through 4 re-place the button; other values leave both the button and the record
  // as they are.
  if (current < 1 || current > 4) return;
  // A rotation always moves the button to the left side at y kRotationY. The orientation is
  // recorded even if showWithIsLeft returned early.
  showWithIsLeft(true, kRotationY);
  bfDeviceOrientation_ = current;
}

void FloatButton::setButtonImageWithShow(bool show) {
  std::string name = "floatImg.png";
  if (show) {
    const float middle = static_cast<float>(screenBounds().width()) / 2;
    name = static_cast<float>(center().x) < middle ? "floatimgNor.png" : "floatimgRight.png";
  }
  // The cached name means the image is set only when it changes, which matters because this runs
  // on every centre move.
  if (name == imageName_) return;
  imageName_ = name;
  const auto image = orvelImgWithNamed(name);
  // The same image for both states keeps a drag's highlight from swapping it.
  setImage(image, ui::ControlState::Normal);
  setImage(image, ui::ControlState::Highlighted);
}

}  // namespace sdk
