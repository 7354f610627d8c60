/*
 * Renders view trees and whole screens to pixel images and checks chosen pixels or regions by
 * colour. Renderer::renderView draws one view at the scale given in RenderOptions, and
 * renderScreen draws the visible window. The helpers near, countNear, countInk and at, which work
 * in points, are used to probe the resulting RenderedImage. Fixtures install a Pango text measurer
 * before each test and remove it afterwards. Scheduler::shared().advance or the simulator moves
 * clocks forward, so animations and page loads have taken effect before drawing. Several tests
 * also leave PNGs in the artifacts directory for people to inspect.
 */
#include "platform/render/renderer.h"

#include <gtest/gtest.h>

#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/render/text_painter.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/text/keyboard.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_direction.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/views/progress_view.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/web/web_engine.h"
#include "platform/web/web_page_layout.h"
#include "platform/web/web_view.h"
#include "platform/widgets/banner_carousel_view.h"
#include "platform/widgets/dot_page_control.h"
#include "platform/widgets/progress_hud.h"
#include "render_test_support.h"

namespace platform::render {
namespace {

using testing::artifactsDir;
using testing::at;
using testing::colourDistance;
using testing::countInk;
using testing::countNear;
using ui::Color;
using ui::Rect;

const Color kRed = Color::rgb255(255, 0, 0);
const Color kBlue = Color::rgb255(0, 0, 255);
const Color kWhite = Color::whiteColor();

// A white 100 x 100 canvas view to draw test views on.
ui::Ref<ui::View> canvas() {
  // A white background means any pixel no view covers reads as white. At scale 1, its 100 points
  // are 100 pixels, so probe coordinates equal points.
  auto v = ui::View::make({0, 0, 100, 100});
  v->setBackgroundColor(kWhite);
  return v;
}

bool near(const Color& a, const Color& b) {
  // The distance sums the absolute differences of r, g and b in 0–1 units, so 0.06 allows about
  // 15/255 in total.
  return colourDistance(a, b) < 0.06;
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>()); }
  void TearDown() override { ui::TextMeasurer::install(nullptr); }
  // Each test gets a fresh iPhone 8 simulator. The screen tests drive it with advance and
  // runUntilIdle.
  ui::Simulator simulator{ui::SimulatedDevice::iPhone8()};
  // The first option is the scale: 1 here, so renderView images are as many pixels wide as the
  // view is in points.
  Renderer renderer{RenderOptions{1, false, false, false, Color::black()}};
};

TEST_F(RendererTest, BackgroundsAlphaCornersBordersAndClipping) {
  auto root = canvas();
  auto rounded = ui::View::make({10, 10, 40, 40});
  rounded->setBackgroundColor(kRed);
  // A radius of 20 on a 40 x 40 square makes a circle centred at (30,30).
  rounded->layer().cornerRadius = 20;
  rounded->layer().borderWidth = 2;
  rounded->layer().borderColor = kBlue;
  root->addSubview(rounded);
  auto faded = ui::View::make({60, 10, 30, 30});
  faded->setBackgroundColor(Color::black());
  faded->setAlpha(0.5);
  root->addSubview(faded);
  auto clipper = ui::View::make({10, 60, 30, 30});
  clipper->setClipsToBounds(true);
  // Lies at 30–70 x and 60–70 y in root coordinates, wider than its 30-point clipping parent.
  auto overflow = ui::View::make({20, 0, 40, 10});
  overflow->setBackgroundColor(kBlue);
  clipper->addSubview(overflow);
  root->addSubview(clipper);
  auto free = ui::View::make({60, 60, 10, 30});
  // Reaches x 90 in root coordinates, past the 10-point-wide parent that does not clip.
  auto spill = ui::View::make({0, 0, 30, 5});
  spill->setBackgroundColor(kRed);
  free->addSubview(spill);
  root->addSubview(free);
  auto hidden = ui::View::make({0, 95, 100, 5});
  hidden->setBackgroundColor(kRed);
  hidden->setHidden(true);
  root->addSubview(hidden);

  const RenderedImage image = renderer.renderView(*root);
  ASSERT_EQ(image.width(), 100);
  struct Probe {
    int x, y;
    Color expected;
    const char* what;
  };
  // Probe geometry: (11,11) is about 27 from the circle centre, outside radius 20. (30,11) is 19
  // away, inside the 2-point border band. (45,65) is past the clipper's right edge at x 40.
  // (85,62) is outside free (60–70) but inside spill.
  const std::vector<Probe> probes = {
      {30, 30, kRed, "the fill"},
      {11, 11, kWhite, "outside the round corner"},
      {30, 11, kBlue, "the border, inside the bounds"},
      {75, 25, Color::white(0.5), "half-transparent black over white"},
      {35, 65, kBlue, "a subview inside the clip"},
      {45, 65, kWhite, "a subview cut by the clip"},
      {85, 62, kRed, "no clip: the subview spills over"},
      {50, 97, kWhite, "hidden views are not drawn"},
  };
  for (const Probe& p : probes) {
    const Color c = image.pixel(p.x, p.y);
    EXPECT_TRUE(near(c, p.expected)) << p.what << ": got " << c.describe();
  }
}

