/*
 * Answers the notification centre and Firebase messaging callbacks for the SDK through one
 * process-wide adapter. A notification shown in the foreground gets kNotificationOptions. A new
 * messaging token is logged in shortened form, broadcast, and reported as a passed integration
 * check.
 */
#include "sdk/core/facade/login_kit_delegate_adapter.h"

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/hand_overs/startup_services.h"
#include "sdk/core/support/log_redaction.h"

namespace sdk {
namespace {

constexpr unsigned kNotificationOptions = platform::kNotificationOptionBadge |
                                          platform::kNotificationOptionSound |
                                          platform::kNotificationOptionAlert;

}  // namespace

std::shared_ptr<LoginKitDelegateAdapter> LoginKitDelegateAdapter::shared() {
  // Never destroyed: platform clients hold it weakly as their delegate.
  static auto* adapter =
      new std::shared_ptr<LoginKitDelegateAdapter>(std::make_shared<LoginKitDelegateAdapter>());
  return *adapter;
}

void LoginKitDelegateAdapter::userNotificationCenter(
    platform::UserNotificationCenter&, const platform::Dictionary&,
    std::function<void(unsigned options)> completion) {
  // An empty completion is skipped rather than called.
  if (completion) completion(kNotificationOptions);
}

void LoginKitDelegateAdapter::userNotificationCenter(platform::UserNotificationCenter&,
                                                     const platform::Dictionary&,
                                                     std::function<void()> completion) {
  if (completion) completion();
}

void LoginKitDelegateAdapter::messaging(platform::services::FirebaseMessaging&,
                                        const std::string& token) {
  // Only a short prefix of the token reaches the log.
  platform::logf("FCM registration token: %s", redactedSecret(std::string_view(token)).c_str());
  // Observers get the full token in the notification's user info, unlike the log; the integration
  // check is reported after the post.
  platform::NotificationCenter::defaultCenter().post("FCMToken", {},
                                                     platform::Dictionary{{"token", token}});
  HandOvers::startup().reportIntegrationCheck(true, "firebase-push-notification", {});
}

}  // namespace sdk
