// The Pango measurer's font warm-up: it runs later, in short main-queue
// tasks (after a global-queue pass through a font map of its own), changes
// no measurement, warms a font once, and outlives nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/locale.h"
#include "platform/ui/attributed_string.h"
#include "platform/ui/pango_text_measurer.h"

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
  // Lets the warm-up's global-queue pass and its main-queue tasks run.
  void finishWarmUp() { scheduler.advance(2.0); }

  Scheduler& scheduler = Scheduler::shared();
};

TEST_F(PangoWarmUpTest, RunsLaterInShortTasksAndChangesNoMeasurement) {
  std::vector<Size> cold;
  {
    PangoTextMeasurer measurer;
    for (const Font& font : fonts()) {
      for (const std::string& sample : samples()) {
        cold.push_back(measurer.measure(text(sample, font), 300));
      }
    }
  }
  PangoTextMeasurer measurer;
  scheduler.setRecordsMainTaskDurations(true);
  measurer.warmUp(fonts());
  EXPECT_EQ(scheduler.mainTaskStats().count, 0u);  // nothing runs inside the call
  // A measurement while the warm-up is under way is the same as without it.
  EXPECT_EQ(measurer.measure(text(samples()[0], fonts()[0]), 300), cold[0]);
  finishWarmUp();
  // At least a task per piece of each font: no single task warms a font whole.
  EXPECT_GE(scheduler.mainTaskStats().count, 3 * fonts().size());
  std::size_t at = 0;
  for (const Font& font : fonts()) {
    for (const std::string& sample : samples()) {
      EXPECT_EQ(measurer.measure(text(sample, font), 300), cold[at]) << font.describe() << sample;
      ++at;
    }
  }
}

TEST_F(PangoWarmUpTest, WarmsEachFontOnce) {
  PangoTextMeasurer measurer;
  measurer.warmUp(fonts());
  finishWarmUp();
  scheduler.setRecordsMainTaskDurations(true);
  measurer.warmUp(fonts());
  measurer.warmUp({fonts()[1], fonts()[1]});
  finishWarmUp();
  EXPECT_EQ(scheduler.mainTaskStats().count, 0u);
  // A font not seen before is warmed.
  measurer.warmUp({Font::systemFontOfSize(21)});
  finishWarmUp();
  EXPECT_GT(scheduler.mainTaskStats().count, 0u);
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
}

}  // namespace
}  // namespace platform::ui
