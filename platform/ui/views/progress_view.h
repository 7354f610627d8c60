// Progress bars: a track and a bar of `progress` (0...1). setProgress with
// animation records a bar animation only when the value grows (the model
// value changes at once either way). Main thread only.
#pragma once

#include "platform/ui/views/view.h"

namespace platform::ui {

class ProgressView : public View {
 public:
  explicit ProgressView(Rect frame = {});
  static Ref<ProgressView> make(Rect frame = {});

  double progress() const { return progress_; }
  void setProgress(double progress, bool animated = false);
  Color progressTintColor = Color::systemBlue();
  Color trackTintColor = Color::white(0.9);

  Size intrinsicContentSize() const override { return {kNoIntrinsicMetric, 2}; }

 private:
  double progress_ = 0;
};

}  // namespace platform::ui
