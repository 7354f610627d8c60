/*
 * Runs one screen case through every showing of showings(): two simulated devices, each in
 * portrait and landscape-right. For each showing a ScreenStage (locale override, simulator,
 * GameStandIn) first shows the screen in English with the fixed text measurer, checks interface
 * problems, unbound outlets and views off screen, compares the tree dump with a golden file and
 * dismisses the screen through its own action. Then new stages, with the Pango measurer, render
 * PNG pictures in English and Simplified Chinese, plus Arabic on iPhone 8 portrait. Cases sit in
 * one registry keyed by controllerClass.
 */
#include "tests/support/screen_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/locale.h"
#include "platform/render/renderer.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace test_support {
namespace {

namespace ui = platform::ui;

// A function-local static is built on first use, so cases registered during static initialisation
// of other files find it ready.
std::vector<ScreenCase>& cases() {
  static std::vector<ScreenCase> all;
  return all;
}

// Short names of the languages in file names.
std::string languageTag(const std::string& language) {
  // Keeps the text before the first '-': "zh-Hans-CN" becomes "zh", and "en", having no '-', stays
  // whole.
  return language.substr(0, language.find('-'));
}

// SDK_SOURCE_DIR wins; otherwise the path climbs three levels from this file
// (tests/support/screen_harness.cpp) to the source root.
std::filesystem::path goldenDir() {
  const char* root = std::getenv("SDK_SOURCE_DIR");
  const std::filesystem::path source =
      root ? std::filesystem::path(root)
           : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  return source / "tests/fixtures/screens";
}

}  // namespace

std::vector<Showing> showings() {
  using O = ui::InterfaceOrientation;
  return {{ui::SimulatedDevice::iPhone8(), O::Portrait},
          {ui::SimulatedDevice::iPhone8(), O::LandscapeRight},
          {ui::SimulatedDevice::iPhoneX(), O::Portrait},
          {ui::SimulatedDevice::iPhoneX(), O::LandscapeRight}};
}

// True when the view or any of its superviews has a non-empty outlet name in `allowed`, so
// allowing a container allows everything inside it.
bool isAllowed(const ui::View& view, const std::vector<std::string>& allowed) {
  for (const ui::View* v = &view; v; v = v->superview()) {
    if (!v->outletName().empty() &&
        std::find(allowed.begin(), allowed.end(), v->outletName()) != allowed.end()) {
      return true;
    }
  }
  return false;
}

std::string describe(const ui::View& view) {
  return view.outletName().empty() ? view.className() : view.outletName();
}

