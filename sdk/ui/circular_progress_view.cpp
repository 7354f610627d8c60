/*
 * Draws the ring with two shape layers laid over the bounds: a full-circle track and an arc for
 * the progress. The countdown uses a one-second timer on a global queue whose ticks are forwarded
 * to the main queue. A tick is applied only while its timer is still the view's current one. Each
 * tick raises the progress, and the last one stops the timer and runs the stored completion.
 */
#include "sdk/ui/circular_progress_view.h"

#include <algorithm>
#include <numbers>
#include <utility>

namespace sdk {
namespace {

using platform::ui::Color;

constexpr double kTrackGrey = 117.0 / 255;

}  // namespace

CircularProgressView::CircularProgressView(platform::ui::Rect frame, double trackWidth)
    : View(frame),
      trackWidth_(trackWidth > 0 ? trackWidth : kDefaultTrackWidth),
      width_(frame.width()) {
  setupSubviews();
}

platform::ui::Ref<CircularProgressView> CircularProgressView::make(platform::ui::Rect frame,
                                                                   double trackWidth) {
  return std::make_shared<CircularProgressView>(frame, trackWidth);
}

CircularProgressView::~CircularProgressView() {
  // Cancelling stops the global-queue handler; ticks already queued find the view gone through
  // their weak reference.
  if (timer_) timer_->cancel();
}

void CircularProgressView::awakeFromNib() {
  trackWidth_ = kDefaultTrackWidth;
  width_ = bounds().width();
  setNeedsLayout();
}

void CircularProgressView::setupSubviews() {
  progressBgColor_ = Color{kTrackGrey, kTrackGrey, kTrackGrey, 1};
  progressColor_ = Color::rgb255(80, 153, 252, 0.5);
  backgroundLayer_ = std::make_shared<platform::ui::ShapeLayer>();
  backgroundLayer_->strokeColor = progressBgColor_;
  frontFillLayer_ = std::make_shared<platform::ui::ShapeLayer>();
  frontFillLayer_->strokeColor = progressColor_;
  frontFillLayer_->lineCap = platform::ui::LineCap::Round;
  layer().addSublayer(backgroundLayer_);
  layer().addSublayer(frontFillLayer_);
  setNeedsLayout();
}

platform::ui::Point CircularProgressView::ringCenter() const {
  return {width_ / 2, width_ / 2};
}

double CircularProgressView::ringRadius() const {
  // Half the stroke lies outside the path, so the radius shrinks by half the track. Width 40 and
  // track 3 give 18.5, which puts the stroke's outer edge at 20.
  return (bounds().width() - trackWidth_) / 2;
}

void CircularProgressView::layoutSubviews() {
  backgroundLayer_->frame = bounds();
  frontFillLayer_->frame = bounds();
  backgroundLayer_->path = {};
  backgroundLayer_->path.addArc(ringCenter(), ringRadius(), 0, 2 * std::numbers::pi, true);
  backgroundLayer_->lineWidth = trackWidth_;
  frontFillLayer_->lineWidth = trackWidth_;
}

void CircularProgressView::setProgress(double progress, bool animated) {
  setProgress(progress, animated, -std::numbers::pi / 2, false);
}

void CircularProgressView::setProgress(double progress, bool animated, double startAngle,
                                       bool clockwise) {
  progress_ = std::clamp(progress, 0.0, 1.0);
  const double sweep = progress_ * 2 * std::numbers::pi;
  frontFillLayer_->path = {};
  // At progress 0 the path stays empty, so no zero-length arc is drawn.
  if (progress_ > 0) {
    frontFillLayer_->path.addArc(ringCenter(), ringRadius(), startAngle,
                                 clockwise ? startAngle + sweep : startAngle - sweep, clockwise);
  }
  if (animated) {
    platform::ui::LayerAnimation stroke;
    stroke.keyPath = "strokeEnd";
    // The animation always draws the whole new arc from nothing, not from the previous progress.
    stroke.fromValue = 0;
    stroke.toValue = 1;
    stroke.duration = kAnimationDuration;
    frontFillLayer_->addAnimation(stroke, kStrokeAnimationKey);
  }
}

void CircularProgressView::setProgressColor(Color color) {
  progressColor_ = color;
  frontFillLayer_->strokeColor = color;
}

void CircularProgressView::setProgressBgColor(Color color) {
  progressBgColor_ = color;
  backgroundLayer_->strokeColor = color;
}

void CircularProgressView::beginTimeCount(long long seconds, std::function<void()> completion) {
  // Any earlier countdown stops first, and its completion is dropped uncalled.
  dismissTimer();
  if (seconds <= 0) {
    // Nothing to count: full ring and done, without dividing by zero.
    setProgress(1);
    if (completion) platform::DispatchQueue::main().async(std::move(completion));
    return;
  }
  setProgress(0);
  countTotal_ = seconds;
  countLeft_ = seconds;
  completion_ = std::move(completion);
  timer_ = platform::DispatchTimerSource::make(platform::DispatchQueue::global());
  timer_->setTimer(0, 1);
  auto weak = platform::ui::weakOf(this);
  // This raw pointer only identifies the timer; it is compared, never dereferenced.
  const auto* identity = timer_.get();
  timer_->setHandler([weak, identity] {
    platform::DispatchQueue::main().async([weak, identity] {
      auto view = weak.lock();
      // A tick of a countdown that was stopped or replaced is dropped.
      if (view && view->timer_.get() == identity) view->tick();
    });
  });
  timer_->resume();
}

void CircularProgressView::tick() {
  --countLeft_;
  // With 4 seconds, countLeft_ goes 3, 2, 1, 0 and the progress goes 0.25, 0.5, 0.75, 1.
  setProgress(1.0 - static_cast<double>(countLeft_) / static_cast<double>(countTotal_));
  if (countLeft_ > 0) return;
  // The completion is taken before dismissTimer clears completion_ and runs after the timer is
  // gone, so it may start a new countdown.
  auto completion = std::exchange(completion_, nullptr);
  dismissTimer();
  if (completion) completion();  // already on the main queue
}

void CircularProgressView::dismissTimer() {
  if (!timer_) return;
  timer_->cancel();
  timer_ = nullptr;
  completion_ = nullptr;
}

}  // namespace sdk
