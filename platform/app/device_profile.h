// The device the app runs on: system name and version, model identifier,
// interface idiom and main screen. A program or test chooses it with
// DeviceProfile::setCurrent(); by default it is a phone with a recent system
// and the host machine's identifier (`uname -m`, "x86_64" on a PC, which the
// SDK reads as a simulator).
//
// Thread-safe: current() returns a copy and may be called from any thread.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class UserInterfaceIdiom { Phone = 0, Pad = 1 };

struct DeviceProfile {
  std::string systemName = "iOS";
  std::string systemVersion = "17.4";
  // hw.machine: "x86_64" by default (from uname), or e.g. "iPhone14,2".
  std::string modelIdentifier = hostMachineIdentifier();
  // UIDevice model: "iPhone" or "iPad".
  std::string model = "iPhone";
  std::string name = "iPhone";
  UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
  // The main screen in points (portrait), and its scale (pixels per point).
  double screenWidth = 390;
  double screenHeight = 844;
  double screenScale = 3;

  // The system version read as a number, as the phone platform reads a
  // version text as a float: leading digits and one decimal part
  // ("14.5.1" -> 14.5, "16" -> 16, "" -> 0).
  double systemVersionNumber() const;

  bool isPad() const { return idiom == UserInterfaceIdiom::Pad; }

  // A typical iPad profile (idiom pad, 820 x 1180 points, scale 2).
  static DeviceProfile pad();
  // A phone with the given system version (the rest as the default).
  static DeviceProfile phone(std::string systemVersion);

  // The profile in use (a copy).
  static DeviceProfile current();
  static void setCurrent(DeviceProfile profile);
  // Back to the default profile.
  static void resetCurrent();

  // `uname -m` of the host ("x86_64" when it cannot be read).
  static std::string hostMachineIdentifier();

  bool operator==(const DeviceProfile&) const = default;
};

// The version text read as a number (see DeviceProfile::systemVersionNumber).
double versionNumber(std::string_view versionText);

// Shorthand for DeviceProfile::current().systemVersionNumber().
double systemVersionNumber();

}  // namespace platform
