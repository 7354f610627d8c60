// The banner carousel and the activity tile: the layout types, the arrow
// images and their ends, reloads, the scheme prefix, taps that open the web
// page screen (a stand-in registered under its name), the tile's icon
// sizes, red dot, name and click block. Remote images go to a recording
// fetcher that answers nothing, so the placeholders stay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/widgets/web_image.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/user_center_cycle_view.h"
#include "sdk/user_center/user_center_more_btn_view.h"
#include "tests/support/game_stand_in.h"
#include "user_center_test_support.h"

namespace sdk {
namespace {

namespace ui = platform::ui;
using user_center_test::banner;
using user_center_test::imageName;
using user_center_test::PageRecorder;

class UserCenterViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    user_center_test::useShippedResources();
    ASSERT_TRUE(sim.launch(game));
    sim.runUntilIdle();
    // The fetcher records each address and answers with no bytes at once, so every remote image
    // stays on its placeholder.
    platform::widgets::WebImageManager::shared().setFetcher(
        [this](const std::string& url, std::function<void(std::optional<platform::Bytes>)> done) {
          fetched.push_back(url);
          done(std::nullopt);
        });
    pages.install();
  }
  // The fetcher captures this fixture, so it is cleared before the fixture goes.
  void TearDown() override { platform::widgets::WebImageManager::shared().setFetcher(nullptr); }

  // A carousel of `type` on the game's screen, owned by a navigation stack.
  ui::Ref<UserCenterCycleView> carousel(long long type, ui::Rect frame = {0, 0, 343, 67}) {
    // The view is added to the game root's view, which keeps it on screen; callers that make
    // several remove each one themselves.
    auto view = UserCenterCycleView::make(frame, type);
    game->root->view().addSubview(view);
    return view;
  }

  // imageName drops the folder, extension and "@2x", so these return bare resource names.
  std::string leftImage(UserCenterCycleView& v) {
    return imageName(v.leftBtn().imageForState(ui::ControlState::Normal));
  }
  std::string rightImage(UserCenterCycleView& v) {
    return imageName(v.rightBtn().imageForState(ui::ControlState::Normal));
  }

  ui::Simulator sim{ui::SimulatedDevice::iPhoneX()};
  std::shared_ptr<test_support::GameStandIn> game = std::make_shared<test_support::GameStandIn>();
  std::vector<std::string> fetched;
  PageRecorder pages;
};

// Rows follow insets from the view's edges. Type 0 centres 24 arrows vertically, (67 − 24) / 2 =
// 21.5, with the right one at 343 − 8 − 24 = 311. Types 1 and 4 centre a square banner, (343 −
// 200) / 2 = 71.5. Type 4's arrow inset depends on the width: 10 at 292 and 24 at 352.
TEST_F(UserCenterViewsTest, LayoutTypes) {
  struct Row {
    long long type;
    double w, h;
    ui::Rect left, right, pages;
    const char* placeholder;
  };
  const Row rows[] = {
      {0,
       343,
       67,
       {8, 21.5, 24, 24},
       {311, 21.5, 24, 24},
       {0, 0, 343, 67},
       "IconAccountUserCenter9"},
      {1,
       343,
       200,
       {16, 76, 48, 48},
       {279, 76, 48, 48},
       {71.5, 0, 200, 200},
       "IconUserCenterGuestPlaceImg"},
      {2,
       343,
       200,
       {16, 76, 48, 48},
       {291.5, 76, 48, 48},
       {71.5, 0, 200, 200},
       "IconUserCenterGuestPlaceImg"},
      {3,
       354,
       69,
       {8, 22.5, 24, 24},
       {322, 22.5, 24, 24},
       {0, 0, 354, 69},
       "IconAccountUserCenter9"},
      {4,
       292,
       160,
       {10, 56, 48, 48},
       {234, 56, 48, 48},
       {66, 0, 160, 160},
       "IconUserCenterGuestPlaceImg"},
      {4,
       352,
       160,
       {24, 56, 48, 48},
       {280, 56, 48, 48},
       {96, 0, 160, 160},
       "IconUserCenterGuestPlaceImg"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "type " << r.type << " w " << r.w);
    auto view = carousel(r.type, {0, 0, r.w, r.h});
    EXPECT_EQ(view->leftBtn().frame(), r.left);
    EXPECT_EQ(view->rightBtn().frame(), r.right);
    EXPECT_EQ(view->bannerView().frame(), r.pages);
    EXPECT_EQ(imageName(view->bannerView().placeholderImage()), r.placeholder);
    // Every layout type scrolls itself every 4 s, loops without end and hides the page dots.
    EXPECT_EQ(view->bannerView().autoScrollTimeInterval(), 4.0);
    EXPECT_FALSE(view->bannerView().showPageControl());
    EXPECT_TRUE(view->bannerView().infiniteLoop());
    // Removed so the next row's carousel is measured alone.
    view->removeFromSuperview();
  }
}

