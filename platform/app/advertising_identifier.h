// The advertising identifier and the vendor identifier, as upper-case UUID
// texts. Thread-safe.
#pragma once

#include <optional>
#include <string>

namespace platform {

class AdvertisingIdentifier {
 public:
  static constexpr const char* kZeroIdentifier = "00000000-0000-0000-0000-000000000000";
  // All zeros unless the tracking status is authorised; then the configured
  // value, or a random one kept in the sandbox.
  static std::string uuidString();
  // The value answered when authorised (empty: the sandbox's stable value).
  static void setAuthorizedValue(std::optional<std::string> value);
};

// The vendor identifier: stable per sandbox (kept in a file there), or absent
// when switched off (the phone platform may answer nil).
std::optional<std::string> identifierForVendor();
void setIdentifierForVendorAvailable(bool available);

// A fresh random UUID text (version 4, upper case).
std::string randomUUIDString();

}  // namespace platform
