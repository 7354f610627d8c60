// The constraint patterns the screens use, solved per axis by propagation:
// the alert, the wait box, the result box, the error box, the agreement's
// sibling pinning and the test screen's full-size image; plus removal, the
// deferred layout pass and measured label heights; and the frames the solver
// must leave alone (views that keep their frames, a control's own parts).
#include <gtest/gtest.h>

#include "platform/foundation/log.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/window.h"
#include "ui_test_support.h"

namespace platform::ui {
namespace {

using A = LayoutAttribute;

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = Window::make(Screen::mainScreen().bounds());  // 375 x 667
    window->makeKeyAndVisible();
  }
  template <class T = View>
  Ref<T> add(View& parent, Rect frame = {}) {
    auto v = std::make_shared<T>(frame);
    parent.addSubview(v);
    return v;
  }
  // `item.a = to.b + c`, added to the common ancestor as the screens do.
  static Ref<LayoutConstraint> eq(View& item, A a, View* to, A b, double c = 0) {
    return constrain(item, a, to, b, c);
  }
  Rect frameIn(const View& v, const View& in) { return v.convertRect(v.bounds(), &in); }

  Simulator sim{SimulatedDevice::iPhone8(), testing::anyOrientation()};
  Ref<Window> window;
};

TEST_F(LayoutTest, AlertCoverPinnedToWindowAndCentredBox) {
  auto cover = add(*window);
  auto box = add(*cover);
  for (A a : {A::Top, A::Leading, A::Bottom, A::Trailing}) eq(*cover, a, window.get(), a);
  eq(*box, A::CenterX, cover.get(), A::CenterX);
  eq(*box, A::CenterY, cover.get(), A::CenterY);
  constrain(*box, A::Width, 300);
  constrain(*box, A::Height, 264);
  window->layoutIfNeeded();
  EXPECT_EQ(cover->frame(), Rect(0, 0, 375, 667));
  EXPECT_EQ(box->frame(), Rect(37.5, 201.5, 300, 264));
}

TEST_F(LayoutTest, WaitBoxWithPositionedButUnsizedIndicator) {
  auto host = add(*window, {0, 0, 375, 667});
  auto cover = add(*host);
  auto box = add(*cover);
  auto indicator = add<ImageView>(*box);
  indicator->setImage(Image::solidColor({30, 30}, Color::whiteColor()));
  auto label = add<Label>(*box);
  label->setText("Loading");
  pinEdges(*cover, *host);
  eq(*box, A::CenterX, cover.get(), A::CenterX);
  eq(*box, A::CenterY, cover.get(), A::CenterY);
  constrain(*box, A::Width, 120);
  constrain(*box, A::Height, 100);
  eq(*indicator, A::CenterX, box.get(), A::CenterX);
  eq(*indicator, A::Top, box.get(), A::Top, 12);
  eq(*label, A::Top, box.get(), A::Top, 50);
  eq(*label, A::Leading, box.get(), A::Leading);
  eq(*label, A::Trailing, box.get(), A::Trailing);
  constrain(*label, A::Height, 22);
  window->layoutIfNeeded();
  EXPECT_EQ(box->frame(), Rect(127.5, 283.5, 120, 100));
  EXPECT_EQ(indicator->frame(), Rect(45, 12, 30, 30));  // intrinsic size
  EXPECT_EQ(label->frame(), Rect(0, 50, 120, 22));
}

