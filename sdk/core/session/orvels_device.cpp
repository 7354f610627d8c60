/*
 * Gathers the device facts sent to the account service, plus the host app's version, each computed
 * once in a process-wide instance's constructor. The constructor calls the update and get helpers
 * in a fixed order, and later reads return the stored results. Only the currency can change
 * afterwards, behind a mutex; time and the advertising id are recomputed on every call. The
 * persistent device id comes from the keychain, falling back to the advertising id and then the
 * vendor id. The chosen value is queued back to the keychain so later launches reuse it.
 */
#include "sdk/core/session/orvels_device.h"

#include <string_view>
#include <utility>

#include "platform/app/advertising_identifier.h"
#include "platform/app/device_profile.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "sdk/core/session/orvels_key_chain_manager.h"

namespace sdk {

namespace {

// One row of the lookup table: a machine identifier as the device reports it, and the name to show
// for it. Both are string_views over literals, so the constexpr table needs no allocation.
struct ModelName {
  std::string_view identifier;
  std::string_view name;
};

// Machine identifier -> marketing name.
constexpr ModelName kModelNames[] = {
    {"iPhone3,1", "iPhone 4"},
    {"iPhone3,2", "iPhone 4"},
    {"iPhone3,3", "iPhone 4"},
    {"iPhone4,1", "iPhone 4S"},
    {"iPhone5,1", "iPhone 5"},
    {"iPhone5,2", "iPhone 5"},
    {"iPhone5,3", "iPhone 5c"},
    {"iPhone5,4", "iPhone 5c"},
    {"iPhone6,1", "iPhone 5s"},
    {"iPhone6,2", "iPhone 5s"},
    {"iPhone7,1", "iPhone 6 Plus"},
    {"iPhone7,2", "iPhone 6"},
    {"iPhone8,1", "iPhone 6s"},
    {"iPhone8,2", "iPhone 6s Plus"},
    {"iPhone8,4", "iPhone SE"},
    {"iPhone9,1", "iPhone 7"},
    {"iPhone9,3", "iPhone 7"},
    {"iPhone9,2", "iPhone 7 Plus"},
    {"iPhone9,4", "iPhone 7 Plus"},
    {"iPhone10,1", "iPhone 8"},
    {"iPhone10,4", "iPhone 8"},
    {"iPhone10,2", "iPhone 8 Plus"},
    {"iPhone10,5", "iPhone 8 Plus"},
    {"iPhone10,3", "iPhone X"},
    {"iPhone10,6", "iPhone X"},
    {"iPhone11,8", "iPhone XR"},
    {"iPhone11,2", "iPhone XS"},
    {"iPhone11,6", "iPhone XS Max"},
    {"iPhone11,4", "iPhone XS Max"},
    {"iPhone12,1", "iPhone 11"},
    {"iPhone12,3", "iPhone 11 Pro"},
    {"iPhone12,5", "iPhone 11 Pro Max"},
    {"iPhone12,8", "iPhone SE 2nd"},
    {"iPhone13,1", "iPhone 12 mini"},
    {"iPhone13,2", "iPhone 12"},
    {"iPhone13,3", "iPhone 12 Pro"},
    {"iPhone13,4", "iPhone 12 Pro Max"},
    {"iPhone14,4", "iPhone 13 mini"},
    {"iPhone14,5", "iPhone 13"},
    {"iPhone14,2", "iPhone 13 Pro"},
    {"iPhone14,3", "iPhone 13 Pro Max"},
    {"iPhone14,6", "iPhone SE (3rd generation)"},
    {"iPhone14,7", "iPhone 14"},
    {"iPhone14,8", "iPhone 14 Plus"},
    {"iPhone15,2", "iPhone 14 Pro"},
    {"iPhone15,3", "iPhone 14 Pro Max"},
    {"iPhone15,4", "iPhone 15"},
    {"iPhone15,5", "iPhone 15 Plus"},
    {"iPhone16,1", "iPhone 15 Pro"},
    {"iPhone16,2", "iPhone 15 Pro Max"},
    {"iPod1,1", "iPod Touch 1G"},
    {"iPod2,1", "iPod Touch 2G"},
    {"iPod3,1", "iPod Touch 3G"},
    {"iPod4,1", "iPod Touch 4G"},
    {"iPod5,1", "iPod Touch (5 Gen)"},
    {"iPod7,1", "iPod Touch (6 Gen)"},
    {"iPod9,1", "iPod Touch (7 Gen)"},
    {"iPad1,1", "iPad"},
    {"iPad1,2", "iPad 3G"},
    {"iPad2,1", "iPad 2 (WiFi)"},
    {"iPad2,2", "iPad 2"},
    {"iPad2,4", "iPad 2"},
    {"iPad2,3", "iPad 2 (CDMA)"},
    {"iPad3,1", "iPad 3 (WiFi)"},
    {"iPad3,2", "iPad 3 (GSM+CDMA)"},
    {"iPad3,3", "iPad 3"},
    {"iPad3,4", "iPad 4 (WiFi)"},
    {"iPad3,5", "iPad 4"},
    {"iPad3,6", "iPad 4 (GSM+CDMA)"},
    {"iPad6,11", "iPad 5 (WiFi)"},
    {"iPad6,12", "iPad 5 (Cellular)"},
    {"iPad7,5", "iPad 6"},
    {"iPad7,6", "iPad 6"},
    {"iPad7,11", "iPad 7"},
    {"iPad7,12", "iPad 7"},
    {"iPad11,6", "iPad 8"},
    {"iPad11,7", "iPad 8"},
    {"iPad12,1", "iPad 9th"},
    {"iPad12,2", "iPad 9th"},
    {"iPad13,18", "iPad 10th"},
    {"iPad13,19", "iPad 10th"},
    {"iPad4,1", "iPad Air (WiFi)"},
    {"iPad4,2", "iPad Air (Cellular)"},
    {"iPad4,3", "iPad Air"},
    {"iPad5,3", "iPad Air 2"},
    {"iPad5,4", "iPad Air 2"},
    {"iPad11,3", "iPad Air 3(WIFI)"},
    {"iPad11,4", "iPad Air 3(Cellular)"},
    {"iPad13,1", "iPad Air 4(WiFi)"},
    {"iPad13,2", "iPad Air 4(Cellular)"},
    {"iPad13,16", "iPad Air 5(WIFI)"},
    {"iPad13,17", "iPad Air 5(Cellular)"},
    {"iPad6,3", "iPad Pro 9.7"},
    {"iPad6,4", "iPad Pro 9.7"},
    {"iPad6,7", "iPad Pro 12.9"},
    {"iPad6,8", "iPad Pro 12.9"},
    {"iPad7,1", "iPad Pro 12.9 inch 2nd gen (WiFi)"},
    {"iPad7,2", "iPad Pro 12.9 inch 2nd gen (Cellular)"},
    {"iPad7,3", "iPad Pro 10.5 inch (WiFi)"},
    {"iPad7,4", "iPad Pro 10.5 inch (Cellular)"},
    {"iPad8,1", "iPad Pro 11.0 inch (WiFi)"},
    {"iPad8,3", "iPad Pro 11.0 inch (WiFi)"},
    {"iPad8,2", "iPad Pro 11.0 inch (Cellular)"},
    {"iPad8,4", "iPad Pro 11.0 inch (Cellular)"},
    {"iPad8,5", "iPad Pro 12.9 3"},
    {"iPad8,6", "iPad Pro 12.9 3"},
    {"iPad8,7", "iPad Pro 12.9 3"},
    {"iPad8,8", "iPad Pro 12.9 3"},
    {"iPad8,9", "iPad Pro 11.0 2"},
    {"iPad8,10", "iPad Pro 11.0 2"},
    {"iPad8,11", "iPad Pro 12.9 4"},
    {"iPad8,12", "iPad Pro 12.9 4"},
    {"iPad13,4", "iPad Pro(11-inch)(3rd generation)"},
    {"iPad13,5", "iPad Pro(11-inch)(3rd generation)"},
    {"iPad13,6", "iPad Pro(11-inch)(3rd generation)"},
    {"iPad13,7", "iPad Pro(11-inch)(3rd generation)"},
    {"iPad13,8", "iPad Pro(12.9-inch)(5th generation)"},
    {"iPad13,9", "iPad Pro(12.9-inch)(5th generation)"},
    {"iPad13,10", "iPad Pro(12.9-inch)(5th generation)"},
    {"iPad13,11", "iPad Pro(12.9-inch)(5th generation)"},
    {"iPad2,5", "iPad Mini (WiFi)"},
    {"iPad2,6", "iPad Mini"},
    {"iPad2,7", "iPad Mini (GSM+CDMA)"},
    {"iPad4,4", "iPad Mini 2 (WiFi)"},
    {"iPad4,5", "iPad Mini 2 (Cellular)"},
    {"iPad4,6", "iPad Mini 2"},
    {"iPad4,7", "iPad Mini 3"},
    {"iPad4,8", "iPad Mini 3"},
    {"iPad4,9", "iPad Mini 3"},
    {"iPad5,1", "iPad Mini 4 (WiFi)"},
    {"iPad5,2", "iPad Mini 4 (LTE)"},
    {"iPad11,1", "iPad Mini 5 (WiFi)"},
    {"iPad11,2", "iPad Mini 5 (LTE)"},
    {"iPad14,1", "iPad Mini 6"},
    {"iPad14,2", "iPad Mini 6"},
    {"AppleTV1,1", "Apple TV 1"},
    {"AppleTV2,1", "Apple TV 2"},
    {"AppleTV3,1", "Apple TV 3"},
    {"AppleTV3,2", "Apple TV 3"},
    {"AppleTV5,3", "Apple TV 4"},
    {"AppleTV6,2", "Apple TV 4K"},
    {"AppleTV11,1", "Apple TV 4K(2nd generation)"},
    {"AppleTV14,1", "Apple TV 4K(3rd generation)"},
    {"i386", "Simulator"},
    {"x86_64", "Simulator"},
};

// A plain substring test, used for the language checks and for finding "iPhone" in the device
// name.
bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A usable id is non-empty and not kZeroUUID. Both the keychain value and the advertising id must
// pass this test before they are accepted.
bool isUsableId(const std::string& id) {
  return !id.empty() && id != OrvelsDevice::kZeroUUID;
}

}  // namespace

// A linear scan in which the first row whose identifier matches exactly wins. Anything absent from
// the table comes back unchanged: "iPad7,5" gives "iPad 6", while "iPad7,5x" is returned as is.
std::string OrvelsDevice::marketingName(std::string_view machine) {
  for (const ModelName& entry : kModelNames) {
    if (entry.identifier == machine) return std::string(entry.name);
  }
  return std::string(machine);
}

// The tests run in order and the first hit wins. Traces: "en-GB" gives "en"; "zh-Hans-CN" and
// "zh-CN" give "zh-Hans"; "zh-TW" and "zh-Hant-HK" give "zh-Hant"; "tr-TR" gives "tr-rTR"; "de-DE"
// matches nothing and is returned unchanged.
std::string OrvelsDevice::languageCode(std::string_view preferred) {
  if (contains(preferred, "en")) return "en";
  if (contains(preferred, "zh-")) {
    return contains(preferred, "zh-Hans") || contains(preferred, "zh-CN") ? "zh-Hans" : "zh-Hant";
  }
  if (contains(preferred, "tr")) return "tr-rTR";
  if (contains(preferred, "th")) return "th-rTH";
  return std::string(preferred);
}

// The instance is created on the first call, and the function-local static makes that creation
// thread-safe. It is never deleted, so the reference stays valid during process exit.
OrvelsDevice& OrvelsDevice::sharedInstance() {
  static OrvelsDevice* instance = new OrvelsDevice();  // lives for the process
  return *instance;
}

// Order matters where one value reads another: deviceIsMobile_ is derived from deviceName_, so it
// must follow updateDeviceName. The currency is written here without the lock because no other
// thread can reach the object until the static initialisation finishes.
OrvelsDevice::OrvelsDevice() {
  platform_ = updatePlatform();
  deviceIsMobile_ = 0;
  devicePushToken_ = updateDevicePushToken();
  (void)updateDeviceIdfa();
  platform_ = updatePlatform();
  deviceID_ = updateDeviceID();
  deviceIdfv_ = getDeviceIdfv();
  deviceName_ = updateDeviceName();
  deviceIsMobile_ = updateDeviceIsMobile();
  osVersion_.clear();
  // A locale without a currency leaves "" until setCurrencyCode supplies one.
  currencyCode_ = platform::Locale::current().currencyCode().value_or("");
  osName_ = updateOsName();
  osVersion_ = updateOsVersion();
  osLanguage_ = updateOsLanguage();
  osCountryCode_ = updateOsCountryCode();
}

// The keychain value wins only when it was read as a usable string. A missing, damaged or
// non-string item falls through to choosing a fresh id.
std::string OrvelsDevice::updateDeviceID() {
  auto& keychain = OrvelsKeyChainManager::sharedInstance();
  const KeyChainReadResult stored = keychain.readKeyChainDataWithKey(kDeviceIdKeychainKey);
  if (stored.found() && stored.value) {
    if (const std::string* text = stored.value->asString(); text && isUsableId(*text)) {
      return *text;
    }
  }

  // The fallback chain is the advertising id, unless it is empty or kZeroUUID, then the vendor id.
  // The vendor id may itself be "", in which case it is returned without being stored.
  std::string chosen = updateDeviceIdfa();
  if (!isUsableId(chosen)) chosen = getDeviceIdfv();
  // An item that could not be read is left alone (the id holds for this run);
  // an empty id is never stored.
  if (!chosen.empty() && !stored.isError()) {
    // A NotFound or Damaged item is replaced here. The write is queued, so construction does not
    // wait for the keychain.
    keychain.writeToKeychainWithData(platform::Value(chosen), kDeviceIdKeychainKey,
                                     KeychainWriteTiming::Behind);
  }
  return chosen;
}

// Read from the platform on every call and never cached; deviceIdfa forwards here.
std::string OrvelsDevice::updateDeviceIdfa() const {
  return platform::AdvertisingIdentifier::uuidString();
}

std::string OrvelsDevice::getDeviceIdfv() const {
  return platform::identifierForVendor().value_or("");
}

// Maps the raw model identifier through marketingName, so unknown hardware is reported by its
// identifier.
std::string OrvelsDevice::updateDeviceName() const {
  return marketingName(platform::DeviceProfile::current().modelIdentifier);
}

// Must run after deviceName_ is set. iPads, iPods, Apple TVs and the simulator give 0 because
// their names lack "iPhone". An unlisted identifier that starts with "iPhone" still gives 1,
// because the raw text contains the word.
long long OrvelsDevice::updateDeviceIsMobile() const {
  return contains(deviceName_, "iPhone") ? 1 : 0;
}

std::string OrvelsDevice::updateDevicePushToken() const {
  return platform::UserDefaults::standard().stringForKey("PUSH_TOKEN_KEY").value_or("");
}

std::string OrvelsDevice::updateOsName() const {
  return platform::DeviceProfile::current().systemName;
}

std::string OrvelsDevice::updateOsVersion() const {
  return platform::DeviceProfile::current().systemVersion;
}

// Only the first preferred language counts. An empty list gives languageCode(""), which finds no
// match and returns "".
std::string OrvelsDevice::updateOsLanguage() const {
  const auto languages = platform::Locale::preferredLanguages();
  return languageCode(languages.empty() ? std::string() : languages.front());
}

std::string OrvelsDevice::updateOsCountryCode() const {
  return platform::Locale::current().countryCode().value_or("");
}

// Returns a copy taken under the lock, so a reader never sees the string while setCurrencyCode is
// replacing it.
std::string OrvelsDevice::currencyCode() const {
  std::lock_guard lock(mutex_);
  return currencyCode_;
}

void OrvelsDevice::setCurrencyCode(std::string code) {
  std::lock_guard lock(mutex_);
  currencyCode_ = std::move(code);
}

std::string OrvelsDevice::time() const {
  return platform::stringf("%.0f", platform::Scheduler::shared().since1970());
}

std::string OrvelsDevice::deviceIdfa() const {
  return updateDeviceIdfa();
}

// Stores the identifier as a plain user-defaults string under the given key and flushes the
// defaults immediately.
void OrvelsDevice::saveIdentifierStr(const std::string& identifier, const std::string& key) const {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObject(key, identifier);
  defaults.synchronize();
}

// An absent key gives "".
std::string OrvelsDevice::getIdentifierStrFromUserDefaultsWithKey(const std::string& key) const {
  return platform::UserDefaults::standard().stringForKey(key).value_or("");
}

// Guarded by the same mutex as the currency.
void OrvelsDevice::setTime(std::string time) {
  std::lock_guard lock(mutex_);
  storedTime_ = std::move(time);
}

// ---- OrvelsGameVersionInfo ---------------------------------------------------

OrvelsGameVersionInfo& OrvelsGameVersionInfo::sharedInstance() {
  // Uses the same never-deleted, first-use creation as OrvelsDevice::sharedInstance.
  static OrvelsGameVersionInfo* instance = new OrvelsGameVersionInfo();
  return *instance;
}

// The short version must be a non-empty string: a missing key, an empty string or a number all
// give "1.0.0". The build number instead goes through description(), so a numeric value is still
// kept, as its text.
OrvelsGameVersionInfo::OrvelsGameVersionInfo() {
  const platform::Bundle& main = platform::Bundle::main();
  auto shortVersion = main.objectForInfoDictionaryKey("CFBundleShortVersionString");
  const std::string* text = shortVersion ? shortVersion->asString() : nullptr;
  version_ = text && !text->empty() ? *text : "1.0.0";
  if (auto inner = main.objectForInfoDictionaryKey("CFBundleVersion")) {
    inner_Version_ = inner->description();
  }
}

std::string OrvelsGameVersionInfo::version() const {
  std::lock_guard lock(mutex_);
  return version_;
}

void OrvelsGameVersionInfo::setVersion(std::string version) {
  std::lock_guard lock(mutex_);
  version_ = std::move(version);
}

std::string OrvelsGameVersionInfo::inner_Version() const {
  std::lock_guard lock(mutex_);
  return inner_Version_;
}

void OrvelsGameVersionInfo::setInner_Version(std::string version) {
  std::lock_guard lock(mutex_);
  inner_Version_ = std::move(version);
}

}  // namespace sdk
