// The device profile: the system version read as a number, the default and
// the profile chosen by a test.
#include "platform/app/device_profile.h"

#include <gtest/gtest.h>

namespace {

using platform::DeviceProfile;

TEST(DeviceProfileTest, VersionReadAsANumber) {
  struct Row {
    const char* text;
    double number;
  };
  for (const Row row : {Row{"14.5", 14.5}, Row{"14.5.1", 14.5}, Row{"14.4.2", 14.4}, Row{"16", 16},
                        Row{"9.3.5", 9.3}, Row{"13.0", 13}, Row{"", 0}, Row{"abc", 0},
                        Row{" 12.1", 12.1}, Row{"15.x", 15}}) {
    SCOPED_TRACE(row.text);
    EXPECT_DOUBLE_EQ(platform::versionNumber(row.text), row.number);
  }
  // The thresholds the SDK compares against.
  EXPECT_LT(platform::versionNumber("14.4.9"), 14.5);
  EXPECT_GE(platform::versionNumber("14.5"), 14.5);
  EXPECT_LT(platform::versionNumber("12.5.7"), 13);
}

TEST(DeviceProfileTest, DefaultIsARecentPhoneOfTheHostMachine) {
  const auto profile = DeviceProfile::current();
  EXPECT_EQ(profile.systemName, "iOS");
  EXPECT_GE(profile.systemVersionNumber(), 14.5);
  EXPECT_EQ(profile.idiom, platform::UserInterfaceIdiom::Phone);
  EXPECT_FALSE(profile.modelIdentifier.empty());
  EXPECT_EQ(profile.modelIdentifier, DeviceProfile::hostMachineIdentifier());
  // A notch phone: the long side is 2.16 times the short one.
  EXPECT_EQ(static_cast<int>(100 * profile.screenHeight / profile.screenWidth), 216);
}

TEST(DeviceProfileTest, ChosenProfileIsCurrentUntilReset) {
  auto pad = DeviceProfile::pad();
  pad.systemVersion = "12.4";
  pad.modelIdentifier = "iPad13,4";
  DeviceProfile::setCurrent(pad);
  EXPECT_EQ(DeviceProfile::current(), pad);
  EXPECT_TRUE(DeviceProfile::current().isPad());
  EXPECT_DOUBLE_EQ(platform::systemVersionNumber(), 12.4);
  DeviceProfile::resetCurrent();
  EXPECT_EQ(DeviceProfile::current(), DeviceProfile{});
  EXPECT_EQ(DeviceProfile::phone("15.2").systemVersion, "15.2");
}

}  // namespace
