/*
 * Tests setImageWithURL and the shared WebImageManager through FakeFetcher. The fake holds each
 * request's completion until the test answers it, so the test decides when each fetch finishes.
 * Results reach views through the main queue, which answer() drains after each completion. The
 * tests cover the placeholder, failures, a newer request replacing an older one, caching, two
 * views sharing one fetch, views that died, per-state button images, the @2x scale and GIFs, and
 * empty addresses. The AnimatedImage tests decode a two-frame GIF directly and play it on the
 * Scheduler clock.
 */
#include "platform/widgets/web_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "platform/widgets/animated_image.h"
#include "test_images.h"

namespace platform::widgets {
namespace {

using testing::pngBytes;
using testing::twoFrameGif;

// A fetcher that keeps every request until the test answers it.
class FakeFetcher {
 public:
  // Starts from an empty cache, so every test's first request for an address reaches this fetcher.
  FakeFetcher() {
    WebImageManager::shared().clearCache();
    WebImageManager::shared().setFetcher(
        [this](const std::string& url, std::function<void(std::optional<Bytes>)> done) {
          requested.push_back(url);
          pending.emplace_back(url, std::move(done));
        });
  }
  // Clearing the fetcher leaves later tests on the manager's own fetcher.
  ~FakeFetcher() { WebImageManager::shared().setFetcher(nullptr); }

  // Answers the oldest request for `url`.
  void answer(const std::string& url, std::optional<Bytes> data) {
    // Pending is kept in arrival order, so with duplicate addresses the oldest is answered first.
    for (auto it = pending.begin(); it != pending.end(); ++it) {
      if (it->first == url) {
        // The entry is taken out before it runs, so a completion that adds new requests cannot
        // invalidate the entry being erased.
        auto done = std::move(it->second);
        pending.erase(it);
        done(std::move(data));
        // Runs the queued main-queue delivery, so the view already holds the result when answer
        // returns.
        Scheduler::shared().drainMain();
        return;
      }
    }
    ADD_FAILURE() << "no request for " << url;
  }

