// The facade's orientation answer for a window: the first question turns
// on the SDK's own orientation setting; while an SDK screen is shown the
// setting decides (2 portrait, 1 both landscapes), otherwise the project's
// mask answers.
#include <gtest/gtest.h>

#include "platform/app/application.h"
#include "platform/foundation/log.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/include/virnel_login_kit.h"

namespace sdk {
namespace {

struct OrientationCase {
  const char* what;
  bool window;
  bool sdkScreenShown;
  long long setting;
  long long expected;
};

class OrientationAnswerTest : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(OrientationAnswerTest, AnswersTheMaskAndRemembersTheQuestion) {
  const OrientationCase& c = GetParam();
  auto& product = OrvelProduct::sharedInstance();
  product.setProjectInterfaceOrientation(30);
  product.setInterfaceOrientation(c.setting);
  product.setHasShowLogin(c.sdkScreenShown);
  product.setHasCallSupportedInterfaceOrientations(false);
  // The facade only tells a window from none; any non-null pointer will do.
  const auto* window = c.window ? reinterpret_cast<const platform::ui::Window*>(&product) : nullptr;
  platform::LogCapture log;
  EXPECT_EQ(VirnelLoginKit::application(platform::Application::shared(), window), c.expected)
      << c.what;
  EXPECT_TRUE(product.hasCallSupportedInterfaceOrientations());
  EXPECT_EQ(log.contains("supportedInterfaceOrientationsForWindow="), c.expected == 24) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, OrientationAnswerTest,
                         ::testing::Values(OrientationCase{"no SDK screen", true, false, 1, 30},
                                           OrientationCase{"no window", false, true, 1, 30},
                                           OrientationCase{"portrait setting", true, true, 2, 2},
                                           OrientationCase{"landscape setting", true, true, 1, 24},
                                           OrientationCase{"no setting", true, true, 0, 30}));

}  // namespace
}  // namespace sdk
