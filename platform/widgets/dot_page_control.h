// A page control made of dot views: one dot per page, the current page's dot
// shows the current-dot image, the others the dot image (without images:
// white circles, the others half transparent). Dots are 8 x 8 points with
// 8-point gaps, centred in the control (16 x n points fit n dots).
// A tap on dot i tells the delegate i and does NOT change the current page:
// the owner moves its carousel, whose callback then sets the page.
// Main thread only; the delegate is called on it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/graphics/image.h"
#include "platform/ui/views/control.h"
#include "platform/ui/views/image_view.h"

namespace platform::widgets {

class DotPageControl;

struct DotPageControlDelegate {
  virtual ~DotPageControlDelegate() = default;
  // The dot of page `index` was tapped.
  virtual void didSelectPageAtIndex(DotPageControl& pageControl, int index) = 0;
};

class DotPageControl : public ui::Control {
 public:
  static constexpr double kDotSide = 8;
  static constexpr double kSpacing = 8;

  explicit DotPageControl(ui::Rect frame = {});
  static ui::Ref<DotPageControl> make(ui::Rect frame = {});

  int numberOfPages() const { return numberOfPages_; }
  void setNumberOfPages(int pages);
  // Clamped to the pages (0 without pages).
  int currentPage() const { return currentPage_; }
  void setCurrentPage(int page);
  const std::shared_ptr<ui::Image>& dotImage() const { return dotImage_; }
  void setDotImage(std::shared_ptr<ui::Image> image);
  const std::shared_ptr<ui::Image>& currentDotImage() const { return currentDotImage_; }
  void setCurrentDotImage(std::shared_ptr<ui::Image> image);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool hides);

  std::weak_ptr<DotPageControlDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<DotPageControlDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // The size n dots need.
  static ui::Size sizeForNumberOfPages(int pages);
  // The page whose dot slot is under a point of the control.
  std::optional<int> pageAt(ui::Point point) const;
  const std::vector<ui::Ref<ui::ImageView>>& dotViews() const { return dots_; }

  void handleTap(ui::Point point) override;
  void layoutSubviews() override;
  ui::Size intrinsicContentSize() const override { return sizeForNumberOfPages(numberOfPages_); }

 protected:
  void didChangeSize(ui::Size oldSize) override;

 private:
  void rebuildDots();
  void refreshDots();
  double firstDotX() const;

  int numberOfPages_ = 0;
  int currentPage_ = 0;
  bool hidesForSinglePage_ = false;
  std::shared_ptr<ui::Image> dotImage_;
  std::shared_ptr<ui::Image> currentDotImage_;
  std::weak_ptr<DotPageControlDelegate> delegate_;
  std::vector<ui::Ref<ui::ImageView>> dots_;
};

}  // namespace platform::widgets
