// The forgot-password steps in each of the thirteen languages: every text
// they show has an entry in every table, and, measured with Pango (what the
// renderer draws with), every label of both steps fits its frame, the
// send-code view's texts and the error lines included; the card stays on a
// landscape 4.7-inch screen with both error lines open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "account_screen_fixture.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "sdk/account_screens/bind_account_second_view_controller.h"
#include "sdk/account_screens/bind_account_view_controller.h"

namespace sdk::account_test {
namespace {

// Half a point of slack, so only overflows above 0.5 count as cut. For example, a label needing
// 120.4 in a 120-wide frame passes, while one needing 120.6 fails.
constexpr double kTolerance = 0.5;

// Each code becomes one instance of ForgotPasswordTextFitTest through INSTANTIATE_TEST_SUITE_P.
// There are thirteen, matching the table count EveryTextIsInEveryTable expects.
const char* const kLanguages[] = {"en", "zh-Hans", "zh-Hant", "th", "id", "vi", "ru",
                                  "de", "fr",      "tr",      "ar", "ko", "ja"};

// Every fixed text of the two steps (English keys of the tables).
const char* const kTexts[] = {
    "Forgot Password",
    "Enter email address...",
    "Next",
    "Please use the correct email format!",
    "This email is not registered with Velmora yet! Let's try another one!",
    "Tap \"Send Code\" to send a verification code. Check your email inbox including your spam "
    "folder.",
    "Please enter password...",
    "Verification Code...",
    "Send Code",
    "Resend",
    "Create a password for your next login.",
    "Submit",
    "Alas! Your verification code is incorrect. Let's try again!",
    "Psst... Your password must be at least 6 characters!",
    "Successfully!",
    "Loading...",
    "Message",
    "OK",
    "Please login again!",
};

// Reads every .plist in the bundle directory as a dictionary and checks that each key of kTexts
// maps to a non-empty string. SDK_SOURCE_DIR must be set, or the test stops at once.
TEST(ForgotPasswordTextsTest, EveryTextIsInEveryTable) {
  const char* source = std::getenv("SDK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const auto bundle = std::filesystem::path(source) / "resources" / "KQBundle.bundle";
  int tables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(bundle)) {
    // ColorStyle sits in the same directory but is skipped, so it is neither counted as a table
    // nor checked for texts.
    if (entry.path().extension() != ".plist" || entry.path().stem() == "ColorStyle") continue;
    ++tables;
    const auto table = platform::plist::readFile(entry.path());
    ASSERT_TRUE(table && table->asDictionary()) << entry.path();
    for (const char* key : kTexts) {
      const platform::Value* text = table->asDictionary()->get(key);
      // EXPECT rather than ASSERT, so one run reports every missing key in every table instead of
      // stopping at the first.
      EXPECT_TRUE(text && text->asString() && !text->asString()->empty())
          << entry.path().filename() << " lacks \"" << key << "\"";
    }
  }
  // One table per language, so an extra or missing plist fails here even if every present table is
  // complete.
  EXPECT_EQ(tables, 13);
}

// The labels under `view` whose text needs more room than their frame.
void findCutTexts(const ui::View& view, std::vector<std::string>& problems) {
  // Returning before the recursion skips a hidden view together with its whole subtree, so a
  // closed error line is never measured.
  if (view.isHidden()) return;
  if (auto* label = dynamic_cast<const ui::Label*>(&view); label && !label->text().empty()) {
    const ui::Rect frame = label->frame();
    // One-line labels are measured unbounded to get their natural width. Wrapping labels are
    // measured at the frame's width with height left free, so the line count decides the height.
    const ui::Size needed = label->numberOfLines() == 1 ? label->sizeThatFits({})
                                                        : label->sizeThatFits({frame.width(), 0});
    // For example, needed 100×41 in a 100×40.3 frame gives 41 > 40.8, so the label is reported.
    if (needed.width > frame.width() + kTolerance || needed.height > frame.height() + kTolerance) {
      problems.push_back(label->outletName() + " \"" + label->text() + "\" needs " +
                         ui::describe(needed) + " in " + ui::describe(frame.size));
    }
  }
  for (const auto& child : view.subviews()) findCutTexts(*child, problems);
}

// The parameter is a language code from kLanguages.
class ForgotPasswordTextFitTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // Installed before launch and layout, so every sizeThatFits below measures with Pango.
    // TearDown uninstalls it again.
    ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>());
    installResources();
    OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
    ASSERT_TRUE(sim.launch(game));
    sim.runUntilIdle();
    // Set after launch and before registering and making any screen, so the screens are built
    // while this language is current.
    LocalizedLanguage::sharedInstance().setCurrentLang(GetParam());
    registerAccountScreens();
  }
  void TearDown() override { ui::TextMeasurer::install(nullptr); }

  template <class T>
  std::shared_ptr<T> show(const std::string& name, const std::string& text = "") {
    OrvelsWindow::sharedInstance().dissmissWindow();
    ScreenRequest request;
    request.text = text;
    auto screen = std::dynamic_pointer_cast<T>(SdkScreens::shared().make(name, request));
    OrvelsWindow::sharedInstance().showWithRootViewController(screen);
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
    return screen;
  }

  void check(ui::ViewController& screen, const std::string& where) {
    // Running idle first applies layout from the last text change before labels are measured. Each
    // cut label becomes its own failure, prefixed with `where`.
    sim.runUntilIdle();
    std::vector<std::string> problems;
    findCutTexts(screen.view(), problems);
    for (const auto& problem : problems) ADD_FAILURE() << where << ": " << problem;
  }

  // Looks the English key up in the current language's table, so injected error texts are in the
  // language under test.
  static std::string tr(const char* key) { return LocalizedLanguage::langagelocalSr(key); }

  // The simulated device allows all orientations, which the landscape test needs to rotate.
  ui::Simulator sim{ui::SimulatedDevice::iPhone8(), [] {
                      ui::Simulator::Options options;
                      options.supportedOrientations = ui::OrientationMask::All;
                      return options;
                    }()};
  std::shared_ptr<test_support::GameStandIn> game = std::make_shared<test_support::GameStandIn>();
};

