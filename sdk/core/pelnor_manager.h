// PelnorManager: the SDK's internal manager. It is created at start-up by a
// load hook (before the application delegate's launch), creates the data
// singletons, watches the application's life-cycle notifications, and sends
// the initialisation request once both gates are open:
//  - the product gate, opened by initWithProductCode() at every push-token
//    delivery (a real token or the empty one);
//  - the tracking gate, opened when the tracking question is settled (or
//    not asked on the running system).
//
// Threads: the observers, every request completion and every retry run on
// the main queue. The tracking answer is handled on the queue that delivers
// it (the gate is opened and the init request started there). The gates and
// counters are atomics, so both may touch them at once.
#pragma once

#include <atomic>
#include <string>

#include "platform/app/tracking_manager.h"
#include "platform/foundation/notification_center.h"
#include "sdk/core/orvels_net_manager.h"

namespace sdk {

// Names of the envelope notification and its keys.
inline constexpr const char* kNotificationSdk = "NOTIFICATION_SDK";
inline constexpr const char* kNotificationSdkKey = "NOTIFICATION_SDK_KEY";
inline constexpr const char* kNotificationKeyMsg = "NOTIFICATION_KEY_MSG";
inline constexpr const char* kConstInitSuccess = "CONST_INIT_SUCCESS";
inline constexpr const char* kConstLogin = "CONST_LOGIN";
inline constexpr const char* kConstLogout = "CONST_LOGOUT";
// The user-defaults key of the last push token accepted for upload.
inline constexpr const char* kPushTokenKey = "PUSH_TOKEN_KEY";

class PelnorManager {
 public:
  // The class-load hook: creates the manager. Registered with the
  // application's load hooks; runs on the main thread before the launch.
  static void load();
  // The manager, created once (thread-safe).
  static PelnorManager& defaultManager();

  PelnorManager(const PelnorManager&) = delete;
  PelnorManager& operator=(const PelnorManager&) = delete;

  // Opens the product gate with the product code (empty: "product lenth 0",
  // nothing else) and tries to initialise. Also the retry entry.
  static void initWithProductCode(const std::string& code);
  // Uploads the stored push token ("v2/system/onNewToken"), retried every
  // 1 s while it fails.
  static void updateDeviceToken();
  // Sends the init request when both gates are open; retries 1 s after a
  // server refusal and 2 s after a transport failure, without limit.
  static void startInitInferceWithproductCode();
  // The init request has succeeded at least once in this process.
  static bool isInitialized();
  // The quick start: runs at once when initialised, otherwise once right
  // after the next init success.
  static void fastlyBeginGame();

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
  static void initFinished(const RequestResult& result, const std::string& productId);
  static void tokenUploadFinished(const RequestResult& result);

  std::atomic<bool> needfastPlay_{false};
  std::atomic<bool> isDSKInitialized_{false};
  std::atomic<bool> hasCallAtt_{false};
  std::atomic<bool> hasCallInit_{false};
  std::atomic<int> attCount_{0};
};

}  // namespace sdk
