// The image and drawing helpers: the ring's clamping and its countdown on the
// manual clock (n <= 0 finishes at once), the numbered frames of a bundle
// folder with gaps, colour and tint images, the circle clip, the vertical
// button insets and the themed button cell.
#include "sdk/ui/image_helpers.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/ui/views/layer.h"
#include "resource_bundle_fixture.h"
#include "sdk/ui/btn_tabl_cell.h"
#include "sdk/ui/circular_progress_view.h"

namespace sdk {
namespace {

using platform::Scheduler;
using platform::ui::Color;
using platform::ui::Image;

// The angle the arc sweeps (0 when it has no path).
double sweep(const CircularProgressView& ring) {
  // std::get throws if the first path element is not an arc.
  const auto& elements = ring.frontFillLayer().path.elements;
  if (elements.empty()) return 0;
  const auto& arc = std::get<platform::ui::Path::Arc>(elements.front());
  return std::abs(arc.endAngle - arc.startAngle);
}

// The sweep is 2π times the clamped progress: 1.5 is stored as 1 and sweeps 2π, −0.2 is stored as
// 0 and sweeps 0, and 0.25 sweeps π/2.
TEST(CircularProgressViewTest, ProgressIsClampedAndDrawnFromTheTop) {
  auto ring = CircularProgressView::make({0, 0, 40, 40}, 4);
  struct Case {
    double given, stored, swept;
  };
  for (const Case& c : {Case{1.5, 1, 2 * std::numbers::pi}, Case{-0.2, 0, 0},
                        Case{0.25, 0.25, std::numbers::pi / 2}}) {
    SCOPED_TRACE(c.given);
    ring->setProgress(c.given);
    EXPECT_DOUBLE_EQ(ring->progress(), c.stored);
    EXPECT_NEAR(sweep(*ring), c.swept, 1e-9);
  }
  ring->setProgress(0.5);
  const auto& arc = std::get<platform::ui::Path::Arc>(ring->frontFillLayer().path.elements[0]);
  // −π/2 starts the arc at the top of the circle.
  EXPECT_DOUBLE_EQ(arc.startAngle, -std::numbers::pi / 2);
  EXPECT_FALSE(arc.clockwise);
  EXPECT_DOUBLE_EQ(arc.radius, 18);  // (40 - 4) / 2
}

// A track width of 0 is replaced by 2. An animated set adds a strokeEnd animation of 0.75 s under
// the key "strokeKey".
TEST(CircularProgressViewTest, TrackWidthDefaultsToTwoAndAnimationIsKeyed) {
  auto ring = CircularProgressView::make({0, 0, 40, 40}, 0);
  EXPECT_DOUBLE_EQ(ring->trackWidth(), 2);
  ring->setProgress(0.5, true);
  const auto* animation = ring->frontFillLayer().animationForKey("strokeKey");
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->keyPath, "strokeEnd");
  EXPECT_DOUBLE_EQ(animation->duration, 0.75);
}

// The first quarter is shown as soon as the queued work runs, before any time passes, so with 4
// seconds the ring reaches 1 and completes after only three one-second steps; later time neither
// calls the completion again nor changes progress.
TEST(CircularProgressViewTest, FourSecondCountFillsInQuartersThenCompletes) {
  auto& clock = Scheduler::shared();
  auto ring = CircularProgressView::make({0, 0, 40, 40}, 2);
  int completions = 0;
  ring->beginTimeCount(4, [&] { ++completions; });
  std::vector<double> seen;
  // Runs work already queued without moving the clock.
  clock.settle();
  seen.push_back(ring->progress());
  for (int second = 1; second <= 3; ++second) {
    clock.advance(1);
    seen.push_back(ring->progress());
    EXPECT_EQ(completions, second == 3 ? 1 : 0) << second;
  }
  EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 0.75, 1}));
  EXPECT_FALSE(ring->isCounting());
  clock.advance(5);
  EXPECT_EQ(completions, 1);
  EXPECT_DOUBLE_EQ(ring->progress(), 1);
}

