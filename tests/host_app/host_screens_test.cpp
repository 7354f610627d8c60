// The host test app's screens on the simulator, with the SDK replaced by a
// recording facade: the launch order, what the delegate forwards, the button
// grid on three screens, the needs-a-user alert, each button's SDK call, the
// callbacks' log lines, and the binding and advertising test screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "facade_spy.h"
#include "host_app/app_delegate.h"
#include "host_app/app_lovin_ad_view_controller.h"
#include "host_app/bind_view_controller.h"
#include "host_app/button_grid.h"
#include "host_app/view_controller.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/storekit/sk_payment.h"
#include "platform/storekit/sk_payment_queue.h"
#include "platform/storekit/sk_payment_transaction.h"
#include "platform/storekit/store_simulator.h"
#include "platform/ui/navigation/alert_controller.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/table_view_cell.h"

namespace host_test {
namespace {

namespace ui = platform::ui;
using host::ViewController;

// Drives the host app inside a UI simulator with FacadeSpy installed as the shared facade, and
// checks the screens against the spy's recorded calls and against captured log lines. The
// fixture's SetUp points the main bundle at resources/ under SDK_SOURCE_DIR and installs a fresh
// spy before any launch, so even the launch's calls are recorded. launch builds a new simulator
// and AppDelegate and drains the main queue. tap clears the spy, taps a button by title and drains
// again, so a test sees only that tap's calls. Presentations and dismissals need the scheduler
// advanced or settled before the next check.
void useShippedResources() {
  const char* dir = std::getenv("SDK_SOURCE_DIR");
  ASSERT_NE(dir, nullptr) << "SDK_SOURCE_DIR is not set";
  platform::Bundle::setMainBundlePath(std::filesystem::path(dir) / "resources");
}

// Worked numbers: the portrait grids are two columns with a 20-point gap and are centred. At 414
// wide, 2 × 160 + 20 = 340, and (414 − 340) / 2 = 37. At 320 wide, 140-point buttons give (320 −
// 300) / 2 = 10. Rows step 50 down from y 40, so index 14 in two columns sits in row 7 at 40 + 7 ×
// 50 = 390. In the three-column landscape grid the columns start at 20 and step 170, so index 14
// is row 4, column 2, at x 360 and y 240.
TEST(ButtonGridTest, FramesByScreen) {
  struct Case {
    ui::Size screen;
    int index;
    ui::Rect frame;
  };
  const std::vector<Case> cases = {
      {{414, 736}, 0, {37, 40, 160, 40}},    {{414, 736}, 1, {217, 40, 160, 40}},
      {{414, 736}, 14, {37, 390, 160, 40}},  {{320, 568}, 0, {10, 40, 140, 40}},
      {{320, 568}, 1, {170, 40, 140, 40}},   {{844, 390}, 0, {20, 40, 160, 40}},
      {{844, 390}, 1, {190, 40, 160, 40}},   {{844, 390}, 2, {360, 40, 160, 40}},
      {{844, 390}, 14, {360, 240, 160, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.width) + " #" + std::to_string(c.index));
    const ui::Rect frame = host::ButtonGrid::forScreen(c.screen).frameOf(c.index);
    EXPECT_DOUBLE_EQ(frame.minX(), c.frame.minX());
    EXPECT_DOUBLE_EQ(frame.minY(), c.frame.minY());
    EXPECT_DOUBLE_EQ(frame.width(), c.frame.width());
    EXPECT_DOUBLE_EQ(frame.height(), c.frame.height());
  }
  // Three columns on the landscape screen, two on the narrow portrait one.
  EXPECT_EQ(host::ButtonGrid::forScreen({844, 390}).columns, 3);
  EXPECT_EQ(host::ButtonGrid::forScreen({320, 568}).columns, 2);
}

class HostAppTest : public ::testing::Test {
 protected:
  // The spy must be the shared facade before launch, because the delegate calls the facade while
  // launching.
  void SetUp() override {
    useShippedResources();
    spy = std::make_shared<FacadeSpy>();
    host::HostFacade::setShared(spy);
  }
  // The simulator goes first, while the spy is still the shared facade.
  void TearDown() override {
    sim.reset();
    host::HostFacade::setShared(nullptr);
  }

