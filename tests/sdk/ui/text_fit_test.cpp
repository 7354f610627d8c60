// Every text of the SDK's alerts and boxes fits where it is shown, in each of
// the thirteen languages: measured with Pango (what the renderer draws with)
// at the width and height the box gives it. A text is cut when it needs more
// room than its label has, when its label reaches past a view that clips it,
// or when a button's title comes closer than kButtonMargin to its edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "overlay_snapshot_support.h"
#include "platform/ui/views/label.h"
#include "sdk/ui/activity_view.h"
#include "sdk/ui/orvels_alert_view.h"

namespace sdk {
namespace {

namespace ui = platform::ui;
using namespace ui_test;

// A title must keep kButtonMargin on each side: a 60-point title needs a button 64 wide, 64.5 with
// kTolerance, which absorbs rounding of measured sizes.
constexpr double kButtonMargin = 2;
constexpr double kTolerance = 0.5;

// Each code instantiates the suite once and picks the table the texts are read from.
const char* const kLanguages[] = {"en", "zh-Hans", "zh-Hant", "th", "id", "vi", "ru",
                                  "de", "fr",      "tr",      "ar", "ko", "ja"};

// The texts of the labels under `root` that do not fit, with the reason.
void findCutTexts(const ui::View& view, const std::string& where,
                  std::vector<std::string>& problems) {
  // Returning before the recursion skips a hidden view's whole subtree.
  if (view.isHidden()) return;
  if (auto* label = dynamic_cast<const ui::Label*>(&view); label && !label->text().empty()) {
    const ui::Rect frame = label->frame();
    // A one-line label is measured unbounded; a multi-line one at its own width, so the wrapped
    // height is what is compared with its frame height.
    const ui::Size needed = label->numberOfLines() == 1 ? label->sizeThatFits({})
                                                        : label->sizeThatFits({frame.width(), 0});
    auto report = [&](const std::string& why) {
      problems.push_back(where + ": \"" + label->text() + "\" " + why);
    };
    // For example a label 100 x 20 that needs 100.4 x 20 passes, one that needs 100.6 is reported.
    if (needed.width > frame.width() + kTolerance || needed.height > frame.height() + kTolerance) {
      report("needs " + ui::describe(needed) + " in " + ui::describe(frame.size));
    }
    // Only a label whose direct superview is a button gets the margin check.
    if (auto* button = dynamic_cast<const ui::Button*>(label->superview())) {
      if (needed.width + 2 * kButtonMargin > button->bounds().width() + kTolerance) {
        report("needs " + ui::formatNumber(needed.width) + " in a button " +
               ui::formatNumber(button->bounds().width()) + " wide");
      }
    }
    // Ancestors that do not clip are skipped; the first clipping ancestor the label overflows is
    // reported once and the walk stops.
    for (const ui::View* a = label->superview(); a; a = a->superview()) {
      if (!a->clipsToBounds()) continue;
      // Converting into the ancestor's coordinates lets the label's rectangle be compared with
      // that ancestor's bounds.
      const ui::Rect inA = label->convertRect(label->bounds(), a);
      const ui::Rect shown = a->bounds();
      if (inA.minX() < shown.minX() - kTolerance || inA.maxX() > shown.maxX() + kTolerance ||
          inA.minY() < shown.minY() - kTolerance || inA.maxY() > shown.maxY() + kTolerance) {
        report("is clipped by a " + a->className());
        break;
      }
    }
  }
  // Subviews are visited even under a label, so nested labels are checked too.
  for (const auto& child : view.subviews()) findCutTexts(*child, where, problems);
}

// Inherits the Pango measurer, the launched game and the parameter's language from SnapshotTest.
class TextFitTest : public SnapshotTest {
 protected:
  ui::View& host() { return game->screen->view(); }

  void check(ui::View& shown, const std::string& where) {
    // Running until idle finishes layout first, so frames are final when measured; the table name
    // tags each problem with its language.
    sim.runUntilIdle();
    findCutTexts(shown, where + " (" + texts.currentTable() + ")", problems);
  }

  void checkAlert(const platform::ui::Ref<OrvelsAlertView>& alert, const std::string& where) {
    // The alert is shown, checked and removed, so each variant is measured alone.
    alert->OnKeyWindowshow();
    check(*alert, where);
    alert->removeFromSuperview();
  }

  // Problems are collected so one run reports every cut text, not only the first.
  std::vector<std::string> problems;
};

TEST_P(TextFitTest, AlertTitlesAndButtons) {
  const std::string message = text("Please login again!");
  for (const char* title : {"Message", "Tips", "Delete Account"}) {
    checkAlert(OrvelsAlertView::initWithTitle(text(title), message, text("OK")),
               std::string("alert title ") + title);
  }
  checkAlert(OrvelsAlertView::initWithTitle(text("Message"), message, {}, {text("OK")}),
             "alert with one row button");
  checkAlert(
      OrvelsAlertView::initWithTitle(text("Message"), message, {}, {text("Cancel"), text("OK")}),
      "alert with two row buttons");
  checkAlert(OrvelsAlertView::initWithTitle(text("Delete Account"), message, {},
                                            {text("OK"), text("Cancel"), text("Next")}),
             "alert with three row buttons");
  checkAlert(
      OrvelsAlertView::initWithTitle(text("Message"), message, {}, text("Cancel"), text("OK")),
      "two-button alert");
  // A test passes only when no alert variant produced a problem.
  for (const auto& problem : problems) ADD_FAILURE() << problem;
}

TEST_P(TextFitTest, WaitResultAndErrorBoxes) {
  for (const char* waiting : {"Loading...", "Loading", "under order...", "under searching product",
                              "Purchasing", "Verifying purchase", "Restored，Verifying purchase"}) {
    ActivityView activity;
    // Each wait text gets its own box, dismissed before the next, so only one box is under the
    // host at a time.
    activity.showWait(host(), text(waiting), 0);
    check(host(), std::string("wait box ") + waiting);
    activity.dismiss();
  }
  {
    ActivityView activity;
    activity.showRightResult(host(), text("Hi, Welcome Back!"), "player_one",
                             ui::Color::rgb255(255, 150, 0), text("Login success !"), 0);
    check(host(), "result box");
    // Advancing 3 s lets the result box close before the next one is shown.
    sim.advance(3);  // closed
  }
  {
    ActivityView activity;
    activity.showRightResult(host(), text("Message"), "", ui::Color::rgb255(255, 150, 0),
                             text("Successfully!"), 0);
    check(host(), "result box");
    sim.advance(3);
  }
  for (const char* error : {"Please check your internet connections", "write off success !",
                            "Network data format error"}) {
    ActivityView activity;
    activity.showNetError(host(), text(error));
    check(host(), std::string("error box ") + error);
    sim.advance(3);
  }
  // As with the alerts, every cut text of every box becomes a separate failure.
  for (const auto& problem : problems) ADD_FAILURE() << problem;
}

// Thirteen instantiations, one per entry of kLanguages.
INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, ::testing::ValuesIn(kLanguages));

}  // namespace
}  // namespace sdk
