// The application object: launch order, life-cycle notifications and
// delegate calls, load hooks, remote-notification registration, URLs.
#include "platform/app/application.h"

#include <gtest/gtest.h>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/sandbox.h"

namespace {

using platform::Application;
using platform::Bytes;
using platform::Dictionary;
using platform::RemoteRegistrationScript;

// Records every delegate call and every life-cycle notification in one list.
class RecordingDelegate : public platform::ApplicationDelegate {
 public:
  // Holds a reference to the fixture's list; the fixture declares the list before the delegate, so
  // the list outlives it.
  explicit RecordingDelegate(std::vector<std::string>& events) : events_(events) {}
  bool didFinishLaunching(const Dictionary&) override {
    events_.push_back("didFinishLaunching");
    return true;
  }
  // Tokens and errors go to lists of their own, so the event orders compared below hold only
  // launch, life-cycle and URL entries.
  void didRegisterForRemoteNotificationsWithDeviceToken(const Bytes& token) override {
    tokens.push_back(token);
  }
  void didFailToRegisterForRemoteNotifications(const platform::AppError& error) override {
    errors.push_back(error);
  }
  // Answers inside the call, so the caller's completion already has NewData when
  // receiveRemoteNotification returns.
  void didReceiveRemoteNotification(
      const Dictionary&, std::function<void(platform::BackgroundFetchResult)> done) override {
    done(platform::BackgroundFetchResult::NewData);
  }
  bool openURL(const std::string& url, const Dictionary&) override {
    events_.push_back("openURL " + url);
    return true;
  }
  void willResignActive() override { events_.push_back("willResignActive"); }
  void didEnterBackground() override { events_.push_back("didEnterBackground"); }
  void willEnterForeground() override { events_.push_back("willEnterForeground"); }
  void didBecomeActive() override { events_.push_back("didBecomeActive"); }

  std::vector<Bytes> tokens;
  std::vector<platform::AppError> errors;

 private:
  std::vector<std::string>& events_;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Observes with an empty name and keeps only names starting with UIApplication, so life-cycle
    // notifications land in the same list as delegate calls and their interleaving can be checked.
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        "", [this](const platform::Notification& n) {
          if (n.name.rfind("UIApplication", 0) == 0) events.push_back(n.name);
        });
    delegate = std::make_shared<RecordingDelegate>(events);
  }
  std::vector<std::string> events;
  std::shared_ptr<RecordingDelegate> delegate;
  platform::NotificationCenter::Token observer;
};

// Expected order: hooks in the order added, with a hook added by a running hook run in the same
// pass, then the delegate factory, didFinishLaunching and its notification, then activation.
TEST_F(ApplicationTest, MainRunsHooksThenLaunchesThenActivates) {
  platform::addLoadHook("first", [this] { events.push_back("hook first"); });
  platform::addLoadHook("second", [this] {
    events.push_back("hook second");
    platform::addLoadHook("late", [this] { events.push_back("hook late"); });
  });
  platform::ApplicationMain(0, nullptr, [this] {
    events.push_back("factory");
    return delegate;
  });
  // Activation waits on the main queue: the state stays Inactive until drainMain runs it.
  EXPECT_EQ(Application::shared().applicationState(), Application::State::Inactive);
  platform::Scheduler::shared().drainMain();
  EXPECT_EQ(events, (std::vector<std::string>{
                        "hook first", "hook second", "hook late", "factory", "didFinishLaunching",
                        "UIApplicationDidFinishLaunchingNotification", "didBecomeActive",
                        "UIApplicationDidBecomeActiveNotification"}));
  EXPECT_EQ(Application::shared().applicationState(), Application::State::Active);
  // runLoadHooks returns how many hooks ran; 0 here, since all three already ran in
  // ApplicationMain.
  EXPECT_EQ(platform::runLoadHooks(), 0u);  // each hook runs once
}

TEST_F(ApplicationTest, LifeCycleControlsFollowTheStates) {
  auto& app = Application::shared();
  app.setDelegate(delegate);
  app.finishLaunching();
  platform::Scheduler::shared().drainMain();
  events.clear();

  // From Active, enterBackground first goes through willResignActive, so one call yields two
  // delegate calls and two notifications; becomeActive from the background likewise passes
  // willEnterForeground first.
  app.enterBackground();  // resigns first
  app.enterBackground();  // already there: nothing
  app.becomeActive();     // comes to the foreground first
  app.resignActive();
  // The repeated resignActive and the enterForeground below change nothing, so the list ends with
  // a single willResignActive pair.
  app.resignActive();
  app.enterForeground();  // not in the background: nothing
  EXPECT_EQ(events, (std::vector<std::string>{
                        "willResignActive", "UIApplicationWillResignActiveNotification",
                        "didEnterBackground", "UIApplicationDidEnterBackgroundNotification",
                        "willEnterForeground", "UIApplicationWillEnterForegroundNotification",
                        "didBecomeActive", "UIApplicationDidBecomeActiveNotification",
                        "willResignActive", "UIApplicationWillResignActiveNotification"}));
}

