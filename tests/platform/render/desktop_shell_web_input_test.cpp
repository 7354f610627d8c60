// The desktop shell hands a player's clicks and typing on a web view with a
// page engine to that page (a recording engine here; the WebKitGTK engine's
// own handling is tested with it), under a virtual X display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/desktop_shell.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/web/virtual_display.h"
#include "platform/web/web_view.h"
#include "render_test_support.h"
#include "sdl_input_events.h"

namespace platform::render {
namespace {

// An engine that loads nothing and writes down the input it is given.
class InputRecorder final : public web::WebViewEngine {
 public:
  explicit InputRecorder(std::vector<std::string>& log) : log_(log) {}
  web::Navigation load(const URLRequest& request) override { return {1, request.url}; }
  std::optional<web::Navigation> reload() override { return std::nullopt; }
  std::optional<web::Navigation> goBack() override { return std::nullopt; }
  std::optional<web::Navigation> goForward() override { return std::nullopt; }
  void stopLoading() override {}
  bool canGoBack() const override { return false; }
  bool canGoForward() const override { return false; }
  std::vector<std::string> backList() const override { return {}; }
  std::vector<std::string> forwardList() const override { return {}; }
  bool isLoading() const override { return false; }
  void evaluateJavaScript(const std::string&, web::JavaScriptCompletion) override {}
  void viewChanged() override {}
  std::shared_ptr<const web::WebSnapshot> snapshot() const override { return nullptr; }
  bool tap(ui::Point p) override {
    log_.push_back("tap " + std::to_string(static_cast<int>(p.x)) + "," +
                   std::to_string(static_cast<int>(p.y)));
    return true;
  }
  bool typeText(const std::string& text) override {
    log_.push_back("text " + text);
    return true;
  }
  bool pressKey(web::WebKey key) override {
    log_.push_back("key " + std::to_string(static_cast<int>(key)));
    return true;
  }

 private:
  std::vector<std::string>& log_;
};

using testing::pushClick;
using testing::pushKey;
using testing::pushText;

std::string keyEntry(web::WebKey key) {
  return "key " + std::to_string(static_cast<int>(key));
}

TEST(DesktopShellWebInputTest, ClicksAndTypingOnAWebPageGoToThePageUntilATapLandsElsewhere) {
  web::VirtualDisplay display;
  ASSERT_TRUE(display.start()) << "Xvfb did not start";
  ::setenv("DISPLAY", display.display().c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);

  ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>());
  ui::sample::registerSampleFormScreen();
  ui::Simulator::Options options;
  options.supportedOrientations = ui::OrientationMask::All;
  ui::Simulator simulator(ui::SimulatedDevice::iPhone8(), options);
  auto host = std::make_shared<testing::SampleHost>();
  ASSERT_TRUE(simulator.launch(host));

  std::vector<std::string> log;
  web::WebView::useEngine([&log](web::WebView&) { return std::make_unique<InputRecorder>(log); });
  auto page = web::WebView::make({0, 567, 375, 100});
  web::WebView::useEngine({});
  host->form->view().addSubview(page);

  DesktopShell shell(simulator);
  ASSERT_TRUE(shell.open()) << shell.error();
  ASSERT_TRUE(shell.step(0.1));
  auto& field = *host->form->portraitAccountTextField;
  const ui::Rect fieldRect = field.convertRect(field.bounds(), nullptr);
  ASSERT_LT(fieldRect.maxY(), 567);

  // Typing before any tap on the page goes nowhere near it.
  pushClick(fieldRect.center());
  pushText("A");
  ASSERT_TRUE(shell.step(0.1));
  EXPECT_EQ(field.text(), "A");
  EXPECT_TRUE(log.empty());

  pushClick({30, 587});
  pushText("Hi");
  pushKey(SDLK_BACKSPACE);
  pushKey(SDLK_RETURN);
  pushKey(SDLK_TAB);
  pushKey(SDLK_LEFT);
  pushKey(SDLK_RIGHT);
  pushKey(SDLK_UP);
  pushKey(SDLK_DOWN);
  ASSERT_TRUE(shell.step(0.1));
  EXPECT_EQ(log,
            (std::vector<std::string>{"tap 30,20", "text Hi", keyEntry(web::WebKey::Backspace),
                                      keyEntry(web::WebKey::Return), keyEntry(web::WebKey::Tab),
                                      keyEntry(web::WebKey::Left), keyEntry(web::WebKey::Right),
                                      keyEntry(web::WebKey::Up), keyEntry(web::WebKey::Down)}));
  EXPECT_FALSE(field.isFirstResponder()) << "the page took the keyboard";
  EXPECT_EQ(field.text(), "A");

  // Escape takes the keyboard back from the page.
  log.clear();
  pushKey(SDLK_ESCAPE);
  pushText("x");
  ASSERT_TRUE(shell.step(0.1));
  EXPECT_TRUE(log.empty());

  // A tap elsewhere gives the keyboard back to the toolkit.
  pushClick({30, 587});
  pushClick(fieldRect.center());
  pushText("n");
  pushKey(SDLK_BACKSPACE);
  pushText("nn");
  ASSERT_TRUE(shell.step(0.1));
  EXPECT_EQ(log, std::vector<std::string>{"tap 30,20"});
  EXPECT_EQ(field.text(), "Ann");

  // Ctrl with an arrow still turns the device while the page has the keyboard.
  pushClick({30, 587});
  pushKey(SDLK_RIGHT, KMOD_LCTRL);
  ASSERT_TRUE(shell.step(0.1));
  EXPECT_TRUE(testing::stepUntilWindowSize(shell, {667, 375}));
  EXPECT_EQ(log.size(), 2u);

  page->removeFromSuperview();
  ui::TextMeasurer::install(nullptr);
}

}  // namespace
}  // namespace platform::render