TEST_P(ForgotPasswordTextFitTest, StepOneFits) {
  auto step1 = show<BindAccountViewController>("BindAccountViewController");
  check(*step1, "empty");
  // Runs the next action with an address that gives the error line checked as "format error".
  step1->accountTextField->setText("a@bc");
  step1->action("actionOnNextBtn:")(nullptr);
  check(*step1, "format error");
  // The not-registered text is put in the error label directly, so the longer error line is
  // measured without a server reply.
  step1->errorLabel->setText(
      tr("This email is not registered with Velmora yet! Let's try another one!"));
  check(*step1, "not registered");
}

TEST_P(ForgotPasswordTextFitTest, StepTwoFitsWithBothErrorsAndACountdown) {
  auto step2 =
      show<BindAccountSecondViewController>("BindAccountSecondViewController", "a@example.com");
  check(*step2, "idle");
  // Feeds the countdown handler a "60s" notification, so the send-code button shows a countdown
  // text while measured.
  step2->countingConfigCodeLabel(platform::Notification{"", platform::Value("60s"), {}});
  step2->action("actionOnSureBtn:")(nullptr);  // an empty code
  // Together with the empty-code submit above, this opens both error lines at once.
  step2->errorLabel->setText(tr("Psst... Your password must be at least 6 characters!"));
  check(*step2, "counting, both error lines open");
}

TEST_P(ForgotPasswordTextFitTest, TheCardStaysOnALandscapeScreen) {
  // Rotated before the screen is made, so the card is first laid out in landscape.
  sim.setDeviceOrientation(ui::DeviceOrientation::LandscapeLeft, true);
  sim.runUntilIdle();
  auto step2 =
      show<BindAccountSecondViewController>("BindAccountSecondViewController", "a@example.com");
  step2->action("actionOnSureBtn:")(nullptr);
  step2->errorLabel->setText(tr("Psst... Your password must be at least 6 characters!"));
  sim.runUntilIdle();
  // Both frames are converted into the screen view's coordinates. Submit's bottom must lie within
  // the view's height, and the title's top at or below zero.
  const ui::Rect submit = step2->sureBtn->convertRect(step2->sureBtn->bounds(), &step2->view());
  EXPECT_LE(submit.maxY(), step2->view().bounds().height()) << ui::describe(submit);
  const ui::Rect title =
      step2->titleLabel->convertRect(step2->titleLabel->bounds(), &step2->view());
  EXPECT_GE(title.minY(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, ForgotPasswordTextFitTest, ::testing::ValuesIn(kLanguages));

}  // namespace
}  // namespace sdk::account_test
