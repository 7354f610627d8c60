// The registered user centre through the simulator on a notch phone, with
// the scripted transport answering the gateway's user-centre read: the
// reply table (no-network view, "Network data is empty", content) and the
// integration-check report, the account block, points shown or hidden, the
// head image's scheme rule, the tile grids and their reload, links, the
// account panel and buttons, switch account, close, the bind-success tip,
// a reply that arrives after the screen has gone, and the notch margins.
// The screens the centre opens are recording stand-ins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/widgets/web_image.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/activity_view.h"
#include "sdk/ui/float_button_control.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/view_tools.h"
#include "sdk/user_center/account_user_center_interface.h"
#include "sdk/user_center/account_user_center_view_controller.h"
#include "sdk/user_center/user_center_more_btn_view.h"
#include "tests/support/game_stand_in.h"
#include "tests/support/product_code.h"
#include "tests/support/recording_game.h"
#include "tests/support/request_parameters.h"
#include "tests/support/scripted_transport.h"
#include "user_center_test_support.h"

namespace sdk {
namespace {

namespace ui = platform::ui;
using test_support::ScriptedTransport;
using user_center_test::PageRecorder;
using C = AccountUserCenterViewController;

// kRoute is matched anywhere in a URL by scriptContaining, while kReportPath is the
// integration-check endpoint that reports() filters on.
constexpr const char* kRoute = "/user-center/";
constexpr const char* kReportPath = "labs/third-party-integration";
constexpr const char* kEmpty = "Network data is empty";

using user_center_test::RecordingFloatButton;

platform::Dictionary tile(const std::string& name, const std::string& url = "") {
  platform::Dictionary entry{{"icon", "https://cdn.test/" + name + ".png"}, {"name", name}};
  if (!url.empty()) entry.set("url", url);
  return entry;
}

// The user-centre payload with `tiles` tiles.
platform::Dictionary payload(std::size_t tiles = 7) {
  platform::Array buttons;
  for (std::size_t i = 0; i < tiles; ++i) {
    buttons.push_back(tile("tile" + std::to_string(i), "https://pages.test/t" + std::to_string(i)));
  }
  return platform::Dictionary{
      {"user", platform::Dictionary{{"id", 1001},
                                    {"nickname", "Aster"},
                                    {"email", "aster@example.com"},
                                    {"configuration",
                                     platform::Dictionary{{"image", "https://cdn.test/head.png"}}},
                                    {"friendCount", 3},
                                    {"totalCoin", 120}}},
      {"banners", platform::Array{platform::Dictionary{{"image", "https://cdn.test/banner.png"},
                                                       {"url", "https://pages.test/event"}}}},
      {"buttons", buttons},
      {"profileURL", "pages.test/profile"},
      {"friendURL", "https://pages.test/friends"},
      {"coinURL", 5},
      {"deleteURL", "https://pages.test/delete"}};
}

// Wraps data in the success envelope; delay is the seconds the scripted reply waits, which tests
// step past with sim.advance.
ScriptedTransport::Reply good(const platform::Dictionary& data = payload(), double delay = 0) {
  return ScriptedTransport::json(platform::Dictionary{{"success", true}, {"data", data}}, delay);
}

class AccountUserCenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // isDebug is set in the shipped resources before launch; the transport and image fetcher are
    // swapped in after launch and before the screen is registered and shown.
    user_center_test::useShippedResources({{"isDebug", true}});
    OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
    OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
    ASSERT_TRUE(sim.launch(game));
    sim.runUntilIdle();
    OrvelsNetManager::sharedInstance().setTransport(transport);
    // The fetcher records every requested image address and answers with no bytes, so no image
    // ever loads and the head button keeps whatever image the interface gave it.
    platform::widgets::WebImageManager::shared().setFetcher(
        [this](const std::string& url, std::function<void(std::optional<platform::Bytes>)> done) {
          fetched.push_back(url);
          done(std::nullopt);
        });
    registerAccountUserCenterScreen();
    pages.install();
    ViewTools::sharedInstance().setFloatButton(floatButton);
    TolvennCallbackHelper::sharedInstance().setLoginDelegate(gameCallbacks);
    // The integration-check endpoint is always accepted, so reports never fail and only their
    // success flags are checked.
    transport->script(kReportPath, {ScriptedTransport::accepted()});
    auto user = std::make_shared<CurUserModel>();
    user->setUid(std::string("1001"));
    user->setToken(std::string("token-1001"));
    user->setAccount(std::string("aster@example.com"));
    user->setIsGuest(false);
    // The user's uid 1001 appears in the request path and in the status label.
    User::sharedInstance().updateCurrentUser(user);
  }
  void TearDown() override {
    // The fetcher captures this fixture, so both shared singletons are cleared to keep later tests
    // from calling into a destroyed fixture.
    platform::widgets::WebImageManager::shared().setFetcher(nullptr);
    ViewTools::sharedInstance().setFloatButton(nullptr);
  }

