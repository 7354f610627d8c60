/*
 * Holds the SDK's version number, version text and access token in one instance created on first
 * use; the switches and the number are atomics, and the strings are guarded by mutex_.
 */
#include "sdk/core/config/orvels_message.h"

#include "platform/foundation/log.h"
#include "platform/foundation/value.h"

namespace sdk {

OrvelsMessage& OrvelsMessage::sharedInstance() {
  static OrvelsMessage* instance = new OrvelsMessage();  // lives for the whole process
  return *instance;
}

OrvelsMessage::OrvelsMessage()
    : sdk_VersionNum_(platform::Value("6").integerValue()),
      sdkVersion_String_("2.0.4.3"),
      skAcces_Token_("''") {
  // The body runs after every member is initialised, so the logged text is already set.
  platform::logf("Version %s", sdkVersion_String_.c_str());
}

std::string OrvelsMessage::sdkVersion_String() const {
  std::lock_guard lock(mutex_);
  return sdkVersion_String_;
}

void OrvelsMessage::setSdkVersion_String(std::string version) {
  std::lock_guard lock(mutex_);
  sdkVersion_String_ = std::move(version);
}

std::string OrvelsMessage::skAcces_Token() const {
  std::lock_guard lock(mutex_);
  return skAcces_Token_;
}

void OrvelsMessage::setSkAcces_Token(std::string token) {
  std::lock_guard lock(mutex_);
  skAcces_Token_ = std::move(token);
}

}  // namespace sdk