  // Each call replaces the simulator and delegate, which lets one test launch several devices in
  // turn. Draining the main queue runs work that the launch scheduled before the test inspects the
  // screen.
  void launch(ui::SimulatedDevice device = ui::SimulatedDevice::iPhone8Plus(),
              ui::InterfaceOrientation orientation = ui::InterfaceOrientation::Portrait) {
    ui::Simulator::Options options;
    options.orientation = orientation;
    sim = std::make_unique<ui::Simulator>(device, options);
    delegate = std::make_shared<host::AppDelegate>();
    ASSERT_TRUE(sim->launch(delegate));
    platform::Scheduler::shared().drainMain();
  }
  ViewController& screen() { return *delegate->rootScreen(); }
  // A missing title records a failure but returns the first button, so the test goes on without a
  // null reference.
  ui::Button& button(const std::string& title) {
    for (ui::Button* b : screen().buttons()) {
      if (b->currentTitle() == title) return *b;
    }
    ADD_FAILURE() << "no button " << title;
    return *screen().buttons().front();
  }
  // EXPECT rather than ASSERT, so a refused tap is reported and the test still continues.
  void tap(const std::string& title) {
    spy->clear();
    EXPECT_TRUE(sim->tap(button(title))) << title;
    platform::Scheduler::shared().drainMain();
  }
  // nullptr when nothing is presented or when the presented controller is not an alert.
  ui::AlertController* alert() {
    return dynamic_cast<ui::AlertController*>(screen().presentedViewController());
  }

