// The crop view: the frame of each clip type and the bar on plain and tall
// phones, the photo's size, the crop of a four-colour photo as the gestures
// (a real drag, pinches, a rotation) leave it, OK and back with the fade and
// reset, and PNGs of the view for people to look at.
#include "sdk/ui/image_clip_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "resource_bundle_fixture.h"
#include "tests/support/game_stand_in.h"

namespace sdk {
namespace {

namespace ui = platform::ui;
using ImageRef = ImageClipView::ImageRef;

// Lets the simulator turn to any orientation; the tests here stay upright.
ui::Simulator::Options anyOrientation() {
  ui::Simulator::Options options;
  options.supportedOrientations = ui::OrientationMask::All;
  return options;
}

// A square photo of `side` points: red, green on top; blue, yellow below.
ImageRef quadrantPhoto(int side) {
  // Every byte starts at 255, so alpha stays opaque and only the three colour channels below are
  // set.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4, 255);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
      // The halves split at side / 2; for an odd side, the middle row and column go to the bottom
      // and right.
      const bool right = x >= side / 2;
      const bool bottom = y >= side / 2;
      // Red is on in the top-left and bottom-right and green in both right quadrants; blue is on
      // only in the bottom-left. This gives red, green, blue and yellow.
      px[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
      px[1] = right ? 255 : 0;
      px[2] = bottom && !right ? 255 : 0;
    }
  }
  return std::make_shared<ui::Image>(side, side, 1, std::vector<ui::Image::Frame>{{rgba, 0}});
}

enum class Paint { Red, Green, Blue, Yellow, Grey };

// The colour of a point of a cropped picture (scale 1).
Paint paintAt(const ui::Image& image, ui::Point p) {
  // Reads the four bytes of pixel (x, y) from the row-major RGBA buffer; points are pixels because
  // the crop has scale 1.
  const auto& px = image.pixels();
  const std::size_t i =
      (static_cast<std::size_t>(p.y) * image.pixelWidth() + static_cast<std::size_t>(p.x)) * 4;
  const int r = px[i], g = px[i + 1], b = px[i + 2];
  if (r == 255 && g == 0 && b == 0) return Paint::Red;
  if (r == 0 && g == 255 && b == 0) return Paint::Green;
  if (r == 0 && g == 0 && b == 255) return Paint::Blue;
  if (r == 255 && g == 255 && b == 0) return Paint::Yellow;
  if (r == 170 && g == 170 && b == 170) return Paint::Grey;  // light grey: no photo
  ADD_FAILURE() << "unexpected colour " << r << "," << g << "," << b << " at " << describe(p);
  return Paint::Grey;
}

class ImageClipViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_test::useShippedMainBundle();
    ASSERT_TRUE(sim.launch(game));
  }

  // A crop view of the screen's size over the game, with `photo`, whose
  // callback records what it gets.
  ui::Ref<ImageClipView> show(long long clipType, ImageRef photo) {
    // The callback counts calls and keeps the last image, so a back tap shows up as a call with a
    // null image.
    auto clip =
        ImageClipView::make(ui::Screen::mainScreen().bounds(), clipType, [this](ImageRef image) {
          ++calls;
          received = std::move(image);
        });
    clip->setImage(std::move(photo));
    game->root->view().addSubview(clip);
    // Runs layout so the frames are final before the test reads them.
    sim.runUntilIdle();
    return clip;
  }

  ui::Simulator sim{ui::SimulatedDevice::iPhone8(), anyOrientation()};
  std::shared_ptr<test_support::GameStandIn> game = std::make_shared<test_support::GameStandIn>();
  int calls = 0;
  ImageRef received;
};

