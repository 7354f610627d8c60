// The message the SDK's notifications carry, built and read in one place.
// An SDK notification is posted as the envelope kNotificationSdk, whose user
// info names the inner notification (kNotificationSdkKey) and carries the
// message (kNotificationKeyMsg); the hub re-posts the inner one with the
// message as its user info. A message has the text or order number "KeyMsg",
// the code "KeyCode" ("0" for success) and any further pairs.
#pragma once

#include <string>

#include "platform/foundation/value.h"

namespace sdk {

inline constexpr const char* kMessageKeyMsg = "KeyMsg";
inline constexpr const char* kMessageKeyCode = "KeyCode";

class SdkMessage {
 public:
  explicit SdkMessage(platform::Value keyMsg, std::string keyCode = "0");
  // A further pair (a product id, a transaction id...).
  SdkMessage& with(std::string key, platform::Value value);
  const platform::Dictionary& dictionary() const { return message_; }

 private:
  platform::Dictionary message_;
};

// Posts the envelope of the inner notification `inner` with `message`.
void postSdkNotification(const std::string& inner, const SdkMessage& message);

}  // namespace sdk
