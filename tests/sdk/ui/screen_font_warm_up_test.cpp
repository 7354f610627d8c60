// The screens' fonts are handed to the installed text measurer once the app
// has launched (the next main-queue task), not inside the launch itself.
#include "sdk/ui/screen_font_warm_up.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/locale.h"
#include "platform/ui/text/fixed_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/ui/text/utf16.h"
#include "sdk/ui/localized_language.h"
#include "tests/sdk/ui/resource_bundle_fixture.h"

namespace sdk {
namespace {

namespace ui = platform::ui;

class RecordingMeasurer : public ui::FixedTextMeasurer {
 public:
  void warmUp(const std::vector<ui::Font>& fonts) override { asked.push_back(fonts); }
  void warmUpCharacters(std::string_view text) override { characters.emplace_back(text); }
  std::vector<std::vector<ui::Font>> asked;
  std::vector<std::string> characters;
};

// The shipped text tables, with Simplified Chinese the player's language
// (the table is read once per process, by whichever test comes first).
class ScreenFontWarmUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Scheduler::shared().advance(2.0);  // what an earlier test left queued
    ui_test::useShippedMainBundle();
    platform::Locale::setOverride("zh_CN", {"zh-Hans-CN"});
  }
  void TearDown() override {
    ui::TextMeasurer::install(nullptr);
    platform::Locale::clearOverride();
  }
};

TEST_F(ScreenFontWarmUpTest, HandsTheScreensFontsToTheMeasurerAfterLaunch) {
  auto measurer = std::make_shared<RecordingMeasurer>();
  screen_fonts::warmUpAfterLaunch();
  // Installed after the call, as an app may do in its launch: the measurer
  // in place when the task runs is the one asked.
  ui::TextMeasurer::install(measurer);
  EXPECT_TRUE(measurer->asked.empty());
  // The launch's next task, the table read off the main thread, and the
  // task that hands over the table's characters and the fonts.
  ASSERT_TRUE(platform::Scheduler::shared().settle());
  ASSERT_EQ(measurer->asked.size(), 1u);
  EXPECT_EQ(measurer->asked[0], screen_fonts::screenFonts());
  EXPECT_EQ(measurer->characters.size(), 1u);
}

// With the fonts, every character of the player's table (here the
// Simplified Chinese one) reaches the measurer, once each.
TEST_F(ScreenFontWarmUpTest, HandsTheTextTablesCharactersToTheMeasurerOnceEach) {
  auto measurer = std::make_shared<RecordingMeasurer>();
  ui::TextMeasurer::install(measurer);
  screen_fonts::warmUpAfterLaunch();
  ASSERT_TRUE(platform::Scheduler::shared().settle());
  EXPECT_EQ(measurer->asked.size(), 1u);
  ASSERT_EQ(measurer->characters.size(), 1u);
  const std::vector<char32_t> handed = ui::decodeUtf8(measurer->characters[0]);
  const std::set<char32_t> once(handed.begin(), handed.end());
  EXPECT_EQ(once.size(), handed.size());
  EXPECT_TRUE(once.contains(U'\u22ef'));  // the menu handle's title
  EXPECT_EQ(LocalizedLanguage::sharedInstance().currentTable(), "zh");
  const auto table = LocalizedLanguage::sharedInstance().langDic();
  ASSERT_TRUE(table);
  std::size_t missing = 0;
  for (const auto& [english, value] : *table) {
    std::string text = english;
    if (const std::string* translation = value.asString()) text += *translation;
    for (const char32_t character : ui::decodeUtf8(text))
      missing += once.contains(character) ? 0 : 1;
  }
  EXPECT_EQ(missing, 0u);
}

TEST_F(ScreenFontWarmUpTest, TheListHoldsTheFormsFontsOnceEach) {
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
