// The paging banner carousel: one page per image, remote (through the image
// extension, with the placeholder until loaded) or from the bundle.
//
// - Auto-scroll: every `autoScrollTimeInterval` seconds of the scheduler
//   clock it moves to the next page, while it is in a window, holds more
//   than one page and auto-scroll is on. Any move by hand or by code starts
//   the interval again.
// - Infinite loop (on by default): "next" on the last page slides on to the
//   first and "previous" on the first back to the last; without it, "next"
//   on the last page goes back to the first (and "previous" on the first
//   stays there).
// - scrollToIndex, showPrevious and showNext move with a 0.3-s slide; the
//   current index changes at once, the delegate's didScrollToIndex comes
//   when the slide ends (a non-animated scroll: at once). A new move during
//   a slide replaces it (only the last move is reported).
// - A tap calls didSelectItemAtIndex with the current index; a drag moves
//   the pages and, on release, goes to the next or previous page when it
//   went a quarter page (or was flung), else back.
// - An own page control (off in the screens) can be shown at the bottom.
// Main thread only; the delegate is called on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/ui/graphics/image.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/view.h"
#include "platform/widgets/dot_page_control.h"

namespace platform::widgets {

class BannerCarouselView;

struct BannerCarouselDelegate {
  virtual ~BannerCarouselDelegate() = default;
  virtual void didSelectItemAtIndex(BannerCarouselView& /*carousel*/, int /*index*/) {}
  virtual void didScrollToIndex(BannerCarouselView& /*carousel*/, int /*index*/) {}
};

class BannerCarouselView : public ui::View {
 public:
  static constexpr double kSlideDuration = 0.3;
  static constexpr double kDefaultAutoScrollInterval = 2.0;

  explicit BannerCarouselView(ui::Rect frame = {});
  ~BannerCarouselView() override;
  static ui::Ref<BannerCarouselView> make(ui::Rect frame = {});

  // --- settings ------------------------------------------------------------------
  double autoScrollTimeInterval() const { return interval_; }
  void setAutoScrollTimeInterval(double seconds);
  bool autoScroll() const { return autoScroll_; }
  void setAutoScroll(bool on);
  bool infiniteLoop() const { return infiniteLoop_; }
  void setInfiniteLoop(bool on);
  bool showPageControl() const { return showPageControl_; }
  void setShowPageControl(bool show);
  ui::ContentMode imageContentMode() const { return contentMode_; }
  void setImageContentMode(ui::ContentMode mode);
  const std::shared_ptr<ui::Image>& placeholderImage() const { return placeholder_; }
  void setPlaceholderImage(std::shared_ptr<ui::Image> image);

  std::weak_ptr<BannerCarouselDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<BannerCarouselDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // --- pages -----------------------------------------------------------------------
  // Remote images by address (the placeholder shows until each has loaded).
  void setImageURLs(std::vector<std::string> urls);
  // Bundle images by name (absolute paths load from the file).
  void setLocalImageNames(std::vector<std::string> names);
  void setImages(std::vector<std::shared_ptr<ui::Image>> images);
  int numberOfPages() const { return static_cast<int>(pageCount_); }

  // --- moving ------------------------------------------------------------------------
  int currentIndex() const { return currentIndex_; }
  void scrollToIndex(int index, bool animated = true);
  void showPrevious();
  void showNext();
  bool isSliding() const { return sliding_; }
  bool isAutoScrollRunning() const { return timer_ != nullptr; }

  // --- parts (for tests and drawing) -----------------------------------------------------
  // The image view showing each page, in page order.
  std::vector<ui::ImageView*> pageViews() const;
  DotPageControl& pageControl() { return *pageControl_; }
  ui::View& contentView() { return *content_; }

  void layoutSubviews() override;

 protected:
  void didMoveToWindow() override;
  void didChangeSize(ui::Size oldSize) override;

 private:
  enum class Source { None, Images, Names, URLs };
  void rebuildPages();
  void loadPage(ui::ImageView& view, std::size_t page);
  std::size_t slotOf(int index) const { return static_cast<std::size_t>(index) + lead(); }
  std::size_t lead() const { return loops() ? 1 : 0; }
  bool loops() const { return infiniteLoop_ && pageCount_ > 1; }
  void placeContent(std::size_t slot, double dragOffset = 0);
  void moveTo(int index, std::size_t slot, bool animated);
  void slideEnded(std::uint64_t generation);
  void restartTimer();
  void stopTimer();
  void onPan(ui::GestureRecognizer& recognizer);

  double interval_ = kDefaultAutoScrollInterval;
  bool autoScroll_ = true;
  bool infiniteLoop_ = true;
  bool showPageControl_ = true;
  ui::ContentMode contentMode_ = ui::ContentMode::ScaleToFill;
  std::shared_ptr<ui::Image> placeholder_;
  std::weak_ptr<BannerCarouselDelegate> delegate_;

  Source source_ = Source::None;
  std::vector<std::string> urls_;
  std::vector<std::string> names_;
  std::vector<std::shared_ptr<ui::Image>> images_;
  std::size_t pageCount_ = 0;

  ui::Ref<ui::View> content_;
  std::vector<ui::Ref<ui::ImageView>> slots_;
  ui::Ref<DotPageControl> pageControl_;
  int currentIndex_ = 0;
  std::size_t currentSlot_ = 0;
  bool sliding_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<RunLoopTimer> timer_;
};

}  // namespace platform::widgets