TEST_F(RendererTest, ImagesFollowTheContentModeAndLayerContentsStretch) {
  auto root = canvas();
  // A 20 x 10 image fitted into 40 x 40 scales by 2 to 40 x 20 and is centred at y 10–30, so
  // (20,20) falls in it and (20,5) falls in the empty band above.
  auto fit = ui::ImageView::make(ui::Image::solidColor({20, 10}, kRed));
  fit->setFrame({0, 0, 40, 40});
  fit->setContentMode(ui::ContentMode::ScaleAspectFit);
  root->addSubview(fit);
  auto stretched = ui::View::make({50, 0, 50, 20});
  // The 2 x 2 contents are stretched over the whole 50 x 20 view, out to its corner at (98,18).
  stretched->layer().contents = ui::Image::solidColor({2, 2}, kBlue);
  root->addSubview(stretched);
  const RenderedImage image = renderer.renderView(*root);
  EXPECT_TRUE(near(image.pixel(20, 20), kRed)) << "fitted band across the middle";
  EXPECT_TRUE(near(image.pixel(20, 5), kWhite)) << "letterbox above it";
  EXPECT_TRUE(near(image.pixel(98, 18), kBlue));
}

TEST_F(RendererTest, AnimatedImagesShowTheFrameOfTheClock) {
  ui::Image::Frame red{std::vector<std::uint8_t>{255, 0, 0, 255}, 0.5};
  // Each frame lasts 0.5 seconds: red from 0, blue from 0.5. Advancing the shared scheduler by 0.6
  // therefore lands in the blue frame.
  ui::Image::Frame blue{std::vector<std::uint8_t>{0, 0, 255, 255}, 0.5};
  auto gif = std::make_shared<ui::Image>(1, 1, 1, std::vector<ui::Image::Frame>{red, blue});
  auto view = ui::ImageView::make(gif);
  view->setFrame({0, 0, 10, 10});
  EXPECT_TRUE(near(renderer.renderView(*view).pixel(5, 5), kRed));
  Scheduler::shared().advance(0.6);
  EXPECT_TRUE(near(renderer.renderView(*view).pixel(5, 5), kBlue));
}

TEST_F(RendererTest, TextIsDrawnInItsRunsColours) {
  auto root = canvas();
  auto label = ui::Label::make({0, 0, 100, 40});
  ui::AttributedString text("Hello 世界");
  ui::TextAttributes red;
  red.foregroundColor = kRed;
  red.font = ui::Font::boldSystemFontOfSize(20);
  // Only "世界" gets red bold. The rest takes the label's blue text colour, so both colours must
  // appear.
  text.addAttributes(red, text.rangeOfString("世界"));
  label->setFont(ui::Font::systemFontOfSize(20));
  label->setTextColor(kBlue);
  label->setAttributedText(text);
  root->addSubview(label);
  const RenderedImage image = renderer.renderView(*root);
  // A tolerance of 0.3 lets antialiased glyph edges count.
  EXPECT_GT(countNear(image, 1, {0, 0, 100, 40}, kBlue, 0.3), 10);
  EXPECT_GT(countNear(image, 1, {0, 0, 100, 40}, kRed, 0.3), 10);
  // The label is 40 points tall, so rows 40–60 must stay blank.
  EXPECT_EQ(countInk(image, 1, {0, 40, 100, 60}, kWhite), 0) << "nothing below the label";
}

