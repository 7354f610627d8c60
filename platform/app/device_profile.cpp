/*
 * Holds the process-wide device profile behind a mutex and turns version texts into numbers.
 * current() and setCurrent() copy the whole profile under the lock, so a reader never sees one
 * partly replaced. The host machine identifier comes from uname and is read only once.
 */
#include "platform/app/device_profile.h"

#include <sys/utsname.h>

#include <cctype>
#include <mutex>

namespace platform {
namespace {

// The profile and its lock live for the whole process: request parameters
// may still be built from them on another thread while the process exits.
std::mutex& profileMutex() {
  // Both objects are created on first use and never deleted.
  static auto* const mutex = new std::mutex();
  return *mutex;
}

DeviceProfile& profileStorage() {
  static DeviceProfile* const profile = new DeviceProfile();
  return *profile;
}

}  // namespace

// Skips leading spaces, reads integer digits, then at most one dot and its digits, and stops at
// anything else: " 14.5.1" gives 14 + 0.5; ".5" gives 0.5; "3." gives 3.
double versionNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  double whole = 0;
  bool any = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    whole = whole * 10 + (text[i] - '0');
    any = true;
    ++i;
  }
  double fraction = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      fraction += (text[i] - '0') * scale;
      scale /= 10;
      any = true;
      ++i;
    }
  }
  // No digit at all, as in "abc" or ".", gives 0.
  return any ? whole + fraction : 0.0;
}

double DeviceProfile::systemVersionNumber() const {
  return versionNumber(systemVersion);
}

DeviceProfile DeviceProfile::pad() {
  DeviceProfile profile;
  // The system version and model identifier keep their defaults.
  profile.model = "iPad";
  profile.name = "iPad";
  profile.idiom = UserInterfaceIdiom::Pad;
  profile.screenWidth = 820;
  profile.screenHeight = 1180;
  profile.screenScale = 2;
  return profile;
}

DeviceProfile DeviceProfile::phone(std::string systemVersion) {
  DeviceProfile profile;
  profile.systemVersion = std::move(systemVersion);
  return profile;
}

DeviceProfile DeviceProfile::current() {
  std::lock_guard lock(profileMutex());
  return profileStorage();
}

void DeviceProfile::setCurrent(DeviceProfile profile) {
  std::lock_guard lock(profileMutex());
  profileStorage() = std::move(profile);
}

void DeviceProfile::resetCurrent() {
  // The fresh default takes its model identifier from hostMachineIdentifier(), whose value is
  // cached after the first call.
  setCurrent(DeviceProfile{});
}

std::string DeviceProfile::hostMachineIdentifier() {
  static const std::string* const machine = new std::string([] {  // lives for the process
    struct utsname info {};
    // Falls back when uname fails or reports an empty machine name.
    if (uname(&info) == 0 && info.machine[0] != '\0') return std::string(info.machine);
    return std::string("x86_64");
  }());
  return *machine;
}

double systemVersionNumber() {
  return DeviceProfile::current().systemVersionNumber();
}

}  // namespace platform
