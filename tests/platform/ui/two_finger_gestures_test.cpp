// Pinch and rotation recognisers driven as two fingers would: values since
// the start or the last reset, the states the actions see, a switched-off
// recogniser, and the delegate's say on running together.
#include "platform/ui/views/two_finger_gestures.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "platform/ui/views/view.h"

namespace platform::ui {
namespace {

using State = GestureRecognizerState;

// The action resets the scale to 1 after reading it, so each value is the ratio to the previous
// spread: 150/100 = 1.5 and 300/150 = 2. A spread of 0 is ignored, which gives 1. The end event
// also reports 1.
TEST(TwoFingerGesturesTest, PinchScaleFollowsTheSpreadSinceTheLastReset) {
  std::vector<double> seen;
  std::vector<State> states;
  auto pinch = std::make_shared<PinchGestureRecognizer>(nullptr, [&](GestureRecognizer& r) {
    auto& p = static_cast<PinchGestureRecognizer&>(r);
    seen.push_back(p.scale());
    states.push_back(p.state());
    p.setScale(1);  // apply, then reset
  });
  pinch->begin({100, 100}, 100);
  pinch->move({100, 100}, 150);
  pinch->move({100, 100}, 300);
  pinch->move({100, 100}, 0);  // fingers cannot meet: the spread stays
  // After ending, the state returns to Possible.
  pinch->end({100, 100});
  EXPECT_EQ(seen, (std::vector<double>{1, 1.5, 2, 1, 1}));
  EXPECT_EQ(states, (std::vector<State>{State::Began, State::Changed, State::Changed,
                                        State::Changed, State::Ended}));
  EXPECT_EQ(pinch->state(), State::Possible);
  EXPECT_EQ(pinch->className(), "UIPinchGestureRecognizer");
}

// With no reset, the scale is the current spread over the start spread: 40/80 = 0.5.
TEST(TwoFingerGesturesTest, PinchWithoutResetCountsFromTheStart) {
  auto pinch = std::make_shared<PinchGestureRecognizer>();
  pinch->begin({}, 80);
  pinch->move({}, 40);
  EXPECT_DOUBLE_EQ(pinch->scale(), 0.5);
  pinch->setScale(0);  // not a scale: ignored
  EXPECT_DOUBLE_EQ(pinch->scale(), 0.5);
  // setScale rebases the measurement. At 80 against a base of 40 the ratio is 2, and 2 × 2 = 4.
  pinch->setScale(2);
  pinch->move({}, 80);
  EXPECT_DOUBLE_EQ(pinch->scale(), 4);
}

// The rotation is in radians and is reset to 0 in each action. So begin reports 0, then +π/4, then
// 0.25 minus the previous angle.
TEST(TwoFingerGesturesTest, RotationCountsRadiansSinceTheLastReset) {
  std::vector<double> seen;
  auto rotation = std::make_shared<RotationGestureRecognizer>(nullptr, [&](GestureRecognizer& r) {
    auto& g = static_cast<RotationGestureRecognizer&>(r);
    seen.push_back(g.rotation());
    g.setRotation(0);
  });
  rotation->begin({50, 50}, 0.5);
  rotation->move({50, 50}, 0.5 + std::numbers::pi / 4);
  rotation->move({50, 50}, 0.25);
  // Cancelling runs a fourth action and returns the recogniser to Possible.
  rotation->cancel();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_DOUBLE_EQ(seen[0], 0);
  EXPECT_DOUBLE_EQ(seen[1], std::numbers::pi / 4);
  EXPECT_DOUBLE_EQ(seen[2], 0.25 - (0.5 + std::numbers::pi / 4));
  EXPECT_EQ(rotation->state(), State::Possible);
  EXPECT_EQ(rotation->className(), "UIRotationGestureRecognizer");
}

// When disabled, begin, move and end run no actions at all.
TEST(TwoFingerGesturesTest, SwitchedOffRecogniserRunsNoActions) {
  int actions = 0;
  auto pinch =
      std::make_shared<PinchGestureRecognizer>(nullptr, [&](GestureRecognizer&) { ++actions; });
  pinch->setEnabled(false);
  pinch->begin({}, 10);
  pinch->move({}, 20);
  pinch->end({});
  EXPECT_EQ(actions, 0);
}

// The centroid is given in window coordinates. The view's origin is at 100,200, so the point is at
// 10,20 in the view.
TEST(TwoFingerGesturesTest, CentroidIsTheLocation) {
  auto view = View::make({100, 200, 50, 50});
  auto rotation = std::make_shared<RotationGestureRecognizer>();
  view->addGestureRecognizer(rotation);
  rotation->begin({110, 220}, 0);
  EXPECT_EQ(rotation->locationInView(nullptr), (Point{110, 220}));
  EXPECT_EQ(rotation->locationInView(view.get()), (Point{10, 20}));
}

// A delegate that always gives the same fixed answer.
class Together : public GestureRecognizerDelegate {
 public:
  explicit Together(bool answer) : answer_(answer) {}
  bool gestureRecognizer(GestureRecognizer&, GestureRecognizer&) override { return answer_; }

 private:
  bool answer_;
};

TEST(TwoFingerGesturesTest, DelegateDecidesWhetherGesturesRunTogether) {
  auto pinch = std::make_shared<PinchGestureRecognizer>();
  auto rotation = std::make_shared<RotationGestureRecognizer>();
  EXPECT_FALSE(rotation->recognizesSimultaneouslyWith(*pinch));  // no delegates
  auto yes = std::make_shared<Together>(true);
  auto no = std::make_shared<Together>(false);
  rotation->setDelegate(no);
  EXPECT_FALSE(rotation->recognizesSimultaneouslyWith(*pinch));
  rotation->setDelegate(yes);
  EXPECT_TRUE(rotation->recognizesSimultaneouslyWith(*pinch));
  EXPECT_TRUE(pinch->recognizesSimultaneouslyWith(*rotation));  // either one's delegate
  // The delegate is held weakly, so releasing it leaves neither recogniser with a delegate, and
  // the answer becomes false.
  yes.reset();                                                  // held weakly
  EXPECT_FALSE(pinch->recognizesSimultaneouslyWith(*rotation));
}

}  // namespace
}  // namespace platform::ui