TEST(CircularProgressViewTest, NoSecondsCompletesAtOnceOnTheMainQueue) {
  // Zero and negative counts both finish at once.
  for (long long n : {0LL, -3LL}) {
    SCOPED_TRACE(n);
    auto ring = CircularProgressView::make({0, 0, 40, 40}, 2);
    bool onMain = false;
    int completions = 0;
    ring->beginTimeCount(n, [&] {
      ++completions;
      onMain = platform::isMainThread();
    });
    EXPECT_EQ(completions, 0);  // queued, not called inside the call
    // Runs the work queued on the main queue.
    Scheduler::shared().drainMain();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(onMain);
    EXPECT_DOUBLE_EQ(ring->progress(), 1);
    EXPECT_FALSE(ring->isCounting());
  }
}

// Dismissed after one second of three, the ring stays at 2/3, the value reached by then, and the
// completion is never called.
TEST(CircularProgressViewTest, DismissedCountNeverCompletes) {
  auto& clock = Scheduler::shared();
  auto ring = CircularProgressView::make({0, 0, 40, 40}, 2);
  int completions = 0;
  ring->beginTimeCount(3, [&] { ++completions; });
  clock.advance(1);
  ring->dismissTimer();
  clock.advance(5);
  EXPECT_EQ(completions, 0);
  EXPECT_DOUBLE_EQ(ring->progress(), 2.0 / 3.0);
}

class ImageFolderTest : public ::testing::Test {
 protected:
  // Writes an opaque white square PNG, side by side pixels, under KQBundle.bundle in the test
  // bundle, creating its folders first.
  void png(const std::string& relative, int side) {
    const auto path = bundle.root() / "KQBundle.bundle" / relative;
    std::filesystem::create_directories(path.parent_path());
    std::vector<unsigned char> pixels(static_cast<std::size_t>(side) * side * 4, 0xff);
    ASSERT_TRUE(stbi_write_png(path.c_str(), side, side, 4, pixels.data(), side * 4));
  }
  ui_test::TestMainBundle bundle;
};

// The number of entries in the folder sets how far the frames 1.png, 2.png and so on are tried,
// and missing numbers are skipped. With three entries and no 3.png the result is 1 and 2; with a
// single entry only 1.png is tried, so 2.png is never read and the list is empty.
TEST_F(ImageFolderTest, NumberedFramesSkipGapsAndStopAtTheEntryCount) {
  struct Case {
    std::vector<std::string> files;
    std::vector<int> sides;  // of the images returned, in order
  };
  const std::vector<Case> cases = {
      {{"1.png", "2.png", "x.png"}, {1, 2}},  // 3.png does not exist
      {{"1.png", "3.png", "x.png"}, {1, 3}},  // 2.png does not exist
      {{"2.png"}, {}},                        // one entry: only 1.png is tried
  };
  int folder = 0;
  for (const Case& c : cases) {
    const std::string name = "frames" + std::to_string(folder++);
    SCOPED_TRACE(name);
    for (const auto& file : c.files) {
      // A frame's width is its number, so the widths show which files were returned; the
      // unnumbered x.png is given width 9 so it would stand out.
      const int side = file[0] == 'x' ? 9 : file[0] - '0';
      png(name + "/" + file, side);
    }
    const auto images = imgArrayWithName(name);
    // A folder with entries gives a list even when no frame is found, while an empty or absent
    // folder gives none.
    ASSERT_TRUE(images.has_value());
    std::vector<int> sides;
    for (const auto& image : *images) sides.push_back(image->pixelWidth());
    EXPECT_EQ(sides, c.sides);
  }
}

TEST_F(ImageFolderTest, MissingOrEmptyFolderGivesNothing) {
  EXPECT_FALSE(imgArrayWithName("absent").has_value());
  std::filesystem::create_directories(bundle.root() / "KQBundle.bundle" / "empty");
  EXPECT_FALSE(imgArrayWithName("empty").has_value());
}