TEST_F(LayoutTest, ResultBoxWithMixedAttributesAndSiblings) {
  auto cover = add(*window);
  auto box = add(*cover);
  auto label1 = add<Label>(*box);
  auto label2 = add<Label>(*box);
  auto check = add<ImageView>(*box);
  auto label3 = add<Label>(*box);
  label3->setText("Done");
  label3->setFont(Font::systemFontOfSize(14));  // 4 x 7.7 = 30.8 -> 31 wide, 16.8 -> 17 high
  pinEdges(*cover, *window);
  eq(*box, A::CenterX, cover.get(), A::CenterX);
  eq(*box, A::CenterY, cover.get(), A::CenterY, -20);
  constrain(*box, A::Width, 262);
  constrain(*box, A::Height, 150);
  eq(*label1, A::Top, box.get(), A::Top, 18);
  eq(*label1, A::Leading, box.get(), A::CenterX, -50);  // leading = box centreX - k
  constrain(*label1, A::Width, 60);
  constrain(*label1, A::Height, 20);
  eq(*label2, A::Top, box.get(), A::Top, 18);
  eq(*label2, A::Leading, label1.get(), A::Trailing, 2);  // sibling
  constrain(*label2, A::Width, 40);
  constrain(*label2, A::Height, 20);
  constrain(*check, A::Width, 19);
  constrain(*check, A::Height, 19);
  eq(*check, A::Top, label1.get(), A::Bottom, 17);  // top = sibling's bottom
  eq(*check, A::Leading, box.get(), A::CenterX, -40);
  eq(*label3, A::CenterY, check.get(), A::CenterY);
  eq(*label3, A::Leading, check.get(), A::Trailing, 8);
  window->layoutIfNeeded();
  EXPECT_EQ(box->frame(), Rect(56.5, 238.5, 262, 150));
  EXPECT_EQ(label1->frame(), Rect(81, 18, 60, 20));
  EXPECT_EQ(label2->frame(), Rect(143, 18, 40, 20));
  EXPECT_EQ(check->frame(), Rect(91, 55, 19, 19));
  EXPECT_EQ(label3->frame(), Rect(118, 56, 31, 17));
}

TEST_F(LayoutTest, ErrorBoxLabelPinnedToTheBox) {
  auto cover = add(*window);
  auto box = add(*cover);
  auto label = add<Label>(*box);
  pinEdges(*cover, *window);
  eq(*box, A::CenterX, cover.get(), A::CenterX);
  eq(*box, A::CenterY, cover.get(), A::CenterY);
  constrain(*box, A::Width, 200);
  constrain(*box, A::Height, 80);
  pinEdges(*label, *box);
  window->layoutIfNeeded();
  EXPECT_EQ(box->frame(), Rect(87.5, 293.5, 200, 80));
  EXPECT_EQ(label->frame(), Rect(0, 0, 200, 80));
}

TEST_F(LayoutTest, WebViewPinnedToASiblingsEdges) {
  auto screen = add(*window, {0, 0, 375, 667});
  auto textView = add(*screen, {10, 67, 355, 500});  // keeps its frame
  auto webView = add(*screen);
  for (A a : {A::Top, A::Leading, A::Bottom, A::Trailing}) eq(*webView, a, textView.get(), a);
  window->layoutIfNeeded();
  EXPECT_EQ(webView->frame(), Rect(10, 67, 355, 500));
  // The sibling moves: the web view follows on the next pass.
  textView->setFrame({30, 44, 315, 400});
  window->layoutIfNeeded();
  EXPECT_EQ(webView->frame(), Rect(30, 44, 315, 400));
}

TEST_F(LayoutTest, ImageViewFillingTheScreenDespiteItsIntrinsicSize) {
  auto screen = add(*window, {0, 0, 375, 667});
  auto image = add<ImageView>(*screen);
  image->setImage(Image::solidColor({50, 50}, Color::black()));
  eq(*image, A::Top, screen.get(), A::Top);
  eq(*image, A::Left, screen.get(), A::Left);
  eq(*image, A::Bottom, screen.get(), A::Bottom);
  eq(*image, A::Right, screen.get(), A::Right);
  window->layoutIfNeeded();
  EXPECT_EQ(image->frame(), Rect(0, 0, 375, 667));
}

TEST_F(LayoutTest, RemovingAViewDropsTheConstraintsThatMentionIt) {
  auto host = add(*window, {0, 0, 375, 667});
  auto cover = add(*host);
  auto box = add(*cover);
  pinEdges(*cover, *host);
  eq(*box, A::CenterX, cover.get(), A::CenterX);
  constrain(*box, A::Width, 100);
  const std::size_t hostConstraints = host->constraints().size();
  EXPECT_EQ(hostConstraints, 4u);
  EXPECT_EQ(cover->constraints().size(), 1u);  // centreX, held by the common ancestor
  EXPECT_EQ(box->constraints().size(), 1u);    // its own width
  cover->removeFromSuperview();
  EXPECT_TRUE(host->constraints().empty());
  // The subtree keeps its inner constraints; moved elsewhere, it is pinned anew.
  EXPECT_EQ(cover->constraints().size(), 1u);
  auto other = add(*window, {0, 100, 200, 200});
  other->addSubview(cover);
  pinEdges(*cover, *other);
  window->layoutIfNeeded();
  EXPECT_EQ(cover->frame(), Rect(0, 0, 200, 200));
  EXPECT_EQ(box->frame().origin.x, 50);
}