  std::vector<std::string> requested;
  std::vector<std::pair<std::string, std::function<void(std::optional<Bytes>)>>> pending;
};

const std::string kHead = "https://img.test/head.png";
const std::string kOther = "https://img.test/other.png";

class WebImageTest : public ::testing::Test {
 protected:
  FakeFetcher fetcher;
  std::shared_ptr<ui::Image> placeholder = ui::Image::solidColor({10, 10}, ui::Color::gray());
};

TEST_F(WebImageTest, ThePlaceholderShowsAtOnceAndTheImageReplacesItLater) {
  auto view = ui::ImageView::make();
  setImageWithURL(*view, kHead, placeholder);
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_EQ(fetcher.requested, std::vector<std::string>{kHead});
  // The completion is called by hand without draining the main queue, to show that delivery waits
  // for the main queue.
  auto done = std::move(fetcher.pending.front().second);
  fetcher.pending.clear();
  done(pngBytes(4, 2, 255, 0, 0));
  EXPECT_EQ(view->image(), placeholder) << "the image arrives on the main queue";
  Scheduler::shared().drainMain();
  ASSERT_NE(view->image(), placeholder);
  EXPECT_EQ(view->image()->pixelWidth(), 4);
  // Index 0 is the red channel of the first pixel, which is 255 for the red PNG.
  EXPECT_EQ(view->image()->pixels()[0], 255);
}

TEST_F(WebImageTest, AFailureKeepsThePlaceholder) {
  struct Case {
    std::string name;
    std::optional<Bytes> data;
  };
  // Two ways a fetch can fail: no data at all, or bytes that do not decode as an image.
  const std::vector<Case> cases = {{"no data", std::nullopt}, {"not an image", toBytes("<html>")}};
  for (const Case& c : cases) {
    WebImageManager::shared().clearCache();
    auto view = ui::ImageView::make();
    setImageWithURL(*view, kHead, placeholder);
    fetcher.answer(kHead, c.data);
    EXPECT_EQ(view->image(), placeholder) << c.name;
    EXPECT_EQ(WebImageManager::shared().cachedImage(kHead), nullptr) << c.name;
  }
}

TEST_F(WebImageTest, ANewRequestForTheSameViewCancelsTheOlderOne) {
  auto view = ui::ImageView::make();
  setImageWithURL(*view, kHead, placeholder);
  // The second call for the same view replaces the first; the fetch for kHead stays pending in the
  // fetcher.
  setImageWithURL(*view, kOther, placeholder);
  fetcher.answer(kOther, pngBytes(2, 2, 0, 255, 0));
  ASSERT_NE(view->image(), placeholder);
  // Index 1 is the green channel: 255 for the green image, 0 if the red one had won.
  EXPECT_EQ(view->image()->pixels()[1], 255);
  fetcher.answer(kHead, pngBytes(2, 2, 255, 0, 0));
  EXPECT_EQ(view->image()->pixels()[1], 255) << "the late older answer does not overwrite";
  // The cancelled request only stops updating the view; its result is still cached.
  EXPECT_NE(WebImageManager::shared().cachedImage(kHead), nullptr) << "it is still cached";
}

TEST_F(WebImageTest, CachedImagesAreSetAtOnceWithoutAFetch) {
  auto first = ui::ImageView::make();
  setImageWithURL(*first, kHead, placeholder);
  fetcher.answer(kHead, pngBytes(2, 2, 1, 2, 3));
  auto second = ui::ImageView::make();
  setImageWithURL(*second, kHead, placeholder);
  // The pointers are equal, so the cached image object itself is set, with no new fetch.
  EXPECT_EQ(second->image(), first->image());
  EXPECT_EQ(fetcher.requested.size(), 1u);
  WebImageManager::shared().clearCache();
  setImageWithURL(*second, kHead, placeholder);
  // With the cache cleared, the placeholder shows again and a second request is made.
  EXPECT_EQ(second->image(), placeholder);
  EXPECT_EQ(fetcher.requested.size(), 2u);
}

TEST_F(WebImageTest, ViewsWaitingForOneAddressShareOneFetch) {
  auto a = ui::ImageView::make();
  auto b = ui::ImageView::make();
  setImageWithURL(*a, kHead, placeholder);
  setImageWithURL(*b, kHead, placeholder);
  // Two views waiting for one address make a single request, and its answer fills both.
  EXPECT_EQ(fetcher.requested.size(), 1u);
  fetcher.answer(kHead, pngBytes(2, 2, 9, 9, 9));
  EXPECT_NE(a->image(), placeholder);
  EXPECT_EQ(a->image(), b->image());
}

TEST_F(WebImageTest, AViewThatDiedMeanwhileIsLeftAlone) {
  auto view = ui::ImageView::make();
  setImageWithURL(*view, kHead, placeholder);
  // The view is destroyed while its fetch is pending; answering must then leave it alone.
  view.reset();
  fetcher.answer(kHead, pngBytes(2, 2, 9, 9, 9));
  SUCCEED();
}

TEST_F(WebImageTest, ButtonsLoadPerState) {
  auto button = ui::Button::make({0, 0, 44, 44});
  setImageWithURL(*button, kHead, ui::ControlState::Normal, placeholder);
  setImageWithURL(*button, kOther, ui::ControlState::Highlighted, placeholder);
  EXPECT_EQ(button->imageForState(ui::ControlState::Normal), placeholder);
  fetcher.answer(kHead, pngBytes(3, 3, 1, 1, 1));
  fetcher.answer(kOther, pngBytes(5, 5, 1, 1, 1));
  EXPECT_EQ(button->imageForState(ui::ControlState::Normal)->pixelWidth(), 3);
  EXPECT_EQ(button->imageForState(ui::ControlState::Highlighted)->pixelWidth(), 5);
}

TEST_F(WebImageTest, TheScaleComesFromTheFileNameAndGIFsAnimate) {
  auto view = ui::ImageView::make();
  // The scale is read from the file name even with a query string after it: 40x20 pixels at @2x
  // give 20x10 points.
  setImageWithURL(*view, "https://img.test/icon@2x.png?v=3", placeholder);
  fetcher.answer("https://img.test/icon@2x.png?v=3", pngBytes(40, 20, 0, 0, 0));
  EXPECT_EQ(view->image()->size(), (ui::Size{20, 10}));

  setImageWithURL(*view, "https://img.test/bg.gif", placeholder);
  fetcher.answer("https://img.test/bg.gif", twoFrameGif());
  ASSERT_TRUE(view->image()->isAnimated());
  EXPECT_EQ(view->image()->frameCount(), 2u);
}

TEST_F(WebImageTest, AnEmptyAddressLoadsNothing) {
  auto view = ui::ImageView::make();
  // An empty address shows the placeholder and sends no request.
  setImageWithURL(*view, "", placeholder);
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_TRUE(fetcher.requested.empty());
}

TEST(AnimatedImageTest, FramesKeepTheirDelaysAndTooShortOnesGetTheDefault) {
  auto image = animatedImageWithGIFData(twoFrameGif());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->frameCount(), 2u);
  EXPECT_DOUBLE_EQ(image->frameDelay(0), 0.5);
  // The second frame gives no delay, so it gets kDefaultFrameDelay.
  EXPECT_DOUBLE_EQ(image->frameDelay(1), kDefaultFrameDelay);
  // The total is 0.5 plus the default delay; an expected 0.6 means that default is 0.1.
  EXPECT_DOUBLE_EQ(image->duration(), 0.6);
  // Index 0 of frame 0 is its red channel, and index 2 of frame 1 is its blue channel.
  EXPECT_EQ(image->pixels(0)[0], 0xFF) << "frame 0 is red";
  EXPECT_EQ(image->pixels(1)[2], 0xFF) << "frame 1 is blue";
}

TEST(AnimatedImageTest, AnImageViewPlaysItOnTheClock) {
  auto view = ui::ImageView::make(animatedImageWithGIFData(twoFrameGif()));
  EXPECT_EQ(view->currentFrameIndex(), 0u);
  // 0.55 is past frame 0's 0.5 s, so frame 1 shows.
  Scheduler::shared().advance(0.55);
  EXPECT_EQ(view->currentFrameIndex(), 1u);
  // At 0.65, past the 0.6 total, playback wraps to frame 0.
  Scheduler::shared().advance(0.1);
  EXPECT_EQ(view->currentFrameIndex(), 0u) << "it loops";
}

TEST(AnimatedImageTest, OtherDataIsRefused) {
  // A PNG, a bare GIF header and empty data each give nullptr.
  EXPECT_EQ(animatedImageWithGIFData(pngBytes(1, 1, 0, 0, 0)), nullptr);
  EXPECT_EQ(animatedImageWithGIFData(toBytes("GIF89a")), nullptr);
  EXPECT_EQ(animatedImageWithGIFData({}), nullptr);
}

}  // namespace
}  // namespace platform::widgets