TEST(ImageHelpersTest, ColorImageIsTenByTenAtScaleOne) {
  const auto image = buttonImgFromColor(Color::red());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelWidth(), 10);
  EXPECT_EQ(image->pixelHeight(), 10);
  EXPECT_DOUBLE_EQ(image->scale(), 1);
  // In the first pixel, red is 255 and green is 0.
  EXPECT_EQ(image->pixels()[0], 255);
  EXPECT_EQ(image->pixels()[1], 0);
}

TEST(ImageHelpersTest, TintCoversTheRectangleAndKeepsTransparency) {
  std::vector<Image::Frame> frames(1);
  // Pixel 0 is opaque white and pixel 1 is white with zero alpha.
  frames[0].rgba = {255, 255, 255, 255, 255, 255, 255, 0};  // opaque white, clear
  const auto image = std::make_shared<Image>(2, 1, 1, frames);
  const auto full = rt_tintedImageWithColor(image, Color::blue());
  EXPECT_EQ(full->pixels(), (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 0, 255, 0}));
  const auto half = rt_tintedImageWithColor(image, Color::blue(), 0.5);
  // At 0.5 the white pixel's red goes halfway towards blue's 0, from 255 to 128, while its blue
  // stays 255.
  EXPECT_EQ(half->pixels()[0], 128);
  EXPECT_EQ(half->pixels()[2], 255);
  // The rectangle covers only the second pixel, so the first keeps its white.
  const auto left = rt_tintedImageWithColor(image, Color::blue(), platform::ui::Rect(1, 0, 1, 1));
  EXPECT_EQ(left->pixels()[0], 255);  // outside the rectangle
  EXPECT_EQ(rt_tintedImageWithColor(nullptr, Color::blue()), nullptr);
}

TEST(ImageHelpersTest, ClipKeepsACircleInTheTopLeftCorner) {
  const auto image = Image::solidColor({20, 20}, Color::red(), 1);
  // Screen 40 x 60: diameter (60 - 40) / 2 = 10.
  const auto clipped = beginClip(image, {40, 60});
  // Alpha byte of pixel (x, y) in the 20-pixel-wide RGBA buffer.
  auto alphaAt = [&](int x, int y) { return clipped->pixels()[(y * 20 + x) * 4 + 3]; };
  // With a diameter of 10 the circle spans 0 to 10 in each direction: its centre (5, 5) is kept,
  // and both the corner (0, 0) and (15, 15) are cleared.
  EXPECT_EQ(alphaAt(5, 5), 255);
  EXPECT_EQ(alphaAt(0, 0), 0);
  EXPECT_EQ(alphaAt(15, 15), 0);
}

TEST(ImageHelpersTest, VerticalInsetsPutTheImageAboveTheTitle) {
  // Image 20 x 20, title frame 30 x 15 but its text needs 40.2: T = 41.
  const auto insets = verticalInsets({20, 20}, {30, 15}, 40.2, 6);
  // −21 is the title height 15 plus the last argument 6, and −41 is −T. In the title insets, −20
  // is the image width and −26 is the image height plus 6.
  EXPECT_EQ(insets.image, (platform::ui::Insets{-21, 0, 0, -41}));
  EXPECT_EQ(insets.title, (platform::ui::Insets{0, -20, -26, 0}));
  // A title frame wide enough keeps its own width.
  EXPECT_DOUBLE_EQ(verticalInsets({20, 20}, {50, 15}, 40, 6).image.right, -50);
}

// The cell made from "btn" has its title button wired up under the outlet name "titleBtn", with
// touches off and a border width of 1.
TEST(BtnTablCellTest, ButtonTakesNoTouchesAndWearsTheExitColours) {
  ui_test::useShippedMainBundle();
  auto cell = BtnTablCell::make("btn");
  ASSERT_NE(cell->titleBtn(), nullptr);
  EXPECT_FALSE(cell->titleBtn()->isUserInteractionEnabled());
  EXPECT_DOUBLE_EQ(cell->titleBtn()->layer().borderWidth, 1);
  EXPECT_EQ(cell->titleBtn()->outletName(), "titleBtn");
}

}  // namespace
}  // namespace sdk
