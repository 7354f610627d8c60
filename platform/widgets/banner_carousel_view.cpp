/*
 * Drives a paging image carousel by sliding one wide content view left and right behind a clipping
 * frame. Each page is an image view in a slot that is one bounds-width wide. When the loop is on,
 * a copy of the last page sits before the first and a copy of the first after the last. Moves land
 * on a copy, then jump without animation to the real page when the slide ends. Settings, page
 * setters, drags and the timer all go through rebuildPages, moveTo and restartTimer. A generation
 * counter makes the completion of a replaced slide do nothing.
 */
#include "platform/widgets/banner_carousel_view.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/main_thread.h"
#include "platform/widgets/web_image.h"

namespace platform::widgets {
namespace {

// A release faster than this, in points per second along x, counts as a fling even when the drag
// was short.
constexpr double kFlingVelocity = 500;
// The gap in points between the dots and the bottom edge of the carousel.
constexpr double kPageControlBottom = 10;

}  // namespace

// The content view and the page control are added in this order, so the dots draw above the pages.
BannerCarouselView::BannerCarouselView(ui::Rect frame) : ui::View(frame) {
  UI_ASSERT_MAIN_THREAD();
  setClipsToBounds(true);
  content_ = ui::View::make({0, 0, frame.width(), frame.height()});
  content_->setPrivatePart(true);
  addSubview(content_);
  pageControl_ = DotPageControl::make();
  pageControl_->setHidden(true);
  pageControl_->setPrivatePart(true);
  addSubview(pageControl_);
  addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>(nullptr, [this](ui::GestureRecognizer&) {
        // A tap with no pages reports nothing, because index 0 would name a page that does not
        // exist.
        if (pageCount_ == 0) return;
        if (auto d = delegate_.lock()) d->didSelectItemAtIndex(*this, currentIndex_);
      }));
  addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>(
      nullptr, [this](ui::GestureRecognizer& recognizer) { onPan(recognizer); }));
}

// The timer holds only a weak reference, but stopping it here ends the repeating schedule along
// with the view.
BannerCarouselView::~BannerCarouselView() {
  stopTimer();
}

ui::Ref<BannerCarouselView> BannerCarouselView::make(ui::Rect frame) {
  return std::make_shared<BannerCarouselView>(frame);
}

// --- settings ------------------------------------------------------------------

void BannerCarouselView::setAutoScrollTimeInterval(double seconds) {
  interval_ = seconds;
  restartTimer();
}

void BannerCarouselView::setAutoScroll(bool on) {
  autoScroll_ = on;
  restartTimer();
}

void BannerCarouselView::setInfiniteLoop(bool on) {
  if (on == infiniteLoop_) return;
  infiniteLoop_ = on;
  // The slot layout depends on the loop setting, because copy slots exist only when loops() is
  // true, so all slots are built again.
  rebuildPages();
}

void BannerCarouselView::setShowPageControl(bool show) {
  showPageControl_ = show;
  // The dots are hidden when there are fewer than two pages, whatever the setting.
  pageControl_->setHidden(!show || pageCount_ < 2);
}

void BannerCarouselView::setImageContentMode(ui::ContentMode mode) {
  contentMode_ = mode;
  for (auto& slot : slots_) slot->setContentMode(mode);
}

void BannerCarouselView::setPlaceholderImage(std::shared_ptr<ui::Image> image) {
  placeholder_ = std::move(image);
  for (auto& slot : slots_) {
    // Only slots without an image get the new placeholder, so loaded images stay.
    if (!slot->image()) slot->setImage(placeholder_);
  }
}

// --- pages ---------------------------------------------------------------------

void BannerCarouselView::setImageURLs(std::vector<std::string> urls) {
  source_ = Source::URLs;
  urls_ = std::move(urls);
  // Each of the three setters records which list loadPage reads from, then rebuilds the pages.
  pageCount_ = urls_.size();
  rebuildPages();
}

void BannerCarouselView::setLocalImageNames(std::vector<std::string> names) {
  source_ = Source::Names;
  names_ = std::move(names);
  pageCount_ = names_.size();
  rebuildPages();
}

void BannerCarouselView::setImages(std::vector<std::shared_ptr<ui::Image>> images) {
  source_ = Source::Images;
  images_ = std::move(images);
  pageCount_ = images_.size();
  rebuildPages();
}

void BannerCarouselView::loadPage(ui::ImageView& view, std::size_t page) {
  switch (source_) {
    case Source::URLs:
      setImageWithURL(view, urls_[page], placeholder_);
      break;
    case Source::Names: {
      const std::string& name = names_[page];
      // An absolute path is loaded from that file, and any other name by image lookup. A null
      // result falls back to the placeholder.
      std::shared_ptr<ui::Image> image = std::filesystem::path(name).is_absolute()
                                             ? ui::Image::imageWithContentsOfFile(name)
                                             : ui::Image::imageNamed(name);
      view.setImage(image ? image : placeholder_);
      break;
    }
    case Source::Images:
      view.setImage(images_[page] ? images_[page] : placeholder_);
      break;
    case Source::None:
      break;
  }
}

