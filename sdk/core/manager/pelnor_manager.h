// PelnorManager: the SDK's internal manager. It is created at start-up by
// wireSdk's load hook (before the application delegate's launch), creates the data
// singletons, watches the application's life-cycle notifications, and sends
// the initialisation request once both gates are open:
//  - the product gate, opened by initWithProductCode() at every push-token
//    delivery (a real token or the empty one);
//  - the tracking gate, opened when the tracking question is settled (or
//    not asked on the running system).
//
// It also carries out the facade's account and session operations: each
// acting operation logs its own name ("call%s" / "call:%s") and, when it needs
// a player and there is none, logs "%snotlogin" ("%s:notlogin" for the
// purchase) and does nothing else. Two tests decide "logged in":
//  - a user: the session store's current user has a user id;
//  - logged in: the session store's isLogined flag.
// After a login the manager sets the analytics user ids, sends the login
// events and runs the online-time report ("v2/auth/asyUonline" at once, then
// every 60 s, on the global queue) until a logout. It is the hub of the
// envelope notification "NOTIFICATION_SDK": it re-posts the inner
// notification synchronously, then does its own follow-up work.
//
// Threads: the observers, every request completion and every retry run on
// the main queue. The tracking answer is handled on the queue that delivers
// it (the gate is opened and the init request started there). The gates and
// counters are atomics, so both may touch them at once. The game calls the
// class operations on its own thread (the main thread); they run there.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/app/application.h"
#include "platform/app/tracking_manager.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/value.h"
#include "sdk/core/net/orvels_net_manager.h"

namespace sdk {

// Names of the envelope notification and its keys.
inline constexpr const char* kNotificationSdk = "NOTIFICATION_SDK";
inline constexpr const char* kNotificationSdkKey = "NOTIFICATION_SDK_KEY";
inline constexpr const char* kNotificationKeyMsg = "NOTIFICATION_KEY_MSG";
inline constexpr const char* kConstInitSuccess = "CONST_INIT_SUCCESS";
inline constexpr const char* kConstLogin = "CONST_LOGIN";
inline constexpr const char* kConstLogout = "CONST_LOGOUT";
inline constexpr const char* kConstBind = "CONST_BIND";
inline constexpr const char* kConstIapOk = "CONST_IAP_OK";
inline constexpr const char* kConstIapFail = "CONST_IAP_FAIL";
inline constexpr const char* kConstIapSyncReceiptDone = "CONST_IAP_SYNC_RECEIPT_DONE";
// The user-defaults key of the last push token accepted for upload.
inline constexpr const char* kPushTokenKey = "PUSH_TOKEN_KEY";

class GameRoleInfo;
class ProductParame;

class PelnorManager {
 public:
  // The class-load step: creates the manager. wireSdk (sdk_wiring.h) runs
  // it from the application's load hooks, on the main thread before the
  // launch.
  static void load();
  // The manager, created once (thread-safe).
  static PelnorManager& defaultManager();

  PelnorManager(const PelnorManager&) = delete;
  PelnorManager& operator=(const PelnorManager&) = delete;

  // Opens the product gate with the product code (empty: "product lenth 0",
  // nothing else) and tries to initialise. Also the retry entry.
  static void initWithProductCode(const std::string& code);
  // Uploads the stored push token ("v2/system/onNewToken"), retried every
  // 1 s while it fails. At most one retry chain runs: a new upload
  // supersedes the pending retry of an earlier one.
  static void updateDeviceToken();
  // Sends the init request when both gates are open; retries 1 s after a
  // server refusal and 2 s after a transport failure, without limit. At most
  // one retry chain runs: every send still goes out at once, but it
  // supersedes the pending retry of the send before it (a generation
  // number: completions and queued retries of older sends do nothing).
  static void startInitInferceWithproductCode();
  // The init request has succeeded at least once in this process.
  static bool isInitialized();
  // The quick start: runs at once when initialised, otherwise once right
  // after the next init success.
  static void fastlyBeginGame();
  // The quick start's login: re-validates the last session when the last
  // user has a user id (checkAuth), otherwise logs in a guest.
  static void quickStartLogin();
  // "v2/user/autoLogin"; any failure falls back to a guest login. Success
  // stores the account (keeping the last user's password) and posts
  // "CONST_LOGIN" on the main queue. A reply without a user dictionary, a
  // uid or a login token counts as a failure.
  static void checkAuth();
  // "v2/user/registerVisitor"; success stores the account and posts
  // "CONST_LOGIN" on the main queue, a refusal shows the server's message,
  // a reply without a user dictionary, a uid or a login token shows the
  // "data error" text, a transport failure does nothing.
  static void loginuAsTeepUser();