namespace {

// Walks the visible views with the part of them that their clipping
// ancestors leave showing (in window coordinates).
void collectOffScreen(const ui::View& view, ui::Rect clip, ui::Rect screen,
                      const std::vector<std::string>& allowed, std::vector<std::string>& out) {
  // A hidden or nearly transparent view returns before its children, so its whole subtree is
  // skipped.
  if (view.isHidden() || view.alpha() <= 0.01) return;
  const ui::Rect frame = view.convertRect(view.bounds(), nullptr);
  ui::Rect shown = frame.intersection(clip);
  if (shown.width() > 0.5 && shown.height() > 0.5 && !isAllowed(view, allowed)) {
    const ui::Rect inside = shown.intersection(screen);
    // The half-point slack absorbs rounding: shown (300, 10, 100 x 20) on a screen 375 wide gives
    // inside width 75, and 75.5 < 100 reports the view.
    if (inside.width() + 0.5 < shown.width() || inside.height() + 0.5 < shown.height()) {
      std::ostringstream line;
      line << describe(view) << " at (" << shown.minX() << ", " << shown.minY() << ", "
           << shown.width() << " x " << shown.height() << ")";
      out.push_back(line.str());
    }
  }
  // Only a view that clips narrows the clip for its children, so content clipped away by an
  // ancestor is not reported.
  const ui::Rect childClip = view.clipsToBounds() ? frame.intersection(clip) : clip;
  for (const auto& child : view.subviews())
    collectOffScreen(*child, childClip, screen, allowed, out);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Steps run in this order: prepare, set the language, make, present or become the window's root,
// run until idle, then wait until ready. A screen that never becomes ready is still returned.
std::shared_ptr<ui::ViewController> showScreenCase(const ScreenCase& c, ScreenStage& stage) {
  if (c.prepare) c.prepare(stage);
  if (c.useLanguage) c.useLanguage(stage.language());
  auto controller = c.make(stage);
  if (!controller) {
    ADD_FAILURE() << c.controllerClass << ": the case made no screen";
    return nullptr;
  }
  if (c.present) {
    c.present(stage, controller);
  } else {
    stage.game().window()->setRootViewController(controller);
  }
  stage.sim().runUntilIdle();
  if (c.waitUntilReady && !c.waitUntilReady(stage, controller)) {
    ADD_FAILURE() << c.controllerClass << ": the screen never became ready";
  }
  return controller;
}

namespace {

// The screen's own action takes it away; the screen is released after.
void dismissThroughOwnAction(const ScreenCase& c, ScreenStage& stage,
                             std::shared_ptr<ui::ViewController> controller) {
  // A case without a dismiss action skips this check. ASSERT_TRUE returns from this function when
  // the action is missing.
  if (c.dismissAction.empty()) return;
  auto action = controller->action(c.dismissAction);
  ASSERT_TRUE(action) << c.controllerClass << " has no action " << c.dismissAction;
  std::weak_ptr<ui::ViewController> weak = controller;
  // Dropping this last local reference first lets the expiry check below see whether anything else
  // still holds the screen.
  controller.reset();
  action(nullptr);
  // Advances the simulation by 5 so follow-up work and animations finish.
  stage.sim().advance(5);  // follow-ups and animations
  stage.sim().runUntilIdle();
  // The game's own root pointer is released only if it is still this screen; anything else still
  // holding it fails the check.
  if (stage.game().root == weak.lock()) stage.game().root.reset();
  EXPECT_TRUE(weak.expired()) << c.controllerClass << " is still held after " << c.dismissAction;
}

void checkLayout(const ScreenCase& c, ScreenStage& stage, const ui::ViewController& controller) {
  SCOPED_TRACE(c.controllerClass + " " + stage.sizeName());
  EXPECT_TRUE(controller.interfaceProblems().empty())
      << ::testing::PrintToString(controller.interfaceProblems());
  EXPECT_TRUE(controller.unboundOutlets().empty())
      << ::testing::PrintToString(controller.unboundOutlets());
  const auto off = viewsOffScreen(c.offScreenAllowed);
  EXPECT_TRUE(off.empty()) << ::testing::PrintToString(off);

  const std::string dump = stage.sim().dumpTree();
  // For example class "LoginView" on bounds 100 x 200 reads "LoginView-100x200.txt"; landscape
  // swaps the size and so has its own golden file.
  const auto golden = goldenDir() / (c.controllerClass + "-" + stage.sizeName() + ".txt");
  // With UPDATE_SCREEN_GOLDENS set the golden is written before the comparison, so the comparison
  // then passes against the fresh file.
  if (std::getenv("UPDATE_SCREEN_GOLDENS")) {
    std::filesystem::create_directories(golden.parent_path());
    std::ofstream(golden) << dump;
  }
  ASSERT_TRUE(std::filesystem::exists(golden))
      << "missing golden " << golden << " (UPDATE_SCREEN_GOLDENS=1 writes it)";
  EXPECT_EQ(dump, readFile(golden)) << "the tree differs from " << golden;
}

}  // namespace

std::filesystem::path screenArtifactDir() {
  return std::filesystem::path(SDK_ARTIFACTS_DIR) / "screens";
}

ScreenStage::ScreenStage(ui::SimulatedDevice device, ui::InterfaceOrientation orientation,
                         std::string language)
    : language_(std::move(language)), game_(std::make_shared<GameStandIn>()) {
  // "ar" becomes the locale "ar_EG"; other languages are used as given, and each is the only
  // preferred language.
  platform::Locale::setOverride(language_ == "ar" ? "ar_EG" : language_, {language_});
  ui::Simulator::Options options;
  options.orientation = orientation;
  options.supportedOrientations = ui::OrientationMask::All;
  sim_ = std::make_unique<ui::Simulator>(std::move(device), options);
  // EXPECT rather than ASSERT, so the stage is still built when launch fails.
  EXPECT_TRUE(sim_->launch(game_));
}

// Teardown order: take the screen out of the window, drop the game's root, let pending work run,
// destroy the simulator, and only then clear the locale override.
ScreenStage::~ScreenStage() {
  if (ui::Window* window = game_->window()) window->setRootViewController(nullptr);
  game_->root.reset();
  sim_->runUntilIdle();
  sim_.reset();
  platform::Locale::clearOverride();
}

std::string ScreenStage::sizeName() const {
  const ui::Rect bounds = ui::Screen::mainScreen().bounds();
  std::ostringstream name;
  name << bounds.width() << "x" << bounds.height();
  return name.str();
}

// A second case with the same controllerClass replaces the first in place and keeps its position.
void registerScreenCase(ScreenCase screenCase) {
  for (auto& c : cases()) {
    if (c.controllerClass == screenCase.controllerClass) {
      c = std::move(screenCase);
      return;
    }
  }
  cases().push_back(std::move(screenCase));
}

const std::vector<ScreenCase>& registeredScreenCases() {
  return cases();
}

// The pointer refers into the registry and goes stale once registerScreenCase appends a case.
const ScreenCase* findScreenCase(const std::string& controllerClass) {
  for (const auto& c : cases()) {
    if (c.controllerClass == controllerClass) return &c;
  }
  return nullptr;
}

std::vector<std::string> viewsOffScreen(const std::vector<std::string>& allowed) {
  std::vector<std::string> out;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  for (ui::Window* window : ui::Application::sharedApplication().windows()) {
    if (window->isHidden()) continue;
    // A clip far larger than any screen, so only the screen bounds decide what counts as off
    // screen.
    const ui::Rect everywhere(-1e6, -1e6, 2e6, 2e6);  // nothing clips above the window
    collectOffScreen(*window, everywhere, screen, allowed, out);
  }
  return out;
}

void runScreenHarness(const ScreenCase& c) {
  // Without `make` the harness asserts at once and runs no showing.
  ASSERT_TRUE(c.make) << c.controllerClass << ": the case cannot make its screen";
  std::filesystem::create_directories(screenArtifactDir());
  for (const Showing& showing : showings()) {
    // The tree with the fixed measurer: checks and the golden dump.
    ui::TextMeasurer::install(nullptr);
    {
      ScreenStage stage(showing.device, showing.orientation, "en");
      auto controller = showScreenCase(c, stage);
      // A case that makes no screen stops the remaining showings as well.
      if (!controller) return;
      checkLayout(c, stage, *controller);
      dismissThroughOwnAction(c, stage, std::move(controller));
    }
    // The pictures with the real fonts.
    ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>());
    // Arabic is rendered only on the iPhone 8 in portrait.
    std::vector<std::string> languages = {"en", "zh-Hans-CN"};
    if (showing.device.name == ui::SimulatedDevice::iPhone8().name &&
        showing.orientation == ui::InterfaceOrientation::Portrait) {
      languages.push_back("ar");
    }
    for (const std::string& language : languages) {
      ScreenStage stage(showing.device, showing.orientation, language);
      auto controller = showScreenCase(c, stage);
      if (!controller) return;
      platform::render::Renderer renderer;
      const auto png = screenArtifactDir() / (c.controllerClass + "-" + languageTag(language) +
                                              "-" + stage.sizeName() + ".png");
      EXPECT_TRUE(renderer.writeScreenPNG(png)) << png;
    }
    ui::TextMeasurer::install(nullptr);
  }
}

}  // namespace test_support
