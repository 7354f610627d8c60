/*
 * Drives BannerCarouselView and DotPageControl through a simulated device and clock, with no real
 * time passing. Each carousel test starts with a 300-wide carousel of three pages in a window,
 * auto-scrolling every 4 s with its own page control hidden. A delegate records scroll and select
 * events as strings for whole-sequence comparison. Timing cases advance the simulator by the
 * interval and by kSlideDuration. They check currentIndex, the recorded events, and the slot the
 * content frame stands on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/window.h"
#include "platform/widgets/banner_carousel_view.h"
#include "platform/widgets/dot_page_control.h"
#include "platform/widgets/web_image.h"
#include "test_images.h"

namespace platform::widgets {
namespace {

// Records both callbacks in one list, so the tests can check their order as well as their count.
struct RecordingCarouselDelegate : BannerCarouselDelegate {
  std::vector<std::string> events;
  void didSelectItemAtIndex(BannerCarouselView&, int index) override {
    events.push_back("select " + std::to_string(index));
  }
  void didScrollToIndex(BannerCarouselView&, int index) override {
    events.push_back("scrolled " + std::to_string(index));
  }
};

std::vector<std::shared_ptr<ui::Image>> colourImages(int count) {
  std::vector<std::shared_ptr<ui::Image>> images;
  for (int i = 0; i < count; ++i) {
    // Grey levels 0, 0.1, 0.2 and so on give each page a different image.
    images.push_back(ui::Image::solidColor({10, 5}, ui::Color::white(i / 10.0)));
  }
  return images;
}

class BannerCarouselTest : public ::testing::Test {
 protected:
  static constexpr double kInterval = 4.0;

  void SetUp() override {
    window = ui::Window::make({0, 0, 375, 667});
    window->makeKeyAndVisible();
    carousel = BannerCarouselView::make({20, 100, 300, 150});
    carousel->setAutoScrollTimeInterval(kInterval);
    carousel->setShowPageControl(false);
    carousel->setImageContentMode(ui::ContentMode::ScaleAspectFit);
    carousel->setDelegate(delegate);
    carousel->setImages(colourImages(3));
    window->addSubview(carousel);
    // Lets layout and window attachment finish, so auto-scroll is already running when a test
    // starts.
    simulator.runUntilIdle();
  }

  // Where the visible page sits: the content's offset in pages.
  double visibleSlot() const { return -carousel->contentView().frame().minX() / 300.0; }

  ui::Simulator simulator{ui::SimulatedDevice::iPhone8()};
  ui::Ref<ui::Window> window;
  ui::Ref<BannerCarouselView> carousel;
  std::shared_ptr<RecordingCarouselDelegate> delegate =
      std::make_shared<RecordingCarouselDelegate>();
};

TEST_F(BannerCarouselTest, AutoScrollsEveryIntervalAndWrapsAround) {
  EXPECT_TRUE(carousel->isAutoScrollRunning());
  simulator.advance(kInterval - 0.1);
  EXPECT_EQ(carousel->currentIndex(), 0);
  simulator.advance(0.1);
  // At 4.0 s the index jumps to 1 while the slide is still running.
  EXPECT_EQ(carousel->currentIndex(), 1) << "the index moves when the slide starts";
  EXPECT_TRUE(delegate->events.empty()) << "the delegate hears when the slide ends";
  simulator.advance(BannerCarouselView::kSlideDuration);
  EXPECT_EQ(delegate->events, std::vector<std::string>{"scrolled 1"});

  // Now at 8 s + kSlideDuration, the slide to 2 has just finished.
  simulator.advance(kInterval);                                       // to 2
  // Now at 12 s, where the slide back to 0 starts. The frame already reads its target slot 4 (the
  // copy), then snaps to slot 1 after the slide.
  simulator.advance(kInterval - BannerCarouselView::kSlideDuration);  // to 0 starts
  EXPECT_EQ(carousel->currentIndex(), 0);
  EXPECT_DOUBLE_EQ(visibleSlot(), 4) << "it slides on to the copy of the first page";
  simulator.advance(BannerCarouselView::kSlideDuration);
  EXPECT_DOUBLE_EQ(visibleSlot(), 1) << "then stands on the first page itself";
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"scrolled 1", "scrolled 2", "scrolled 0"}));
}

TEST_F(BannerCarouselTest, AutoScrollNeedsAWindowAndMoreThanOnePage) {
  carousel->removeFromSuperview();
  EXPECT_FALSE(carousel->isAutoScrollRunning());
  simulator.advance(3 * kInterval);
  EXPECT_EQ(carousel->currentIndex(), 0);

  window->addSubview(carousel);
  carousel->setImages(colourImages(1));
  EXPECT_FALSE(carousel->isAutoScrollRunning());
  carousel->setImages(colourImages(2));
  EXPECT_TRUE(carousel->isAutoScrollRunning());
  carousel->setAutoScroll(false);
  simulator.advance(3 * kInterval);
  EXPECT_EQ(carousel->currentIndex(), 0);
  EXPECT_TRUE(delegate->events.empty());
}

TEST_F(BannerCarouselTest, PreviousNextAndScrollToIndex) {
  struct Step {
    std::string action;
    int index;
  };
  const std::vector<Step> steps = {
      {"previous", 2}, {"next", 0},  {"next", 1}, {"to 2", 2},
      {"to 2", 2},     {"to -1", 2}, {"to 4", 1},
  };
  for (const Step& step : steps) {
    if (step.action == "previous") {
      carousel->showPrevious();
    } else if (step.action == "next") {
      carousel->showNext();
    } else {
      // Parses the number after "to ", including the minus sign.
      carousel->scrollToIndex(std::stoi(step.action.substr(3)));
    }
    simulator.advance(BannerCarouselView::kSlideDuration);
    EXPECT_EQ(carousel->currentIndex(), step.index) << step.action;
    EXPECT_DOUBLE_EQ(visibleSlot(), step.index + 1) << step.action;
  }
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"scrolled 2", "scrolled 0", "scrolled 1",
                                                        "scrolled 2", "scrolled 1"}))
      << "scrolling to the page shown does nothing";
}

TEST_F(BannerCarouselTest, AMoveByHandStartsTheIntervalAgain) {
  // The hand move comes at 3 s; by 4.5 s the old timer would have fired, so index 1 there shows
  // the timer was restarted. Index 2 comes at 7 s = 3 + 4.
  simulator.advance(kInterval - 1);
  carousel->showNext();
  simulator.advance(1.5);
  EXPECT_EQ(carousel->currentIndex(), 1);
  simulator.advance(kInterval - 1.5);
  EXPECT_EQ(carousel->currentIndex(), 2);
}

TEST_F(BannerCarouselTest, WithoutTheLoopTheEndsDoNotWrapBackwards) {
  carousel->setInfiniteLoop(false);
  carousel->showPrevious();
  simulator.advance(BannerCarouselView::kSlideDuration);
  EXPECT_EQ(carousel->currentIndex(), 0);
  // The index moves to 2 at once, so the showNext right after it starts from the last page before
  // that slide ends.
  carousel->scrollToIndex(2);
  carousel->showNext();
  simulator.advance(BannerCarouselView::kSlideDuration);
  EXPECT_EQ(carousel->currentIndex(), 0) << "next on the last page goes back to the first";
  // Without the loop there is no leading copy, so page i stands at slot i.
  EXPECT_DOUBLE_EQ(visibleSlot(), 0);
  EXPECT_EQ(delegate->events, std::vector<std::string>{"scrolled 0"})
      << "the replaced slide to 2 is not reported";
}

TEST_F(BannerCarouselTest, ATapSelectsTheCurrentItem) {
  // false skips the slide, so the event arrives without advancing the clock.
  carousel->scrollToIndex(1, false);
  EXPECT_EQ(delegate->events, std::vector<std::string>{"scrolled 1"});
  simulator.tap(carousel->frame().center());
  EXPECT_EQ(delegate->events.back(), "select 1");
}

TEST_F(BannerCarouselTest, ADragTurnsThePage) {
  const ui::Point c = carousel->frame().center();
  // A 120-point drag to the left over 0.3 s moves to the next page.
  simulator.drag({c, {c.x - 60, c.y}, {c.x - 120, c.y}}, 0.3);
  simulator.advance(BannerCarouselView::kSlideDuration);
  EXPECT_EQ(carousel->currentIndex(), 1);
  // The next two drags cover the same 40 points. They differ only in duration and the point passed
  // last (50 against 900); only the second turns the page.
  simulator.drag({c, {c.x + 20, c.y}, {c.x + 40, c.y}}, 0.5, ui::Point{50, 0});
  simulator.advance(BannerCarouselView::kSlideDuration);
  EXPECT_EQ(carousel->currentIndex(), 1) << "a short slow drag springs back";
  simulator.drag({c, {c.x + 20, c.y}, {c.x + 40, c.y}}, 0.1, ui::Point{900, 0});
  simulator.advance(BannerCarouselView::kSlideDuration);
  EXPECT_EQ(carousel->currentIndex(), 0) << "a fling turns the page";
}

TEST_F(BannerCarouselTest, RemoteImagesShowThePlaceholderUntilLoaded) {
  std::vector<std::pair<std::string, std::function<void(std::optional<Bytes>)>>> pending;
  // Clears the cache so earlier loads can't bypass the fetcher. The fetcher holds each completion
  // for the test to call.
  WebImageManager::shared().clearCache();
  WebImageManager::shared().setFetcher(
      [&](const std::string& url, std::function<void(std::optional<Bytes>)> done) {
        pending.emplace_back(url, std::move(done));
      });
  auto placeholder = ui::Image::solidColor({1, 1}, ui::Color::gray());
  carousel->setPlaceholderImage(placeholder);
  carousel->setImageURLs({"https://img.test/b1.png", "https://img.test/b2.png"});
  ASSERT_EQ(carousel->pageViews().size(), 2u);
  EXPECT_EQ(carousel->pageViews()[0]->image(), placeholder);
  EXPECT_EQ(carousel->pageViews()[0]->contentMode(), ui::ContentMode::ScaleAspectFit);
  EXPECT_EQ(pending.size(), 2u) << "one fetch per address, copies at the ends included";
  // Completes every fetch with an 8-pixel-wide PNG; runUntilIdle lets the images reach the page
  // views.
  for (auto& [url, done] : pending) done(testing::pngBytes(8, 4, 1, 2, 3));
  simulator.runUntilIdle();
  EXPECT_EQ(carousel->pageViews()[1]->image()->pixelWidth(), 8);
  // Resets the shared manager so later tests don't use this fetcher, which captures a local.
  WebImageManager::shared().setFetcher(nullptr);
}

TEST_F(BannerCarouselTest, TheOwnPageControlFollowsThePage) {
  carousel->setShowPageControl(true);
  EXPECT_FALSE(carousel->pageControl().isHidden());
  EXPECT_EQ(carousel->pageControl().numberOfPages(), 3);
  carousel->showNext();
  // Checked without advancing time, because the page control follows the index as the slide
  // starts.
  EXPECT_EQ(carousel->pageControl().currentPage(), 1);
}

struct RecordingDotDelegate : DotPageControlDelegate {
  std::vector<int> taps;
  void didSelectPageAtIndex(DotPageControl&, int index) override { taps.push_back(index); }
};

TEST(DotPageControlTest, DotsUseTheirImagesAndATapOnlyTellsTheDelegate) {
  ui::Simulator simulator{ui::SimulatedDevice::iPhone8()};
  auto window = ui::Window::make({0, 0, 375, 667});
  window->makeKeyAndVisible();
  auto control = DotPageControl::make({100, 500, 64, 8});
  auto current = ui::Image::solidColor({8, 8}, ui::Color::whiteColor());
  auto other = ui::Image::solidColor({8, 8}, ui::Color::gray());
  control->setCurrentDotImage(current);
  control->setDotImage(other);
  control->setNumberOfPages(4);
  control->setCurrentPage(0);
  auto delegate = std::make_shared<RecordingDotDelegate>();
  control->setDelegate(delegate);
  window->addSubview(control);
  simulator.runUntilIdle();

  // Four dots of 8 points at a 16-point pitch give a 64 x 8 control; dot i starts at x = 4 + 16i,
  // so dot 3 sits at 52.
  EXPECT_EQ(DotPageControl::sizeForNumberOfPages(4), (ui::Size{64, 8}));
  ASSERT_EQ(control->dotViews().size(), 4u);
  EXPECT_EQ(control->dotViews()[0]->image(), current);
  EXPECT_EQ(control->dotViews()[1]->image(), other);
  EXPECT_EQ(control->dotViews()[0]->frame(), (ui::Rect{4, 0, 8, 8}));
  EXPECT_EQ(control->dotViews()[3]->frame(), (ui::Rect{52, 0, 8, 8}));

  for (int page = 0; page < 4; ++page) {
    // Taps each dot's centre: the control's x 100 plus the dot's offset 4 plus half its width 4,
    // and y 500 + 4.
    simulator.tap({100 + 8 + 16.0 * page, 504});
  }
  EXPECT_EQ(delegate->taps, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(control->currentPage(), 0) << "a tap does not move the page itself";

  control->setCurrentPage(2);
  EXPECT_EQ(control->dotViews()[2]->image(), current);
  EXPECT_EQ(control->dotViews()[0]->image(), other);
  control->setCurrentPage(9);
  // Out-of-range pages clamp to numberOfPages - 1, here 3.
  EXPECT_EQ(control->currentPage(), 3) << "clamped";
  control->setNumberOfPages(0);
  EXPECT_TRUE(control->dotViews().empty());
  // With no pages the dots go away and the current page falls back to 0.
  EXPECT_EQ(control->currentPage(), 0);
}

}  // namespace
}  // namespace platform::widgets
