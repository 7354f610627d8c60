// The desktop shell in a real X display: a virtual one (Xvfb) that the test
// starts itself and stops afterwards.
#include "platform/render/desktop_shell.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/simulator/simulator.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/web/virtual_display.h"
#include "render_test_support.h"
#include "sdl_input_events.h"

namespace platform::render {
namespace {

using testing::push;
using testing::pushClick;
using testing::pushKey;
using testing::pushText;

TEST(DesktopShellTest, ShowsTheSampleScreenTakesATapAndTypingAndSavesAScreenshot) {
  // The X display has to be running before SDL is pointed at it. The variables set next give SDL
  // this display's name and the X11 video driver, with a dummy audio driver so no sound device is
  // needed.
  web::VirtualDisplay display;
  ASSERT_TRUE(display.start()) << "Xvfb did not start";
  ::setenv("DISPLAY", display.display().c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);

  // The measurer is installed for the whole process, so the test puts back a null one at its end.
  ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>());
  ui::sample::registerSampleFormScreen();
  ui::Simulator::Options options;
  // All orientations are allowed so that the F9 rotation later can turn the screen to landscape.
  options.supportedOrientations = ui::OrientationMask::All;
  ui::Simulator simulator(ui::SimulatedDevice::iPhone8(), options);
  auto host = std::make_shared<testing::SampleHost>();
  ASSERT_TRUE(simulator.launch(host));

  DesktopShellOptions shellOptions;
  shellOptions.screenshotDirectory = testing::artifactsDir() / "desktop-shell";
  // Emptying the directory first means the screenshot count and the name "screenshot-1.png"
  // checked below depend only on this run.
  std::filesystem::remove_all(shellOptions.screenshotDirectory);
  std::filesystem::create_directories(shellOptions.screenshotDirectory);
  DesktopShell shell(simulator, shellOptions);
  ASSERT_TRUE(shell.open()) << shell.error();
  EXPECT_EQ(shell.windowSize(), (ui::Size{375, 667})) << "sized like the device";
  ASSERT_TRUE(shell.step(0.1));

  auto& field = *host->form->portraitAccountTextField;
  // Converting to nullptr gives window coordinates. They can be used as click positions because
  // the window was just checked to be device-sized.
  const ui::Rect fieldRect = field.convertRect(field.bounds(), nullptr);
  pushClick(fieldRect.center());
  ASSERT_TRUE(shell.step(0.1));
  EXPECT_TRUE(field.isFirstResponder()) << "the click is a tap on the field";
  // Text events queued before one step arrive in order: "A" then "nn" gives "Ann".
  pushText("A");
  pushText("nn");
  ASSERT_TRUE(shell.step(0.1));
  EXPECT_EQ(field.text(), "Ann");
  // Backspace then "a" turns "Ann" into "An" and then "Ana". F12 in the same step saves the one
  // screenshot checked below.
  pushKey(SDLK_BACKSPACE);
  pushText("a");
  pushKey(SDLK_F12);
  ASSERT_TRUE(shell.step(0.1));
  EXPECT_EQ(field.text(), "Ana");
  ASSERT_EQ(shell.screenshots().size(), 1u);
  const auto shot = shell.screenshots().front();
  EXPECT_TRUE(std::filesystem::exists(shot));
  EXPECT_EQ(shot.filename(), "screenshot-1.png");

  pushKey(SDLK_F9);  // rotate: the window turns with the screen
  ASSERT_TRUE(shell.step(0.1));
  EXPECT_TRUE(testing::stepUntilWindowSize(shell, {667, 375}))
      << "now " << shell.windowSize().width;
  // The landscape layout uses accountTextField instead of its portrait twin, and focus has to
  // follow to it.
  EXPECT_TRUE(host->form->accountTextField->isFirstResponder()) << "focus handed to the twin";
  pushKey(SDLK_F12);
  ASSERT_TRUE(shell.step(0.1));
  EXPECT_EQ(shell.screenshots().size(), 2u);

  // Value-initialised so that every field other than the type is zero. Once step() sees this quit
  // event it returns false.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  EXPECT_FALSE(shell.step(0.1)) << "closing the window ends the shell";
  ui::TextMeasurer::install(nullptr);
}

}  // namespace
}  // namespace platform::render