void BannerCarouselView::rebuildPages() {
  for (auto& slot : slots_) {
    // Pending remote loads for the old slots are cancelled, so a late answer cannot land in a view
    // that has been thrown away.
    cancelImageLoad(*slot);
    slot->removeFromSuperview();
  }
  slots_.clear();
  // Bumping the generation makes the end of any slide that is still running do nothing.
  ++generation_;
  sliding_ = false;
  const std::size_t count = pageCount_ + 2 * lead();
  for (std::size_t s = 0; s < count; ++s) {
    auto view = ui::ImageView::make();
    view->setContentMode(contentMode_);
    view->setClipsToBounds(true);
    view->setPrivatePart(true);
    // Maps each slot to the page it shows. With 3 pages and the loop on, there are 5 slots: slot 0
    // gives (0+3-1)%3 = 2, the copy of the last page; slots 1..3 give 0..2; slot 4 gives 6%3 = 0,
    // the copy of the first. With no pages, count is 0, so this line never runs.
    const std::size_t page = (s + pageCount_ - lead()) % pageCount_;
    loadPage(*view, page);
    content_->addSubview(view);
    slots_.push_back(view);
  }
  currentIndex_ = 0;
  currentSlot_ = slotOf(0);
  pageControl_->setNumberOfPages(static_cast<int>(pageCount_));
  pageControl_->setCurrentPage(0);
  pageControl_->setHidden(!showPageControl_ || pageCount_ < 2);
  layoutSubviews();
  restartTimer();
}

std::vector<ui::ImageView*> BannerCarouselView::pageViews() const {
  std::vector<ui::ImageView*> views;
  for (std::size_t page = 0; page < pageCount_; ++page) {
    // Skips the leading copy slot, so the list holds the real pages only.
    views.push_back(slots_[page + lead()].get());
  }
  return views;
}

// --- layout ----------------------------------------------------------------------

void BannerCarouselView::didChangeSize(ui::Size /*oldSize*/) {
  layoutSubviews();
}

void BannerCarouselView::layoutSubviews() {
  const ui::Size size = bounds().size;
  ui::View::performWithoutAnimation([&] {
    for (std::size_t s = 0; s < slots_.size(); ++s) {
      slots_[s]->setFrame({static_cast<double>(s) * size.width, 0, size.width, size.height});
    }
    // The content is placed again because its x offset depends on the width, which may just have
    // changed.
    placeContent(currentSlot_);
    const ui::Size dots = DotPageControl::sizeForNumberOfPages(static_cast<int>(pageCount_));
    // Centres the dots horizontally and sets them above the bottom edge. At 320 x 180 with 3
    // pages, the dots are 48 x 8 and sit at x 136, y 162.
    pageControl_->setFrame({(size.width - dots.width) / 2,
                            size.height - dots.height - kPageControlBottom, dots.width,
                            dots.height});
  });
}

void BannerCarouselView::placeContent(std::size_t slot, double dragOffset) {
  const ui::Size size = bounds().size;
  // Shifts the content left by whole slots, plus the finger offset. With a width of 320, slot 2
  // and a drag of -40, x is -680.
  content_->setFrame({-static_cast<double>(slot) * size.width + dragOffset, 0,
                      size.width * static_cast<double>(std::max<std::size_t>(1, slots_.size())),
                      size.height});
}

// --- moving ----------------------------------------------------------------------

void BannerCarouselView::scrollToIndex(int index, bool animated) {
  UI_ASSERT_MAIN_THREAD();
  if (pageCount_ == 0) return;
  const int count = static_cast<int>(pageCount_);
  // Wraps any int into range, negative numbers included: with 3 pages, -1 becomes 2 and 4 becomes
  // 1.
  index = ((index % count) + count) % count;
  // Moving to the same index still happens while a slide runs. This replaces the slide and settles
  // a copy slot on the real page.
  if (index != currentIndex_ || sliding_) moveTo(index, slotOf(index), animated);
  restartTimer();
}

void BannerCarouselView::showNext() {
  UI_ASSERT_MAIN_THREAD();
  if (pageCount_ == 0) return;
  const int next = currentIndex_ + 1;
  if (next < static_cast<int>(pageCount_)) {
    moveTo(next, slotOf(next), true);
  } else {
    // On the last page with the loop on, the slide goes forward onto the trailing copy of page 0.
    // Without the loop, it slides back to the real first page.
    moveTo(0, loops() ? pageCount_ + lead() : slotOf(0), true);
  }
  restartTimer();
}

