// Device identity: the persistent device id, names, language and version.
#include <gtest/gtest.h>

#include <string>

#include "net_fixture.h"
#include "platform/app/advertising_identifier.h"
#include "platform/app/device_profile.h"
#include "platform/app/tracking_manager.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/user_defaults.h"
#include "sdk/core/session/orvels_device.h"
#include "sdk/core/session/orvels_key_chain_manager.h"
#include "tests/support/earlier_launch.h"

namespace sdk {
namespace {

TEST(DeviceIdentity, MarketingNames) {
  struct Case {
    const char* machine;
    const char* name;
  };
  const Case cases[] = {
      {"iPhone3,3", "iPhone 4"},
      {"iPhone14,5", "iPhone 13"},
      {"iPhone14,6", "iPhone SE (3rd generation)"},
      {"iPhone16,2", "iPhone 15 Pro Max"},
      {"iPod9,1", "iPod Touch (7 Gen)"},
      {"iPad8,3", "iPad Pro 11.0 inch (WiFi)"},
      {"iPad13,11", "iPad Pro(12.9-inch)(5th generation)"},
      {"AppleTV14,1", "Apple TV 4K(3rd generation)"},
      {"i386", "Simulator"},
      {"x86_64", "Simulator"},
      {"iPhone17,1", "iPhone17,1"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(OrvelsDevice::marketingName(c.machine), c.name);
}

TEST(DeviceIdentity, LanguageCodes) {
  struct Case {
    const char* preferred;
    const char* code;
  };
  const Case cases[] = {
      {"en-GB", "en"},      {"zh-Hant-TW", "zh-Hant"}, {"zh-Hans-CN", "zh-Hans"},
      {"zh-CN", "zh-Hans"}, {"zh-HK", "zh-Hant"},      {"tr-TR", "tr-rTR"},
      {"th-TH", "th-rTH"},  {"de-DE", "de-DE"},        {"fr-Latn-Ben", "en"},
      {"pt-BR", "pt-BR"},
  };
  for (const Case& c : cases) EXPECT_EQ(OrvelsDevice::languageCode(c.preferred), c.code);
}

// The two runEarlierLaunch calls share one sandbox, so whatever the first launch stores in the
// keychain is what the second launch reads back.
TEST(DeviceIdentity, DeviceIdIsStableAcrossLaunchesSharingASandbox) {
  testing::installMainBundle({}, {});
  // First launch: no tracking permission, so the vendor id becomes the id.
  const std::string first = test_support::runEarlierLaunch([] {
    // The vendor id and the device id are joined by '|' so that one string can carry both out of
    // the earlier launch; value_or("?") keeps the split possible even when no vendor id exists.
    return platform::identifierForVendor().value_or("?") + "|" +
           OrvelsDevice::sharedInstance().deviceID();
  });
  const auto bar = first.find('|');
  ASSERT_NE(bar, std::string::npos) << first;
  // With no tracking permission, the device id must equal the vendor id and must not be empty.
  EXPECT_EQ(first.substr(bar + 1), first.substr(0, bar));
  EXPECT_FALSE(first.substr(bar + 1).empty());

  // Second launch, tracking now authorised: the stored id still wins.
  const std::string second = test_support::runEarlierLaunch([] {
    // Tracking is authorised before anything is asked of the shared instance in this launch. The
    // expected string shows that deviceIdfa reports the advertising id, while deviceID keeps the
    // value stored by the first launch.
    platform::AdvertisingIdentifier::setAuthorizedValue("11111111-2222-3333-4444-555555555555");
    platform::TrackingManager::shared().setStatus(
        platform::TrackingAuthorizationStatus::Authorized);
    return OrvelsDevice::sharedInstance().deviceIdfa() + "|" +
           OrvelsDevice::sharedInstance().deviceID();
  });
  EXPECT_EQ(second, "11111111-2222-3333-4444-555555555555|" + first.substr(bar + 1));
}

// A stored id equal to kZeroUUID is not kept. With tracking authorised, deviceID returns the
// advertising id and also writes it to the keychain, as the read-back below shows.
TEST(DeviceIdentity, AllZeroStoredIdIsReplacedByTheAdvertisingId) {
  testing::installMainBundle({}, {});
  OrvelsKeyChainManager::sharedInstance().writeToKeychainWithData(
      platform::Value(std::string(OrvelsDevice::kZeroUUID)), OrvelsDevice::kDeviceIdKeychainKey);
  platform::AdvertisingIdentifier::setAuthorizedValue("ABCDEF00-2222-3333-4444-555555555555");
  platform::TrackingManager::shared().setStatus(platform::TrackingAuthorizationStatus::Authorized);

  EXPECT_EQ(OrvelsDevice::sharedInstance().deviceID(), "ABCDEF00-2222-3333-4444-555555555555");
  auto stored = OrvelsKeyChainManager::sharedInstance().getKeyChainDataWithKey(
      OrvelsDevice::kDeviceIdKeychainKey);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, platform::Value("ABCDEF00-2222-3333-4444-555555555555"));
}

// With no vendor id available and no tracking authorisation set, both ids come back empty and no
// keychain entry is created.
TEST(DeviceIdentity, NoIdentifierAtAllStoresNothing) {
  testing::installMainBundle({}, {});
  platform::setIdentifierForVendorAvailable(false);
  EXPECT_EQ(OrvelsDevice::sharedInstance().deviceID(), "");
  EXPECT_EQ(OrvelsDevice::sharedInstance().deviceIdfv(), "");
  EXPECT_FALSE(OrvelsKeyChainManager::sharedInstance()
                   .getKeyChainDataWithKey(OrvelsDevice::kDeviceIdKeychainKey)
                   .has_value());
}

// Locale, device profile and push token are all set before sharedInstance is read. Model iPad13,18
// gives "iPad 10th". deviceIsMobile is 0 because the model is not an iPhone. Locale de_DE yields
// country DE and currency EUR.
TEST(DeviceIdentity, ValuesTakenAtCreation) {
  testing::installMainBundle({}, {});
  platform::Locale::setOverride("de_DE", {"de-DE"});
  platform::DeviceProfile profile;
  profile.modelIdentifier = "iPad13,18";
  profile.systemVersion = "16.2";
  platform::DeviceProfile::setCurrent(profile);
  platform::UserDefaults::standard().setObject("PUSH_TOKEN_KEY", std::string(64, 'c'));

  const auto& device = OrvelsDevice::sharedInstance();
  EXPECT_EQ(device.deviceName(), "iPad 10th");
  EXPECT_EQ(device.deviceIsMobile(), 0);  // not an iPhone
  EXPECT_EQ(device.osName(), "iOS");
  EXPECT_EQ(device.osVersion(), "16.2");
  EXPECT_EQ(device.osLanguage(), "de-DE");
  EXPECT_EQ(device.osCountryCode(), "DE");
  EXPECT_EQ(device.currencyCode(), "EUR");
  EXPECT_EQ(device.platform(), 2);
  EXPECT_EQ(device.devicePushToken(), std::string(64, 'c'));
  EXPECT_EQ(device.time(), "1767225600");
  // A step of 1.6 seconds is chosen because rounding and truncation give different results here:
  // truncation would show the last digit as 1.
  platform::Scheduler::shared().advance(1.6);
  EXPECT_EQ(device.time(), "1767225602");  // "%.0f" rounds

  // setCurrencyCode on the shared instance shows through the earlier reference device, since both
  // name the same object. The profile and locale overrides are then undone.
  OrvelsDevice::sharedInstance().setCurrencyCode("JPY");
  EXPECT_EQ(device.currencyCode(), "JPY");
  platform::DeviceProfile::resetCurrent();
  platform::Locale::clearOverride();
}

// With only CFBundleVersion in Info.plist, version() falls back to "1.0.0" while inner_Version()
// reports the bundle version "77".
TEST(DeviceIdentity, GameVersionDefaultsWhenTheHostHasNone) {
  testing::installMainBundle({{"CFBundleVersion", "77"}}, {});
  EXPECT_EQ(OrvelsGameVersionInfo::sharedInstance().version(), "1.0.0");
  EXPECT_EQ(OrvelsGameVersionInfo::sharedInstance().inner_Version(), "77");
}

// saveIdentifierStr and getIdentifierStrFromUserDefaultsWithKey round-trip a string through user
// defaults under the same key; updateDeviceDpi returns 0.0 here.
TEST(DeviceIdentity, UnusedUserDefaultsHelpers) {
  testing::installMainBundle({}, {});
  auto& device = OrvelsDevice::sharedInstance();
  device.saveIdentifierStr("value-1", "someKey");
  EXPECT_EQ(device.getIdentifierStrFromUserDefaultsWithKey("someKey"), "value-1");
  EXPECT_EQ(device.updateDeviceDpi(), 0.0);
}

}  // namespace
}  // namespace sdk