// The left arrow shows "dire1" only on the first page and the right arrow only on the last; every
// page between shows "dire2" on both.
TEST_F(UserCenterViewsTest, ArrowImagesByPageAndNoMoveAtTheEnds) {
  auto view = carousel(0);
  view->loadLocalImageArray(
      {banner("IconGuestUserCenterBanner1"), banner("IconGuestUserCenterBanner2"),
       banner("IconGuestUserCenterBanner3"), banner("IconGuestUserCenterBanner4")});
  std::vector<long long> told;
  view->setIndexDidChangeBlock([&](long long page) { told.push_back(page); });
  struct Row {
    long long page;
    const char *left, *right;
  };
  const Row rows[] = {{0, "Iconusercenterleftdire1", "Iconusercenterrightdire2"},
                      {2, "Iconusercenterleftdire2", "Iconusercenterrightdire2"},
                      {3, "Iconusercenterleftdire2", "Iconusercenterrightdire1"}};
  for (const Row& r : rows) {
    view->scrollToTargetIndex(r.page);
    // Half a second of simulated time before the index is read.
    sim.advance(0.5);
    EXPECT_EQ(view->currentIndex(), r.page);
    EXPECT_EQ(leftImage(*view), r.left) << r.page;
    EXPECT_EQ(rightImage(*view), r.right) << r.page;
  }
  // Scrolling to the page already shown reports nothing, so only pages 2 and 3 are told.
  EXPECT_EQ(told, (std::vector<long long>{2, 3})) << "page 0 was shown already";

  // Page 0: the left arrow does nothing; the right one moves on.
  view->scrollToTargetIndex(0);
  sim.advance(0.5);
  // On the first page the left arrow moves neither the view's index nor the banner view's index.
  view->actionOnLeftBtn(nullptr);
  sim.advance(0.5);
  EXPECT_EQ(view->currentIndex(), 0);
  EXPECT_EQ(view->bannerView().currentIndex(), 0);
  view->actionOnRightBtn(nullptr);
  sim.advance(0.5);
  EXPECT_EQ(view->currentIndex(), 1);
  // The last page: the right arrow does nothing, the left one goes back.
  view->scrollToTargetIndex(3);
  sim.advance(0.5);
  EXPECT_EQ(view->currentIndex(), 3);
  view->actionOnRightBtn(nullptr);
  sim.advance(0.5);
  EXPECT_EQ(view->currentIndex(), 3);
  EXPECT_EQ(rightImage(*view), "Iconusercenterrightdire1");
  view->actionOnLeftBtn(nullptr);
  sim.advance(0.5);
  EXPECT_EQ(view->currentIndex(), 2);
}

// With two remote banners: nothing changes at 3.9 s, page 1 shows by 4.4 s and page 0 by 8.4 s.
// Reports from the load itself are cleared first, so only the two scrolls are counted.
TEST_F(UserCenterViewsTest, AutoScrollEveryFourSecondsTellsEachPage) {
  auto view = carousel(0);
  std::vector<long long> told;
  view->setIndexDidChangeBlock([&](long long page) { told.push_back(page); });
  view->loadImageArray({banner("https://cdn.test/1.png"), banner("https://cdn.test/2.png")});
  told.clear();
  sim.advance(3.9);
  EXPECT_EQ(view->currentIndex(), 0);
  sim.advance(0.5);
  EXPECT_EQ(view->currentIndex(), 1);
  sim.advance(4.0);
  EXPECT_EQ(view->currentIndex(), 0) << "the loop goes on to the first page";
  EXPECT_EQ(told, (std::vector<long long>{1, 0}));
}