  std::shared_ptr<FacadeSpy> spy;
  std::unique_ptr<ui::Simulator> sim;
  std::shared_ptr<host::AppDelegate> delegate;
};

// The login and buy callbacks are registered before initSDKWithProductCode. The guest tip flag,
// Firebase setup and the device-id query then follow in that order. The product code is 32
// characters long.
TEST_F(HostAppTest, LaunchRegistersTheScreenBeforeTheSdkStarts) {
  launch();
  const std::vector<std::string> expected = {
      "setFunctionLoginCallback screen",
      "setFunctionBuyCallback screen",
      std::string("initSDKWithProductCode ") + host::AppDelegate::kDefaultProductCode,
      "guestBingTipDisable 1",
      "configFireBase",
      "getDeviceID"};
  EXPECT_EQ(spy->calls, expected);
  EXPECT_EQ(std::string(host::AppDelegate::kDefaultProductCode).size(), 32u);
  EXPECT_EQ(ui::Application::sharedApplication().keyWindow(), delegate->window());
}

// continueUserActivity returns true yet adds no line, so user activities are accepted without
// reaching the SDK.
TEST_F(HostAppTest, DelegateForwardsPushAndUrlsButNotUserActivities) {
  launch();
  spy->clear();
  const platform::Bytes token = {0x01, 0xab, 0xff};
  delegate->didRegisterForRemoteNotificationsWithDeviceToken(token);
  delegate->didFailToRegisterForRemoteNotifications(platform::AppError{});
  EXPECT_TRUE(delegate->openURL("fb1://a", platform::Dictionary{}));
  EXPECT_TRUE(delegate->openURL("fb1://b", "com.source", platform::Value()));
  EXPECT_TRUE(delegate->continueUserActivity({{"webpageURL", "https://x"}}));
  const std::vector<std::string> expected = {
      "applicationRegisterForRemoteNotificationsWithDeviceToken " +
          platform::Value(token).description(),
      "applicationdidFailToRegisterForRemoteNotifications", "openURL fb1://a",
      "openURL fb1://b com.source"};
  EXPECT_EQ(spy->calls, expected);
}

// Two init-done callbacks produce two of each line, so nothing suppresses the repeat.
TEST_F(HostAppTest, EveryInitSuccessLogsAgain) {
  launch();
  platform::LogCapture log;
  delegate->qgSDKInitDone();
  delegate->qgSDKInitDone();
  EXPECT_EQ(log.count("初始化成功"), 2u);
  EXPECT_EQ(log.count("国家码："), 2u);
}

TEST_F(HostAppTest, ShowTransactionsLogsEachDeferredTransactionOfTheQueue) {
  namespace sk = platform::storekit;
  constexpr const char* kProduct = "velmora.sdktest.ios.pack1";
  launch();
  // A fresh default queue keeps payments left by other tests out of the count. The reset at the
  // end does the same for later tests.
  sk::SKPaymentQueue::resetDefaultQueueForTesting();
  auto queue = sk::SKPaymentQueue::defaultQueue();
  // Each buy scripts the outcome of the next payment before adding it, so the four payments
  // resolve as defer, approve, cancel, defer.
  const auto buy = [&](sk::PaymentOutcome outcome) {
    queue->store().scriptPaymentOutcome(outcome);
    sk::SKMutablePayment payment;
    payment.setProductIdentifier(kProduct);
    queue->addPayment(payment);
  };
  const auto logged = [&] {
    platform::LogCapture log;
    delegate->showTransactions();
    return log.count(host::AppDelegate::kDeferredTransactionLine);
  };
  EXPECT_EQ(logged(), 0u) << "an empty queue";

  buy(sk::PaymentOutcome::defer());
  buy(sk::PaymentOutcome::approve());
  buy(sk::PaymentOutcome::cancel());
  buy(sk::PaymentOutcome::defer());
  // Until paymentDelay has passed, no payment has an outcome, so none is deferred yet.
  EXPECT_EQ(logged(), 0u) << "every payment sheet is still up";
  // Advancing one tick past paymentDelay resolves all four. None is finished, so all stay in the
  // queue, and only the two deferred ones are logged.
  platform::Scheduler::shared().advance(queue->store().paymentDelay() + 1);
  ASSERT_EQ(queue->transactions().size(), 4u) << "none finished";
  EXPECT_EQ(logged(), 2u) << "one line per deferred transaction, none for the others";

  // Both deferred payments are approved, and after one more tick nothing is deferred, so
  // showTransactions logs nothing.
  EXPECT_EQ(queue->approveDeferredTransactions(kProduct), 2u);
  platform::Scheduler::shared().advance(1);
  EXPECT_EQ(logged(), 0u) << "approved: no longer deferred";
  // Every transaction is finished before the queue is reset.
  for (const auto& transaction : queue->transactions()) queue->finishTransaction(transaction);
  platform::Scheduler::shared().advance(1);
  sk::SKPaymentQueue::resetDefaultQueueForTesting();
}

// The launched devices must give the same frames that ButtonGridTest expects for screens 414, 320
// and 844 points wide. All 15 buttons must carry the titles of buttonSpecs, in order.
TEST_F(HostAppTest, GridFollowsTheScreen) {
  struct Case {
    ui::SimulatedDevice device;
    ui::InterfaceOrientation orientation;
    double x1;  // x of button 1
    double y14;
    double x14;
  };
  const std::vector<Case> cases = {
      {ui::SimulatedDevice::iPhone8Plus(), ui::InterfaceOrientation::Portrait, 217, 390, 37},
      {ui::SimulatedDevice::iPhoneSE1(), ui::InterfaceOrientation::Portrait, 170, 390, 10},
      {ui::SimulatedDevice::iPhone12(), ui::InterfaceOrientation::LandscapeLeft, 190, 240, 360},
  };
  for (const Case& c : cases) {
    // x1 differs in each case, so it identifies the failing device.
    SCOPED_TRACE(c.x1);
    launch(c.device, c.orientation);
    const auto buttons = screen().buttons();
    ASSERT_EQ(buttons.size(), 15u);
    EXPECT_DOUBLE_EQ(buttons[1]->frame().minX(), c.x1);
    EXPECT_DOUBLE_EQ(buttons[14]->frame().minX(), c.x14);
    EXPECT_DOUBLE_EQ(buttons[14]->frame().minY(), c.y14);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i]->currentTitle(), ViewController::buttonSpecs()[i].title);
    }
    // The simulator is dropped at the end of each case, before the next launch builds another.
    sim.reset();
  }
}

// Portrait shows imageS. Turning to landscape swaps in imageH and rebuilds the grid with three
// columns, which puts button 2 at x 360.
TEST_F(HostAppTest, RotationRebuildsTheGridAndSwapsTheBackground) {
  launch(ui::SimulatedDevice::iPhone12());
  EXPECT_EQ(screen().imgView()->image(), screen().imageS());
  sim->rotate(ui::DeviceOrientation::LandscapeLeft);
  platform::Scheduler::shared().drainMain();
  EXPECT_EQ(screen().imgView()->image(), screen().imageH());
  EXPECT_DOUBLE_EQ(screen().buttons()[2]->frame().minX(), 360);
  // Face up keeps the background and still rebuilds the grid.
  sim->setDeviceOrientation(ui::DeviceOrientation::FaceUp, true);
  platform::Scheduler::shared().drainMain();
  EXPECT_EQ(screen().imgView()->image(), screen().imageH());
  EXPECT_EQ(screen().buttons().size(), 15u);
  EXPECT_NE(screen().buttons()[0], nullptr);
}

