// A countdown on one button's title, on the manual clock: the texts from
// "<n>s" to "1s", touches during and after, the completion with the cleared
// timer, a replaced or stopped countdown, and a button that goes away.
#include "sdk/ui/button_countdown.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/ui/views/button.h"

namespace sdk {
namespace {

using platform::Scheduler;
using platform::ui::Button;

class ButtonCountdownTest : public ::testing::Test {
 protected:
  // Advances one second at a time and records the title after each step.
  std::vector<std::string> titlesOver(int seconds) {
    std::vector<std::string> titles;
    clock.settle();
    titles.push_back(button->currentTitle());
    for (int i = 0; i < seconds; ++i) {
      clock.advance(1);
      titles.push_back(button->currentTitle());
    }
    return titles;
  }

  Scheduler& clock = Scheduler::shared();
  std::shared_ptr<Button> button = std::make_shared<Button>();
};

TEST_F(ButtonCountdownTest, CountsDownOnTheTitleThenCompletesWithTheTimerCleared) {
  int completions = 0;
  bool timerWasNull = false;
  ButtonCountdown::showCountdown(
      button, 3, [&](const std::shared_ptr<Button>& b, const ButtonCountdown::Timer& t) {
        ++completions;
        timerWasNull = t == nullptr;
        EXPECT_EQ(b, button);
      });
  EXPECT_FALSE(button->isUserInteractionEnabled());
  EXPECT_NE(ButtonCountdown::timer(*button), nullptr);
  EXPECT_EQ(titlesOver(4), (std::vector<std::string>{"3s", "2s", "1s", "1s", "1s"}));
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(timerWasNull);
  EXPECT_EQ(ButtonCountdown::timer(*button), nullptr);
  EXPECT_TRUE(button->isUserInteractionEnabled());
}

TEST_F(ButtonCountdownTest, EnableKeepsTouchesOnWhileCounting) {
  ButtonCountdown::showCountdown(button, 2, true, nullptr);
  clock.settle();
  EXPECT_TRUE(button->isUserInteractionEnabled());
  EXPECT_EQ(button->currentTitle(), "2s");
}

TEST_F(ButtonCountdownTest, InvalidateStopsTheTitleAndTurnsTouchesOn) {
  int completions = 0;
  ButtonCountdown::showCountdown(button, 60, [&](auto&, auto&) { ++completions; });
  clock.advance(2.5);  // 60s, 59s, 58s
  const auto running = ButtonCountdown::timer(*button);
  ButtonCountdown::invalidateCountdown(button);
  EXPECT_TRUE(running->isCancelled());
  EXPECT_TRUE(button->isUserInteractionEnabled());
  clock.advance(70);
  EXPECT_EQ(button->currentTitle(), "58s");
  EXPECT_EQ(completions, 0);
}

TEST_F(ButtonCountdownTest, ANewCountdownReplacesTheEarlierOne) {
  int firstCompletions = 0;
  ButtonCountdown::showCountdown(button, 60, [&](auto&, auto&) { ++firstCompletions; });
  clock.advance(1.5);
  const auto first = ButtonCountdown::timer(*button);
  ButtonCountdown::showCountdown(button, 2, nullptr);
  EXPECT_TRUE(first->isCancelled());
  EXPECT_EQ(titlesOver(3), (std::vector<std::string>{"2s", "1s", "1s", "1s"}));
  EXPECT_EQ(firstCompletions, 0);
}

TEST_F(ButtonCountdownTest, AButtonThatGoesAwayEndsItsCountdown) {
  ButtonCountdown::showCountdown(button, 60, nullptr);
  clock.advance(1.5);
  const auto running = ButtonCountdown::timer(*button);
  button.reset();
  clock.advance(1);  // the next tick finds no button and stops the timer
  EXPECT_TRUE(running->isCancelled());
  clock.advance(70);
}

}  // namespace
}  // namespace sdk