// A control call off the main thread posts its notification to the main queue: nothing is seen
// until drainMain, and the observer then runs on the main thread.
TEST_F(ApplicationTest, ControlFromAnotherThreadPostsOnMain) {
  auto& app = Application::shared();
  std::vector<bool> onMain;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      platform::kApplicationDidBecomeActiveNotification,
      [&](const platform::Notification&) { onMain.push_back(platform::isMainThread()); });
  std::thread([&] { app.becomeActive(); }).join();
  EXPECT_TRUE(onMain.empty());
  platform::Scheduler::shared().drainMain();
  EXPECT_EQ(onMain, std::vector<bool>{true});
}

TEST_F(ApplicationTest, RegistrationAnswersAsScripted) {
  auto& app = Application::shared();
  app.setDelegate(delegate);
  const Bytes token(32, 0x5a);
  // Token kind with a 1.5-second delay: nothing at 1.4 seconds, the token at 1.5.
  app.setRemoteRegistrationScript({RemoteRegistrationScript::Kind::Token, token, {}, 1.5});
  app.registerForRemoteNotifications();
  platform::Scheduler::shared().advance(1.4);
  EXPECT_TRUE(delegate->tokens.empty());
  platform::Scheduler::shared().advance(0.1);
  EXPECT_EQ(delegate->tokens, std::vector<Bytes>{token});
  EXPECT_TRUE(app.isRegisteredForRemoteNotifications());

  app.setRemoteRegistrationScript({RemoteRegistrationScript::Kind::Failure, {}, {"d", 9, "no"}, 0});
  app.registerForRemoteNotifications();
  // Even with a zero delay the failure arrives only when the scheduler runs, hence advance(0); 9
  // is the error code checked below.
  platform::Scheduler::shared().advance(0);
  ASSERT_EQ(delegate->errors.size(), 1u);
  EXPECT_EQ(delegate->errors[0].code, 9);

  // Never gives no answer even after 100 seconds, so the totals stay at one token and one error,
  // while all three registration requests are counted.
  app.setRemoteRegistrationScript({RemoteRegistrationScript::Kind::Never, {}, {}, 0});
  app.registerForRemoteNotifications();
  platform::Scheduler::shared().advance(100);
  EXPECT_EQ(delegate->tokens.size() + delegate->errors.size(), 2u);
  EXPECT_EQ(app.remoteRegistrationRequests(), 3);
}

// With no script set, each registration answers within a second with the same 32-byte token, not
// all zeros, and the token is kept in the sandbox's apns_device_token file.
TEST_F(ApplicationTest, DefaultTokenIsRandomButStableInTheSandbox) {
  auto& app = Application::shared();
  app.setDelegate(delegate);
  app.registerForRemoteNotifications();
  app.registerForRemoteNotifications();
  platform::Scheduler::shared().advance(1);
  ASSERT_EQ(delegate->tokens.size(), 2u);
  EXPECT_EQ(delegate->tokens[0].size(), 32u);
  EXPECT_EQ(delegate->tokens[0], delegate->tokens[1]);
  EXPECT_NE(delegate->tokens[0], Bytes(32, 0));
  EXPECT_TRUE(std::filesystem::exists(platform::Sandbox::directory() / "apns_device_token"));
}

TEST_F(ApplicationTest, RemoteNotificationAnswerReachesTheCaller) {
  auto& app = Application::shared();
  app.setDelegate(delegate);
  std::optional<platform::BackgroundFetchResult> answer;
  app.receiveRemoteNotification({{"aps", Dictionary{}}},
                                [&](platform::BackgroundFetchResult r) { answer = r; });
  EXPECT_EQ(answer, platform::BackgroundFetchResult::NewData);
}

TEST_F(ApplicationTest, UrlsAreRecordedNotOpened) {
  auto& app = Application::shared();
  app.setDelegate(delegate);
  // canOpenURL needs a scheme; openURL records a URL only when it succeeds, so the bad one and the
  // refused https one are missing from openedURLs.
  EXPECT_TRUE(app.canOpenURL("https://example.com/a"));
  EXPECT_FALSE(app.canOpenURL("no scheme"));
  EXPECT_TRUE(app.openURL("https://example.com/a"));
  EXPECT_FALSE(app.openURL(":bad"));
  // The custom answer takes over: from here only URLs starting with fb open.
  app.setCanOpenURLAnswer([](const std::string& url) { return url.rfind("fb", 0) == 0; });
  EXPECT_FALSE(app.openURL("https://example.com/b"));
  EXPECT_TRUE(app.openURL("fb123://share"));
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://example.com/a", "fb123://share"}));
  // Delivery goes to the delegate's openURL, whose entry ends the events list checked below.
  EXPECT_TRUE(app.deliverOpenURL("game://x"));
  EXPECT_FALSE(app.deliverOpenURL("game://x", "com.other", {}));  // not implemented: NO
  EXPECT_FALSE(app.deliverContinueUserActivity({}));
  EXPECT_EQ(events.back(), "openURL game://x");
}

}  // namespace
