// OrvelsDevice: how the device describes itself to the account service - the
// persistent device id, advertising and vendor identifiers, marketing name,
// system name, version, language and country, currency, platform number and
// a time stamp on demand. OrvelsGameVersionInfo: the host app's version.
//
// Both are process-wide instances created once on first use (thread-safe);
// their values are taken at creation and not refreshed, except the currency
// (setCurrencyCode) and the two values computed on every read (time,
// deviceIdfa). Any thread may read them.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace sdk {

class OrvelsDevice {
 public:
  static OrvelsDevice& sharedInstance();

  OrvelsDevice(const OrvelsDevice&) = delete;
  OrvelsDevice& operator=(const OrvelsDevice&) = delete;

  // The user-defaults "PUSH_TOKEN_KEY" as it was at creation, or "". The
  // token may be stored later, so requests read the key afresh
  // (OrvelsNetManager::getDeviceParams) rather than this snapshot.
  const std::string& devicePushToken() const { return devicePushToken_; }
  // 1 when deviceName contains "iPhone", else 0.
  long long deviceIsMobile() const { return deviceIsMobile_; }
  const std::string& osName() const { return osName_; }
  const std::string& osVersion() const { return osVersion_; }
  // "en", "zh-Hans", "zh-Hant", "tr-rTR", "th-rTH" or the preferred language.
  const std::string& osLanguage() const { return osLanguage_; }
  // The model's marketing name ("iPhone 13"; unknown identifiers raw).
  const std::string& deviceName() const { return deviceName_; }
  // The locale's currency code, later the store's price-locale currency.
  std::string currencyCode() const;
  void setCurrencyCode(std::string code);
  // Now, in whole seconds since 1970, written "%.0f" (scheduler clock).
  std::string time() const;
  // The locale's country code ("" when the locale has none).
  const std::string& osCountryCode() const { return osCountryCode_; }
  // 2.
  long long platform() const { return platform_; }
  // The persistent device id (keychain "vaDerere.device.deviceid").
  const std::string& deviceID() const { return deviceID_; }
  // The advertising identifier, read afresh (all zeros without permission).
  std::string deviceIdfa() const;
  // The vendor identifier ("" when the device gives none).
  const std::string& deviceIdfv() const { return deviceIdfv_; }

  // The computations run at creation.
  // Keychain id when usable, else the advertising id, else the vendor id;
  // stores the chosen id (never an empty one).
  std::string updateDeviceID();
  std::string updateDeviceIdfa() const;
  std::string getDeviceIdfv() const;
  std::string updateDeviceName() const;
  long long updateDeviceIsMobile() const;
  std::string updateDevicePushToken() const;
  long long updatePlatform() const { return 2; }
  std::string updateOsName() const;
  std::string updateOsVersion() const;
  std::string updateOsLanguage() const;
  std::string updateOsCountryCode() const;

  // Identifier storage in the user defaults, plus two values the requests do
  // not take from here: the dpi (0; the device parameters send "3") and a
  // stored time that time() does not consult.
  double updateDeviceDpi() const { return 0.0; }
  void saveIdentifierStr(const std::string& identifier, const std::string& key) const;
  std::string getIdentifierStrFromUserDefaultsWithKey(const std::string& key) const;
  void setTime(std::string time);

  // The marketing name of a machine identifier ("iPhone14,5" -> "iPhone 13",
  // "x86_64" -> "Simulator", unknown -> unchanged).
  static std::string marketingName(std::string_view machine);
  // The language code of a preferred-language text.
  static std::string languageCode(std::string_view preferred);

  static constexpr std::string_view kDeviceIdKeychainKey = "vaDerere.device.deviceid";
  static constexpr std::string_view kZeroUUID = "00000000-0000-0000-0000-000000000000";

 private:
  OrvelsDevice();

  std::string devicePushToken_;
  long long deviceIsMobile_ = 0;
  std::string osName_;
  std::string osVersion_;
  std::string osLanguage_;
  std::string deviceName_;
  std::string osCountryCode_;
  long long platform_ = 2;
  std::string deviceID_;
  std::string deviceIdfv_;
  std::string storedTime_;  // setTime(); time() always reads the clock instead
  mutable std::mutex mutex_;
  std::string currencyCode_;
};

class OrvelsGameVersionInfo {
 public:
  static OrvelsGameVersionInfo& sharedInstance();

  OrvelsGameVersionInfo(const OrvelsGameVersionInfo&) = delete;
  OrvelsGameVersionInfo& operator=(const OrvelsGameVersionInfo&) = delete;

  // The host's "CFBundleShortVersionString", or "1.0.0" when that is not a
  // non-empty text.
  std::string version() const;
  void setVersion(std::string version);
  // The host's build number, "CFBundleVersion" as found ("" when absent).
  // Requests report version() only; the build number is held alongside it.
  std::string inner_Version() const;
  void setInner_Version(std::string version);

 private:
  OrvelsGameVersionInfo();

  mutable std::mutex mutex_;
  std::string version_;
  std::string inner_Version_;
};

}  // namespace sdk
