// The desktop shell in a real X display: a virtual one (Xvfb) that the test
// starts itself and stops afterwards. Skipped where Xvfb is not installed.
#include "platform/render/desktop_shell.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/ui/pango_text_measurer.h"
#include "platform/ui/simulator.h"
#include "platform/ui/text_measurer.h"
#include "render_test_support.h"

namespace platform::render {
namespace {

std::optional<std::string> findXvfb() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/Xvfb";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// An Xvfb server on a display number it picks itself; stopped (by its
// process id) when this object goes.
class VirtualDisplay {
 public:
  bool start(const std::string& xvfb) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
              "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

void push(SDL_Event event) {
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushClick(ui::Point p) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = static_cast<int>(p.x);
  e.button.y = static_cast<int>(p.y);
  push(e);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  push(e);
}

void pushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
  push(e);
}

void pushKey(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  push(e);
}

TEST(DesktopShellTest, ShowsTheSampleScreenTakesATapAndTypingAndSavesAScreenshot) {
  const auto xvfb = findXvfb();
  if (!xvfb) GTEST_SKIP() << "Xvfb is not installed";
  VirtualDisplay display;
  ASSERT_TRUE(display.start(*xvfb)) << "Xvfb did not start";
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

  DesktopShellOptions shellOptions;
  shellOptions.screenshotDirectory = testing::artifactsDir() / "desktop-shell";
  std::filesystem::remove_all(shellOptions.screenshotDirectory);
  std::filesystem::create_directories(shellOptions.screenshotDirectory);
  DesktopShell shell(simulator, shellOptions);
  ASSERT_TRUE(shell.open()) << shell.error();
  EXPECT_EQ(shell.windowSize(), (ui::Size{375, 667})) << "sized like the device";
  ASSERT_TRUE(shell.step(0.1));

  auto& field = *host->form->portraitAccountTextField;
  const ui::Rect fieldRect = field.convertRect(field.bounds(), nullptr);
  pushClick(fieldRect.center());
  ASSERT_TRUE(shell.step(0.1));
  EXPECT_TRUE(field.isFirstResponder()) << "the click is a tap on the field";
  pushText("A");
  pushText("nn");
  ASSERT_TRUE(shell.step(0.1));
  EXPECT_EQ(field.text(), "Ann");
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
  EXPECT_EQ(shell.windowSize(), (ui::Size{667, 375}));
  EXPECT_TRUE(host->form->accountTextField->isFirstResponder()) << "focus handed to the twin";
  pushKey(SDLK_F12);
  ASSERT_TRUE(shell.step(0.1));
  EXPECT_EQ(shell.screenshots().size(), 2u);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  EXPECT_FALSE(shell.step(0.1)) << "closing the window ends the shell";
  ui::TextMeasurer::install(nullptr);
}

}  // namespace
}  // namespace platform::render