TEST_F(UserCenterViewsTest, RemoteImagesGetTheSchemePrefixOnlyWithoutHttp) {
  auto view = carousel(0);
  view->loadImageArray({banner("cdn.test/a.png"), banner("http://cdn.test/b.png"),
                        banner("https://cdn.test/c.png"), banner(""),
                        platform::Value(platform::Dictionary{{"image", 12}}),
                        platform::Value("not an object")});
  EXPECT_EQ(view->imageURLArr(),
            (std::vector<std::string>{"https://cdn.test/a.png", "http://cdn.test/b.png",
                                      "https://cdn.test/c.png"}));
  EXPECT_EQ(view->dataArr().size(), 3u) << "entries without a usable image are left out";
  EXPECT_EQ(view->bannerView().numberOfPages(), 3);
  sim.runUntilIdle();
  // The fetch is asked for with the prefixed address, not the raw one.
  EXPECT_NE(std::find(fetched.begin(), fetched.end(), "https://cdn.test/a.png"), fetched.end());
  // pageAddress applies the same scheme rule to the addresses that taps open.
  EXPECT_EQ(UserCenterCycleView::pageAddress("example.com/x"), "https://example.com/x");
  EXPECT_EQ(UserCenterCycleView::pageAddress("http://example.com/x"), "http://example.com/x");
}

// The window and navigation stack give the carousel an owner screen to push the page onto.
TEST_F(UserCenterViewsTest, AReloadStartsAtPageZeroAndTapsOpenThatPagesOwnEntry) {
  auto owner = std::make_shared<ui::ViewController>();
  auto nav = std::make_shared<ui::NavigationController>(owner);
  auto window = ui::Window::make(ui::Screen::mainScreen().bounds());
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  sim.runUntilIdle();
  auto view = UserCenterCycleView::make({0, 0, 343, 67}, 0);
  owner->view().addSubview(view);
  view->setPushViewController(owner);

  const platform::Array list = {banner("https://cdn.test/1.png", "page-one"),
                                banner("https://cdn.test/2.png", "https://pages.test/two"),
                                banner("https://cdn.test/3.png"),
                                banner("https://cdn.test/4.png", "")};
  view->loadImageArray(list);
  view->scrollToTargetIndex(2);
  sim.advance(0.5);
  ASSERT_EQ(view->currentIndex(), 2);
  // A second load of the same list moves both the view and its banner view back to page 0.
  view->loadImageArray(list);
  EXPECT_EQ(view->currentIndex(), 0);
  EXPECT_EQ(view->bannerView().currentIndex(), 0);
  EXPECT_EQ(view->bannerView().numberOfPages(), 4);

  struct Row {
    int page;
    const char* opened;  // "" for nothing
  };
  const Row rows[] = {{0, "https://page-one"}, {1, "https://pages.test/two"}, {2, ""}, {3, ""}};
  for (const Row& r : rows) {
    pages.opened.clear();
    view->didSelectItemAtIndex(view->bannerView(), r.page);
    sim.runUntilIdle();
    if (*r.opened) {
      ASSERT_EQ(pages.opened.size(), 1u) << r.page;
      EXPECT_EQ(pages.opened[0].text, r.opened);
      EXPECT_EQ(pages.opened[0].type, 0);
      EXPECT_EQ(nav->viewControllers().size(), 2u);
      // The pushed page is popped so each row starts from a stack of one.
      nav->popViewControllerAnimated(false);
      sim.runUntilIdle();
    } else {
      EXPECT_TRUE(pages.opened.empty()) << r.page;
    }
  }
  // A tap on the carousel itself opens the shown page.
  ASSERT_TRUE(sim.tap(view->bannerView()));
  EXPECT_EQ(pages.opened.size(), 1u);
  // The window is hidden so it does not stay over later tests.
  window->setHidden(true);
}

TEST_F(UserCenterViewsTest, BundleBannersAndBannersWithoutOwnerOpenNothing) {
  auto view = carousel(1, {0, 0, 343, 200});
  const platform::Array local = {banner("IconGuestUserCenterBanner1", "https://pages.test/x"),
                                 banner("IconGuestUserCenterBanner2")};
  view->loadLocalImageArray(local);
  // Each load replaces the pages rather than adding to them: two loads of two entries leave two
  // pages.
  view->loadLocalImageArray(local);
  EXPECT_EQ(view->imageArr(),
            (std::vector<std::string>{"IconGuestUserCenterBanner1", "IconGuestUserCenterBanner2"}));
  // Bundle images need no address, so the remote list stays empty.
  EXPECT_TRUE(view->imageURLArr().empty());
  EXPECT_EQ(view->bannerView().numberOfPages(), 2);
  ASSERT_EQ(view->bannerView().pageViews().size(), 2u);
  EXPECT_NE(view->bannerView().pageViews()[1]->image(), nullptr) << "found in the resource bundle";
  // No owner screen: no page, whatever the entry holds.
  view->didSelectItemAtIndex(view->bannerView(), 0);
  EXPECT_TRUE(pages.opened.empty());
}

