// The Pango measurer's font warm-up: it runs later, off the main thread
// (the main queue only swaps the warmed font map in, in one task), changes
// no measurement, warms a font once, and outlives nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/locale.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/pango_text_measurer.h"

namespace platform::ui {
namespace {

AttributedString text(const std::string& string, const Font& font) {
  TextAttributes attributes;
  attributes.font = font;
  return AttributedString(string, attributes);
}

const std::vector<Font>& fonts() {
  static const std::vector<Font> list = {Font::systemFontOfSize(14), Font::boldSystemFontOfSize(16),
                                         *Font::fontWithName("PingFangSC-Regular", 12)};
  return list;
}

const std::vector<std::string>& samples() {
  static const std::vector<std::string> list = {
      "Log in", "Forgot password?", "\u8d26\u53f7\u767b\u5f55", "Mixed \u6e38\u5ba2 42"};
  return list;
}

class PangoWarmUpTest : public ::testing::Test {
 protected:
  void SetUp() override { Locale::setOverride("en_US", {"en-US", "zh-Hans-CN"}); }
  void TearDown() override {
    scheduler.setRecordsMainTaskDurations(false);
    scheduler.resetMainTaskStats();
    Locale::clearOverride();
  }
  // Lets the warm-up's global-queue pass and its main-queue task run.
  void finishWarmUp() { scheduler.advance(2.0); }
  std::size_t mainTasks() const { return scheduler.mainTaskStats().count; }

  Scheduler& scheduler = Scheduler::shared();
};

// Each font's samples measured by a measurer that was never warmed up.
std::vector<Size> coldMeasurements() {
  PangoTextMeasurer measurer;
  std::vector<Size> sizes;
  for (const Font& font : fonts()) {
    for (const std::string& sample : samples()) {
      sizes.push_back(measurer.measure(text(sample, font), 300));
    }
  }
  return sizes;
}

TEST_F(PangoWarmUpTest, RunsLaterOffTheMainThreadAndChangesNoMeasurement) {
  const std::vector<Size> cold = coldMeasurements();
  PangoTextMeasurer measurer;
  scheduler.setRecordsMainTaskDurations(true);
  measurer.warmUp(fonts());
  EXPECT_EQ(mainTasks(), 0u);  // nothing runs inside the call
  EXPECT_EQ(measurer.warmedFonts(), 0u);
  // A measurement while the warm-up is under way is the same as without it.
  EXPECT_EQ(measurer.measure(text(samples()[0], fonts()[0]), 300), cold[0]);
  finishWarmUp();
  // The main queue ran one task: the warmed font map swapped in.
  EXPECT_EQ(mainTasks(), 1u);
  EXPECT_EQ(measurer.warmedFonts(), fonts().size());
  measurer.clearCache();  // measured again, in the warmed font map
  std::size_t at = 0;
  for (const Font& font : fonts()) {
    for (const std::string& sample : samples()) {
      EXPECT_EQ(measurer.measure(text(sample, font), 300), cold[at]) << font.describe() << sample;
      ++at;
    }
  }
}

TEST_F(PangoWarmUpTest, WarmsEachFontOnceAndKeepsTheFontsWarmedBefore) {
  PangoTextMeasurer measurer;
  measurer.warmUp(fonts());
  finishWarmUp();
  scheduler.setRecordsMainTaskDurations(true);
  measurer.warmUp(fonts());
  measurer.warmUp({fonts()[1], fonts()[1]});
  finishWarmUp();
  EXPECT_EQ(mainTasks(), 0u);
  EXPECT_EQ(measurer.warmedFonts(), fonts().size());
  // A font not seen before: a new font map, with the earlier fonts too.
  measurer.warmUp({Font::systemFontOfSize(21)});
  finishWarmUp();
  EXPECT_EQ(mainTasks(), 1u);
  EXPECT_EQ(measurer.warmedFonts(), fonts().size() + 1);
}

// Characters are warmed up like a new font: later, in a new font map with
// every font, in one main-queue task; only characters not asked for before
// start one, and none starts before a font has been asked for.
TEST_F(PangoWarmUpTest, CharactersAreWarmedUpOnceEachInEveryFontAndChangeNoMeasurement) {
  const std::vector<Size> cold = coldMeasurements();
  PangoTextMeasurer measurer;
  scheduler.setRecordsMainTaskDurations(true);
  measurer.warmUpCharacters("\u6e38\u5ba2");
  finishWarmUp();
  EXPECT_EQ(mainTasks(), 0u);  // no font yet
  measurer.warmUp(fonts());
  finishWarmUp();
  EXPECT_EQ(mainTasks(), 1u);
  measurer.warmUpCharacters("\u8d26\u53f7\n\u8d26\u2026");
  EXPECT_EQ(mainTasks(), 1u);  // nothing runs inside the call
  finishWarmUp();
  EXPECT_EQ(mainTasks(), 2u);
  EXPECT_EQ(measurer.warmedFonts(), fonts().size());
  measurer.warmUpCharacters("\u6e38\u53f7\u2026");  // all asked for before
  finishWarmUp();
  EXPECT_EQ(mainTasks(), 2u);
  std::size_t at = 0;
  for (const Font& font : fonts()) {
    for (const std::string& sample : samples()) {
      EXPECT_EQ(measurer.measure(text(sample, font), 300), cold[at]) << font.describe() << sample;
      ++at;
    }
  }
}

TEST_F(PangoWarmUpTest, TwoWarmUpsUnderWayEndWithTheLaterOnesFontMap) {
  PangoTextMeasurer measurer;
  measurer.warmUp({fonts()[0]});
  measurer.warmUp({fonts()[1], fonts()[2]});
  finishWarmUp();
  // Whichever finished first, the map in use holds all three fonts.
  EXPECT_EQ(measurer.warmedFonts(), 3u);
}

TEST_F(PangoWarmUpTest, AMeasurerGoneBeforeItsWarmUpEndsIsLeftAlone) {
  auto measurer = std::make_unique<PangoTextMeasurer>();
  measurer->warmUp(fonts());
  measurer.reset();
  finishWarmUp();
  PangoTextMeasurer another;
  another.warmUp(fonts());
  scheduler.advance(0.001);  // part-way
  EXPECT_GT(another.measure(text("Log in", fonts()[0]), 300).width, 0);
  finishWarmUp();
  EXPECT_EQ(another.warmedFonts(), fonts().size());
}

}  // namespace
}  // namespace platform::ui
