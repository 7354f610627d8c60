/*
 * Draws one small image view per page in a row centred in the control, and marks the current page.
 * Changing the page count rebuilds the dots. Changing the page or the images only restyles them
 * through refreshDots. Taps are mapped to a page by position and passed to the delegate without
 * changing the current page.
 */
#include "platform/widgets/dot_page_control.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/views/main_thread.h"

namespace platform::widgets {

DotPageControl::DotPageControl(ui::Rect frame) : ui::Control(frame) {
  UI_ASSERT_MAIN_THREAD();
}

ui::Ref<DotPageControl> DotPageControl::make(ui::Rect frame) {
  return std::make_shared<DotPageControl>(frame);
}

ui::Size DotPageControl::sizeForNumberOfPages(int pages) {
  // The width counts a gap after every dot, including the last, so it is one gap wider than the
  // dots need. For 3 pages the size is 48 x 8.
  return {std::max(0, pages) * (kDotSide + kSpacing), kDotSide};
}

void DotPageControl::setNumberOfPages(int pages) {
  pages = std::max(0, pages);
  // An unchanged count returns before the dots are rebuilt.
  if (pages == numberOfPages_) return;
  numberOfPages_ = pages;
  // The current page is kept inside the new range. Going down to 2 pages with page 4 current
  // leaves page 1.
  currentPage_ = std::clamp(currentPage_, 0, std::max(0, pages - 1));
  rebuildDots();
  invalidateIntrinsicContentSize();
}

void DotPageControl::setCurrentPage(int page) {
  // With 5 pages, 7 becomes 4 and -1 becomes 0. With no pages, any value becomes 0.
  currentPage_ = std::clamp(page, 0, std::max(0, numberOfPages_ - 1));
  refreshDots();
}

void DotPageControl::setDotImage(std::shared_ptr<ui::Image> image) {
  dotImage_ = std::move(image);
  refreshDots();
}

void DotPageControl::setCurrentDotImage(std::shared_ptr<ui::Image> image) {
  currentDotImage_ = std::move(image);
  refreshDots();
}

void DotPageControl::setHidesForSinglePage(bool hides) {
  hidesForSinglePage_ = hides;
  refreshDots();
}

double DotPageControl::firstDotX() const {
  // Uses n dots and n - 1 gaps. With 3 dots in a 48-wide control, 24 + 16 = 40 is used, so the
  // first dot starts at x 4.
  const double used = numberOfPages_ * kDotSide + std::max(0, numberOfPages_ - 1) * kSpacing;
  return (bounds().width() - used) / 2;
}

std::optional<int> DotPageControl::pageAt(ui::Point point) const {
  if (numberOfPages_ == 0) return std::nullopt;
  // Each dot owns its slot: the dot plus half a gap on either side.
  const double slot = kDotSide + kSpacing;
  // Measures from half a gap before the first dot. In the 48-wide example this is x 0, so x 20
  // falls in floor(20 / 16) = slot 1.
  const double x = point.x - (firstDotX() - kSpacing / 2);
  if (x < 0) return std::nullopt;
  const int page = static_cast<int>(std::floor(x / slot));
  if (page >= numberOfPages_) return std::nullopt;
  return page;
}

void DotPageControl::handleTap(ui::Point point) {
  UI_ASSERT_MAIN_THREAD();
  const auto page = pageAt(point);
  if (!page) return;
  if (auto d = delegate_.lock()) d->didSelectPageAtIndex(*this, *page);
}

void DotPageControl::rebuildDots() {
  for (auto& dot : dots_) dot->removeFromSuperview();
  dots_.clear();
  for (int i = 0; i < numberOfPages_; ++i) {
    auto dot = ui::ImageView::make();
    dot->setPrivatePart(true);
    dot->setContentMode(ui::ContentMode::ScaleAspectFit);
    dots_.push_back(dot);
    addSubview(dot);
  }
  layoutSubviews();
  refreshDots();
}

void DotPageControl::refreshDots() {
  // Hiding for a single page also hides the row when there are no pages.
  const bool hide = hidesForSinglePage_ && numberOfPages_ <= 1;
  for (int i = 0; i < static_cast<int>(dots_.size()); ++i) {
    auto& dot = dots_[static_cast<std::size_t>(i)];
    const bool current = i == currentPage_;
    auto image = current ? currentDotImage_ : dotImage_;
    dot->setImage(image);
    dot->setHidden(hide);
    if (image) {
      dot->setBackgroundColor(ui::Color::clear());
      dot->layer().cornerRadius = 0;
    } else {
      // Without an image, a dot is a white circle with half its side as corner radius. The current
      // dot is opaque and the others are half transparent.
      dot->setBackgroundColor(ui::Color::white(1, current ? 1 : 0.5));
      dot->layer().cornerRadius = kDotSide / 2;
    }
  }
}

void DotPageControl::didChangeSize(ui::Size /*oldSize*/) {
  layoutSubviews();
}

void DotPageControl::layoutSubviews() {
  const double x0 = firstDotX();
  const double y = (bounds().height() - kDotSide) / 2;
  for (std::size_t i = 0; i < dots_.size(); ++i) {
    dots_[i]->setFrame(
        {x0 + static_cast<double>(i) * (kDotSide + kSpacing), y, kDotSide, kDotSide});
  }
}

}  // namespace platform::widgets
