// The screens' fonts are handed to the installed text measurer once the app
// has launched (the next main-queue task), not inside the launch itself.
#include "sdk/ui/screen_font_warm_up.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/ui/text/fixed_text_measurer.h"
#include "platform/ui/text/text_measurer.h"

namespace sdk {
namespace {

namespace ui = platform::ui;

class RecordingMeasurer : public ui::FixedTextMeasurer {
 public:
  void warmUp(const std::vector<ui::Font>& fonts) override { asked.push_back(fonts); }
  std::vector<std::vector<ui::Font>> asked;
};

TEST(ScreenFontWarmUpTest, HandsTheScreensFontsToTheMeasurerAfterLaunch) {
  auto measurer = std::make_shared<RecordingMeasurer>();
  screen_fonts::warmUpAfterLaunch();
  // Installed after the call, as an app may do in its launch: the measurer
  // in place when the task runs is the one asked.
  ui::TextMeasurer::install(measurer);
  EXPECT_TRUE(measurer->asked.empty());
  platform::Scheduler::shared().drainMain();
  ASSERT_EQ(measurer->asked.size(), 1u);
  EXPECT_EQ(measurer->asked[0], screen_fonts::screenFonts());
  ui::TextMeasurer::install(nullptr);
}

TEST(ScreenFontWarmUpTest, TheListHoldsTheFormsFontsOnceEach) {
  const std::vector<ui::Font> fonts = screen_fonts::screenFonts();
  const auto has = [&](const ui::Font& font) {
    return std::count(fonts.begin(), fonts.end(), font) == 1;
  };
  EXPECT_TRUE(has(ui::Font::systemFontOfSize(14)));
  EXPECT_TRUE(has(ui::Font::boldSystemFontOfSize(16)));
  EXPECT_TRUE(has(*ui::Font::fontWithName("PingFangSC-Regular", 14)));
  for (const ui::Font& font : fonts) EXPECT_TRUE(has(font)) << font.describe();
}

}  // namespace
}  // namespace sdk
