/*
 * setProgress clamps its input to 0...1 (1.4 becomes 1) and records a progress animation from the
 * old value only when animated and growing, then stores the new value.
 */
#include "platform/ui/views/progress_view.h"

#include <algorithm>

namespace platform::ui {

ProgressView::ProgressView(Rect frame) : View(frame) {}

Ref<ProgressView> ProgressView::make(Rect frame) {
  return std::make_shared<ProgressView>(frame);
}

void ProgressView::setProgress(double progress, bool animated) {
  progress = std::clamp(progress, 0.0, 1.0);
  const double old = progress_;
  if (animated && progress > old) {
    View::animateWithDuration(0.25, [&] { noteAnimated("progress", old); });
  }
  progress_ = progress;
}

}  // namespace platform::ui