TEST_F(UserCenterViewsTest, TileIconSizes) {
  struct Row {
    double width;
    bool landscape;
    double icon;
  };
  // Portrait widths 109 and 87.5 give icons of 56 and 39.5; the landscape rows use 60 and 101.75,
  // giving 28 and 54.
  const Row rows[] = {{109, false, 56}, {87.5, false, 39.5}, {60, true, 28}, {101.75, true, 54}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.width);
    auto tile = r.landscape ? UserCenterMoreBtnView::make({0, 0, r.width, r.width}, false)
                            : UserCenterMoreBtnView::make({0, 0, r.width, r.width});
    EXPECT_EQ(tile->isLandscape(), r.landscape) << "the flag is not read";
    EXPECT_DOUBLE_EQ(tile->imageView().frame().width(), r.icon);
    // The icon is centred across the tile and raised 8 above its centre, and the label starts
    // right below it.
    EXPECT_DOUBLE_EQ(tile->imageView().frame().minX(), r.width / 2 - r.icon / 2);
    EXPECT_DOUBLE_EQ(tile->imageView().frame().minY(), r.width / 2 - r.icon / 2 - 8);
    EXPECT_DOUBLE_EQ(tile->contentLabel().frame().minY(), tile->imageView().frame().maxY());
    EXPECT_EQ(tile->contentLabel().font().size, r.landscape ? 10 : 12);
    // The red dot is a 16 square, 4 from the top and 4 from the right edge.
    EXPECT_EQ(tile->pointView().frame(), (ui::Rect{r.width - 20, 4, 16, 16}));
    EXPECT_EQ(tile->button().frame(), tile->bounds());
  }
}

TEST_F(UserCenterViewsTest, TileDataAndTaps) {
  struct Row {
    platform::Value entry;
    bool redDot;
    const char* name;
    const char* clicked;
  };
  // The red dot shows only for a true showRedNotification. A numeric name is shown as its digits,
  // and a missing name as empty text.
  const Row rows[] = {
      {platform::Dictionary{{"icon", "https://cdn.test/t.png"},
                            {"name", "Daily rewards"},
                            {"url", "https://pages.test/rewards"},
                            {"showRedNotification", true}},
       true, "Daily rewards", "https://pages.test/rewards"},
      {platform::Dictionary{{"name", 7}, {"showRedNotification", false}}, false, "7", ""},
      {platform::Dictionary{{"icon", "https://cdn.test/t.png"}}, false, "", ""},
      // Only a text is an address.
      {platform::Dictionary{{"name", "null url"}, {"url", platform::Value()}}, false, "null url",
       ""},
      {platform::Dictionary{{"name", "number url"}, {"url", 5}}, false, "number url", ""},
  };
  for (const Row& r : rows) {
    auto tile = UserCenterMoreBtnView::make({0, 0, 109, 109});
    game->root->view().addSubview(tile);
    std::vector<std::string> clicks;
    tile->setClickBlock([&](const std::string& url) { clicks.push_back(url); });
    tile->setDataDict(r.entry);
    SCOPED_TRACE(r.name);
    EXPECT_EQ(tile->pointView().isHidden(), !r.redDot);
    EXPECT_EQ(tile->contentLabel().text(), r.name);
    // Because the fetcher answers nothing, the icon keeps this placeholder.
    EXPECT_EQ(imageName(tile->imageView().image()), "IconAccountUserCenter10")
        << "the placeholder while the icon loads";
    ASSERT_TRUE(sim.tap(*tile));
    // Each tap calls the block once, with an empty text when the entry has no text url.
    EXPECT_EQ(clicks, std::vector<std::string>{r.clicked});
    tile->removeFromSuperview();
  }
  // Without a block a tap does nothing.
  auto tile = UserCenterMoreBtnView::make({0, 0, 109, 109});
  tile->setDataDict(rows[0].entry);
  // There is no block to call, so the test passes if this returns.
  tile->actionOnButton(nullptr);
}

}  // namespace
}  // namespace sdk
