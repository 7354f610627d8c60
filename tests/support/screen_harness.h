// The screen harness: every screen is loaded, checked, dumped, drawn and
// dismissed the same way, from one registration.
//
// A screen joins with registerScreenCase() (its folder's test registration
// function); the harness program runs one test entry per registered case.
// Each entry shows the screen on a 4.7-inch phone and a notch phone, in
// portrait and in landscape, and for each showing:
//   - checks that every outlet and action of the interface resolved;
//   - checks that no visible, unclipped view lies outside the screen (the
//     case names the views allowed to, such as a half-hidden floating
//     button);
//   - compares a text dump of the window tree, laid out with the fixed text
//     measurer so fonts cannot change it, with the golden file
//     tests/fixtures/screens/<ControllerClass>-<W>x<H>.txt (a missing golden
//     fails; UPDATE_SCREEN_GOLDENS=1 writes them: review the difference);
//   - draws it with the real fonts into
//     <build>/artifacts/screens/<ControllerClass>-<language>-<W>x<H>.png, in
//     English and Chinese, and in Arabic on the 4.7-inch phone in portrait;
//   - fires the screen's own dismissing action and checks that the screen
//     is released (AddressSanitizer watches the handler run to its end).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/simulator/simulator.h"
#include "tests/support/game_stand_in.h"

namespace test_support {

// One showing of a screen: the phone, its orientation and the language.
class ScreenStage {
 public:
  ScreenStage(platform::ui::SimulatedDevice device, platform::ui::InterfaceOrientation orientation,
              std::string language);
  ~ScreenStage();
  ScreenStage(const ScreenStage&) = delete;
  ScreenStage& operator=(const ScreenStage&) = delete;

  platform::ui::Simulator& sim() { return *sim_; }
  GameStandIn& game() { return *game_; }
  // "en", "zh-Hans-CN" or "ar".
  const std::string& language() const { return language_; }
  // "375x667": the screen's size in points as the interface stands.
  std::string sizeName() const;

 private:
  std::string language_;
  std::shared_ptr<GameStandIn> game_;
  std::unique_ptr<platform::ui::Simulator> sim_;
};

struct ScreenCase {
  // The controller's class name; names the test entry, goldens and PNGs.
  std::string controllerClass;
  // State the screen starts from (scripted replies, a session ...), set up
  // before the screen is made. Optional.
  std::function<void(ScreenStage&)> prepare;
  // Makes the screen.
  std::function<std::shared_ptr<platform::ui::ViewController>(ScreenStage&)> make;
  // Shows it. Default: as the root of the game's window.
  std::function<void(ScreenStage&, const std::shared_ptr<platform::ui::ViewController>&)> present;
  // Once shown: waits until the screen shows what it is about (a page that
  // loads in the web engine); false when it never did. Optional.
  std::function<bool(ScreenStage&, const std::shared_ptr<platform::ui::ViewController>&)>
      waitUntilReady;
  // The texts' language ("en", "zh-Hans-CN", "ar"), set before the screen is
  // made. Default: the system's preferred language only.
  std::function<void(const std::string& language)> useLanguage;
  // The screen's own action that dismisses it ("actionOnCloseBtn:"); empty
  // when it has none.
  std::string dismissAction;
  // Outlet names of views that may lie partly outside the screen.
  std::vector<std::string> offScreenAllowed;
};

// The phones and orientations every screen is shown in: a 4.7-inch phone
// and a notch phone, each in portrait and in landscape.
struct Showing {
  platform::ui::SimulatedDevice device;
  platform::ui::InterfaceOrientation orientation;
};
std::vector<Showing> showings();

// <build>/artifacts/screens: where the harness draws its PNGs.
std::filesystem::path screenArtifactDir();

void registerScreenCase(ScreenCase screenCase);
const std::vector<ScreenCase>& registeredScreenCases();
const ScreenCase* findScreenCase(const std::string& controllerClass);

// Prepares, makes and shows the case's screen on a stage in the stage's
// language; null (and a failure) when it could not be made.
std::shared_ptr<platform::ui::ViewController> showScreenCase(const ScreenCase& screenCase,
                                                             ScreenStage& stage);

// Whether `view` or one of its ancestors has one of the `allowed` outlet
// names.
bool isAllowed(const platform::ui::View& view, const std::vector<std::string>& allowed);
// A view's outlet name, else its class name.
std::string describe(const platform::ui::View& view);

// Every check above for one case (GoogleTest failures on the way).
void runScreenHarness(const ScreenCase& screenCase);

// The problems of the visible views lying outside the screen (names and
// frames), with `allowed` outlet names (and their subtrees) left out.
std::vector<std::string> viewsOffScreen(const std::vector<std::string>& allowed);

}  // namespace test_support