void BannerCarouselView::showPrevious() {
  UI_ASSERT_MAIN_THREAD();
  if (pageCount_ == 0) return;
  if (currentIndex_ > 0) {
    moveTo(currentIndex_ - 1, slotOf(currentIndex_ - 1), true);
  } else if (loops()) {
    // Slot 0 is the leading copy of the last page. Without the loop, the first page stays where it
    // is.
    moveTo(static_cast<int>(pageCount_) - 1, 0, true);
  }
  restartTimer();
}

void BannerCarouselView::moveTo(int index, std::size_t slot, bool animated) {
  // Leave a copy page at the ends for the real one first.
  if (currentSlot_ != slotOf(currentIndex_)) {
    currentSlot_ = slotOf(currentIndex_);
    ui::View::performWithoutAnimation([this] { placeContent(currentSlot_); });
  }
  // Each move gets its own generation. Only the completion of the newest move reports to the
  // delegate.
  const std::uint64_t generation = ++generation_;
  currentIndex_ = index;
  currentSlot_ = slot;
  pageControl_->setCurrentPage(index);
  if (!animated) {
    ui::View::performWithoutAnimation([this] { placeContent(currentSlot_); });
    slideEnded(generation);
    return;
  }
  sliding_ = true;
  // The animation completion holds a weak reference, so a carousel that is gone gets no callback.
  auto weak = ui::weakOf(this);
  ui::View::animateWithDuration(
      kSlideDuration, [this] { placeContent(currentSlot_); },
      [weak, generation](bool) {
        if (auto self = weak.lock()) self->slideEnded(generation);
      });
}

void BannerCarouselView::slideEnded(std::uint64_t generation) {
  // A completion from a move that has been replaced, a rebuild or a drag returns here without
  // reporting.
  if (generation != generation_) return;
  sliding_ = false;
  // After a wrap-around slide onto a copy, this jumps to the real page's slot, which shows the
  // same image.
  if (currentSlot_ != slotOf(currentIndex_)) {
    currentSlot_ = slotOf(currentIndex_);
    ui::View::performWithoutAnimation([this] { placeContent(currentSlot_); });
  }
  if (auto d = delegate_.lock()) d->didScrollToIndex(*this, currentIndex_);
}

void BannerCarouselView::onPan(ui::GestureRecognizer& recognizer) {
  auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
  if (pageCount_ == 0) return;
  const double width = bounds().width();
  const double dx = pan.translationInView(this).x;
  switch (pan.state()) {
    case ui::GestureRecognizerState::Began:
      stopTimer();
      // The finger takes over from here: the generation bump cancels the pending end of the slide,
      // and the content follows dx from the current slot.
      ++generation_;  // a running slide is taken over by the finger
      sliding_ = false;
      [[fallthrough]];
    case ui::GestureRecognizerState::Changed:
      ui::View::performWithoutAnimation([&] { placeContent(currentSlot_, dx); });
      break;
    case ui::GestureRecognizerState::Ended:
    case ui::GestureRecognizerState::Cancelled: {
      const double vx = pan.velocityInView(this).x;
      // A release counts as going forward when it passes a quarter page, which is beyond -80 at a
      // width of 320, or when it is flung to the left.
      if (dx < -width / 4 || vx < -kFlingVelocity) {
        showNext();
      } else if ((dx > width / 4 || vx > kFlingVelocity) && (loops() || currentIndex_ > 0)) {
        showPrevious();
      } else {
        // Slides back to the slot the drag started from. The timer is restarted here because
        // moveTo does not do it.
        moveTo(currentIndex_, currentSlot_, true);
        restartTimer();
      }
      break;
    }
    default:
      break;
  }
}

// --- auto-scroll --------------------------------------------------------------------

void BannerCarouselView::didMoveToWindow() {
  restartTimer();
}

void BannerCarouselView::restartTimer() {
  stopTimer();
  // Auto-scroll runs only with the setting on, at least two pages, a positive interval and a
  // window.
  if (!autoScroll_ || pageCount_ < 2 || interval_ <= 0 || window() == nullptr) return;
  auto weak = ui::weakOf(this);
  // A repeating timer. Its weak capture means it never keeps the carousel alive.
  timer_ = RunLoopTimer::scheduled(interval_, true, Value(), [weak](RunLoopTimer&) {
    auto self = weak.lock();
    if (!self) return;
    // Auto-scroll moves on without starting the interval again.
    const int next = self->currentIndex_ + 1;
    if (next < static_cast<int>(self->pageCount_)) {
      self->moveTo(next, self->slotOf(next), true);
    } else {
      self->moveTo(0, self->loops() ? self->pageCount_ + self->lead() : self->slotOf(0), true);
    }
  });
}

void BannerCarouselView::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

}  // namespace platform::widgets
