/*
 * Builds the dictionary that an SDK notification carries and posts it wrapped in the
 * kNotificationSdk envelope; the constructor sets the two standard keys, and with() adds further
 * pairs.
 */
#include "sdk/core/manager/sdk_message.h"

#include "platform/foundation/notification_center.h"
#include "sdk/core/manager/pelnor_manager.h"

namespace sdk {

SdkMessage::SdkMessage(platform::Value keyMsg, std::string keyCode) {
  message_.set(kMessageKeyMsg, std::move(keyMsg));
  message_.set(kMessageKeyCode, std::move(keyCode));
}

SdkMessage& SdkMessage::with(std::string key, platform::Value value) {
  message_.set(std::move(key), std::move(value));
  return *this;
}

// The envelope carries no object; its user info holds the inner notification's name and the
// message dictionary.
void postSdkNotification(const std::string& inner, const SdkMessage& message) {
  platform::NotificationCenter::defaultCenter().post(
      kNotificationSdk, {},
      platform::Dictionary{{kNotificationSdkKey, inner},
                           {kNotificationKeyMsg, message.dictionary()}});
}

}  // namespace sdk
