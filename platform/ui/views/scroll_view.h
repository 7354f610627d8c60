// Scroll views: the content offset is the bounds' origin, so subviews move
// with it. Vertical-only use is enough for the screens; a drag over a scroll
// view without a pan recogniser of its own moves the offset (clamped to the
// content). Scroll views, and with them text and table views, clip their
// content to their bounds unless told otherwise (as on the phone): what is
// scrolled out of view is not drawn over their neighbours. Main thread only.
#pragma once

#include "platform/ui/views/view.h"

namespace platform::ui {

class ScrollView : public View {
 public:
  explicit ScrollView(Rect frame = {});
  static Ref<ScrollView> make(Rect frame = {});

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size) { contentSize_ = size; }
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset, bool animated = false);
  Insets contentInset() const { return contentInset_; }
  void setContentInset(Insets inset) { contentInset_ = inset; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
  bool showsVerticalScrollIndicator = true;
  bool showsHorizontalScrollIndicator = true;
  bool bounces = true;

  // The offset clamped to the content (and insets).
  Point clampedOffset(Point offset) const;
  // Moves the content by a drag delta (what a finger drag does).
  void scrollBy(Point delta);

 private:
  Size contentSize_;
  Insets contentInset_;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
};

}  // namespace platform::ui