// The spy's uid is still nullopt, so each of these buttons presents one alert with a single
// cancel-style action and makes no facade call. Tapping the action and advancing one tick
// dismisses the alert before the next title is tried.
TEST_F(HostAppTest, NeedsAUserShowsTheAlertAndCallsNothing) {
  launch();
  for (const char* title : {"Pay", "ShowMenuBtn", "Bind/Unbind"}) {
    SCOPED_TRACE(title);
    tap(title);
    EXPECT_TRUE(spy->calls.empty());
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title, "提示");
    EXPECT_EQ(alert()->message(), "请先登录");
    ASSERT_EQ(alert()->actions().size(), 1u);
    EXPECT_EQ(alert()->actions()[0]->title(), "确定");
    EXPECT_EQ(alert()->actions()[0]->style(), ui::AlertActionStyle::Cancel);
    EXPECT_TRUE(alert()->tapActionWithTitle("确定"));
    platform::Scheduler::shared().advance(1);
    EXPECT_EQ(screen().presentedViewController(), nullptr);
  }
}

// With uid set, each tap must make exactly the listed calls in that order. tap clears the spy
// first, so no lines carry over between buttons.
TEST_F(HostAppTest, EachButtonCallsItsSdkOperation) {
  launch();
  spy->uid = "42";
  struct Case {
    const char* title;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"Login", {"loginWithMenuShow 0"}},
      {"Logout", {"logout"}},
      {"Pay", {"IAPWithParameter velmora.sdktest.ios.pack1"}},
      {"UserCenter",
       {"adjTrackEventWithToken q2m7tw", "logEvent fb_open_user_center",
        "logEventWithName vm_open_center", "enterUserCenter"}},
      {"Restore", {"restoreNonConsumptionProducts screen"}},
      {"ShowMenuBtn", {"showFloatButtonIsLeft 0 160"}},
      {"HideMenuBtn", {"dismissMenu"}},
      {"FastBeginGame", {"fastlyStartGame"}},
      {"ProductsInfo", {"findProductInfoWithProductIds productId1 productId2 screen"}},
      {"FBShare", {"fbSharePhoto image 平台机制不允许预填写 话题标签可为空"}},
      {"AccountDeletion", {"accountDeletion"}},
      {"GameNotice",
       {"showGameNoticeToUser " +
        platform::Value(platform::Dictionary{{"accountID", "4104772"},
                                             {"serverID", "41"},
                                             {"anotherParams", "newParams"}})
            .description()}},
      {"TaskCenter", {"showGameTaskCenterAccountID '' '' partnerVerify"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    tap(c.title);
    EXPECT_EQ(spy->calls, c.calls);
  }
  // Pay is the only case that passes an order, so lastOrder holds the order built for it. The
  // product id also goes into extras_params.
  const auto& order = *spy->lastOrder;
  EXPECT_EQ(order.product_order_no, "123");
  EXPECT_EQ(order.subject, "宝石");
  EXPECT_EQ(order.total, "30");
  EXPECT_EQ(order.callback_url, "url");
  EXPECT_EQ(order.extras_params, "velmora.sdktest.ios.pack1");
}

// The bind screen is shown over the current context with a cross-dissolve. Closing it and
// advancing one tick leaves the root screen free to present the ad screen.
TEST_F(HostAppTest, TestScreensOpenOverTheScreen) {
  launch();
  spy->uid = "42";
  tap("Bind/Unbind");
  auto* bind = dynamic_cast<host::BindViewController*>(screen().presentedViewController());
  ASSERT_NE(bind, nullptr);
  EXPECT_EQ(bind->modalPresentationStyle(), ui::ModalPresentationStyle::OverCurrentContext);
  EXPECT_EQ(bind->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);
  bind->actionOnCloseBtn();
  platform::Scheduler::shared().advance(1);
  tap("AppLovin");
  EXPECT_NE(dynamic_cast<host::AppLovinAdViewController*>(screen().presentedViewController()),
            nullptr);
}

// Any one of five redirect types is accepted, but exactly one redirect-type line must be logged.
TEST_F(HostAppTest, TaskCenterLogsTheRandomTypeAndEachEvent) {
  launch();
  platform::LogCapture log;
  tap("TaskCenter");
  EXPECT_EQ(log.count("showGameTaskCenterredirectType="), 1u);
  bool known = false;
  for (const char* type : {"cs", "quest", "profile", "reward", "coin"}) {
    known = known || log.contains(std::string("showGameTaskCenterredirectType=") + type);
  }
  EXPECT_TRUE(known);
  // Calling the completion the spy kept stands in for the SDK reporting an event, which the screen
  // logs together with its value.
  spy->lastTaskCenterEvent(platform::Value("claimed"));
  EXPECT_TRUE(log.contains("showGameTaskCenterAccount Event: claimed"));
}

// logShareResult is static, so no launch is needed. Code 1 logs a failure with the error text, 0
// logs success and 2 logs a user cancel.
TEST_F(HostAppTest, ShareCompletionLogs) {
  platform::LogCapture log;
  ViewController::logShareResult(platform::Value("Code=7"), 1);
  ViewController::logShareResult(platform::Value(), 0);
  ViewController::logShareResult(platform::Value(), 2);
  EXPECT_TRUE(log.contains("分享失败Code=7"));
  EXPECT_TRUE(log.contains("分享成功"));
  EXPECT_TRUE(log.contains("用户取消了分享"));
}

// Login with an email binding and a non-guest user. The session token is logged cut to its first
// four characters plus an ellipsis and never in full, and the role sent to the SDK builds its role
// name from the uid.
TEST_F(HostAppTest, LoginCallbackReportsTheRoleAndTheTaskEvent) {
  launch();
  spy->uid = "42";
  spy->bindInfo = {{"USERCENTER_TYPE_EMAIl", true}};
  spy->guest = false;
  spy->clear();
  platform::LogCapture log;
  screen().loginUid("42", "secret-session-token", 2);
  EXPECT_TRUE(log.contains("用户ID:42,验证码:secr… type=2"));
  EXPECT_FALSE(log.contains("secret-session-token"));
  EXPECT_TRUE(log.contains("绑定了邮箱"));
  EXPECT_TRUE(log.contains("非游客登录"));
  const std::vector<std::string> expected = {"getUserBindInfo", "setGameRoleInfo 42",
                                             "logEventWithName vm_login_success",
                                             "logEvent fb_login_success", "logTaskEvent login 1"};
  // Bind info is read first, then the role is set, then the login events and the login task event
  // follow, in this order.
  EXPECT_EQ(spy->calls, expected);
  EXPECT_EQ(spy->lastRole->server_id, "serverId");
  EXPECT_EQ(spy->lastRole->server_name, "testServer");
  EXPECT_EQ(spy->lastRole->game_role_name, "42roleName");
  EXPECT_EQ(spy->lastRole->game_role_level, "13");
  // Calling the kept task completion once with true and once with false covers both log lines. The
  // failure line carries the text that was passed in.
  spy->lastTaskEventCompletion("success", true, {});
  spy->lastTaskEventCompletion("refused", false, {});
  EXPECT_TRUE(log.contains("logTaskEventSuccss"));
  EXPECT_TRUE(log.contains("logTaskEventFail=refused"));
}

// Only the purchase and logout callbacks reach the facade. The purchase-fail and restore callbacks
// only log.
TEST_F(HostAppTest, PurchaseLogoutAndRestoreCallbacks) {
  launch();
  spy->clear();
  platform::LogCapture log;
  screen().purchaseDoneProductId("p1", "order-9");
  screen().userLogout();
  screen().purchaseFail();
  screen().restoreSuccess({"a", "b"});
  screen().restoreFail("Restore fail");
  ASSERT_GE(spy->calls.size(), 1u);
  // The purchase event carries the order number and USD. Its parameter dictionary is not fixed
  // here, so only the prefix is compared, using rfind at position 0.
  EXPECT_EQ(spy->calls[0].rfind("trackPurchaseEvent order-9 USD ", 0), 0u) << spy->calls[0];
  // Every line after the purchase event came from userLogout.
  const std::vector<std::string> logout(spy->calls.begin() + 1, spy->calls.end());
  EXPECT_EQ(logout,
            (std::vector<std::string>{"adjTrackEventWithToken e9hn3c", "logEvent fb_logout",
                                      "logTurorialComplete", "logEventWithName vm_logout"}));
  EXPECT_TRUE(log.contains("支付成功，订单号：order-9"));
  EXPECT_TRUE(log.contains("用户从个人中心手动登出"));
  EXPECT_TRUE(log.contains("支付失败"));
  EXPECT_TRUE(log.contains("已购买非消耗品："));
  EXPECT_TRUE(log.contains("恢复购买失败：Restore fail"));
}

class BindScreenTest : public HostAppTest {
 protected:
  // uid and bindInfo are set before the tap, so the bind screen reads them when it opens. withInfo
  // false leaves the email key out entirely, and settle lets the presentation finish.
  host::BindViewController& open(bool emailBound, bool withInfo = true) {
    launch();
    spy->uid = "42";
    spy->bindInfo = withInfo ? platform::Dictionary{{"USERCENTER_TYPE_EMAIl", emailBound}}
                             : platform::Dictionary{};
    tap("Bind/Unbind");
    platform::Scheduler::shared().settle();
    auto* bind = dynamic_cast<host::BindViewController*>(screen().presentedViewController());
    EXPECT_NE(bind, nullptr);
    return *bind;
  }
};

// An email key set to true gives the unBindEmail row and unbindAccount 1. A false or missing key
// gives BindEmail and bindAccountType 1. Every case logs the Facebook-not-bound line, and
// selecting the row closes the screen.
TEST_F(BindScreenTest, RowTextAndTapFollowTheBindState) {
  struct Case {
    bool bound;
    bool withInfo;
    const char* text;
    const char* call;
  };
  for (const Case& c : {Case{true, true, "unBindEmail", "unbindAccount 1"},
                        Case{false, true, "BindEmail", "bindAccountType 1"},
                        Case{false, false, "BindEmail", "bindAccountType 1"}}) {
    SCOPED_TRACE(c.text);
    platform::LogCapture log;
    auto& bind = open(c.bound, c.withInfo);
    EXPECT_TRUE(log.contains("未绑定FaceBook"));
    ASSERT_NE(bind.tableView(), nullptr);
    ASSERT_EQ(bind.tableView()->numberOfRows(), 1);
    auto* cell = bind.tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel().text(), c.text);
    spy->clear();
    bind.tableView()->selectRowAt({0, 0});
    platform::Scheduler::shared().advance(1);
    EXPECT_EQ(spy->calls, std::vector<std::string>{c.call});
    EXPECT_EQ(screen().presentedViewController(), nullptr);
    // Each case launches afresh through open, so the simulator is dropped here.
    sim.reset();
  }
}