TEST_F(RendererTest, ProgressBarsShowTheirShare) {
  auto root = canvas();
  auto bar = ui::ProgressView::make({0, 0, 100, 4});
  bar->progressTintColor = kRed;
  bar->trackTintColor = kBlue;
  // A quarter of 100 points: red fill over x 0–25 and the blue track after it.
  bar->setProgress(0.25);
  root->addSubview(bar);
  const RenderedImage image = renderer.renderView(*root);
  EXPECT_TRUE(near(image.pixel(20, 2), kRed));
  EXPECT_TRUE(near(image.pixel(60, 2), kBlue));
}

TEST_F(RendererTest, SecureFieldsShowBulletsAndEmptyFieldsTheirPlaceholder) {
  // The same number of characters gives the same ink, whatever they are.
  auto inkOf = [this](const std::string& text, bool secure) {
    auto field = ui::TextField::make({0, 0, 200, 40});
    field->setBackgroundColor(kWhite);
    field->setTextColor(kBlue);
    field->setSecureTextEntry(secure);
    field->setPlaceholder("E-mail");
    field->setText(text);
    return countNear(renderer.renderView(*field), 1, {0, 0, 200, 40}, kBlue, 0.5);
  };
  // Narrow "iiii" and wide "WWWW" must give equal ink once both are shown as bullets, yet differ
  // when drawn as plain text.
  EXPECT_EQ(inkOf("iiii", true), inkOf("WWWW", true));
  EXPECT_NE(inkOf("iiii", false), inkOf("WWWW", false));
  // Empty text shows the placeholder, which is drawn in some other colour, so it adds no blue
  // pixels.
  EXPECT_EQ(inkOf("", false), 0) << "the placeholder is not in the text colour";
  auto empty = ui::TextField::make({0, 0, 200, 40});
  empty->setBackgroundColor(kWhite);
  empty->setPlaceholder("E-mail");
  // That placeholder still leaves ink against white.
  EXPECT_GT(countInk(renderer.renderView(*empty), 1, {0, 0, 200, 40}, kWhite), 20);
}

TEST_F(RendererTest, ARotationAnimationTurnsTheView) {
  auto root = canvas();
  // The bar lies at x 20–80 and y 45–55, centred on (50,50).
  auto bar = ui::View::make({20, 45, 60, 10});
  bar->setBackgroundColor(kRed);
  root->addSubview(bar);
  EXPECT_TRUE(near(renderer.renderView(*root).pixel(25, 50), kRed));
  ui::LayerAnimation turn;
  turn.keyPath = "transform.rotation.z";
  turn.fromValue = 0;
  // One full turn per second, so after 0.25 s the angle is π/2. The bar then stands upright at x
  // 45–55 and y 20–80: (25,50) turns white and (50,25) turns red.
  turn.toValue = 2 * std::numbers::pi;
  turn.duration = 1;
  // Repeating keeps the animation running instead of ending after the first turn.
  turn.repeatCount = 10;
  bar->layer().addAnimation(turn, "rotationAnimation");
  Scheduler::shared().advance(0.25);  // a quarter turn: the bar stands upright
  const RenderedImage turned = renderer.renderView(*root);
  EXPECT_TRUE(near(turned.pixel(25, 50), kWhite));
  EXPECT_TRUE(near(turned.pixel(50, 25), kRed));
}

TEST_F(RendererTest, TheWebViewShowsItsPlaceholderPage) {
  web::WebPage page;
  page.title = "Notice";
  page.links = {{"Rules", "https://pages.test/rules"}};
  page.buttons = {{"Close", web::PageScript::postMessage("qyxCloseScreen")}};
  // Registers the page on the shared engine, so loading this URL shows it.
  web::WebEngine::shared().definePage("https://pages.test/notice", page);
  auto webView = web::WebView::make({0, 0, 300, 240});
  webView->scrollView().setBackgroundColor(Color::rgb255(33, 35, 45));
  URLRequest request;
  request.url = "https://pages.test/notice";
  webView->loadRequest(request);
  // One second on the scheduler lets the load complete before drawing.
  Scheduler::shared().advance(1);
  const RenderedImage image = renderer.renderView(*webView);
  // Built from the same size and page, so its frames say where the renderer should have drawn the
  // title, address and rows.
  const auto layout = web::WebPageLayout::make({300, 240}, page);
  const Color dark = Color::rgb255(33, 35, 45);
  // A corner far from any text keeps the scroll view's dark background.
  EXPECT_TRUE(near(image.pixel(295, 235), dark));
  EXPECT_GT(countInk(image, 1, layout.titleFrame, dark), 30) << "the title";
  EXPECT_GT(countInk(image, 1, layout.addressFrame, dark), 20) << "the address";
  EXPECT_GT(countNear(image, 1, layout.rows[0].frame, Color::rgb255(80, 153, 252), 0.3), 10)
      << "the link row";
  // The result is not checked; the PNG is only for inspection.
  image.writePNG(artifactsDir() / "web-view-placeholder.png");
}