TEST_F(ImageClipViewTest, CropFrameFollowsTheClipType) {
  struct Case {
    long long type;
    ui::Size frame;
  };
  // iPhone 8: 375 x 667.
  for (const Case& c :
       {Case{ImageClipView::kClipCircle, {225, 225}}, Case{ImageClipView::kClipWide, {375, 300}},
        Case{ImageClipView::kClipTall, {318.75, 478.125}}}) {
    SCOPED_TRACE(c.type);
    auto clip = show(c.type, quadrantPhoto(8));
    EXPECT_EQ(clip->headerView().frame().size, c.frame);
    EXPECT_EQ(clip->headerView().center(), (ui::Point{187.5, 333.5}));
    EXPECT_EQ(clip->imageViewFrame(), (ui::Rect({0, 0}, c.frame)));
    EXPECT_EQ(clip->backgroundColor(), ui::Color::whiteColor());
    EXPECT_TRUE(clip->operateView().clipsToBounds());
    clip->removeFromSuperview();
  }
  // Made without a clip type, the view falls back to the circle with a black background, where
  // show's views get white.
  auto plain = ImageClipView::make(ui::Screen::mainScreen().bounds(), nullptr);
  EXPECT_EQ(plain->clipType(), ImageClipView::kClipCircle);
  EXPECT_EQ(plain->backgroundColor(), ui::Color::black());
}

TEST_F(ImageClipViewTest, BarAndButtonsSitLowerOnTallPhones) {
  auto clip = show(ImageClipView::kClipCircle, nullptr);
  // On the 667-pt phone the bar is 52 high, and both buttons sit inside it.
  EXPECT_EQ(clip->backButton().frame(), (ui::Rect{10, 17, 10, 18}));
  EXPECT_EQ(clip->okButton().frame(), (ui::Rect{295, 8, 70, 37}));
  EXPECT_EQ(clip->backButton().superview()->frame(), (ui::Rect{0, 0, 375, 52}));
  EXPECT_EQ(clip->okButton().currentTitle(), "OK");
  EXPECT_NE(clip->backButton().currentBackgroundImage(), nullptr) << "icon_back.png";
}

TEST(ImageClipViewTallPhoneTest, BarIs96HighOnANotchedPhone) {
  ui_test::useShippedMainBundle();
  ui::Simulator sim{ui::SimulatedDevice::iPhoneX(), anyOrientation()};
  ASSERT_TRUE(sim.launch(std::make_shared<test_support::GameStandIn>()));
  auto clip = ImageClipView::make(ui::Screen::mainScreen().bounds(), 2, nullptr);
  // On the notched phone the bar is 96 high and both buttons move down by 44, from 17 to 61 and
  // from 8 to 52.
  EXPECT_EQ(clip->backButton().frame(), (ui::Rect{10, 61, 10, 18}));
  EXPECT_EQ(clip->okButton().frame(), (ui::Rect{295, 52, 70, 37}));
  EXPECT_EQ(clip->backButton().superview()->frame().height(), 96);
}

TEST(ImageClipViewSmallPhoneTest, TallFrameIsNarrowerOnA640By960Screen) {
  ui::Simulator sim{ui::SimulatedDevice::iPhone4s(), anyOrientation()};
  ASSERT_TRUE(sim.launch(std::make_shared<test_support::GameStandIn>()));
  auto clip = ImageClipView::make(ui::Screen::mainScreen().bounds(), 2, nullptr);
  // 320 x 0.8 = 256 wide, and 256 x 1.5 = 384 high.
  EXPECT_EQ(clip->headerView().frame().size, (ui::Size{256, 384}));  // 0.8 x 320
}

TEST_F(ImageClipViewTest, PhotoIsAsWideAsTheViewAtItsAspect) {
  auto clip = show(ImageClipView::kClipCircle, ui::Image::solidColor({200, 100}, ui::Color::red()));
  // A 200 x 100 photo scaled to the 375 width is 187.5 high. Centred in the 225 crop, it starts at
  // (225 - 375) / 2 = -75 and (225 - 187.5) / 2 = 18.75.
  EXPECT_EQ(clip->imageView().frame(), (ui::Rect{-75, 18.75, 375, 187.5}));
  EXPECT_EQ(clip->imageView().image(), clip->image());
  clip->setImage(nullptr);  // nothing to size by: the frame stays
  EXPECT_EQ(clip->imageView().frame(), (ui::Rect{-75, 18.75, 375, 187.5}));
  EXPECT_EQ(clip->imageView().image(), nullptr);
}

