// Drives the sample screen built through the registry: typing, rotation with
// the focus handed over to the twin field, a tap on the button, and a text
// dump compared with the expected one (sample_form_expected_dump.txt; set
// UPDATE_EXPECTED_DUMPS=1 to rewrite it, then review the difference).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/window.h"
#include "sample_form_screen.h"
#include "tests/support/game_stand_in.h"
#include "ui_test_support.h"

namespace platform::ui {
namespace {

using sample::SampleFormViewController;
using testing::NotificationRecorder;

// The game stand-in whose window shows the sample form.
class HostDelegate : public test_support::GameStandIn {
 public:
  HostDelegate()
      : GameStandIn([this] {
          form = std::make_shared<SampleFormViewController>();
          return form;
        }) {}
  std::shared_ptr<SampleFormViewController> form;
};

std::filesystem::path expectedDumpPath() {
  const char* root = std::getenv("SDK_SOURCE_DIR");
  // SDK_SOURCE_DIR wins when it is set. Otherwise the directory of this source file, taken from
  // __FILE__, is used.
  const std::filesystem::path dir = root ? std::filesystem::path(root) / "tests/platform/ui"
                                         : std::filesystem::path(__FILE__).parent_path();
  return dir / "sample_form_expected_dump.txt";
}

class SampleFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registers the builder before launch, so the name the controller passes to ViewController can
    // be found.
    sample::registerSampleFormScreen();
    Simulator::Options options;
    // Supporting every orientation makes viewDidLoad install the rotation observer, which the
    // rotation test depends on.
    options.supportedOrientations = OrientationMask::All;
    sim = std::make_unique<Simulator>(SimulatedDevice::iPhone8(), options);
    host = std::make_shared<HostDelegate>();
    ASSERT_TRUE(sim->launch(host));
    // Not an owning pointer: host->form holds the controller.
    form = host->form.get();
  }
  std::unique_ptr<Simulator> sim;
  std::shared_ptr<HostDelegate> host;
  SampleFormViewController* form = nullptr;
};

TEST_F(SampleFormTest, BindsEveryOutletAndShowsThePortraitTree) {
  EXPECT_TRUE(form->interfaceProblems().empty());
  EXPECT_TRUE(form->unboundOutlets().empty());
  // The iPhone 8 starts in portrait at 375 x 667, so configUI shows the portrait tree and hides
  // the landscape one.
  EXPECT_TRUE(form->mainView->isHidden());
  EXPECT_FALSE(form->portraitMainView->isHidden());
  EXPECT_EQ(form->portraitAccountTextField->delegate().lock().get(),
            static_cast<TextFieldDelegate*>(form));
  EXPECT_FALSE(form->portraitSureBtn->isEnabled());
  // Constraint-placed: tip at 60, icon below it, the field 12 lower.
  EXPECT_EQ(form->portraitAccountTextField->frame(), Rect(16, 101, 343, 44)) << sim->dumpTree();
}

TEST_F(SampleFormTest, TypingRotationWithFocusHandOverButtonTapAndDump) {
  // Recording starts before the tap, so the first notification, from the tap itself, is counted.
  NotificationRecorder willShow({kKeyboardWillShowNotification});
  ASSERT_TRUE(sim->tap(*form->portraitAccountTextField));
  EXPECT_TRUE(form->portraitAccountTextField->isFirstResponder());
  EXPECT_TRUE(sim->type("Ann"));
  EXPECT_EQ(form->portraitAccountTextField->text(), "Ann");
  EXPECT_EQ(form->accountTextField->text(), "Ann") << "mirrored into the twin";
  EXPECT_TRUE(form->portraitSureBtn->isEnabled());

  sim->rotate(DeviceOrientation::LandscapeLeft);
  EXPECT_EQ(Screen::mainScreen().bounds(), Rect(0, 0, 667, 375));
  EXPECT_FALSE(form->mainView->isHidden());
  EXPECT_TRUE(form->portraitMainView->isHidden());
  EXPECT_TRUE(form->accountTextField->isFirstResponder()) << "focus handed to the twin";
  ASSERT_EQ(willShow.received().size(), 3u) << "tap, rotation, hand-over";
  // The third notification, from the hand-over, reports a 206-high keyboard along the bottom of
  // the 375-high landscape screen.
  EXPECT_EQ(willShow.endFrame(2), Rect(0, 375 - 206, 667, 206));

  EXPECT_TRUE(sim->type("a"));
  // The letter was typed into the landscape field, and mirroring carries it back to the portrait
  // field.
  EXPECT_EQ(form->portraitAccountTextField->text(), "Anna");

  ASSERT_TRUE(sim->tap(*form->sureBtn));
  EXPECT_EQ(form->submissions(), 1);
  EXPECT_FALSE(sim->keyboardShown());
  EXPECT_EQ(form->tipLabel->text(), "Hello, Anna.");
  EXPECT_EQ(form->errorImageTop->constant(), 8);
  // Tip top 20, one line of 17, the raised gap of 8, the 12-high icon, then the field's 12 gap:
  // 69.
  EXPECT_EQ(form->accountTextField->frame().minY(), 20 + 17 + 8 + 12 + 12)
      << "moved down by the constraint outlet";

  const std::string dump = sim->dumpTree(host->window());
  const auto path = expectedDumpPath();
  // The file is rewritten before it is read back, so an update run compares the dump with itself.
  if (std::getenv("UPDATE_EXPECTED_DUMPS")) {
    std::ofstream(path) << dump;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "missing " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(dump, expected.str());
}

TEST_F(SampleFormTest, FiftyCharacterCapAndTapOutsideEndsEditing) {
  ASSERT_TRUE(sim->tap(*form->portraitAccountTextField));
  EXPECT_TRUE(sim->type(std::string(50, 'x')));
  // The 51st character is refused by the delegate's cap, so the text stays at 50.
  EXPECT_FALSE(sim->type("y"));
  EXPECT_EQ(form->portraitAccountTextField->text().size(), 50u);
  // (5, 600) misses the portrait field (y 101 to 145), the button (y 165 to 209) and the close
  // button (x from 323), so the container's tap action runs.
  sim->tap(Point{5, 600});  // the root view's tap recogniser
  EXPECT_FALSE(sim->keyboardShown());
}

TEST_F(SampleFormTest, TheScreenGoesAwayCleanly) {
  std::weak_ptr<SampleFormViewController> weak = host->form;
  host->form.reset();
  host->root.reset();
  host->window()->setRootViewController(nullptr);
  EXPECT_TRUE(weak.expired());
  sim->rotate(DeviceOrientation::LandscapeLeft);  // its observer is gone
  sim->rotate(DeviceOrientation::Portrait);
}

}  // namespace
}  // namespace platform::ui
