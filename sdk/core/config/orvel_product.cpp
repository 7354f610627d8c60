/*
 * Builds the process-wide product configuration once. The constructor resolves the channel id, the
 * host version text and number, the style list's orientation preference and the Info.plist
 * orientation mask. Strings sit behind mutex_ through locked accessors, and flags and numbers are
 * atomics, so readers on any thread see whole values. The agreement text and its save date live in
 * the user defaults, not in the instance.
 */
#include "sdk/core/config/orvel_product.h"

#include <algorithm>

#include "platform/app/device_profile.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/value.h"
#include "sdk/core/config/sdk_resources.h"

namespace sdk {
namespace {

constexpr const char* kDefaultChannel = "default";
constexpr const char* kAgreementKey = "KEY_PRODUCT_AGREEMENT";
constexpr const char* kAgreementDateKey = "KEY_PRODUCT_AGREEMENT_DATE";

// True when any element is a string equal to entry; non-string elements never match, and an empty
// list gives false.
bool listContains(const platform::Array& list, std::string_view entry) {
  return std::any_of(list.begin(), list.end(), [&](const platform::Value& value) {
    const auto* text = value.asString();
    return text != nullptr && *text == entry;
  });
}

// The channel from "pjInfo.txt": the text after the first "=" of its first
// comma-separated field; empty when the file gives none.
std::optional<std::string> channelFromProjectInfo() {
  const auto file = kqBundleResource("pjInfo", "txt");
  if (!file) return std::nullopt;
  const auto text = platform::FileManager::stringWithContentsOfFile(*file);
  if (!text || text->empty()) return std::nullopt;
  // With no comma, find gives npos and the whole text is the field; for example "channel=abc,x=1"
  // gives the field "channel=abc" and the result "abc".
  const std::string field = text->substr(0, text->find(','));
  const auto equals = field.find('=');
  if (field.empty() || equals == std::string::npos) return std::nullopt;
  return field.substr(equals + 1);
}

}  // namespace

OrvelProduct& OrvelProduct::sharedInstance() {
  // C++ initialises the static only once, even when the first calls race on several threads.
  static OrvelProduct* instance = new OrvelProduct();  // lives for the whole process
  return *instance;
}

OrvelProduct::OrvelProduct() {
  updateProductChannelID();
  productVer_Num_ = updateProuctVersionNumber();
  productVerStr_ = updateProuctVersionString();
  const auto style = readStyleList();
  const auto* orientation = style.get("interfaceOrientation");
  // A missing key gives 0, which supportedInterfaceOrientations treats as no preference.
  interfaceOrientation_ = orientation != nullptr ? orientation->integerValue() : 0;
  updateProjectInterfaceOrientation();
}

std::string OrvelProduct::updateProductChannelID() {
  std::string channel = kDefaultChannel;
  const auto directory = platform::Bundle::main().resourcePath() / "ChannelID";
  const auto entries = platform::FileManager::subpathsAtPath(directory);
  // Only the first entry counts; if it is itself "default", the project-info file is still tried.
  if (!entries.empty()) channel = entries.front();
  if (channel == kDefaultChannel) {
    if (auto fromFile = channelFromProjectInfo()) channel = *fromFile;
  }
  setProductQudiD(channel);
  return channel;
}

void OrvelProduct::updateProjectInterfaceOrientation() {
  shouldAutorotate_ = false;
  const bool pad = platform::DeviceProfile::current().isPad();
  const auto listValue = platform::Bundle::main().objectForInfoDictionaryKey(
      pad ? "UISupportedInterfaceOrientations~ipad" : "UISupportedInterfaceOrientations");
  // A missing or non-array value gives an empty list, which ends in the landscape mask 24 below.
  const platform::Array list =
      listValue && listValue->isArray() ? *listValue->asArray() : platform::Array{};
  const bool portrait = listContains(list, "UIInterfaceOrientationPortrait");
  long long mask = 0;
  // LandscapeLeft gives 30 with portrait and 24 without it; LandscapeRight counts toward 30 only
  // alongside portrait, so a list of just LandscapeRight falls to the last branch and gives 24.
  if (listContains(list, "UIInterfaceOrientationLandscapeLeft")) {
    mask = portrait ? kOrientationMaskAll : kOrientationMaskLandscape;
  } else if (portrait && listContains(list, "UIInterfaceOrientationLandscapeRight")) {
    mask = kOrientationMaskAll;
  } else {
    mask = portrait ? kOrientationMaskPortrait : kOrientationMaskLandscape;
  }
  shouldAutorotate_ = mask == kOrientationMaskAll;
  projectInterfaceOrientation_ = mask;
}

std::optional<std::string> OrvelProduct::updateProuctVersionString() {
  const auto version =
      platform::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
  if (!version || version->isNull()) return std::nullopt;
  return version->description();
}

long long OrvelProduct::updateProuctVersionNumber() {
  auto version = updateProuctVersionString();
  if (!version) return 0;
  // For example "1.2.3" becomes "123" and then the number 123.
  std::erase(*version, '.');
  return platform::Value(*version).integerValue();
}

void OrvelProduct::saveAgreements(const std::string& text) {
  // An empty text returns early, leaving any earlier cached text and date unchanged.
  if (text.empty()) return;
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObject(kAgreementDateKey, platform::Scheduler::shared().now());
  defaults.setObject(kAgreementKey, text);
  defaults.synchronize();
}

std::optional<std::string> OrvelProduct::getUserAgreements() const {
  return platform::UserDefaults::standard().stringForKey(kAgreementKey);
}

bool OrvelProduct::isAgreementValid() const {
  const auto saved = platform::UserDefaults::standard().objectForKey(kAgreementDateKey);
  if (!saved || !saved->isDate()) return false;
  const double elapsed = platform::Scheduler::shared().since1970() - saved->asDate()->since1970;
  return static_cast<long long>(elapsed) < 1;
}

long long OrvelProduct::supportedInterfaceOrientations() const {
  if (hasCallSupportedInterfaceOrientations_) {
    // The style preference overrides only while the flag is set: 1 gives 24, 2 gives 2, and 0 or
    // any other value falls through to the project mask.
    if (interfaceOrientation_ == 1) return kOrientationMaskLandscape;
    if (interfaceOrientation_ == 2) return kOrientationMaskPortrait;
  }
  return projectInterfaceOrientation_;
}

// Expands to a getter that copies the field under mutex_ and a setter that moves the new value in
// under the same lock.
#define SDK_LOCKED_STRING(getter, setter, field) \
  std::string OrvelProduct::getter() const {     \
    std::lock_guard lock(mutex_);                \
    return field;                                \
  }                                              \
  void OrvelProduct::setter(std::string value) { \
    std::lock_guard lock(mutex_);                \
    field = std::move(value);                    \
  }

SDK_LOCKED_STRING(productQudiD, setProductQudiD, productQudiD_)
SDK_LOCKED_STRING(productID, setProductID, productID_)
SDK_LOCKED_STRING(intellectua, setIntellectua, intellectua_)
SDK_LOCKED_STRING(intellectuaCountryCode, setIntellectuaCountryCode, intellectuaCountryCode_)

#undef SDK_LOCKED_STRING

std::optional<std::string> OrvelProduct::productVerStr() const {
  std::lock_guard lock(mutex_);
  return productVerStr_;
}

void OrvelProduct::setProductVerStr(std::optional<std::string> version) {
  std::lock_guard lock(mutex_);
  productVerStr_ = std::move(version);
}

}  // namespace sdk
