// What scrolling views show and how big text content is: scroll, text and
// table views clip to their bounds by default; a text view keeps its content
// size to its text; a text field's intrinsic size follows its font.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/simulator/tree_dump.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/text/text_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/table_view.h"

namespace platform::ui {
namespace {

TEST(ContentClippingTest, ScrollingViewsClipByDefaultOthersDoNot) {
  struct Case {
    const char* what;
    Ref<View> view;
    bool clips;
  };
  // Of these six classes, only the scrolling ones (scroll, text and table views) clip to their
  // bounds by default.
  const Case cases[] = {
      {"view", View::make(), false},
      {"label", Label::make(), false},
      {"text field", TextField::make(), false},
      {"scroll view", ScrollView::make(), true},
      {"text view", TextView::make(), true},
      {"table view", TableView::make(), true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.view->clipsToBounds(), c.clips) << c.what;
}

TEST(ContentClippingTest, DumpsShowClippingOnlyWhereItDiffersFromTheClass) {
  auto scroll = ScrollView::make({0, 0, 100, 100});
  // A scroll view that keeps its class default prints nothing about clipping.
  EXPECT_EQ(dumpView(*scroll).find("clips"), std::string::npos) << dumpView(*scroll);
  scroll->setClipsToBounds(false);
  // Turning clipping off on a class that clips by default prints " clips=off".
  EXPECT_NE(dumpView(*scroll).find(" clips=off"), std::string::npos) << dumpView(*scroll);
  auto plain = View::make({0, 0, 100, 100});
  plain->setClipsToBounds(true);
  // Turning it on for a plain view prints " clips".
  EXPECT_NE(dumpView(*plain).find(" clips"), std::string::npos);
}

std::string longText() {
  std::string text;
  // Thirty copies of a 32-character sentence, 960 characters in all, so the text wraps well past a
  // 100-point height.
  for (int i = 0; i < 30; ++i) text += "A long message line that wraps. ";
  return text;
}

TEST(TextViewContentSizeTest, FollowsTheTextFontAndWidth) {
  auto view = TextView::make({0, 0, 200, 100});
  view->setText(longText());
  const Size first = view->contentSize();
  // The content width follows the frame width. The height is what sizeThatFits gives at that
  // width, and it is taller than the 100-point bounds.
  EXPECT_EQ(first.width, 200);
  EXPECT_EQ(first.height, view->sizeThatFits({200, 0}).height);
  EXPECT_GT(first.height, 100);

  view->setFont(Font::systemFontOfSize(20));
  // A larger font makes the same text taller.
  EXPECT_GT(view->contentSize().height, first.height);

  const double before = view->contentSize().height;
  // A narrower frame wraps the text into more lines, and the content width follows the new width.
  view->setFrame({0, 0, 120, 100});
  EXPECT_EQ(view->contentSize().width, 120);
  EXPECT_GT(view->contentSize().height, before);

  // So the text scrolls: a drag can reach its end, no further.
  view->scrollBy({0, -100000});
  // A drag far past the end stops at the content height minus the 100-point bounds height.
  EXPECT_EQ(view->contentOffset().y, view->contentSize().height - 100);
}

TEST(TextViewContentSizeTest, TypingGrowsItAndDeletingShrinksIt) {
  auto view = TextView::make({0, 0, 100, 50});
  view->setText("abc");
  const double oneLine = view->contentSize().height;
  // Forty x's in a 100-point-wide view wrap onto more lines.
  for (int i = 0; i < 40; ++i) view->typeText("x");
  EXPECT_GT(view->contentSize().height, oneLine);
  for (int i = 0; i < 40; ++i) view->deleteBackward();
  // Deleting the same forty characters brings back exactly the one-line height.
  EXPECT_EQ(view->contentSize().height, oneLine);
}

TEST(TextFieldIntrinsicSizeTest, AFontChangeResizesAFieldPlacedByConstraints) {
  auto root = View::make({0, 0, 375, 667});
  auto field = TextField::make();
  field->setText("player@example.com");
  root->addSubview(field);
  field->setTranslatesAutoresizingMaskIntoConstraints(false);
  using A = LayoutAttribute;
  // Only leading and top are constrained, so the field's width and height come from its intrinsic
  // size.
  root->addConstraints({
      LayoutConstraint::constraintWithItem(field.get(), A::Leading, LayoutRelation::Equal,
                                           root.get(), A::Leading, 1, 20),
      LayoutConstraint::constraintWithItem(field.get(), A::Top, LayoutRelation::Equal, root.get(),
                                           A::Top, 1, 100),
  });
  root->layoutIfNeeded();
  const Size small = field->frame().size;
  // After the first layout pass, the frame size equals the intrinsic size.
  EXPECT_EQ(small, field->intrinsicContentSize());

  // The font change alters the intrinsic size, and the next layout pass gives the frame the new
  // size.
  field->setFont(Font::systemFontOfSize(30));
  root->layoutIfNeeded();
  EXPECT_GT(field->frame().width(), small.width);
  EXPECT_EQ(field->frame().size, field->intrinsicContentSize());

  // Shorter text shrinks the field in the same way.
  field->setText("a");
  root->layoutIfNeeded();
  EXPECT_EQ(field->frame().size, field->intrinsicContentSize());
}

}  // namespace
}  // namespace platform::ui
