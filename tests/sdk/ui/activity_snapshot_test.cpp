// PNG snapshots of the wait, result and error boxes on a 375 x 667 phone, in
// English, Chinese and German; the pictures are kept as artefacts.
#include <gtest/gtest.h>

#include <functional>

#include "overlay_snapshot_support.h"
#include "sdk/ui/activity_view.h"
#include "sdk/ui/localized_color.h"
#include "sdk/ui/orvel_image.h"

namespace sdk {
namespace {

using namespace ui_test;

class ActivitySnapshotTest : public SnapshotTest {
 protected:
  platform::ui::View& host() { return game->screen->view(); }
  static platform::ui::View* box(platform::ui::View& host) {
    return host.subviews().back()->viewWithTag(ActivityView::kBoxTag);
  }
  // The screen area (points) of one of the box's own views.
  platform::ui::Rect areaOf(const platform::ui::View& view) {
    return view.convertRect(view.bounds(), &host());
  }
  // Pixels of `area` that differ between the screen as it is and the screen
  // without `view`: what the view itself puts on the screen.
  int pixelsDrawnBy(platform::ui::View& view) {
    const platform::ui::Rect area = areaOf(view);
    const auto shown = renderer.renderScreen();
    view.setHidden(true);
    const auto hidden = renderer.renderScreen();
    view.setHidden(false);
    return countPixels(area, [&](int x, int y) {
      return colourDistance(shown.pixel(x, y), hidden.pixel(x, y)) > 0.3;
    });
  }
  // Pixels of `area` within 0.1 of `colour`.
  static int pixelsNear(const platform::render::RenderedImage& image, platform::ui::Rect area,
                        platform::ui::Color colour) {
    return countPixels(
        area, [&](int x, int y) { return colourDistance(image.pixel(x, y), colour) < 0.1; });
  }
  static int countPixels(platform::ui::Rect area, const std::function<bool(int, int)>& counts) {
    int n = 0;
    for (int y = static_cast<int>(area.minY() * 2); y < static_cast<int>(area.maxY() * 2); ++y) {
      for (int x = static_cast<int>(area.minX() * 2); x < static_cast<int>(area.maxX() * 2); ++x) {
        n += counts(x, y) ? 1 : 0;
      }
    }
    return n;
  }
  static void expectCentredOnTheScreen(const platform::ui::Rect& frame) {
    EXPECT_NEAR(frame.midX(), 375 / 2.0, 1);
    EXPECT_NEAR(frame.midY(), 667 / 2.0, 1);
  }
};

TEST_P(ActivitySnapshotTest, WaitBox) {
  ActivityView activity;
  activity.showWait(host(), text("Loading..."), 0);
  sim.advance(0.25);  // opened; the indicator has turned a quarter
  const auto image = snapshot("box-wait");
  platform::ui::View* shown = box(host());
  ASSERT_NE(shown, nullptr);
  expectCentredOnTheScreen(shown->frame());
  // The turning indicator at the top, the text under it in the theme's
  // waiting-text colour.
  ASSERT_EQ(shown->subviews().size(), 2u);
  EXPECT_GT(pixelsDrawnBy(*shown->subviews()[0]), 100) << "the indicator";
  platform::ui::View* label = shown->viewWithTag(ActivityView::kWaitLabelTag);
  ASSERT_NE(label, nullptr);
  EXPECT_GT(pixelsNear(image, areaOf(*label),
                       LocalizedColor::sharedInstance().colorForKey("等待文字颜色")),
            20)
      << "the text";
}

TEST_P(ActivitySnapshotTest, ResultBox) {
  ActivityView activity;
  const auto nameColour = platform::ui::Color::rgb255(255, 150, 0);
  activity.showRightResult(host(), text("Hi, Welcome Back!"), "player_one", nameColour,
                           text("Login success !"), 0);
  sim.advance(0.5);
  const auto image = snapshot("box-result");
  platform::ui::View* shown = box(host());
  ASSERT_NE(shown, nullptr);
  expectCentredOnTheScreen(shown->frame());
  // The greeting in the title colour with the player's name beside it in
  // its own colour; under them the success mark and the hint.
  ASSERT_EQ(shown->subviews().size(), 4u);
  const auto& parts = shown->subviews();
  const auto theme = [](const char* key) {
    return LocalizedColor::sharedInstance().colorForKey(key);
  };
  EXPECT_GT(pixelsNear(image, areaOf(*parts[0]), theme("主标题文字颜色")), 20) << "the greeting";
  EXPECT_GT(pixelsNear(image, areaOf(*parts[1]), nameColour), 20) << "the name";
  EXPECT_LT(areaOf(*parts[0]).maxX(), areaOf(*parts[1]).minX() + 1) << "the name after it";
  EXPECT_GT(pixelsDrawnBy(*parts[2]), 100) << "the success mark";
  EXPECT_GT(pixelsNear(image, areaOf(*parts[3]), theme("正文提示色")), 20) << "the hint";
}

TEST_P(ActivitySnapshotTest, ErrorBox) {
  ActivityView activity;
  activity.showNetError(host(), text("Please check your internet connections"));
  sim.advance(0.5);
  const auto image = snapshot("box-error");
  // The dark box (its top padding, right of the game's button), the game's
  // colour around it.
  const auto gameColour = platform::ui::Color::rgb255(64, 112, 96);
  const platform::ui::Rect frame = box(host())->frame();
  const platform::ui::Point inside{frame.maxX() - 6, frame.minY() + 3};
  EXPECT_LT(colourDistance(at(image, inside), platform::ui::Color::rgb255(33, 49, 43)), 0.1)
      << "0.7 of (20, 22, 20) over the game";
  EXPECT_LT(colourDistance(at(image, {frame.maxX() + 6, frame.minY() + 3}), gameColour), 0.1)
      << "no cover colour on a fresh object";
}

TEST_P(ActivitySnapshotTest, TheWaitAndResultBoxesHideTheGameBehindThem) {
  struct Case {
    const char* what;
    std::function<void(ActivityView&, platform::ui::View&)> show;
    double corner;  // the box's corner radius, left out of the comparison
  };
  const Case cases[] = {
      {"wait box",
       [this](ActivityView& a, platform::ui::View& h) { a.showWait(h, text("Loading..."), 0); }, 4},
      {"result box",
       [this](ActivityView& a, platform::ui::View& h) {
         a.showRightResult(h, text("Message"), "", platform::ui::Color::rgb255(255, 150, 0),
                           text("Successfully!"), 0);
       },
       10},
  };
  for (const Case& c : cases) {
    host().setBackgroundColor(platform::ui::Color::rgb255(64, 112, 96));
    ActivityView activity;
    c.show(activity, host());
    sim.advance(0.25);
    const auto overGreen = renderer.renderScreen();
    host().setBackgroundColor(platform::ui::Color::rgb255(250, 250, 250));
    const auto overWhite = renderer.renderScreen();
    // Inside the box, clear of its rounded corners: the same pixels whatever
    // the game shows (the cover around it does let the game through).
    const platform::ui::Rect frame = box(host())->frame();
    int differing = 0;
    for (int y = static_cast<int>((frame.minY() + c.corner) * 2);
         y < static_cast<int>((frame.maxY() - c.corner) * 2); ++y) {
      for (int x = static_cast<int>((frame.minX() + c.corner) * 2);
           x < static_cast<int>((frame.maxX() - c.corner) * 2); ++x) {
        if (colourDistance(overGreen.pixel(x, y), overWhite.pixel(x, y)) > 0.02) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << c.what;
    const platform::ui::Point above{frame.midX(), frame.minY() - 4};
    EXPECT_GT(colourDistance(at(overGreen, above), at(overWhite, above)), 0.3) << c.what;
    activity.dismiss();
    sim.advance(3);  // a result box closes by itself
  }
}

TEST(WaitBoxImageTest, OpaqueWithRoundedCorners) {
  for (const char* name : {"waitlog bg", "waitlog bg@2x"}) {
    const auto image = orvelImgWithNamed(std::string(name) + ".png");
    ASSERT_TRUE(image) << name;
    const int w = image->pixelWidth();
    const int h = image->pixelHeight();
    const auto alpha = [&](int x, int y) {
      return image->pixels()[(static_cast<std::size_t>(y) * w + x) * 4 + 3];
    };
    for (const auto& [x, y] : {std::pair{w / 2, h / 2},
                               {w / 2, 0},
                               {0, h / 2},
                               {w - 1, h / 2},
                               {w / 2, h - 1},
                               {3, 3}}) {
      EXPECT_EQ(alpha(x, y), 255) << name << " at " << x << "," << y;
    }
    EXPECT_EQ(alpha(0, 0), 0) << name << ": the corner is rounded off";
    EXPECT_EQ(alpha(w - 1, h - 1), 0) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ActivitySnapshotTest, ::testing::ValuesIn(kSnapshotLanguages));

}  // namespace
}  // namespace sdk