TEST_F(LayoutTest, ConstantChangesShowAfterTheLayoutPass) {
  auto screen = add(*window, {0, 0, 375, 667});
  auto icon = add(*screen);
  auto field = add(*screen);
  eq(*icon, A::Leading, screen.get(), A::Leading, 16);
  constrain(*icon, A::Width, 12);
  auto top = eq(*icon, A::Top, screen.get(), A::Top, 100);
  auto height = constrain(*icon, A::Height, 0);
  eq(*field, A::Top, icon.get(), A::Bottom, 12);
  eq(*field, A::Leading, screen.get(), A::Leading, 16);
  eq(*field, A::Trailing, screen.get(), A::Trailing, -16);
  constrain(*field, A::Height, 44);
  sim.runUntilIdle();
  EXPECT_EQ(field->frame(), Rect(16, 112, 343, 44));

  top->setConstant(108);
  height->setConstant(12);
  EXPECT_EQ(field->frame(), Rect(16, 112, 343, 44)) << "old frame until the pass runs";
  sim.runUntilIdle();
  EXPECT_EQ(icon->frame(), Rect(16, 108, 12, 12));
  EXPECT_EQ(field->frame(), Rect(16, 132, 343, 44));
}

TEST_F(LayoutTest, MultiLineLabelsTakeTheirHeightAtTheSolvedWidth) {
  auto screen = add(*window, {0, 0, 375, 667});
  auto label = add<Label>(*screen);
  label->setFont(Font::systemFontOfSize(10));  // 5.5 per character, 12 per line
  label->setNumberOfLines(0);
  label->setText("aaaa bbbb cccc dddd");  // 19 x 5.5 = 104.5: two lines at 60
  auto below = add(*screen);
  eq(*label, A::Top, screen.get(), A::Top, 10);
  eq(*label, A::Leading, screen.get(), A::Leading, 10);
  constrain(*label, A::Width, 60);
  eq(*below, A::Top, label.get(), A::Bottom, 5);
  eq(*below, A::Leading, label.get(), A::Leading);
  constrain(*below, A::Width, 10);
  constrain(*below, A::Height, 10);
  window->layoutIfNeeded();
  EXPECT_EQ(label->frame(), Rect(10, 10, 60, 24));  // "aaaa bbbb" / "cccc dddd"
  EXPECT_EQ(below->frame().minY(), 39);
}

TEST_F(LayoutTest, ConflictsAndUnplacedViewsAreLoggedAndKeepTheirFrames) {
  LogCapture logs;
  auto screen = add(*window, {0, 0, 375, 667});
  auto lonely = add(*screen, {5, 6, 7, 8});
  constrain(*lonely, A::Width, 70);  // no position, no height
  auto twice = add(*screen);
  constrain(*twice, A::Width, 10);
  constrain(*twice, A::Height, 10);
  eq(*twice, A::Leading, screen.get(), A::Leading, 1);
  eq(*twice, A::Trailing, screen.get(), A::Leading, 50);  // says width 49
  eq(*twice, A::Top, screen.get(), A::Top);
  window->layoutIfNeeded();
  EXPECT_EQ(lonely->frame(), Rect(5, 6, 70, 8));
  // One of the two widths wins; which one is not part of the contract.
  EXPECT_EQ(twice->frame().origin, (Point{1, 0}));
  EXPECT_EQ(twice->frame().height(), 10);
  EXPECT_TRUE(logs.contains("is not fully placed"));
  EXPECT_TRUE(logs.contains("conflicts"));
}

