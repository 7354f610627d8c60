// The application object (non-UI part): the application delegate, the
// life-cycle state and its notifications, remote-notification registration
// and URL opening. Windows belong to the view toolkit, not to this object.
//
// Threads: the delegate is always called on the main thread, and the
// life-cycle notifications are posted on the main queue (synchronously when a
// control is called on the main thread, otherwise queued to it).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/app_error.h"
#include "platform/foundation/value.h"

namespace platform {

// Names of the life-cycle notifications.
inline constexpr const char* kApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationWillTerminateNotification =
    "UIApplicationWillTerminateNotification";

// The background-fetch answer of a remote notification.
enum class BackgroundFetchResult { NewData = 0, NoData = 1, Failed = 2 };

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunching(const Dictionary& launchOptions) = 0;
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(const Bytes& /*deviceToken*/) {}
  virtual void didFailToRegisterForRemoteNotifications(const AppError& /*error*/) {}
  // A remote notification; the completion must be called once.
  virtual void didReceiveRemoteNotification(const Dictionary& /*userInfo*/,
                                            std::function<void(BackgroundFetchResult)> completion) {
    completion(BackgroundFetchResult::NoData);
  }
  virtual bool openURL(const std::string& /*url*/, const Dictionary& /*options*/) { return false; }
  virtual bool openURL(const std::string& /*url*/, const std::string& /*sourceApplication*/,
                       const Value& /*annotation*/) {
    return false;
  }
  virtual bool continueUserActivity(const Dictionary& /*activity*/) { return false; }
  virtual void willResignActive() {}
  virtual void didEnterBackground() {}
  virtual void willEnterForeground() {}
  virtual void didBecomeActive() {}
  virtual void willTerminate() {}
};

// How the simulated system answers registerForRemoteNotifications().
struct RemoteRegistrationScript {
  enum class Kind {
    Token,    // delivers `token` (empty: the sandbox's stable random token)
    Failure,  // delivers `error`
    Never,    // no answer at all
  };
  Kind kind = Kind::Token;
  Bytes token;
  AppError error{"NSCocoaErrorDomain", 3010, "remote notifications are not supported"};
  double delay = 0.1;  // seconds (scheduler clock) after the registration call
};

class Application {
 public:
  enum class State { Active = 0, Inactive = 1, Background = 2 };

  static Application& shared();

  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  std::shared_ptr<ApplicationDelegate> delegate() const;
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate);
  State applicationState() const;
  bool isLaunched() const;

  // --- launch and life cycle (ApplicationMain, tests, the demo) ------------
  // Calls the delegate's didFinishLaunching, posts DidFinishLaunching, then
  // queues the first activation (becomeActive) on the main queue. Main thread.
  bool finishLaunching(const Dictionary& launchOptions = {});
  // Each control changes the state, calls the delegate and posts the
  // notification; a control that does not change the state does nothing.
  void becomeActive();     // -> Active: didBecomeActive, DidBecomeActive
  void resignActive();     // Active -> Inactive: willResignActive, WillResignActive
  void enterBackground();  // resigns first if active; -> Background
  void enterForeground();  // Background -> Inactive: willEnterForeground, WillEnterForeground
  // The app is about to end: willTerminate, WillTerminate. Once per launch.
  // Entering the background and terminating both end by waiting for the
  // writes queued on the I/O queue (user defaults, keychain items), so that
  // they are on disk before the process may be suspended or ended.
  void terminate();

  // --- remote notifications ------------------------------------------------
  // Asks the simulated system for a device token; the answer reaches the
  // delegate on the main thread as the script says.
  void registerForRemoteNotifications();
  bool isRegisteredForRemoteNotifications() const;
  void setRemoteRegistrationScript(RemoteRegistrationScript script);
  // Number of registerForRemoteNotifications() calls so far.
  int remoteRegistrationRequests() const;
  // The token the default script delivers: 32 random bytes, kept in the
  // sandbox so that it is stable across launches.
  static Bytes stableDeviceToken();
  // Delivers a remote notification to the delegate (main thread); the
  // delegate's answer is passed to `answered` (never called if it forgets).
  void receiveRemoteNotification(const Dictionary& userInfo,
                                 std::function<void(BackgroundFetchResult)> answered = {});

  // --- URLs ----------------------------------------------------------------
  bool canOpenURL(const std::string& url) const;
  // Records the URL (it is not opened anywhere); false when canOpenURL says no.
  bool openURL(const std::string& url);
  std::vector<std::string> openedURLs() const;
  // Default: any URL with a scheme can be opened.
  void setCanOpenURLAnswer(std::function<bool(const std::string&)> answer);
  // Incoming URLs and user activities, passed to the delegate (main thread).
  bool deliverOpenURL(const std::string& url, const Dictionary& options = {});
  bool deliverOpenURL(const std::string& url, const std::string& sourceApplication,
                      const Value& annotation);
  bool deliverContinueUserActivity(const Dictionary& activity);

  // Forgets the delegate, the state and every control (tests).
  void resetForTesting();

 private:
  Application();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Load hooks replace the class-load calls of the phone platform: the SDK
// registers hooks (during static initialisation, only adding a function to
// the list), and ApplicationMain runs them, in registration order, before the
// delegate is created. Each hook runs once per process.
void addLoadHook(std::string name, std::function<void()> hook);
// Runs the hooks not yet run (main thread). Returns how many ran.
std::size_t runLoadHooks();
std::vector<std::string> loadHookNames();

using DelegateFactory = std::function<std::shared_ptr<ApplicationDelegate>()>;

// The entry point: runs the load hooks, creates the delegate, launches
// (didFinishLaunching, DidFinishLaunching, then DidBecomeActive from the main
// queue). With the real clock it then runs the main loop until
// Scheduler::stopMainLoop() and returns 0; with the manual clock (tests) it
// returns right after the launch, leaving the queued activation to the test.
int ApplicationMain(int argc, char** argv, DelegateFactory delegateFactory);

}  // namespace platform
