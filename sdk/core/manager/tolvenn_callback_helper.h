// TolvennCallbackHelper: the one component that calls the game's callback
// objects. It holds the five objects weakly and turns the SDK's internal
// notifications into calls on them:
//   "CONST_INIT_SUCCESS" -> qgSDKInitDone, then the Adjust init event and the
//                           Facebook and Firebase "sdk_initialization" events
//   "CONST_LOGIN"        -> loginUid (both forms; the floating button 2.1 s
//                           later when the login was opened with the menu flag)
//   "CONST_BIND"         -> bindUid / unBindUid
//   "CONST_LOGOUT"       -> userLogout, then the analytics user ids cleared
//   "CONST_IAP_OK"       -> purchaseDoneProductId, then the stored order
//                           information is dropped
//   "CONST_IAP_FAIL"     -> purchaseFail
// Every call is guarded: it is made only while the object lives and, for an
// optional method, only when the object derives from that method's interface.
//
// Threads: the observers run on the thread that posted the notification and
// call the game there (see virnel_login_callback.h); the floating button is
// scheduled on the main queue. The object fields may be read and written
// from any thread.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/value.h"

namespace sdk {

class VirnelInitCallback;
class VirnelLoginCallback;
class VirnelBuyCallback;
class VirnelRestoreCallback;
class QelProductInfoCallback;

// The "responds to" test: the object as the interface of one optional method,
// or null when it does not implement it (or is gone).
template <typename Method, typename Protocol>
std::shared_ptr<Method> respondsTo(const std::shared_ptr<Protocol>& object) {
  return std::dynamic_pointer_cast<Method>(object);
}

// Held around each call of one of the game's objects: the time the game
// spends there is timed apart from the SDK's own main-thread time (the
// scheduler's task statistics, while they are recorded).
class GameCallTiming {
 public:
  GameCallTiming() = default;
  GameCallTiming(const GameCallTiming&) = delete;
  GameCallTiming& operator=(const GameCallTiming&) = delete;

 private:
  platform::Scheduler::OutsideCall timing_{platform::OutsideCode::GameCallback};
};

class TolvennCallbackHelper {
 public:
  // The helper, created once; creation registers its observers (after the
  // manager's, which it creates first).
  static TolvennCallbackHelper& sharedInstance();

  TolvennCallbackHelper(const TolvennCallbackHelper&) = delete;
  TolvennCallbackHelper& operator=(const TolvennCallbackHelper&) = delete;

  // ---- the game's objects (weak) --------------------------------------------
  std::shared_ptr<VirnelInitCallback> initDelegate() const;
  void setInitDelegate(std::weak_ptr<VirnelInitCallback> delegate);
  std::shared_ptr<VirnelLoginCallback> loginDelegate() const;
  void setLoginDelegate(std::weak_ptr<VirnelLoginCallback> delegate);
  std::shared_ptr<VirnelBuyCallback> orderDelegate() const;
  void setOrderDelegate(std::weak_ptr<VirnelBuyCallback> delegate);
  std::shared_ptr<VirnelRestoreCallback> restoreDelegate() const;
  void setRestoreDelegate(std::weak_ptr<VirnelRestoreCallback> delegate);
  std::shared_ptr<QelProductInfoCallback> productDelegate() const;
  void setProductDelegate(std::weak_ptr<QelProductInfoCallback> delegate);

  // ---- observers ----------------------------------------------------------------
  void handlesInitSuccessNotification(const platform::Notification& notification);
  void sdkLoginNotify(const platform::Notification& notification);
  void sdkBindNotify(const platform::Notification& notification);
  void sdkLoginOutNotify(const platform::Notification& notification);
  void sdkPurchaseNotifyOK(const platform::Notification& notification);
  void sdkPurchaseNotifyFail(const platform::Notification& notification);

  // "<main bundle>/KQBundle.bundle".
  static std::filesystem::path pathOfResource();

  // The analytics user ids cleared (Facebook user id and user data,
  // AppsFlyer customer user id, Firebase user id), as after every logout.
  static void clearAnalyticsUserIds();

 private:
  TolvennCallbackHelper();

  mutable std::mutex mutex_;
  std::weak_ptr<VirnelInitCallback> initDelegate_;
  std::weak_ptr<VirnelLoginCallback> loginDelegate_;
  std::weak_ptr<VirnelBuyCallback> orderDelegate_;
  std::weak_ptr<VirnelRestoreCallback> restoreDelegate_;
  std::weak_ptr<QelProductInfoCallback> productDelegate_;
};

// The host's Info.plist value for the key (the main bundle's info
// dictionary), or `fallback` when there is none.
platform::Value TolvennInfoPlistValue(std::string_view key, platform::Value fallback);

}  // namespace sdk
