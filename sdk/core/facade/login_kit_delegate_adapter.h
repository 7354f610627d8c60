// The platform delegate roles the SDK plays for the game's process: the user
// notification centre's delegate (a notification in the foreground is shown
// with badge, sound and alert) and Firebase messaging's delegate (a new
// registration token is announced as "FCMToken" and reported to the
// integration check). The platform clients hold the adapter weakly; it lives
// for the whole process.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/app/user_notification_center.h"
#include "platform/foundation/value.h"
#include "platform/services/firebase.h"

namespace sdk {

class LoginKitDelegateAdapter : public platform::UserNotificationCenterDelegate,
                                public platform::services::FirebaseMessagingDelegate {
 public:
  // The one adapter, for clients that hold their delegate weakly.
  static std::shared_ptr<LoginKitDelegateAdapter> shared();

  // Presents with badge, sound and alert.
  void userNotificationCenter(platform::UserNotificationCenter& center,
                              const platform::Dictionary& willPresentNotification,
                              std::function<void(unsigned options)> withCompletionHandler) override;
  // Calls the completion handler, nothing else.
  void userNotificationCenter(platform::UserNotificationCenter& center,
                              const platform::Dictionary& didReceiveNotificationResponse,
                              std::function<void()> withCompletionHandler) override;
  // Logs a short prefix of the token, posts "FCMToken" {"token": token} and
  // reports the messaging integration check.
  void messaging(platform::services::FirebaseMessaging& messaging,
                 const std::string& didReceiveRegistrationToken) override;
};

}  // namespace sdk
