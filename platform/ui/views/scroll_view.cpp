/*
 * The content offset is stored as the bounds' origin. clampedOffset limits it to the content plus
 * insets, and scrollBy moves the offset against the drag, then clamps it.
 */
#include "platform/ui/views/scroll_view.h"

#include <algorithm>

namespace platform::ui {

ScrollView::ScrollView(Rect frame) : View(frame) {
  setClipsToBounds(true);
}

Ref<ScrollView> ScrollView::make(Rect frame) {
  return std::make_shared<ScrollView>(frame);
}

void ScrollView::setContentOffset(Point offset, bool /*animated*/) {
  Rect b = bounds();
  b.origin = offset;
  setBounds(b);
}

Point ScrollView::clampedOffset(Point offset) const {
  const Size size = bounds().size;
  // The max() keeps the range from inverting: content 300 high in a view 500 high, with no insets,
  // gives maxY max(0, -200) = 0, so the offset pins at 0.
  const double maxX =
      std::max(-contentInset_.left, contentSize_.width + contentInset_.right - size.width);
  const double maxY =
      std::max(-contentInset_.top, contentSize_.height + contentInset_.bottom - size.height);
  return {std::clamp(offset.x, -contentInset_.left, maxX),
          std::clamp(offset.y, -contentInset_.top, maxY)};
}

void ScrollView::scrollBy(Point delta) {
  if (!scrollEnabled_) return;
  const Point current = contentOffset();
  setContentOffset(clampedOffset({current.x - delta.x, current.y - delta.y}));
}

}  // namespace platform::ui
