// Images from files through stb: "@2x" files at scale 2, the lookup rules
// (no extension, screen scale first, case), JPEG, animated GIF frames, and
// image views at the image's own size.
#include "platform/ui/graphics/image.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/foundation/sandbox.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/image_view.h"
#include "ui_test_support.h"

namespace platform::ui {
namespace {

namespace fs = std::filesystem;

// A two-frame 1 x 1 GIF: red for 100 ms, then blue for 200 ms.
const Bytes kTwoFrameGif = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00,
                            0x80, 0x00, 0x00,                                            // screen
                            0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,                          // colours
                            0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00,              // 10 cs
                            0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,  // frame 1
                            0x02, 0x02, 0x44, 0x01, 0x00,                                // index 0
                            0x21, 0xF9, 0x04, 0x00, 0x14, 0x00, 0x00, 0x00,              // 20 cs
                            0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,  // frame 2
                            0x02, 0x02, 0x4C, 0x01, 0x00,                                // index 1
                            0x3B};

// Test files are written with stb into an "images" directory in the sandbox, and the lookups are
// then made in that directory.
class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = Sandbox::directory() / "images";
    fs::create_directories(dir);
  }
  void writePng(const std::string& name, int w, int h) {
    // Every byte is 0x80, because only the size matters. Rows are w * 4 bytes of RGBA.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4, 0x80);
    ASSERT_TRUE(stbi_write_png((dir / name).c_str(), w, h, 4, pixels.data(), w * 4));
  }
  void writeJpg(const std::string& name, int w, int h) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 3, 0x40);
    // The JPEG has three channels (RGB) at quality 90, so it has no alpha.
    ASSERT_TRUE(stbi_write_jpg((dir / name).c_str(), w, h, 3, pixels.data(), 90));
  }
  fs::path dir;
};

TEST_F(ImageTest, LookupTable) {
  // The simulator sets the screen scale to 2, which decides which "@Nx" file a lookup prefers.
  Simulator sim(SimulatedDevice::iPhone8(), testing::anyOrientation());  // screen scale 2
  writePng("indicatorwait@2x.png", 40, 20);
  writePng("waitlog bg.png", 10, 10);
  writePng("alerttipbg.png", 30, 30);
  writePng("both.png", 8, 8);
  writePng("both@2x.png", 16, 16);
  writePng("scales@2x.png", 16, 16);
  writePng("scales@3x.png", 24, 24);
  struct Case {
    const char* what;
    std::string asked;
    std::string found;  // "" when none
    Size points;
    double scale;
  };
  const Case cases[] = {
      {"only the double-resolution file exists",
       "indicatorwait.png",
       "indicatorwait@2x.png",
       {20, 10},
       2},
      {"a name without an extension", "waitlog bg", "waitlog bg.png", {10, 10}, 1},
      {"a spelling that differs by case", "alertTipBg.png", "alerttipbg.png", {30, 30}, 1},
      {"the exact file comes first", "both.png", "both.png", {8, 8}, 1},
      {"the screen's scale comes before @3x", "scales", "scales@2x.png", {8, 8}, 2},
      {"an explicit @2x name", "both@2x.png", "both@2x.png", {8, 8}, 2},
      {"missing", "nothing.png", "", {}, 0},
  };
  for (const auto& c : cases) {
    // A lookup that matches no file returns null, so the missing case never reaches the checks
    // that dereference `image`.
    auto image = Image::imageWithContentsOfFile(dir / c.asked);
    if (c.found.empty()) {
      EXPECT_EQ(image, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(image, nullptr) << c.what;
    EXPECT_EQ(image->fileName(), c.found) << c.what;
    EXPECT_EQ(image->size(), c.points) << c.what;
    EXPECT_EQ(image->scale(), c.scale) << c.what;
  }
}

// A path is resolved again whenever its directory changed (an entry added,
// removed or renamed); asking again in between gives the same answer. Each
// change here is dated an hour back, a second after the one before (as if
// long done), so that the answers are remembered.
TEST_F(ImageTest, TheLookupFollowsChangesOfTheDirectory) {
  // A subdirectory of its own is used so that its modification date can be set freely.
  dir /= "changing";
  fs::create_directories(dir);
  // Every change sets the directory's date to an hour back plus one second more than the previous
  // change. Each date is therefore new, so cached answers are thrown away, yet old enough to be
  // remembered.
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  int changes = 0;
  const auto changed = [&] { fs::last_write_time(dir, longAgo + std::chrono::seconds(++changes)); };
  struct Step {
    const char* what;
    std::function<void()> change;  // null: none
    const char* asked;
    const char* found;  // "" when none
  };
  const Step steps[] = {
      {"only the double-resolution file", [&] { writePng("icon@2x.png", 4, 4); }, "icon.png",
       "icon@2x.png"},
      {"asked again", nullptr, "icon.png", "icon@2x.png"},
      {"the exact file added", [&] { writePng("icon.png", 2, 2); }, "icon.png", "icon.png"},
      {"the exact file removed", [&] { fs::remove(dir / "icon.png"); }, "icon.png", "icon@2x.png"},
      {"renamed to another case", [&] { fs::rename(dir / "icon@2x.png", dir / "ICON@2x.png"); },
       "icon.png", "ICON@2x.png"},
      {"missing", nullptr, "late.png", ""},
      {"missing, asked again", nullptr, "late.png", ""},
      {"added later", [&] { writePng("late.png", 2, 2); }, "late.png", "late.png"},
  };
  for (const Step& step : steps) {
    if (step.change) {
      step.change();
      // The date is set after the change, overwriting the current time that the change itself just
      // gave the directory.
      changed();
    }
    // The scale of 2 is passed directly, so no simulator is needed. The result is an optional path
    // that stays empty when nothing matches.
    const auto resolved = Image::resolveImagePath(dir / step.asked, 2);
    // An empty `found` means the lookup should match nothing. This covers both the first "missing"
    // step and the remembered repeat of it.
    if (*step.found == '\0') {
      EXPECT_EQ(resolved, std::nullopt) << step.what;
    } else {
      EXPECT_EQ(resolved, dir / step.found) << step.what;
    }
  }
}

// A directory changed in the last moments may change again within the same
// tick of the file system's clock, its date unchanged: its answers are not
// kept.
TEST_F(ImageTest, ARecentlyChangedDirectoryIsLookedAtAgain) {
  // The directory is dated now, which counts as a recent change. Setting the same date again after
  // writing the file leaves nothing to show the change, so the correct second answer depends on
  // the first answer not having been kept.
  dir /= "recent";
  fs::create_directories(dir);
  const auto justNow = fs::file_time_type::clock::now();
  fs::last_write_time(dir, justNow);
  EXPECT_EQ(Image::resolveImagePath(dir / "soon.png", 2), std::nullopt);
  writePng("soon.png", 2, 2);
  fs::last_write_time(dir, justNow);  // the same date as before the file
  EXPECT_EQ(Image::resolveImagePath(dir / "soon.png", 2), dir / "soon.png");
}

TEST_F(ImageTest, AThreeTimesScreenPrefersAt3x) {
  // The iPhone X screen has scale 3, so @3x is chosen, and 24 pixels / 3 gives 8 points.
  Simulator sim(SimulatedDevice::iPhoneX(), testing::anyOrientation());
  writePng("scales@2x.png", 16, 16);
  writePng("scales@3x.png", 24, 24);
  auto image = Image::imageWithContentsOfFile(dir / "scales.png");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->fileName(), "scales@3x.png");
  EXPECT_EQ(image->size(), (Size{8, 8}));
}

TEST_F(ImageTest, JpegFromTheMainBundleAndBadData) {
  Simulator sim(SimulatedDevice::iPhone8(), testing::anyOrientation());
  writeJpg("1080-1920.jpg", 27, 48);
  // Pointing the main bundle at `dir` lets imageNamed find the JPEG by its bare name.
  Bundle::setMainBundlePath(dir);
  auto image = Image::imageNamed("1080-1920.jpg");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelWidth(), 27);
  EXPECT_EQ(image->pixelHeight(), 48);
  // The pixels are stored as four bytes each (RGBA), even though the JPEG had only three channels.
  EXPECT_EQ(image->pixels().size(), 27u * 48u * 4u);
  // Text in a file named .png fails to decode and gives null. So do empty data and an empty name.
  std::ofstream(dir / "broken.png") << "not an image";
  EXPECT_EQ(Image::imageWithContentsOfFile(dir / "broken.png"), nullptr);
  EXPECT_EQ(Image::imageWithData(Bytes{}), nullptr);
  EXPECT_EQ(Image::imageNamed(""), nullptr);
}