TEST_F(RendererTest, TheFontsCoverTheThirteenLanguages) {
  const std::vector<std::pair<std::string, std::string>> samples = {
      {"en", "Sign in to continue"},
      {"zh", "登录以继续，请先登录"},
      {"zh-Hant", "登入以繼續，請先登入"},
      {"th", "ลงชื่อเข้าใช้เพื่อดำเนินการต่อ"},
      {"id", "Masuk untuk melanjutkan"},
      {"vi", "Đăng nhập để tiếp tục"},
      {"ru", "Войдите, чтобы продолжить"},
      {"de", "Melden Sie sich an, um fortzufahren"},
      {"fr", "Connectez-vous pour continuer"},
      {"tr", "Devam etmek için giriş yapın"},
      {"ar", "سجّل الدخول للمتابعة"},
      {"ko", "계속하려면 로그인하세요"},
      {"ja", "続行するにはサインインしてください"},
      {"sign", "\u26A0\uFE0F You are playing as GUEST"},
  };
  // Fourteen samples at 30 points each give a 420-point-tall root.
  auto root = ui::View::make({0, 0, 375, 30.0 * samples.size()});
  root->setBackgroundColor(Color::rgb255(18, 20, 26));
  double y = 0;
  for (const auto& [language, text] : samples) {
    // Each text must have every glyph in the regular, bold and named fonts; a missing glyph is
    // counted as a failure.
    for (const ui::Font& font : {ui::Font::systemFontOfSize(16), ui::Font::boldSystemFontOfSize(16),
                                 *ui::Font::fontWithName("PingFangSC-Regular", 16)}) {
      ui::TextAttributes attributes;
      attributes.font = font;
      EXPECT_EQ(TextPainter::missingGlyphCount(ui::AttributedString(text, attributes)), 0)
          << language << " in " << font.describe();
    }
    auto label = ui::Label::make({10, y, 355, 30}, language + ": " + text);
    label->setFont(ui::Font::systemFontOfSize(16));
    label->setTextColor(Color::rgb255(249, 249, 249));
    root->addSubview(label);
    y += 30;
  }
  // Scale 2 gives a 750 x 840 image.
  const RenderedImage image = Renderer(RenderOptions{2}).renderView(*root);
  EXPECT_TRUE(image.writePNG(artifactsDir() / "languages.png"));
}

TEST_F(RendererTest, WidgetGallery) {
  auto window = ui::Window::make(ui::Screen::mainScreen().bounds());
  window->setBackgroundColor(Color::rgb255(18, 20, 26));
  window->makeKeyAndVisible();
  auto carousel = widgets::BannerCarouselView::make({16, 40, 343, 120});
  carousel->layer().cornerRadius = 8;
  carousel->setImages({ui::Image::solidColor({343, 120}, Color::rgb255(80, 153, 252)),
                       ui::Image::solidColor({343, 120}, Color::rgb255(226, 174, 41))});
  carousel->setShowPageControl(true);
  window->addSubview(carousel);
  auto dots = widgets::DotPageControl::make({155.5, 170, 64, 8});
  dots->setNumberOfPages(4);
  dots->setCurrentPage(1);
  window->addSubview(dots);
  auto field = ui::TextField::make({16, 200, 343, 44});
  field->setSecureTextEntry(true);
  field->setText("secret");
  field->setTextColor(Color::rgb255(249, 249, 249));
  field->layer().borderWidth = 1;
  field->layer().borderColor = Color::rgb255(117, 117, 117);
  window->addSubview(field);
  auto webView = web::WebView::make({16, 260, 343, 220});
  webView->scrollView().setBackgroundColor(Color::rgb255(245, 245, 246));
  web::WebPage page;
  page.title = "User agreement";
  page.links = {{"Privacy policy", "https://pages.test/privacy"}};
  web::WebEngine::shared().definePage("https://pages.test/agreement", page);
  URLRequest request;
  request.url = "https://pages.test/agreement";
  webView->loadRequest(request);
  window->addSubview(webView);
  auto bar = ui::ProgressView::make({16, 490, 343, 2});
  bar->setProgress(0.6);
  window->addSubview(bar);
  // Lets the web page load before the HUD is shown on top of everything.
  simulator.advance(1);
  widgets::ProgressHUD::showHUDAddedTo(*window, false)->setLabelText("Loading");
  simulator.runUntilIdle();
  const Renderer screen{RenderOptions{2, true, true, true}};
  // renderScreen draws the key window. At scale 2 the 375-point-wide iPhone 8 screen becomes 750
  // pixels, as checked next.
  const RenderedImage image = screen.renderScreen();
  EXPECT_EQ(image.width(), 750);
  EXPECT_TRUE(image.writePNG(artifactsDir() / "widget-gallery.png"));
  // The HUD's bezel is dark over everything at the centre.
  const Color centre = at(image, 2, window->bounds().center());
  // The sum of r, g and b below 1.0 (out of 3) means a dark pixel.
  EXPECT_LT(centre.r + centre.g + centre.b, 1.0) << centre.describe();
}

