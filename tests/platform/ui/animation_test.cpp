// Model-first animations, completions on the clock, layer animations by key,
// and repeating run-loop timers that do not catch up under the toolkit.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/foundation/dispatch.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/progress_view.h"
#include "platform/ui/views/window.h"
#include "ui_test_support.h"

namespace platform::ui {
namespace {

// Every test starts with a 100 by 100 view inside a key, visible window. runUntilIdle lets the
// work from that setup finish first.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = Window::make({0, 0, 375, 667});
    view = View::make({0, 0, 100, 100});
    window->addSubview(view);
    window->makeKeyAndVisible();
    sim.runUntilIdle();
  }
  // The simulator is declared first, so it is built before window and view and destroyed after
  // them.
  Simulator sim{SimulatedDevice::iPhone8(), testing::anyOrientation()};
  Ref<Window> window;
  Ref<View> view;
};

TEST_F(AnimationTest, ValuesChangeAtOnceAndTheCompletionRunsAfterTheDuration) {
  std::vector<Point> centers;
  // The returned token is kept for the whole test so the observer stays registered. It records
  // every center that is set.
  auto observer = view->observeCenter([&](Point p) { centers.push_back(p); });
  int completions = 0;
  View::animateWithDuration(
      0.2,
      [&] {
        view->setAlpha(0);
        view->setCenter({200, 300});
        view->setHidden(true);
      },
      [&](bool finished) {
        EXPECT_TRUE(finished);
        ++completions;
      });
  EXPECT_EQ(view->alpha(), 0);
  EXPECT_EQ(view->center(), (Point{200, 300}));
  EXPECT_TRUE(view->isHidden());
  EXPECT_EQ(centers, (std::vector<Point>{{200, 300}})) << "observers see the new value at once";
  // The center change is carried by the frame animation, and hiding adds no animation of its own.
  ASSERT_EQ(view->runningAnimations().size(), 2u) << "alpha and frame, for the renderer";
  // 0.19 s is short of the 0.2 s duration. The next 0.01 s reaches it, and the completion runs
  // exactly once with finished true.
  sim.advance(0.19);
  EXPECT_EQ(completions, 0);
  sim.advance(0.01);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(view->runningAnimations().empty());
}

TEST_F(AnimationTest, DelayedAnimationSetsTheModelAtOnceAndCompletesAfterDelayPlusDuration) {
  auto bar = ProgressView::make({0, 0, 100, 2});
  window->addSubview(bar);
  // Starts an animated progress change up to 1.0 before the delayed animation is set up.
  bar->setProgress(1.0, true);
  bool done = false;
  View::animateWithDuration(
      0.3, 0.3, AnimationOptions::CurveEaseOut, [&] { bar->setAlpha(0); },
      [&](bool) {
        bar->setProgress(0, false);
        done = true;
      });
  EXPECT_EQ(bar->alpha(), 0);
  // Progress is changed only inside the completion, so it keeps its value of 1 until then.
  EXPECT_EQ(bar->progress(), 1.0);
  sim.advance(0.59);
  EXPECT_FALSE(done);
  sim.advance(0.01);
  EXPECT_TRUE(done);
  EXPECT_EQ(bar->progress(), 0);
}

TEST_F(AnimationTest, LayerAnimationsAreKeptByKeyWithoutSchedulerEvents) {
  // The number of deadlines before, so the check below shows that layer animations add none.
  const auto before = Scheduler::shared().pendingDeadlines();
  LayerAnimation spin;
  spin.keyPath = "transform.rotation.z";
  spin.fromValue = 0;
  spin.toValue = 2 * std::numbers::pi;
  spin.duration = 1.0;
  spin.cumulative = true;
  spin.repeatCount = 10000;
  // Together with repeatCount, this keeps the spin listed even after 10000 one-second repeats.
  spin.removedOnCompletion = false;
  view->layer().addAnimation(spin, "rotationAnimation");
  LayerAnimation stroke;
  stroke.keyPath = "strokeEnd";
  stroke.toValue = 1;
  stroke.duration = 0.75;
  view->layer().addAnimation(stroke, "strokeKey");
  // Adding layer animations leaves the scheduler's deadlines as they were.
  EXPECT_EQ(Scheduler::shared().pendingDeadlines(), before);
  EXPECT_EQ(view->transform(), Transform::identity()) << "no model change";
  ASSERT_NE(view->layer().animationForKey("rotationAnimation"), nullptr);
  EXPECT_EQ(view->layer().animationForKey("rotationAnimation")->repeatCount, 10000);
  // Keys are listed in the order the animations were added.
  EXPECT_EQ(view->layer().animationKeys(),
            (std::vector<std::string>{"rotationAnimation", "strokeKey"}));
  // 0.75 s reaches the stroke's duration. The stroke never sets removedOnCompletion, and it is
  // gone afterwards.
  sim.advance(0.75);
  EXPECT_EQ(view->layer().animationForKey("strokeKey"), nullptr) << "removed on completion";
  // 20000 s is past the 10000 one-second repeats, but the spin stays because it is not removed on
  // completion.
  sim.advance(20000);
  EXPECT_NE(view->layer().animationForKey("rotationAnimation"), nullptr) << "kept after its end";
  view->layer().removeAnimationForKey("rotationAnimation");
  EXPECT_TRUE(view->layer().animationKeys().empty());
}

TEST_F(AnimationTest, RepeatingRunLoopTimersDoNotCatchUpUnderTheToolkit) {
  // A countdown that also animates and relays out on each tick.
  auto label = Label::make({0, 0, 100, 20});
  window->addSubview(label);
  std::vector<double> ticks;
  // The start time, so each tick is recorded relative to the moment the timer was scheduled.
  const double start = Scheduler::shared().uptime();
  auto timer = RunLoopTimer::scheduled(1.0, true, Value("start"), [&](RunLoopTimer& t) {
    ticks.push_back(Scheduler::shared().uptime() - start);
    label->setText(std::to_string(ticks.size()));
    // Each tick also starts a half-second alpha animation, alternating 0.5 on odd ticks and 1 on
    // even ones.
    View::animateWithDuration(0.5, [&] { label->setAlpha(ticks.size() % 2 ? 0.5 : 1); });
    // Invalidates the timer from inside its own callback on the fifth tick.
    if (ticks.size() == 5) t.invalidate();
  });
  sim.advance(2.5);
  // At 2.5 s only the ticks at 1 and 2 have fired.
  EXPECT_EQ(ticks, (std::vector<double>{1, 2}));
  // The main thread stalls for 3.2 s: the missed ticks fire once, late,
  // and the timer stays on its grid.
  Scheduler::shared().skip(3.2);
  sim.runUntilIdle();
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_NEAR(ticks[2], 5.7, 1e-9);
  // The next tick lands back on the grid at 6.0, only 0.3 s after the late one.
  sim.advance(1.0);
  ASSERT_EQ(ticks.size(), 4u);
  EXPECT_NEAR(ticks[3], 6.0, 1e-9);
  // Ticks at 7 and 8 bring the count to five, then the timer stops itself and the label shows "5".
  sim.advance(5);
  EXPECT_EQ(ticks.size(), 5u) << "invalidated inside its own callback";
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(label->text(), "5");
}

}  // namespace
}  // namespace platform::ui