// Points of the 225-pt crop near its corners and its centre quarter.
const ui::Point kTopLeft{20, 20}, kTopRight{205, 20}, kBottomLeft{20, 205}, kBottomRight{205, 205};

TEST_F(ImageClipViewTest, OkCropsTheFramesPartOfTheUnmovedPhoto) {
  // The 300-pt photo scales to 375 x 375, centred on the 225 crop, so the crop shows the photo's
  // middle and each probe falls in a different quadrant.
  auto clip = show(ImageClipView::kClipCircle, quadrantPhoto(300));
  ASSERT_TRUE(sim.tap(clip->okButton()));
  ASSERT_EQ(calls, 1);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->size(), (ui::Size{225, 225}));
  EXPECT_DOUBLE_EQ(received->scale(), 1);
  EXPECT_EQ(paintAt(*received, kTopLeft), Paint::Red);
  EXPECT_EQ(paintAt(*received, kTopRight), Paint::Green);
  EXPECT_EQ(paintAt(*received, kBottomLeft), Paint::Blue);
  EXPECT_EQ(paintAt(*received, kBottomRight), Paint::Yellow);
  EXPECT_EQ(clip->headerView().backgroundColor(), ui::Color::clear());
}

TEST_F(ImageClipViewTest, GesturesMoveTurnAndScaleWhatTheCropHolds) {
  using P = Paint;
  struct Probe {
    ui::Point at;
    Paint paint;
  };
  struct Case {
    const char* name;
    std::function<void(ImageClipView&)> gesture;
    ui::Point centre;  // the photo's centre in the crop frame afterwards
    std::vector<Probe> probes;
  };
  // Finds the view's pinch recognizer by type so the case can drive it step by step; it throws if
  // there is none.
  auto pinch = [](ImageClipView& clip) -> ui::PinchGestureRecognizer& {
    for (const auto& r : clip.operateView().gestureRecognizers()) {
      if (auto* p = dynamic_cast<ui::PinchGestureRecognizer*>(r.get())) return *p;
    }
    throw std::runtime_error("no pinch");
  };
  auto rotation = [](ImageClipView& clip) -> ui::RotationGestureRecognizer& {
    for (const auto& r : clip.operateView().gestureRecognizers()) {
      if (auto* g = dynamic_cast<ui::RotationGestureRecognizer*>(r.get())) return *g;
    }
    throw std::runtime_error("no rotation");
  };
  const ui::Point mid{187.5, 333.5};
  const std::vector<Case> cases = {
      {"drag 150 right",
       [&](ImageClipView&) {
         // Dragging 150 to the right moves the photo's centre from 112.5 to 262.5, so its left
         // edge is at 262.5 - 187.5 = 75. Crop x 20 is then off the photo (grey), and x 205 is in
         // its left half: red above, blue below.
         const auto drag = sim.drag({mid, {262.5, 333.5}, {337.5, 333.5}});
         EXPECT_TRUE(drag.panned);
       },
       {262.5, 112.5},
       {{kTopLeft, P::Grey}, {kTopRight, P::Red}, {kBottomLeft, P::Grey}, {kBottomRight, P::Blue}}},
      {"pinch in to 0.4, in two steps",
       [&](ImageClipView& clip) {
         auto& p = pinch(clip);
         // Scale follows the span's ratio to the first span, 80/100 and then 40/100, ending at
         // 0.4. The photo is then 150 wide, from 37.5 to 187.5 around the same centre, so probes
         // at 60 and 165 hit its quadrants and probes at 20 and 205 are grey.
         p.begin(mid, 100);
         p.move(mid, 80);
         p.move(mid, 40);
         p.end(mid);
       },
       {112.5, 112.5},
       {{kTopLeft, P::Grey},
        {{60, 60}, P::Red},
        {{165, 60}, P::Green},
        {{60, 165}, P::Blue},
        {{165, 165}, P::Yellow},
        {kBottomRight, P::Grey}}},
      {"pinch out to 2",
       [&](ImageClipView& clip) {
         // Doubled to 750 points, the photo still covers the whole crop, and each corner probe
         // stays in its own quadrant.
         auto& p = pinch(clip);
         p.begin(mid, 100);
         p.move(mid, 200);
         p.end(mid);
       },
       {112.5, 112.5},
       {{kTopLeft, P::Red},
        {kTopRight, P::Green},
        {kBottomLeft, P::Blue},
        {kBottomRight, P::Yellow}}},
      {"quarter turn clockwise",
       [&](ImageClipView& clip) {
         // Turning to pi/2 in two steps rotates the photo a quarter turn clockwise: blue comes to
         // the top-left, red to the top-right, yellow to the bottom-left and green to the
         // bottom-right.
         auto& r = rotation(clip);
         r.begin(mid, 0);
         r.move(mid, std::numbers::pi / 4);
         r.move(mid, std::numbers::pi / 2);
         r.end(mid);
       },
       {112.5, 112.5},
       {{kTopLeft, P::Blue},
        {kTopRight, P::Red},
        {kBottomLeft, P::Yellow},
        {kBottomRight, P::Green}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto clip = show(ImageClipView::kClipCircle, quadrantPhoto(300));
    // Each case gets a fresh view, so no gesture builds on an earlier case's.
    c.gesture(*clip);
    EXPECT_NEAR(clip->imageView().center().x, c.centre.x, 1e-9);
    EXPECT_NEAR(clip->imageView().center().y, c.centre.y, 1e-9);
    // The photo stays in the working area's tree, which clips it.
    EXPECT_EQ(clip->imageView().superview(), &clip->headerView());
    // sureAction takes the crop directly, as the OK tap does.
    clip->sureAction();
    ASSERT_NE(received, nullptr);
    for (const auto& probe : c.probes) {
      EXPECT_EQ(paintAt(*received, probe.at), probe.paint) << describe(probe.at);
    }
    clip->removeFromSuperview();
  }
}

TEST_F(ImageClipViewTest, GesturesComposeAndMayRunTogether) {
  auto clip = show(ImageClipView::kClipCircle, quadrantPhoto(300));
  ui::PanGestureRecognizer* pan = nullptr;
  ui::PinchGestureRecognizer* pinch = nullptr;
  ui::RotationGestureRecognizer* rotation = nullptr;
  for (const auto& r : clip->operateView().gestureRecognizers()) {
    if (auto* p = dynamic_cast<ui::PanGestureRecognizer*>(r.get())) pan = p;
    if (auto* p = dynamic_cast<ui::PinchGestureRecognizer*>(r.get())) pinch = p;
    if (auto* g = dynamic_cast<ui::RotationGestureRecognizer*>(r.get())) rotation = g;
  }
  ASSERT_TRUE(pan && pinch && rotation);
  // Rotation may run together with both the pinch and the pan.
  EXPECT_TRUE(rotation->recognizesSimultaneouslyWith(*pinch));
  EXPECT_TRUE(rotation->recognizesSimultaneouslyWith(*pan));
  const ui::Point mid{187.5, 333.5};
  // The pinch and rotation interleave. Spans of 150/100 and then 300/150 give a scale of 3, and
  // the quarter turn makes a = d = cos(pi/2) x 3 = 0, b = 3 and c = -3.
  pinch->begin(mid, 100);
  rotation->begin(mid, 0);
  pinch->move(mid, 150);
  rotation->move(mid, std::numbers::pi / 2);
  pinch->move(mid, 300);  // 3 in all
  const ui::Transform t = clip->imageView().transform();
  EXPECT_NEAR(t.a, 0, 1e-9);
  EXPECT_NEAR(t.b, 3, 1e-9);
  EXPECT_NEAR(t.c, -3, 1e-9);
  EXPECT_NEAR(t.d, 0, 1e-9);
  EXPECT_EQ(clip->imageView().center(), (ui::Point{112.5, 112.5}))
      << "turning and scaling stay put";
}

TEST_F(ImageClipViewTest, OkAndBackFadeOutHideAndPutThePhotoBack) {
  struct Case {
    const char* name;
    bool ok;
  };
  for (const Case& c : {Case{"ok", true}, Case{"back", false}}) {
    SCOPED_TRACE(c.name);
    calls = 0;
    received = nullptr;
    auto clip = show(ImageClipView::kClipCircle, quadrantPhoto(300));
    // Moves and scales the photo first, so the reset after the fade has something to undo.
    sim.drag({{187.5, 333.5}, {187.5, 400}});
    clip->imageView().setTransform(ui::Transform::scale(2, 2));
    // Both taps call back once; only OK passes an image.
    ASSERT_TRUE(sim.tap(c.ok ? clip->okButton() : clip->backButton()));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(received != nullptr, c.ok);
    EXPECT_EQ(clip->alpha(), 0) << "fading";
    EXPECT_FALSE(clip->isHidden());
    // The fade takes 0.5 s: the view is still shown at 0.49 and hidden at 0.5, with alpha back at
    // 1 and the photo's transform and frame reset.
    sim.advance(0.49);
    EXPECT_FALSE(clip->isHidden());
    sim.advance(0.01);
    EXPECT_TRUE(clip->isHidden());
    EXPECT_EQ(clip->alpha(), 1);
    EXPECT_TRUE(clip->imageView().transform().isIdentity());
    EXPECT_EQ(clip->imageView().frame(), clip->imageViewFrame());
    EXPECT_EQ(clip->superview(), &game->root->view()) << "stays where it was, hidden";
    clip->removeFromSuperview();
  }
}

TEST_F(ImageClipViewTest, WithoutCallBackOkAndBackOnlyFade) {
  // With no callback, OK and back must still start the fade and hide the view.
  auto clip = ImageClipView::make(ui::Screen::mainScreen().bounds(), nullptr);
  clip->setImage(quadrantPhoto(10));
  game->root->view().addSubview(clip);
  clip->sureAction();
  clip->cancelBtnClick();
  sim.advance(0.5);
  EXPECT_TRUE(clip->isHidden());
}

TEST_F(ImageClipViewTest, PicturesOfTheCropViewShowTheFrameOverTheDimmedPhoto) {
  // Rendering text needs a real measurer; it is removed again at the end.
  ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>());
  // Renders at scale 2, so pixel coordinates are the screen points doubled.
  platform::render::Renderer renderer{platform::render::RenderOptions{2}};
  struct Case {
    long long type;
    const char* name;
  };
  for (const Case& c :
       {Case{ImageClipView::kClipCircle, "circle"}, Case{ImageClipView::kClipWide, "wide"},
        Case{ImageClipView::kClipTall, "tall"}}) {
    auto clip = show(c.type, quadrantPhoto(300));
    const auto picture = renderer.renderScreen();
    const auto path = std::filesystem::path(SDK_ARTIFACTS_DIR) /
                      (std::string("image-clip-view-") + c.name + ".png");
    EXPECT_TRUE(picture.writePNG(path)) << path;
    if (c.type == ImageClipView::kClipCircle) {
      // Inside the circle the photo's red as it is; above the circle, still
      // on the photo, the red darkened by 0.4 black.
      const auto inside = picture.pixel(130 * 2, 300 * 2);
      // (130, 300) lies about 66.5 pt from the circle's centre (187.5, 333.5), inside the 112.5
      // radius. (130, 200) lies about 145 pt away, outside the circle but still on the photo's red
      // top-left quadrant, which starts at y 333.5 - 187.5 = 146.
      const auto outside = picture.pixel(130 * 2, 200 * 2);
      EXPECT_NEAR(inside.r, 1, 0.01);
      EXPECT_NEAR(outside.r, 0.6, 0.01);
      EXPECT_NEAR(outside.g, 0, 0.01);
    }
    clip->removeFromSuperview();
  }
  // Takes the measurer away so later tests do not use it.
  ui::TextMeasurer::install(nullptr);
}

}  // namespace
}  // namespace sdk