// --- toolkit details every screen shows -----------------------------------------

TEST_F(RendererTest, ScrollingViewsClipWhatLiesOutsideTheirBounds) {
  auto root = canvas();
  // The content is 80 points tall inside a 40-point scroll view at y 10–50. Without clipping it
  // would reach y 90.
  auto scroll = ui::ScrollView::make({10, 10, 40, 40});
  auto content = ui::View::make({0, 0, 40, 80});
  content->setBackgroundColor(kBlue);
  scroll->addSubview(content);
  root->addSubview(scroll);
  const RenderedImage image = renderer.renderView(*root);
  EXPECT_TRUE(near(image.pixel(30, 45), kBlue)) << "inside the scroll view";
  // y 60 is below the scroll view's bottom at 50 but still inside the content, so white shows that
  // the scroll view clips.
  EXPECT_TRUE(near(image.pixel(30, 60), kWhite)) << "below it: clipped";
}

TEST_F(RendererTest, RightToLeftTextTakesTheRightEdgeWhenNatural) {
  struct Case {
    const char* text;
    ui::TextAlignment alignment;
    bool inkLeft, inkRight;
  };
  // Natural alignment puts Arabic at the right and Latin at the left, while an explicit Left or
  // Right wins over the script's direction.
  const Case cases[] = {
      {"رسالة", ui::TextAlignment::Natural, false, true},
      {"رسالة", ui::TextAlignment::Left, true, false},
      {"Note", ui::TextAlignment::Natural, true, false},
      {"Note", ui::TextAlignment::Right, false, true},
  };
  for (const Case& c : cases) {
    auto root = canvas();
    auto label = ui::Label::make({0, 0, 100, 30}, c.text);
    label->setFont(ui::Font::systemFontOfSize(14));
    label->setTextAlignment(c.alignment);
    root->addSubview(label);
    auto field = ui::TextField::make({0, 50, 100, 30});
    field->setText(c.text);
    field->setFont(ui::Font::systemFontOfSize(14));
    field->setTextAlignment(c.alignment);
    root->addSubview(field);
    const RenderedImage image = renderer.renderView(*root);
    // The label sits at top 0 and the field at top 50. Each is checked in a 30-point strip at the
    // left (x 0–30) and one at the right (x 70–100).
    for (double top : {0.0, 50.0}) {
      const std::string what =
          std::string(c.text) + (top == 0 ? " label " : " field ") + ui::alignmentName(c.alignment);
      EXPECT_EQ(countInk(image, 1, {0, top, 30, 30}, kWhite) > 0, c.inkLeft) << what;
      EXPECT_EQ(countInk(image, 1, {70, top, 30, 30}, kWhite) > 0, c.inkRight) << what;
    }
  }
}

TEST_F(RendererTest, TheStatusBarDrawsItsTextOverTheContentWithoutABand) {
  struct Case {
    Color content;
    Color ink;
  };
  // Dark ink on white content and white ink on dark content, so the time stays readable either
  // way.
  for (const Case& c : {Case{kWhite, Color::black()}, Case{Color::rgb255(20, 30, 40), kWhite}}) {
    auto window = ui::Window::make(ui::Screen::mainScreen().bounds());
    window->setBackgroundColor(c.content);
    window->makeKeyAndVisible();
    simulator.runUntilIdle();
    // Scale 2: probes at points are doubled into pixels by at() and countNear.
    const Renderer screen{RenderOptions{2, true, false, false}};
    const RenderedImage image = screen.renderScreen();
    // Left of the time, under the bar: the content's own colour.
    EXPECT_TRUE(near(at(image, 2, {20, 10}), c.content)) << at(image, 2, {20, 10}).describe();
    // The time in the middle, readable on the content.
    EXPECT_GT(countNear(image, 2, {160, 0, 55, 20}, c.ink, 0.3), 20) << c.content.describe();
  }
}

