// One test entry per registered screen: loads it on two phones in both
// orientations, checks its bindings and what lies off screen, compares its
// tree with the golden dump, draws it in three languages and dismisses it
// through its own action (see tests/support/screen_harness.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_cases.h"
#include "tests/support/screen_harness.h"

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

}  // namespace
}  // namespace test_support
