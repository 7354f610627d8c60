// CircularProgressView: a ring that fills with the progress (0 to 1) from the
// top, anticlockwise by default, over a grey track. It can also count down
// by itself: beginTimeCount(n) fills the ring in n one-second steps and then
// calls its completion.
//
//   auto ring = CircularProgressView::make({0, 0, 40, 40}, 3);
//   ring->beginTimeCount(4, [] { ... });  // 0.25, 0.5, 0.75, 1, then done
//
// Main thread only; the countdown ticks on a global-queue timer and moves the
// ring on the main queue.
#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/dispatch.h"
#include "platform/ui/graphics/color.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/views/view.h"

namespace sdk {

class CircularProgressView : public platform::ui::View {
 public:
  static constexpr double kDefaultTrackWidth = 2;
  static constexpr double kAnimationDuration = 0.75;
  static constexpr const char* kStrokeAnimationKey = "strokeKey";

  // initWithFrame:trackWidth: - a track width of 0 or less becomes 2.
  CircularProgressView(platform::ui::Rect frame, double trackWidth);
  static platform::ui::Ref<CircularProgressView> make(platform::ui::Rect frame, double trackWidth);
  // awakeFromNib: a ring built by a screen's view tree: track width 2 and
  // the current bounds' width.
  void awakeFromNib();
  ~CircularProgressView() override;

  std::string className() const override { return "CircularProgressView"; }
  void layoutSubviews() override;

  double progress() const { return progress_; }
  double trackWidth() const { return trackWidth_; }
  // setProgress: and setProgress:animated: start at the top (-pi/2) and
  // run anticlockwise.
  void setProgress(double progress, bool animated = false);
  // The progress clamped to [0, 1]; the arc runs from `startAngle` by
  // progress x 2 pi; animated: a 0.75-s "strokeEnd" animation from 0 to 1.
  void setProgress(double progress, bool animated, double startAngle, bool clockwise);
  void setProgressColor(platform::ui::Color color);
  void setProgressBgColor(platform::ui::Color color);

  // Progress 0, then one tick now and every second: after tick k the
  // progress is k / n; after the n-th tick the timer stops and `completion`
  // runs (main queue). n of 0 or less: progress 1 and the completion at
  // once (queued on the main queue), no timer.
  void beginTimeCount(long long seconds, std::function<void()> completion);
  // Stops a running countdown (its completion is not called).
  void dismissTimer();
  bool isCounting() const { return timer_ != nullptr; }

  const platform::ui::ShapeLayer& backgroundLayer() const { return *backgroundLayer_; }
  const platform::ui::ShapeLayer& frontFillLayer() const { return *frontFillLayer_; }

 private:
  void setupSubviews();
  platform::ui::Point ringCenter() const;
  double ringRadius() const;
  void tick();

  platform::ui::Color progressColor_;
  platform::ui::Color progressBgColor_;
  double progress_ = 0;
  std::shared_ptr<platform::ui::ShapeLayer> backgroundLayer_;
  std::shared_ptr<platform::ui::ShapeLayer> frontFillLayer_;
  double trackWidth_ = kDefaultTrackWidth;
  double width_ = 0;
  std::shared_ptr<platform::DispatchTimerSource> timer_;
  long long countTotal_ = 0;
  long long countLeft_ = 0;
  std::function<void()> completion_;
};

}  // namespace sdk