// A notch phone turned to landscape, every orientation allowed.
class NotchLandscapeTest : public ::testing::Test {
 protected:
  static ui::Simulator::Options anyOrientation() {
    ui::Simulator::Options options;
    options.supportedOrientations = ui::OrientationMask::All;
    // Allowing every orientation lets phone.rotate turn the screen to landscape.
    return options;
  }
  void SetUp() override { ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>()); }
  void TearDown() override { ui::TextMeasurer::install(nullptr); }
  ui::Simulator phone{ui::SimulatedDevice::iPhoneX(), anyOrientation()};
};

TEST_F(NotchLandscapeTest, TheKeyboardLabelsItsKeysInsideTheSafeArea) {
  // The device is turned before the window is made, so the window takes the landscape bounds.
  phone.rotate(ui::DeviceOrientation::LandscapeLeft);
  auto window = ui::Window::make(ui::Screen::mainScreen().bounds());
  window->setBackgroundColor(Color::rgb255(20, 30, 40));
  auto field = ui::TextField::make({100, 40, 300, 40});
  window->addSubview(field);
  window->makeKeyAndVisible();
  phone.runUntilIdle();
  // Taking focus brings up the shared keyboard whose keys and end frame are checked below.
  ASSERT_TRUE(field->becomeFirstResponder());
  for (const auto& key : ui::Keyboard::shared().keys()) {
    ui::TextAttributes attributes;
    attributes.font = ui::Font::systemFontOfSize(15);
    EXPECT_EQ(TextPainter::missingGlyphCount(ui::AttributedString(key.label, attributes)), 0)
        << key.label;
  }
  const Renderer screen{RenderOptions{2, true, true, true}};
  const RenderedImage image = screen.renderScreen();
  EXPECT_TRUE(image.writePNG(artifactsDir() / "keyboard-iPhoneX-landscape.png"));
  // Beside the notch (the left 44 points) the keyboard shows no keys.
  const Rect keyboard = ui::Keyboard::shared().endFrame();
  // This counts pixels within 0.1 of white in the keyboard's rows over the left 44 points; none
  // may be found there.
  EXPECT_EQ(countNear(image, 2, {0, keyboard.minY(), 44, keyboard.height()}, kWhite, 0.1), 0);
  // Gives up focus so the shared keyboard does not stay up after this test.
  field->resignFirstResponder();
}

// --- the sample screen -----------------------------------------------------------

struct SampleCase {
  std::string name;
  ui::SimulatedDevice device;
  ui::InterfaceOrientation orientation;
  // When set, the test replaces the labels, placeholders, button titles and typed text with
  // Chinese ones before typing.
  bool chinese;
};

// Makes gtest print a case by its name rather than by its raw bytes.
void PrintTo(const SampleCase& c, std::ostream* os) {
  *os << c.name;
}

class SampleScreenPNGTest : public ::testing::TestWithParam<SampleCase> {
 protected:
  void SetUp() override { ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>()); }
  void TearDown() override { ui::TextMeasurer::install(nullptr); }
};

