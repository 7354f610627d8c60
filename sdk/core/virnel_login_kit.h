// VirnelLoginKit: the SDK's public facade, the one class the game calls.
// This file holds the start-up entries: initialisation with the product
// code, push registration and token delivery, the tracking question, the
// initialised flag and the quick start, and the delegate roles the facade
// singleton plays for the platform (notification centre, Firebase messaging,
// remote notifications).
//
// Threads: call the class operations on the main thread. The game's init
// callback is called on the main queue.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/app/application.h"
#include "platform/app/user_notification_center.h"
#include "platform/foundation/value.h"
#include "platform/services/firebase.h"

namespace sdk {

class EventManager;
class VirnelInitCallback;

class VirnelLoginKit : public platform::UserNotificationCenterDelegate,
                       public platform::services::FirebaseMessagingDelegate {
 public:
  // The facade singleton, created once (thread-safe).
  static VirnelLoginKit& defaultManager();
  // The facade singleton for platform clients that hold their delegate weakly.
  static std::weak_ptr<VirnelLoginKit> delegateHandle();

  // Starts the SDK with the game's product code; `callback` is held weakly
  // and told of every init success. Push registration starts when the host's
  // Info.plist "RegisterRemoteNotification" is true; otherwise an empty push
  // token is delivered 0.2 s later.
  static void initSDKWithProductCode(const std::string& productCode,
                                     std::weak_ptr<VirnelInitCallback> callback);
  // Push permission (options 7) and remote-notification registration; does
  // nothing below system 10.
  static void registNotifications();
  // The raw token from the application delegate: rendered as 64 lower-case
  // hexadecimal characters (system 13 and later) and delivered.
  static void applicationRegisterForRemoteNotificationsWithDeviceToken(
      const platform::Value& deviceToken);
  static void applicationRegisterForRemoteNotificationsWithDeviceToken(
      const platform::Bytes& deviceToken);
  // Registration failed: delivers the empty token.
  static void applicationdidFailToRegisterForRemoteNotifications();
  // The game asks the tracking question itself (style "appTrackingAuthorization" false).
  static void requestTrackingAuthorization();
  static bool isInitialized();
  // The quick start; remembered until the first init success.
  static void fastlyStartGame();

  // The text a token becomes (empty when it is not usable).
  static std::string deviceTokenText(const platform::Value& deviceToken);

  // Delivers a push token (possibly empty): opens the product gate, and
  // stores and uploads a new non-empty token when the host asks for push.
  void setDeviceToken(const std::string& token);
  std::string deviceToken() const;
  std::string productCode() const;
  // The event switchboard made by initSDKWithProductCode (null before).
  std::shared_ptr<const EventManager> eventManager() const;

  // Notification-centre delegate: presents with badge, sound and alert (7).
  void userNotificationCenter(platform::UserNotificationCenter& center,
                              const platform::Dictionary& willPresentNotification,
                              std::function<void(unsigned options)> withCompletionHandler) override;
  // Calls the completion handler, nothing else.
  void userNotificationCenter(platform::UserNotificationCenter& center,
                              const platform::Dictionary& didReceiveNotificationResponse,
                              std::function<void()> withCompletionHandler) override;
  // Firebase messaging delegate: logs a short prefix of the token, posts
  // "FCMToken" {"token": token} and reports the messaging integration check.
  void messaging(platform::services::FirebaseMessaging& messaging,
                 const std::string& didReceiveRegistrationToken) override;
  // A remote notification: logged; the handler is told there was no new data.
  void application(platform::Application& application,
                   const platform::Dictionary& didReceiveRemoteNotification,
                   std::function<void(platform::BackgroundFetchResult)> fetchCompletionHandler);

  VirnelLoginKit(const VirnelLoginKit&) = delete;
  VirnelLoginKit& operator=(const VirnelLoginKit&) = delete;
  ~VirnelLoginKit() override;

 private:
  VirnelLoginKit();
  static std::shared_ptr<VirnelLoginKit> sharedPointer();

  mutable std::mutex mutex_;
  std::string deviceToken_;
  std::string productCode_;
  std::shared_ptr<const EventManager> eventManager_;
};

}  // namespace sdk
