// The default time zone that dates are formatted in.
//
// The system's zone (TZ, /etc/localtime) unless one is set; tests pin it
// with setDefaultForTesting("UTC"). Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class TimeZone {
 public:
  // An Olson identifier such as "Asia/Shanghai" or "UTC".
  static std::string defaultIdentifier();
  // False (and nothing changes) for an identifier ICU does not know.
  static bool setDefault(std::string_view identifier);
  static bool setDefaultForTesting(std::string_view identifier) { return setDefault(identifier); }
  // Back to the system's zone.
  static void resetDefault();
  static bool isKnown(std::string_view identifier);
};

}  // namespace platform