TEST_P(SampleScreenPNGTest, RendersTheFilledInForm) {
  const SampleCase& c = GetParam();
  ui::sample::registerSampleFormScreen();
  ui::Simulator::Options options;
  options.orientation = c.orientation;
  options.supportedOrientations = ui::OrientationMask::All;
  ui::Simulator simulator(c.device, options);
  auto host = std::make_shared<testing::SampleHost>();
  ASSERT_TRUE(simulator.launch(host));
  auto& form = *host->form;
  const bool landscape = ui::isLandscape(c.orientation);
  // Landscape uses tipLabel, accountTextField and sureBtn. Portrait uses their portrait twins, so
  // the checks follow whichever set the orientation shows.
  ui::Label& tip = landscape ? *form.tipLabel : *form.portraitTipLabel;
  ui::TextField& field = landscape ? *form.accountTextField : *form.portraitAccountTextField;
  ui::Button& button = landscape ? *form.sureBtn : *form.portraitSureBtn;
  std::string typed = "Ann Lee";
  const Color highlight = Color::rgb255(226, 174, 41);
  // Both layouts get the Chinese texts, so whichever one is shown has them.
  if (c.chinese) {
    for (ui::Label* label : {form.tipLabel.get(), form.portraitTipLabel.get()}) {
      ui::AttributedString text("欢迎你，玩家。请先登录，然后继续。");
      ui::TextAttributes bold;
      bold.font = ui::Font::boldSystemFontOfSize(14);
      bold.foregroundColor = highlight;
      text.addAttributes(bold, text.rangeOfString("玩家"));
      label->setAttributedText(text);
    }
    for (ui::TextField* f : {form.accountTextField.get(), form.portraitAccountTextField.get()}) {
      ui::TextAttributes grey;
      grey.foregroundColor = Color::rgb255(117, 117, 117);
      f->setAttributedPlaceholder(ui::AttributedString("电子邮箱", grey));
    }
    for (ui::Button* b : {form.sureBtn.get(), form.portraitSureBtn.get()}) {
      b->setTitle("继续", ui::ControlState::Normal);
    }
    typed = "玩家安娜";
  }
  ASSERT_TRUE(simulator.tap(field));
  ASSERT_TRUE(simulator.type(typed));
  simulator.runUntilIdle();
  // The button must be enabled by now, since its fill colour is checked below.
  ASSERT_TRUE(button.isEnabled());

  const Renderer renderer{RenderOptions{2, true, true, true}};
  const RenderedImage image = renderer.renderScreen();
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  // Scale 2 doubles the screen in points: the iPhone 12 in landscape, 844 x 390, gives 1688 x 780.
  EXPECT_EQ(image.width(), static_cast<int>(screen.width() * 2));
  EXPECT_EQ(image.height(), static_cast<int>(screen.height() * 2));
  const auto path = artifactsDir() / ("sample-form-" + c.name + ".png");
  ASSERT_TRUE(image.writePNG(path));
  // A file over 1000 bytes rules out a blank or nearly empty picture.
  EXPECT_TRUE(std::filesystem::file_size(path) > 1000);

  const Color background = Color::rgb255(18, 20, 26);
  const ui::Rect tipRect = tip.convertRect(tip.bounds(), nullptr);
  const ui::Rect fieldRect = field.convertRect(field.bounds(), nullptr);
  const ui::Rect buttonRect = button.convertRect(button.bounds(), nullptr);
  // Four points left of the tip, at half its height, must be plain screen background.
  EXPECT_TRUE(colourDistance(at(image, 2, {tipRect.minX() - 4, tipRect.midY()}), background) < 0.05)
      << "the screen's background beside the tip";
  EXPECT_GT(countNear(image, 2, tipRect, highlight, 0.25), 20) << "the highlighted word";
  // Insetting by 2 points keeps the field's edges out of the count of text-coloured pixels.
  EXPECT_GT(countNear(image, 2, fieldRect.inset({2, 2, 2, 2}), Color::rgb255(249, 249, 249), 0.2),
            40)
      << "the typed text in the field's text colour";
  // Four points inside the button's left edge must be its blue fill.
  EXPECT_TRUE(colourDistance(at(image, 2, {buttonRect.minX() + 4, buttonRect.midY()}),
                             Color::rgb255(80, 153, 252)) < 0.05)
      << "the enabled button";
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, SampleScreenPNGTest,
    ::testing::Values(SampleCase{"en-375x667", ui::SimulatedDevice::iPhone8(),
                                 ui::InterfaceOrientation::Portrait, false},
                      SampleCase{"zh-375x667", ui::SimulatedDevice::iPhone8(),
                                 ui::InterfaceOrientation::Portrait, true},
                      SampleCase{"en-844x390", ui::SimulatedDevice::iPhone12(),
                                 ui::InterfaceOrientation::LandscapeRight, false},
                      SampleCase{"zh-844x390", ui::SimulatedDevice::iPhone12(),
                                 ui::InterfaceOrientation::LandscapeRight, true}),
    [](const ::testing::TestParamInfo<SampleCase>& info) {
      std::string name = info.param.name;
      // gtest test names allow only letters, digits and underscores, so "en-375x667" becomes
      // "en_375x667".
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

}  // namespace
}  // namespace platform::render