  // type travels in the ScreenRequest (1 asks for the bind-success tip); advancing by the fade-in
  // duration finishes the window's appearance before checks.
  std::shared_ptr<C> show(long long type = 0) {
    ScreenRequest request;
    request.type = type;
    auto screen =
        std::dynamic_pointer_cast<C>(SdkScreens::shared().make(C::kInterfaceName, request));
    OrvelsWindow::sharedInstance().showWithRootViewController(screen);
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
    return screen;
  }

  // The integration-check reports sent so far ("true" / "false").
  std::vector<std::string> reports() const {
    // Walks every recorded request, keeps only integration-check ones, asserts each carries
    // C::kReportSlug and collects its success flag as text in send order.
    std::vector<std::string> out;
    for (const auto& request : transport->requests()) {
      if (request.url.find(kReportPath) == std::string::npos) continue;
      const platform::Dictionary params = test_support::requestParameters(request);
      EXPECT_EQ(platform::describe(params.get("slug")), C::kReportSlug);
      out.push_back(platform::describe(params.get("success")));
    }
    return out;
  }

  // The wait box's cover lies on the screen window while it is shown.
  static bool waitBoxOn(const ui::View* window) {
    // The wait box is found two levels down: the window's subviews are covers and a cover's
    // subviews are searched for ActivityView::kBoxTag.
    if (!window) return false;
    for (const auto& cover : window->subviews()) {
      for (const auto& box : cover->subviews()) {
        if (box->tag() == ActivityView::kBoxTag) return true;
      }
    }
    return false;
  }
  static bool waitBoxShown() { return waitBoxOn(OrvelsWindow::sharedInstance().loginWindow()); }

  // Counts scroll views directly under the area; after a reload exactly one must remain, proving
  // the old grid was removed rather than stacked.
  static std::size_t gridsIn(ui::View& area) {
    std::size_t n = 0;
    for (const auto& v : area.subviews()) n += dynamic_cast<ui::ScrollView*>(v.get()) ? 1 : 0;
    return n;
  }

  static std::vector<UserCenterMoreBtnView*> tilesOf(ui::View* grid) {
    std::vector<UserCenterMoreBtnView*> tiles;
    // A missing grid yields no tiles rather than a crash, so tests can compare sizes without a
    // separate null check.
    if (!grid) return tiles;
    for (const auto& v : grid->subviews()) {
      if (auto* t = dynamic_cast<UserCenterMoreBtnView*>(v.get())) tiles.push_back(t);
    }
    return tiles;
  }

  // All orientations are allowed so rotation tests work, and only http and https are openable, so
  // the maker-site link can be checked through the application's opened-URL list.
  ui::Simulator sim{ui::SimulatedDevice::iPhoneX(), [] {
                      ui::Simulator::Options options;
                      options.supportedOrientations = ui::OrientationMask::All;
                      options.openableSchemes = {"http", "https"};
                      return options;
                    }()};
  std::shared_ptr<test_support::GameStandIn> game = std::make_shared<test_support::GameStandIn>();
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  std::shared_ptr<RecordingFloatButton> floatButton = std::make_shared<RecordingFloatButton>();
  std::shared_ptr<test_support::RecordingGame> gameCallbacks =
      std::make_shared<test_support::RecordingGame>();
  // Image addresses the fetcher was asked for, cleared per row by the head-image test.
  std::vector<std::string> fetched;
  PageRecorder pages;
};

