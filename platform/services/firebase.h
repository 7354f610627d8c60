// Recording client for Firebase: configuration, analytics, messaging (with
// its token delegate) and the crash reporter's user id (recorded only).
// Every call goes to the shared CallLog (client "Firebase"); a call made
// before FirebaseApp::configure() is recorded with the note
// "before configure". Nothing is sent anywhere.
//
// Threads: any thread may call. The messaging delegate is called on the main
// queue.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace platform::services {

class FirebaseApp {
 public:
  static void configure();
  static bool isConfigured();
  static void resetForTesting();
};

class FirebaseAnalytics {
 public:
  static void logEvent(const std::string& name, const Dictionary& parameters);
  static void setUserID(std::optional<std::string> userID);
  static void setUserProperty(std::optional<std::string> value, const std::string& name);
  static void setAnalyticsCollectionEnabled(bool enabled);
};

class FirebaseMessaging;

class FirebaseMessagingDelegate {
 public:
  virtual ~FirebaseMessagingDelegate() = default;
  // A new registration token (main queue).
  virtual void messaging(FirebaseMessaging& messaging,
                         const std::string& didReceiveRegistrationToken) = 0;
};

class FirebaseMessaging {
 public:
  static FirebaseMessaging& messaging();

  FirebaseMessaging(const FirebaseMessaging&) = delete;
  FirebaseMessaging& operator=(const FirebaseMessaging&) = delete;

  void setAutoInitEnabled(bool on);
  bool autoInitEnabled() const;
  void setDelegate(std::weak_ptr<FirebaseMessagingDelegate> delegate);
  std::shared_ptr<FirebaseMessagingDelegate> delegate() const;
  void setAPNSToken(const Bytes& token);
  std::optional<Bytes> APNSToken() const;

  // --- controls ------------------------------------------------------------
  // Hands a registration token to the delegate on the main queue.
  void fireRegistrationToken(std::string token);
  void resetForTesting();

 private:
  FirebaseMessaging();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class FirebaseCrashlytics {
 public:
  static void setUserID(const std::string& userID);
};

}  // namespace platform::services