TEST_F(ImageTest, AnimatedGifKeepsFramesAndPlaysInAnImageView) {
  Simulator sim(SimulatedDevice::iPhone8(), testing::anyOrientation());
  // Frame delays add up to 0.1 + 0.2 = 0.3 s. Frame 0 covers 0–0.1 s and frame 1 covers 0.1–0.3 s.
  // Time 0.35 s wraps to 0.05 s, which is frame 0 again.
  auto gif = Image::imageWithData(kTwoFrameGif);
  ASSERT_NE(gif, nullptr);
  EXPECT_TRUE(gif->isAnimated());
  ASSERT_EQ(gif->frameCount(), 2u);
  EXPECT_DOUBLE_EQ(gif->duration(), 0.3);
  // The pixels are in RGBA order, so byte 0 is the red channel of frame 0's pixel and byte 2 is
  // the blue channel of frame 1's pixel.
  EXPECT_EQ(gif->pixels(0)[0], 0xFF);  // red
  EXPECT_EQ(gif->pixels(1)[2], 0xFF);  // blue
  EXPECT_EQ(gif->frameIndexAt(0.05), 0u);
  EXPECT_EQ(gif->frameIndexAt(0.15), 1u);
  EXPECT_EQ(gif->frameIndexAt(0.35), 0u) << "loops";

  // The image is 1 × 1 point, so the view is too. After 0.15 s of simulated time the view has
  // moved on to frame 1 by itself.
  auto view = ImageView::make(gif);
  EXPECT_EQ(view->frame(), Rect(0, 0, 1, 1)) << "at the image's own size";
  EXPECT_EQ(view->currentFrameIndex(), 0u);
  sim.advance(0.15);
  EXPECT_EQ(view->currentFrameIndex(), 1u) << "plays by itself with the clock";
}

TEST_F(ImageTest, ImageViewTakesTheImageSizeInPoints) {
  Simulator sim(SimulatedDevice::iPhone8(), testing::anyOrientation());
  // The file is 38 pixels at @2x, which gives 19 points. The view takes that size for both its
  // frame and its intrinsic size, and it starts with interaction off.
  writePng("check@2x.png", 38, 38);
  auto view = ImageView::make(Image::imageWithContentsOfFile(dir / "check.png"));
  EXPECT_EQ(view->frame(), Rect(0, 0, 19, 19));
  EXPECT_EQ(view->intrinsicContentSize(), (Size{19, 19}));
  EXPECT_FALSE(view->isUserInteractionEnabled());
}

}  // namespace
}  // namespace platform::ui
