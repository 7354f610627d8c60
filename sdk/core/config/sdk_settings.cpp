#include "sdk/core/config/sdk_settings.h"

#include "platform/foundation/bundle.h"
#include "sdk/core/config/sdk_resources.h"

namespace sdk {

namespace {

// The host's Info.plist value, else the style list's, else the default; only
// non-empty strings count.
std::string readSetting(std::string_view key, std::string_view fallback) {
  if (auto host = platform::Bundle::main().objectForInfoDictionaryKey(key)) {
    if (const auto* text = host->asString(); text && !text->empty()) return *text;
  }
  const platform::Dictionary style = readStyleList();
  if (const auto* value = style.get(key)) {
    if (const auto* text = value->asString(); text && !text->empty()) return *text;
  }
  return std::string(fallback);
}

std::string withoutTrailingSlashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

// Lives for the whole process, as the SDK's other singletons: requests are
// built on the URL session's thread, which may still be at work while the
// process ends.
const SdkSettings& SdkSettings::shared() {
  static const SdkSettings* const instance = new SdkSettings();
  return *instance;
}

SdkSettings::SdkSettings()
    : accountApiSharedKey_(readSetting("ACCOUNT_API_SHARED_KEY", kDefaultAccountApiSharedKey)),
      sharePageSignSalt_(readSetting("SHARE_PAGE_SIGN_SALT", kDefaultSharePageSignSalt)),
      orderDesKey_(readSetting("ORDER_DES_KEY", kDefaultOrderDesKey)),
      historyDesKey_(readSetting("HISTORY_DES_KEY", kDefaultHistoryDesKey)),
      gatewayBaseUrl_(
          withoutTrailingSlashes(readSetting("GATEWAY_BASE_URL", kDefaultGatewayBaseUrl))) {}

}  // namespace sdk
