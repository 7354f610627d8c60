// One test entry per registered screen: loads it on two phones in both
// orientations, checks its bindings and what lies off screen, compares its
// tree with the golden dump, draws it in three languages and dismisses it
// through its own action (see tests/support/screen_harness.h). A second
// entry per screen lays it out with the real fonts in every shipped language
// and checks that every text shows whole (tests/support/screen_text_check.h).
// One more entry checks that every screen the SDK registers has its case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/navigation/screen_registry.h"
#include "screen_cases.h"
#include "sdk/account_screens/account_screens.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/user_center/user_center_screens.h"
#include "tests/support/screen_harness.h"
#include "tests/support/screen_text_check.h"

namespace test_support {
namespace {

std::vector<std::string> screenNames() {
  registerAllScreenCases();
  std::vector<std::string> names;
  for (const auto& c : registeredScreenCases()) names.push_back(c.controllerClass);
  return names;
}

class ScreenHarnessTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ScreenHarnessTest, LoadsChecksDumpsDrawsAndDismisses) {
  registerAllScreenCases();
  const ScreenCase* screenCase = findScreenCase(GetParam());
  ASSERT_NE(screenCase, nullptr);
  runScreenHarness(*screenCase);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenHarnessTest, ::testing::ValuesIn(screenNames()),
                         [](const auto& info) { return info.param; });

class ScreenTextsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ScreenTextsTest, EveryTextShowsWholeInEveryShippedLanguage) {
  registerAllScreenCases();
  const ScreenCase* screenCase = findScreenCase(GetParam());
  ASSERT_NE(screenCase, nullptr);
  runScreenTextsCheck(*screenCase);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenTextsTest, ::testing::ValuesIn(screenNames()),
                         [](const auto& info) { return info.param; });

// Every screen of the SDK's registration (its maker and its interface) and
// every interface the cases register is in the harness.
TEST(ScreenHarnessCoverage, EveryRegisteredScreenHasACase) {
  registerAllScreenCases();
  sdk::registerAccountScreens();
  sdk::registerUserCenterScreens();
  const std::vector<std::string> makers = sdk::SdkScreens::shared().names();
  EXPECT_GE(makers.size(), 16u);
  for (const std::string& name : makers) {
    EXPECT_NE(findScreenCase(name), nullptr) << name << " is registered but has no harness case";
  }
  for (const std::string& name : platform::ui::ScreenRegistry::shared().names()) {
    EXPECT_NE(findScreenCase(name), nullptr) << name << " is registered but has no harness case";
  }
}

}  // namespace
}  // namespace test_support