// On this device, leftColumnX(390) gives 25, matching the load button, and the right column, with
// the show and Status buttons, sits at x 205.
TEST_F(HostAppTest, AdScreenButtonsAndCallbacks) {
  launch(ui::SimulatedDevice::iPhone12());
  tap("AppLovin");
  platform::Scheduler::shared().settle();
  auto* ads = dynamic_cast<host::AppLovinAdViewController*>(screen().presentedViewController());
  ASSERT_NE(ads, nullptr);
  const auto* show = ads->showInterstitialAdBtn();
  ASSERT_NE(show, nullptr);
  EXPECT_DOUBLE_EQ(show->frame().minX(), 205);
  EXPECT_DOUBLE_EQ(host::AppLovinAdViewController::leftColumnX(390), 25);
  // Both show buttons start disabled, since no ad has loaded.
  EXPECT_FALSE(ads->showInterstitialAdBtn()->isEnabled());
  EXPECT_FALSE(ads->showRewardAdBtn()->isEnabled());
  auto* status = dynamic_cast<ui::Button*>(sim->findByText("Status"));
  ASSERT_NE(status, nullptr);
  EXPECT_DOUBLE_EQ(status->frame().minX(), 205);
  EXPECT_DOUBLE_EQ(status->frame().minY(), 220);
  auto* loadButton = dynamic_cast<ui::Button*>(sim->findByText("loadInterstitialAd"));
  ASSERT_NE(loadButton, nullptr);
  EXPECT_DOUBLE_EQ(loadButton->frame().minX(), 25);
  spy->clear();
  platform::LogCapture log;
  // The banner load only logs. A reward load failure reports eventChecker false with the message,
  // and a reward close reports true with no extras.
  ads->AppLovinBannerAdDidLoad();
  ads->AppLovinRewardAdDidLoadFailMessage("no fill");
  ads->AppLovinRewardAdDidClose();
  EXPECT_TRUE(log.contains("-[AppLovinAdViewController AppLovinBannerAdDidLoad]"));
  EXPECT_TRUE(log.contains("-[AppLovinAdViewController AppLovinRewardAdDidLoadFailMessage:]"));
  const std::vector<std::string> expected = {
      "eventChecker 0 in-app-ads " +
          platform::Value(platform::Dictionary{{"message", "no fill"}}).description(),
      "eventChecker 1 in-app-ads"};
  EXPECT_EQ(spy->calls, expected);
  // dismiss needs one tick before the root screen stops presenting.
  ads->dismiss();
  platform::Scheduler::shared().advance(1);
  EXPECT_EQ(screen().presentedViewController(), nullptr);
}

}  // namespace
}  // namespace host_test
