#include "sdk/core/support/system_version.h"

#include <cctype>

#include "platform/app/device_profile.h"

namespace sdk {

namespace {

constexpr int kTrackingMajor = 14;
constexpr int kTrackingMinor = 5;
constexpr long kComponentCap = 1'000'000;  // keeps absurd texts from overflowing

// The next dot-separated component of `text` from `at` as a number (0 when
// it has no digits), moving `at` past it and its dot.
long nextComponent(std::string_view text, std::size_t& at) {
  long value = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    if (value < kComponentCap) value = value * 10 + (text[at] - '0');
    ++at;
  }
  while (at < text.size() && text[at] != '.') ++at;  // anything after the digits
  if (at < text.size()) ++at;
  return value;
}

}  // namespace

bool versionAtLeast(std::string_view version, int major, int minor) {
  std::size_t at = 0;
  while (at < version.size() && std::isspace(static_cast<unsigned char>(version[at]))) ++at;
  const long first = nextComponent(version, at);
  if (first != major) return first > major;
  return nextComponent(version, at) >= minor;
}

bool systemVersionAtLeast(int major, int minor) {
  return versionAtLeast(platform::DeviceProfile::current().systemVersion, major, minor);
}

bool systemHasTrackingQuestion() {
  return systemVersionAtLeast(kTrackingMajor, kTrackingMinor);
}

}  // namespace sdk