// Each reply kind drives the centre into either content or the no-network view: a transport
// failure shows the connection message and sends no report, while any reply that arrives sends
// one, "false" unless data is a usable object.
TEST_F(AccountUserCenterTest, RepliesAsATable) {
  struct Row {
    const char* name;
    ScriptedTransport::Reply reply;
    bool content;
    std::string top;                   // the no-network message
    std::vector<std::string> reports;  // integration-check flags
  };
  const Row rows[] = {
      {"transport failure", ScriptedTransport::failure(), false, "无外网连接或者网络不稳定", {}},
      {"success false",
       ScriptedTransport::json(platform::Dictionary{
           {"success", false}, {"errors", platform::Dictionary{{"message", "down"}}}}),
       false,
       kEmpty,
       {"false"}},
      {"data {}", good(platform::Dictionary{}), false, kEmpty, {"false"}},
      {"data not an object",
       ScriptedTransport::json(platform::Dictionary{{"success", true}, {"data", "text"}}),
       false,
       kEmpty,
       {"false"}},
      {"good", good(), true, "", {"true"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row gets a fresh transport so one row's scripts and request log cannot reach the next;
    // reports() reads only this new log.
    transport = std::make_shared<ScriptedTransport>();
    OrvelsNetManager::sharedInstance().setTransport(transport);
    transport->scriptContaining(kRoute, {r.reply});
    transport->script(kReportPath, {ScriptedTransport::accepted()});
    auto screen = show();
    sim.advance(40);  // the transport's attempts
    EXPECT_FALSE(waitBoxShown());
    EXPECT_TRUE(screen->refreshDataComplete());
    EXPECT_FALSE(screen->backView->isHidden());
    EXPECT_TRUE(screen->landscapeBackView->isHidden());
    // Content and the no-network view are exclusive: with content the main view shows and the
    // no-network view hides, and the reverse otherwise.
    EXPECT_EQ(screen->mainView->isHidden(), !r.content);
    EXPECT_EQ(screen->noNetView->isHidden(), r.content);
    EXPECT_EQ(screen->showNoNetView(), !r.content);
    if (!r.content) {
      EXPECT_EQ(screen->noNetTopLabel->text(), r.top);
      EXPECT_EQ(screen->landscapeNoNetTopLabel->text(), r.top);
      // Both sub-labels stay empty in every failure row; only the top labels carry the message.
      EXPECT_EQ(screen->noNetSubLabel->text(), "");
      EXPECT_EQ(screen->landscapeNoNetSubLabel->text(), "");
    }
    EXPECT_EQ(reports(), r.reports);
    // The window is dismissed between rows so the next show builds a new screen in a new window.
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

TEST_F(AccountUserCenterTest, TryAgainLoadsAgainWithTheWaitBox) {
  transport->scriptContaining(kRoute, {ScriptedTransport::failure()});
  auto screen = show();
  sim.advance(40);
  ASSERT_FALSE(screen->noNetView->isHidden());
  transport->scriptContaining(kRoute, {good(payload(), 1.0)});
  EXPECT_EQ(screen->refreshBtn->currentTitle(), "Try Again");
  ASSERT_TRUE(sim.tap(*screen->refreshBtn));
  EXPECT_TRUE(waitBoxShown());
  EXPECT_FALSE(screen->refreshDataComplete());
  sim.advance(1.1);
  EXPECT_FALSE(waitBoxShown());
  EXPECT_TRUE(screen->noNetView->isHidden());
  EXPECT_FALSE(screen->mainView->isHidden());
}

// The read's path carries the current user's uid as a segment, here 1001.
TEST_F(AccountUserCenterTest, TheRequestNamesTheCurrentUser) {
  transport->scriptContaining(kRoute, {good()});
  show();
  sim.runUntilIdle();
  ASSERT_EQ(transport->attempts(kRoute), 1u);
  const std::string url = transport->requests().front().url;
  EXPECT_NE(url.find("/account/v1/public/user-center/1001/"), std::string::npos) << url;
}

// A full reply fills both account blocks, sizes the banner and lays out both tile grids.
TEST_F(AccountUserCenterTest, ContentAccountBlockAndGrids) {
  transport->scriptContaining(kRoute, {good()});
  auto screen = show();
  sim.runUntilIdle();
  EXPECT_EQ(screen->accountLabel->text(), "Aster");
  EXPECT_EQ(screen->landscapeAccountLabel->text(), "Aster");
  EXPECT_EQ(screen->emailLabel->text(), "aster@example.com");
  EXPECT_EQ(screen->statusLabel->text(), "Velmora ID:1001");
  EXPECT_EQ(screen->friendsCountLabel->text(), "3");
  EXPECT_EQ(screen->coinCountLabel->text(), "120");
  EXPECT_FALSE(screen->cycleBgView->isHidden());
  // The banner keeps a 328 by 64 shape scaled to the portrait width 343, so its height is 343 /
  // 328 * 64, about 66.9; landscape scales 72.5 by a width of 406 - 4 - 48 = 354 over 372, about
  // 69.0.
  EXPECT_DOUBLE_EQ(screen->cycleViewHeight->constant(), 343.0 / 328 * 64);
  EXPECT_DOUBLE_EQ(screen->landscapeCycleViewHeight->constant(), (406 - 4 - 48) / 372.0 * 72.5);
  EXPECT_EQ(screen->cycleView().imageURLArr(),
            std::vector<std::string>{"https://cdn.test/banner.png"});
  EXPECT_EQ(screen->cycleView().superview(), screen->cycleBgView.get());
  EXPECT_EQ(screen->landscapeCycleView().superview(), screen->landscapeCycleBgView.get());

  // 375 x 812 in portrait: 3 columns of 109, rows 117 apart, content 351.
  EXPECT_EQ(screen->bottomViewHeight->constant(), 280);
  auto* grid = dynamic_cast<ui::ScrollView*>(screen->portraitGridView());
  ASSERT_NE(grid, nullptr);
  // The grid sits 8 below the top of the 280-high bottom view, so its height is 272.
  EXPECT_EQ(grid->frame(), (ui::Rect{0, 8, 343, 272}));
  EXPECT_EQ(grid->contentSize().height, 351);
  const auto tiles = tilesOf(grid);
  ASSERT_EQ(tiles.size(), 7u);
  // Tile 4 is row 1, column 1 (4 = 1 * 3 + 1), so both its x and y are 117, one 109 tile plus an 8
  // gap.
  EXPECT_EQ(tiles[4]->frame(), (ui::Rect{117, 117, 109, 109}));
  EXPECT_EQ(tiles[4]->contentLabel().text(), "tile4");
  EXPECT_DOUBLE_EQ(tiles[0]->imageView().frame().width(), 56);
  // Landscape on the same phone (L 812): 4 columns.
  const auto wide = tilesOf(screen->landscapeGridView());
  ASSERT_EQ(wide.size(), 7u);
  // In landscape four columns share 406 - 56 = 350, giving 87.5 per column, so tile 1 starts at
  // 87.5 + 8 = 95.5.
  EXPECT_DOUBLE_EQ(wide[1]->frame().minX(), (406 - 56) / 4.0 + 8);
  EXPECT_EQ(wide[0]->contentLabel().font().size, 10);
  EXPECT_TRUE(screen->landscapeMoreView->isHidden());
  EXPECT_TRUE(screen->bottomViewNoDataImageView->isHidden());
  EXPECT_EQ(screen->bottomTipLabel->text(), "Check out one of the activities below!");
}

// Points absent or null hide both coin views and give the friends view the full width (343
// portrait, 354 landscape); a zero still shows "0" and halves those widths to 171.5 and 177.
TEST_F(AccountUserCenterTest, PointsNullAgainstZero) {
  struct Row {
    const char* name;
    std::optional<platform::Value> coins;
    bool shown;
    std::string text;
  };
  const Row rows[] = {{"null", platform::Value(), false, ""},
                      {"missing", std::nullopt, false, ""},
                      {"zero", platform::Value(0), true, "0"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    platform::Dictionary data = payload();
    // The user object is copied out of the payload, changed and written back, so each row starts
    // from an untouched payload.
    platform::Dictionary user = *data.get("user")->asDictionary();
    if (r.coins) {
      user.set("totalCoin", *r.coins);
    } else {
      user.erase("totalCoin");
    }
    data.set("user", user);
    transport->scriptContaining(kRoute, {good(data)});
    auto screen = show();
    sim.runUntilIdle();
    EXPECT_EQ(screen->coinView->isHidden(), !r.shown);
    EXPECT_EQ(screen->landscapeCoinView->isHidden(), !r.shown);
    EXPECT_DOUBLE_EQ(screen->friendsViewWidth->constant(), r.shown ? 343.0 / 2 : 343);
    EXPECT_DOUBLE_EQ(screen->landscapeFriendsViewWidth->constant(),
                     r.shown ? (406 - 48 - 4) / 2.0 : 406 - 48 - 4);
    if (r.shown) {
      EXPECT_EQ(screen->coinCountLabel->text(), r.text);
    }
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

// Only addresses starting with http or https are handed to the image fetcher; other schemes, a
// bare host and a number are never requested.
TEST_F(AccountUserCenterTest, HeadImageLoadsOnlyFromHttpAddresses) {
  struct Row {
    platform::Value image;
    bool loads;
  };
  const Row rows[] = {{platform::Value("https://cdn.test/h1.png"), true},
                      {platform::Value("http://cdn.test/h2.png"), true},
                      {platform::Value("ftp://cdn.test/h3.png"), false},
                      {platform::Value("cdn.test/h4.png"), false},
                      {platform::Value(42), false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.image.description());
    platform::Dictionary data = payload();
    platform::Dictionary user = *data.get("user")->asDictionary();
    user.set("configuration", platform::Dictionary{{"image", r.image}});
    data.set("user", user);
    transport->scriptContaining(kRoute, {good(data)});
    fetched.clear();
    auto screen = show();
    sim.runUntilIdle();
    const bool requested =
        std::find(fetched.begin(), fetched.end(), r.image.description()) != fetched.end();
    EXPECT_EQ(requested, r.loads);
    // Because the fetcher never returns bytes, the head button shows the placeholder image in
    // every row, loaded or not.
    EXPECT_EQ(
        user_center_test::imageName(screen->headImageBtn->imageForState(ui::ControlState::Normal)),
        "defaultImageHead")
        << "the placeholder, or the image the interface gave it";
    OrvelsWindow::sharedInstance().dissmissWindow();
    sim.runUntilIdle();
  }
}

// With every part of data of the wrong type the centre still shows content and reports "true":
// labels keep the texts the view loaded with, the banner collapses to height 0, no grid is built
// and the no-data image and landscape more view show.
TEST_F(AccountUserCenterTest, NoBannersNoTilesAndNoUserObject) {
  platform::Dictionary data{{"user", "not an object"}, {"buttons", "none"}, {"banners", 3}};
  transport->scriptContaining(kRoute, {good(data)});
  auto screen = show();
  sim.runUntilIdle();
  EXPECT_FALSE(screen->mainView->isHidden());
  EXPECT_TRUE(screen->cycleBgView->isHidden());
  EXPECT_EQ(screen->cycleViewHeight->constant(), 0);
  EXPECT_EQ(screen->landscapeCycleViewHeight->constant(), 0);
  EXPECT_EQ(screen->accountLabel->text(), "aster@example.com") << "the texts the view loaded with";
  EXPECT_EQ(screen->statusLabel->text(), "Binded Account");
  EXPECT_EQ(screen->bottomTipLabel->text(), "");
  EXPECT_EQ(screen->bottomViewHeight->constant(), 280);
  EXPECT_FALSE(screen->bottomViewNoDataImageView->isHidden());
  EXPECT_FALSE(screen->landscapeBottomViewNoDataTipLabel->isHidden());
  EXPECT_FALSE(screen->landscapeMoreView->isHidden());
  EXPECT_EQ(screen->portraitGridView(), nullptr);
  EXPECT_EQ(reports(), std::vector<std::string>{"true"});
}

// Two replies are scripted: 7 tiles first, then 2 tiles after 0.5 s for the reload the refresh
// notification triggers.
TEST_F(AccountUserCenterTest, APageThatPopsBackReloadsAndTheOldGridsGo) {
  transport->scriptContaining(kRoute, {good(payload(7)), good(payload(2), 0.5)});
  auto screen = show();
  sim.runUntilIdle();
  // A tile opens its page on the centre's stack.
  ASSERT_TRUE(sim.tap(*tilesOf(screen->portraitGridView())[1]));
  // Tapping tile 1 pushes one page named UserCenterMoreViewController with that tile's address and
  // type 0, making the stack two deep.
  ASSERT_EQ(pages.opened.size(), 1u);
  EXPECT_EQ(pages.opened[0].name, "UserCenterMoreViewController");
  EXPECT_EQ(pages.opened[0].text, "https://pages.test/t1");
  EXPECT_EQ(pages.opened[0].type, 0);
  ASSERT_EQ(screen->navigationController()->viewControllers().size(), 2u);

  // The page pops back and asks for a refresh.
  screen->navigationController()->popViewControllerAnimated(false);
  // The refresh notification, posted after the pop, starts a second read with the wait box; at 0.6
  // s the 0.5 s reply has landed, leaving one grid per bottom view with 2 tiles and a second
  // "true" report.
  platform::NotificationCenter::defaultCenter().post(C::kRefreshNotification);
  EXPECT_TRUE(waitBoxShown());
  EXPECT_FALSE(screen->refreshDataComplete());
  sim.advance(0.6);
  EXPECT_FALSE(waitBoxShown());
  EXPECT_EQ(transport->attempts(kRoute), 2u);
  EXPECT_EQ(gridsIn(*screen->bottomView), 1u);
  EXPECT_EQ(gridsIn(*screen->landscapeBottomView), 1u);
  EXPECT_EQ(tilesOf(screen->portraitGridView()).size(), 2u);
  EXPECT_EQ(reports(), (std::vector<std::string>{"true", "true"}));
}

TEST_F(AccountUserCenterTest, OnlyATileWithATextAddressOpensAPage) {
  platform::Dictionary data = payload(0);
  platform::Dictionary nullUrl = tile("null");
  nullUrl.set("url", platform::Value());
  platform::Dictionary numberUrl = tile("number");
  numberUrl.set("url", 5);
  data.set("buttons",
           platform::Array{nullUrl, numberUrl, tile("none"), tile("text", "pages.test/text")});
  transport->scriptContaining(kRoute, {good(data)});
  auto screen = show();
  sim.runUntilIdle();
  struct Row {
    std::size_t tile;
    const char* opened;  // "" for nothing
  };
  const Row rows[] = {{0, ""}, {1, ""}, {2, ""}, {3, "https://pages.test/text"}};
  for (const bool landscape : {false, true}) {
    ui::View* grid = landscape ? screen->landscapeGridView() : screen->portraitGridView();
    const auto tiles = tilesOf(grid);
    ASSERT_EQ(tiles.size(), 4u);
    for (const Row& r : rows) {
      SCOPED_TRACE(tiles[r.tile]->contentLabel().text() + (landscape ? " landscape" : ""));
      pages.opened.clear();
      // actionOnButton is called directly rather than through a tap, so the landscape grid can be
      // driven while the portrait tree is the visible one.
      tiles[r.tile]->actionOnButton(nullptr);
      sim.runUntilIdle();
      // A non-empty expected address means a page must open and is popped again so every row
      // starts with the centre alone on the stack.
      if (*r.opened) {
        ASSERT_EQ(pages.opened.size(), 1u);
        EXPECT_EQ(pages.opened[0].text, r.opened);
        screen->navigationController()->popViewControllerAnimated(false);
      } else {
        EXPECT_TRUE(pages.opened.empty());
        EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u);
      }
    }
  }
}

TEST_F(AccountUserCenterTest, LinksOpenTheWebPageWithTheSchemeRule) {
  transport->scriptContaining(kRoute, {good()});
  auto screen = show();
  sim.runUntilIdle();
  struct Row {
    const char* selector;
    const char* opened;  // "" for nothing
  };
  const Row rows[] = {{"actionOnMoreInfoBtn:", "https://pages.test/profile"},
                      {"actionOnFriendsBtn:", "https://pages.test/friends"},
                      {"actionOnCoinsBtn:", ""}};  // "coinURL" is not a string
  for (const Row& r : rows) {
    pages.opened.clear();
    screen->action(r.selector)(nullptr);
    sim.runUntilIdle();
    if (*r.opened) {
      ASSERT_EQ(pages.opened.size(), 1u) << r.selector;
      EXPECT_EQ(pages.opened[0].text, r.opened);
      screen->navigationController()->popViewControllerAnimated(false);
    } else {
      EXPECT_TRUE(pages.opened.empty()) << r.selector;
    }
  }
  // An empty address opens no page.
  screen->showMoreInfomation(platform::Value(""));
  EXPECT_TRUE(pages.opened.empty());
  // The maker's site goes to the system browser.
  screen->action("actionOnMoreBtn:")(nullptr);
  sim.runUntilIdle();
  EXPECT_EQ(ui::Application::sharedApplication().openedURLs(),
            std::vector<std::string>{C::makerSiteAddress()});
}

// The account button toggles the portrait and landscape panels and their buttons together; change
// password and delete push their pages, delete carrying deleteURL, and the landscape handle button
// closes both panels again.
TEST_F(AccountUserCenterTest, AccountPanelAndItsScreens) {
  transport->scriptContaining(kRoute, {good()});
  auto screen = show();
  sim.runUntilIdle();
  EXPECT_TRUE(screen->accountMoreView->isHidden());
  ASSERT_TRUE(sim.tap(*screen->accountMoreBtn));
  EXPECT_TRUE(screen->accountMoreBtn->isSelected());
  EXPECT_TRUE(screen->landscapeAccountMoreBtn->isSelected()) << "the twin follows";
  EXPECT_FALSE(screen->accountMoreView->isHidden());
  EXPECT_FALSE(screen->landscapeAccountMoreView->isHidden());

  ASSERT_TRUE(sim.tap(*screen->changePasswordBtn));
  screen->navigationController()->popToRootViewControllerAnimated(false);
  sim.runUntilIdle();
  ASSERT_TRUE(sim.tap(*screen->deleteAccountBtn));
  ASSERT_EQ(pages.opened.size(), 2u);
  EXPECT_EQ(pages.opened[0].name, "ChangePasswordViewController");
  EXPECT_EQ(pages.opened[1].name, "AccountDeleteViewController");
  EXPECT_EQ(pages.opened[1].text, "https://pages.test/delete");
  EXPECT_EQ(screen->navigationController()->viewControllers().size(), 2u);

  screen->navigationController()->popToRootViewControllerAnimated(false);
  screen->action("actionOnLandscapeAccountHandleBtn:")(screen->landscapeAccountMoreBtn.get());
  EXPECT_FALSE(screen->accountMoreBtn->isSelected());
  EXPECT_TRUE(screen->accountMoreView->isHidden());
  EXPECT_TRUE(screen->landscapeAccountMoreView->isHidden());
}

// With deleteURL missing the delete page still opens, handed an empty address.
TEST_F(AccountUserCenterTest, DeleteWithoutAnAddressHandsAnEmptyOne) {
  platform::Dictionary data = payload();
  data.erase("deleteURL");
  transport->scriptContaining(kRoute, {good(data)});
  auto screen = show();
  sim.runUntilIdle();
  screen->action("actionOnDeleteAccountBtn:")(nullptr);
  ASSERT_EQ(pages.opened.size(), 1u);
  EXPECT_EQ(pages.opened[0].text, "");
}

// The screen is held only inside the block, so once the block ends the weak pointer expiring shows
// the window let the screen go after switch account.
TEST_F(AccountUserCenterTest, SwitchAccountLogsOutAndTakesWindowAndButtonAway) {
  transport->scriptContaining(kRoute, {good()});
  std::weak_ptr<C> weak;
  {
    auto screen = show();
    sim.runUntilIdle();
    weak = screen;
    screen->action("actionOnSwitchAccountBtn:")(screen->accountSwitchBtn.get());
  }
  sim.runUntilIdle();
  EXPECT_TRUE(weak.expired());
  // Switch account logs the user out: the game hears userLogout once, the float button is
  // dismissed as by the user and the current user loses its uid.
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_EQ(gameCallbacks->heard.count("userLogout"), 1u);
  EXPECT_EQ(floatButton->calls, std::vector<std::string>{"dismissTopBtnByUser"});
  EXPECT_TRUE(User::sharedInstance().isLogoutByUser());
  EXPECT_FALSE(User::sharedInstance().isLogined());
  EXPECT_FALSE(User::sharedInstance().currentUser()->uid().has_value());
}

// Closing releases the screen and shows the float button again without logging the user out.
TEST_F(AccountUserCenterTest, CloseDismissesAndShowsTheButton) {
  transport->scriptContaining(kRoute, {good()});
  std::weak_ptr<C> weak;
  {
    auto screen = show();
    sim.runUntilIdle();
    weak = screen;
    screen->action("actionOnCloseBtn:")(nullptr);
  }
  sim.runUntilIdle();
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_EQ(floatButton->calls, std::vector<std::string>{"showTopBtn"});
  EXPECT_EQ(gameCallbacks->heard.count("userLogout"), 0u);
}

TEST_F(AccountUserCenterTest, AReplyAfterTheScreenHasGoneStillReportsAndClosesTheBox) {
  // The reply is held for 2.0 s, so the screen and its window can go away while the read is still
  // running.
  transport->scriptContaining(kRoute, {good(payload(), 2.0)});
  std::weak_ptr<C> weak;
  {
    auto screen = show();
    weak = screen;
    EXPECT_TRUE(waitBoxShown());
    // Both back views stay hidden until the reply, so nothing is laid out before data arrives.
    EXPECT_TRUE(screen->backView->isHidden()) << "nothing shows before the reply";
    EXPECT_TRUE(screen->landscapeBackView->isHidden());
  }
  // The game takes the window down while the read runs.
  ui::Window* window = OrvelsWindow::sharedInstance().loginWindow();
  OrvelsWindow::sharedInstance().dissmissWindow();
  sim.runUntilIdle();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(waitBoxOn(window)) << "the read still holds its wait box";
  // At 2.5 s the 2.0 s reply has landed: it still sends its report and takes the wait box off the
  // old window.
  sim.advance(2.5);
  EXPECT_EQ(reports(), std::vector<std::string>{"true"});
  EXPECT_FALSE(waitBoxOn(window));
}

// Type 1 shows the bind-success tip, 88 below the top on this notch phone; type 0 leaves it hidden
// with an empty label.
TEST_F(AccountUserCenterTest, BindSuccessTipFadesInAndOutAfterThreeSeconds) {
  transport->scriptContaining(kRoute, {good()});
  auto screen = show(1);
  EXPECT_FALSE(screen->topTipView->isHidden());
  EXPECT_EQ(screen->topTipLabel->text(), "Bind Success! Check your email to claim your rewards!");
  EXPECT_EQ(screen->topTipViewTop->constant(), 88) << "a notch phone";
  // It appeared as the window was shown (0.3 s ago).
  EXPECT_EQ(screen->topTipView->alpha(), 1);
  // Counting from the tip's appearance: at 2.9 s it is still fully shown, and at 3.1 s it has
  // faded out.
  sim.advance(2.6);
  EXPECT_EQ(screen->topTipView->alpha(), 1);
  sim.advance(0.2);
  EXPECT_EQ(screen->topTipView->alpha(), 0);

  OrvelsWindow::sharedInstance().dissmissWindow();
  sim.runUntilIdle();
  auto plain = show(0);
  EXPECT_TRUE(plain->topTipView->isHidden());
  EXPECT_EQ(plain->topTipLabel->text(), "");
}

// In landscape the landscape tree shows and the notch side gets the wider margin: 48 on the left
// with a 0 trailing inset, or 24 on both sides when the notch is on the right.
TEST_F(AccountUserCenterTest, RotationChoosesTheTreeAndTheNotchSide) {
  transport->scriptContaining(kRoute, {good(), good(payload(), 1.0)});
  auto screen = show();
  sim.runUntilIdle();
  struct Row {
    ui::DeviceOrientation device;
    double left, closeTrailing;
  };
  // Device landscape-left puts the notch on the left.
  const Row rows[] = {{ui::DeviceOrientation::LandscapeLeft, 48, 0},
                      {ui::DeviceOrientation::LandscapeRight, 24, 24}};
  for (const Row& r : rows) {
    sim.rotate(r.device);
    SCOPED_TRACE(static_cast<int>(r.device));
    EXPECT_TRUE(screen->backView->isHidden());
    EXPECT_FALSE(screen->landscapeBackView->isHidden());
    EXPECT_FALSE(screen->landscapeMainView->isHidden());
    EXPECT_EQ(screen->landscapeLeftLeading->constant(), r.left);
    EXPECT_EQ(screen->landscapeTitleLabelLeading->constant(), r.left);
    EXPECT_EQ(screen->landscapeCloseBtnTrailing->constant(), r.closeTrailing);
    EXPECT_EQ(screen->landscapeRightViewTrailing->constant(), r.closeTrailing);
    // The landscape banner keeps the 328 by 64 shape, e.g. with left 48 its width is 406 - 48 - 4
    // = 354 and its height 354 * 64 / 328, about 69.1.
    const double w = 406 - r.left - 4;
    EXPECT_EQ(screen->landscapeCycleView().frame(), (ui::Rect{0, 0, w, w * 64 / 328}));
  }
  // While a reload runs, a rotation lays nothing out.
  screen->refreshData();
  sim.rotate(ui::DeviceOrientation::Portrait);
  EXPECT_TRUE(screen->backView->isHidden());
  sim.advance(1.1);
  EXPECT_FALSE(screen->backView->isHidden());
  EXPECT_TRUE(screen->landscapeBackView->isHidden());
}

// With the host's orientation flagged as set and given the value 1, the screen reports mask 24,
// shows the landscape tree and uses the 48 notch margin.
TEST_F(AccountUserCenterTest, TheHostsOrientationSettingWins) {
  OrvelProduct::sharedInstance().setHasCallSupportedInterfaceOrientations(true);
  OrvelProduct::sharedInstance().setInterfaceOrientation(1);
  transport->scriptContaining(kRoute, {good()});
  auto screen = show();
  sim.runUntilIdle();
  EXPECT_EQ(screen->supportedInterfaceOrientations(), 24u);
  EXPECT_FALSE(screen->landscapeBackView->isHidden());
  EXPECT_TRUE(screen->backView->isHidden());
  EXPECT_EQ(screen->landscapeLeftLeading->constant(), 48);
  // OrvelProduct is shared by every test, so both orientation settings are put back at the end.
  OrvelProduct::sharedInstance().setHasCallSupportedInterfaceOrientations(false);
  OrvelProduct::sharedInstance().setInterfaceOrientation(0);
}

}  // namespace
}  // namespace sdk