  // ---- account and session operations ------------------------------------------
  // Logged in: "已经登录" and "CONST_LOGIN" posted at once on the caller's
  // thread. Otherwise the consent screen (style "privacyPolicyTip" on and
  // not yet accepted) or the login screen; `menu` shows the floating button
  // after the login.
  static void loginWithMenuShow(bool menu);
  // Type 1: the guest centre's e-mail binding step (pushed onto a centre
  // that is never shown: nothing appears, which is logged).
  static void bindAccountType(long long type);
  // Type 1: an alert that unbinding is not possible afterwards.
  static void unbindAccount(long long type);
  // {"USERCENTER_TYPE_EMAIl": bound to an e-mail address}; empty without a user.
  static platform::Dictionary getUserBindInfo();
  // The user centre: 0, or 92 without a user.
  static int userCenter();
  static void bandAccount();
  // The game's logout: ends the session, clears the analytics ids, calls the
  // login callback's gameLogoutComplete at once on the caller's thread, stops
  // the online-time report. Posts nothing (userLogout is not called).
  static void logout();
  static void showFloatButtonIsLeft(bool left, double buttonOriginalY);
  static void dismissMenu();
  static void accountDeletion();
  static void createIAPOrderWithParam(std::shared_ptr<const ProductParame> param);
  // Takes the role into the shared role record; with a user, reports it
  // ("v2/auth/setGameRoleInfo"). The answer 40007 ends the user id at once
  // and asks for the forced-logout alert; the game is not told.
  static void setRoleInfo(const GameRoleInfo& role);

  // ---- switches ------------------------------------------------------------
  static void setNeedAutoLogin(bool on);
  static void setManagerNeedShowUid(bool on);
  // Masks 2 and 24 are taken (0); any other is refused (1).
  static int setPlatformOrientation(unsigned mask);
  static void facebukLoginEnable(bool on);

  // ---- readers -------------------------------------------------------------
  // The current user's uid (absent when nobody is logged in).
  static std::optional<std::string> userID();
  // Logged in: the current user's account (may be absent); otherwise "".
  static std::optional<std::string> userAccount();
  // Logged in: the current user's `token` (not the session token); otherwise "".
  static std::string userToken();
  static bool isGuestLogin();
  static bool isNewUser();
  static std::string getProductID();
  static std::string getDeviceID();
  // {"countryCode": the locale's region (when it has one), "ip": the
  // address the service saw, "ipCountryCode": the service's country code}.
  static platform::Dictionary getNationCode();
  // The integration check ("labs/third-party-integration", debug hosts only).
  static void eventChecker(bool success, const std::string& slug,
                           std::optional<platform::Dictionary> extraParams);

  // ---- URLs and user activities, passed to AppsFlyer and Facebook ----------------
  static void application(platform::Application& application, const std::string& openUl,
                          const platform::Dictionary& options);
  static void application(platform::Application& application, const std::string& openUl,
                          const std::string& sourceApplication, const platform::Value& annotation);
  static void application(platform::Application& application,
                          const platform::Dictionary& continueUserActivity,
                          std::function<void(const platform::Array&)> restorationHandler);

  // ---- observers (registered at creation, before any other component) ---------
  // "CONST_LOGIN": analytics user ids, login events, the online-time report.
  void loginSuccess(const platform::Notification& notification);
  // "CONST_LOGOUT" and the game's logout: stops the online-time report.
  void endTimer();
  // "NOTIFICATION_SDK": the hub.
  void handleMektoSDKNotification(const platform::Notification& notification);
  // Hands over to the login screen; no notification is routed here, so it
  // runs only when called directly.
  void announceViewClosed();
  // The online-time report is running.
  bool hasOnlineTimer() const;

  // Life-cycle observers (main queue).
  void applicationDidFinishLaunch(const platform::Notification& notification);
  void applicationDidBecomeActive(const platform::Notification& notification);
  void applicationWillEnterForeground(const platform::Notification& notification);
  // Asks the tracking question (or opens the tracking gate at once below
  // system 14.5). The answer is handled on the queue that delivers it.
  void appActiveTrackingAuthorization();

  // State, for the facade and tests.
  bool hasCallAtt() const { return hasCallAtt_; }
  bool hasCallInit() const { return hasCallInit_; }
  int attCount() const { return attCount_; }
  bool needfastPlay() const { return needfastPlay_; }

 private:
  PelnorManager();
  ~PelnorManager() = default;

  void trackingAnswered(platform::TrackingAuthorizationStatus status);
  static void loginFinished(const RequestResult& result, bool autoLogin);
  static void roleReported(const RequestResult& result);
  void startOnlineTimer();
  void completedPurchaseFollowUp(const platform::Dictionary& message,
                                 const platform::Dictionary& orderInfo);
  static void initFinished(const RequestResult& result, const std::string& productId,
                           std::uint64_t generation);
  static void scheduleInitRetry(double delay, const std::string& productId,
                                std::uint64_t generation);
  static void tokenUploadFinished(const RequestResult& result, std::uint64_t generation);

  std::atomic<bool> needfastPlay_{false};
  std::atomic<bool> isDSKInitialized_{false};
  std::atomic<bool> hasCallAtt_{false};
  std::atomic<bool> hasCallInit_{false};
  std::atomic<int> attCount_{0};
  // The latest init send and token upload; older ones start no retries.
  std::atomic<std::uint64_t> initGeneration_{0};
  std::atomic<std::uint64_t> tokenGeneration_{0};
  mutable std::mutex timerMutex_;
  std::shared_ptr<platform::DispatchTimerSource> timer_;
};

}  // namespace sdk