// A column whose views each hang below the next one declared, the first
// pinned last: every view is learnt from one declared earlier, so facts
// travel against the order of the constraints, one view per sweep.
TEST_F(LayoutTest, AColumnDeclaredFromTheBottomUpIsPlacedWhole) {
  auto screen = add(*window, {0, 0, 375, 667});
  constexpr int kRows = 40;
  std::vector<Ref<View>> rows;
  for (int i = 0; i < kRows; ++i) rows.push_back(add(*screen));
  for (int i = kRows - 1; i > 0; --i) {
    eq(*rows[i], A::Top, rows[i - 1].get(), A::Bottom, 1);
    eq(*rows[i], A::Leading, rows[i - 1].get(), A::Leading, 2);
    constrain(*rows[i], A::Width, 100);
    constrain(*rows[i], A::Height, 15);
  }
  eq(*rows[0], A::Top, screen.get(), A::Top, 3);
  eq(*rows[0], A::Leading, screen.get(), A::Leading);
  constrain(*rows[0], A::Width, 100);
  constrain(*rows[0], A::Height, 15);
  window->layoutIfNeeded();
  for (int i = 0; i < kRows; ++i) {
    EXPECT_EQ(rows[i]->frame(), Rect(2.0 * i, 3 + 16.0 * i, 100, 15)) << "row " << i;
  }
}

// A control sized by constraints places its own parts as its size changes;
// the solver must not write back the frames those parts had before the pass.
TEST_F(LayoutTest, ConstrainedTextFieldKeepsItsClearButtonsFrame) {
  auto screen = add(*window, {0, 0, 375, 667});
  auto field = add<TextField>(*screen);
  eq(*field, A::Top, screen.get(), A::Top, 100);
  eq(*field, A::Leading, screen.get(), A::Leading, 16);
  eq(*field, A::Trailing, screen.get(), A::Trailing, -16);
  auto height = constrain(*field, A::Height, 44);
  window->layoutIfNeeded();
  ASSERT_EQ(field->frame(), Rect(16, 100, 343, 44));
  EXPECT_EQ(field->clearButton().frame(), Rect(313, 7, 30, 30));

  height->setConstant(24);
  sim.runUntilIdle();
  ASSERT_EQ(field->frame(), Rect(16, 100, 343, 24));
  EXPECT_EQ(field->clearButton().frame(), Rect(319, 0, 24, 24));
}

// A control's private parts are placed by the control even when someone
// constrains them: the constraint is reported, the part keeps its frame.
TEST_F(LayoutTest, ConstraintsOnAPrivatePartDoNotMoveIt) {
  LogCapture logs;
  auto field = add<TextField>(*window, {0, 0, 200, 40});
  constrain(field->clearButton(), A::Width, 100);
  window->layoutIfNeeded();
  EXPECT_EQ(field->clearButton().frame(), Rect(170, 5, 30, 30));
  EXPECT_TRUE(logs.contains("conflicts"));
}

// Views that keep their frames are not written by the pass, so a change a
// superview makes to them while it is resized (here on the other axis than
// the one being solved) survives.
TEST_F(LayoutTest, SubviewsThatKeepTheirFramesAreNotWrittenBack) {
  class Placing : public View {
   public:
    using View::View;
    Ref<View> part = View::make();
    void didChangeSize(Size) override {
      part->setFrame({bounds().width() - 10, bounds().height() - 10, 10, 10});
    }
  };
  auto screen = add(*window, {0, 0, 375, 667});
  auto host = add<Placing>(*screen);
  host->addSubview(host->part);
  auto fixed = add(*host, {1, 2, 3, 4});
  pinEdges(*host, *screen, 20);
  window->layoutIfNeeded();
  EXPECT_EQ(host->frame(), Rect(20, 20, 335, 627));
  EXPECT_EQ(host->part->frame(), Rect(325, 617, 10, 10));
  EXPECT_EQ(fixed->frame(), Rect(1, 2, 3, 4));
}

TEST_F(LayoutTest, AutoresizingFollowsTheSuperviewsSize) {
  auto screen = add(*window, {0, 0, 375, 667});
  screen->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  auto right = add(*screen, {325, 10, 40, 40});
  right->setAutoresizingMask(Autoresizing::FlexibleLeftMargin);
  window->setFrame({0, 0, 667, 375});
  EXPECT_EQ(screen->frame(), Rect(0, 0, 667, 375));
  EXPECT_EQ(right->frame(), Rect(617, 10, 40, 40));
}

}  // namespace
}  // namespace platform::ui
