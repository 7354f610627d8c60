/*
 * Builds the share-page address from the logged-in uid, the product code and the server and role
 * ids, signs the same four values, and hands the address to the system browser. The static helpers
 * joinPath and makeSignStringWithDic depend on no instance state. The only shared member is the
 * orientation value, guarded by mutex_.
 */
#include "sdk/core/facade/game_ui.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/app/application.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/orvels_device.h"
#include "sdk/core/session/user.h"
#include "sdk/core/support/dictionary_json.h"
#include "sdk/core/support/text_codec.h"

namespace sdk {
namespace {

constexpr const char* kDefaultId = "1";

// Absent and empty both give "1", so the server and the role always have a value.
std::string idOrDefault(const std::optional<std::string>& id) {
  return id && !id->empty() ? *id : std::string(kDefaultId);
}

// Every byte but the unreserved ones percent-encoded, so that a Base64 "+"
// is not read back as a space.
std::string strictQueryValue(const std::string& text) {
  std::string out;
  // Example: "a+b=" becomes "a%2Bb%3D", and "/" becomes "%2F".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

std::string removeMarker(std::string text) {
  static constexpr std::string_view kMarker = "#_#";
  // The search restarts at the front after each erase, so a marker formed by a removal also goes:
  // "##_#_#" becomes "#_#" and then "".
  for (auto at = text.find(kMarker); at != std::string::npos; at = text.find(kMarker)) {
    text.erase(at, kMarker.size());
  }
  return text;
}

}  // namespace

GameUI& GameUI::defaultInstance() {
  // The local static is initialised once, in a thread-safe way, and the object is never deleted,
  // so the reference stays valid through static destruction.
  static GameUI* instance = new GameUI();  // lives for the whole process
  return *instance;
}

unsigned GameUI::supportedOrientation() const {
  std::lock_guard lock(mutex_);
  return supportedOrientation_;
}

void GameUI::setSupportedOrientation(unsigned orientation) {
  std::lock_guard lock(mutex_);
  supportedOrientation_ = orientation;
}

std::string GameUI::joinPath(const std::string& base, const std::string& path) {
  // "x/" with "y" gives "x/y", "x" with "y" gives "x/y", and an empty base gives "/y"; only the
  // end of base is checked.
  if (!base.empty() && base.back() == '/') return base + path;
  return base + "/" + path;
}

std::optional<std::string> GameUI::makeSignStringWithDic(const platform::Dictionary& dic) {
  if (dic.empty()) return std::nullopt;
  std::vector<std::string> keys;
  for (const auto& [key, value] : dic) keys.push_back(key);
  // Keys sort by byte value, so the share page signs
  // "productCode=P&roleInfo=R&serverInfo=S&uid=U&" followed by the salt.
  std::sort(keys.begin(), keys.end());
  std::string text;
  for (const auto& key : keys) {
    if (!text.empty()) text += "&";
    text += key + "=" + dic.get(key)->description();
  }
  return md5String(text + "&" + SdkSettings::shared().sharePageSignSalt());
}

std::optional<std::string> GameUI::sharePageAddress(
    const std::optional<std::string>& serverId, const std::optional<std::string>& roleId) const {
  const std::string server = idOrDefault(serverId);
  const std::string role = idOrDefault(roleId);
  const std::optional<std::string> uid = User::sharedInstance().currentUser()->uid();
  // No uid, or an empty one, means no one is logged in, and no address is built.
  if (!uid || uid->empty()) return std::nullopt;
  // Every value is present here, so the description holds all four pairs.
  const platform::Dictionary description{
      {"productCode", OrvelProduct::sharedInstance().productID()},
      {"uid", *uid},
      {"serverInfo", server},
      {"roleInfo", role}};
  const std::string data = base64String(toJsonString(description).value_or(""));
  // The dictionary always holds four pairs here, so the empty-string fallback is not reached.
  const std::string sign = makeSignStringWithDic(description).value_or("");
  const std::string query = "data=" + strictQueryValue(data) +
                            "&clientLang=" + OrvelsDevice::sharedInstance().osLanguage() +
                            "&sign=" + sign;
  const std::string base = removeMarker(OrvelsNetManager::sharedInstance().findUrlString());
  // kSharePagePath ends with "?", so the query is appended directly after it.
  return joinPath(base, kSharePagePath) + query;
}

void GameUI::sharePageWith(const std::optional<std::string>& serverId,
                           const std::optional<std::string>& roleId) {
  if (auto address = sharePageAddress(serverId, roleId)) {
    platform::Application::shared().openURL(*address);
  }
}

}  // namespace sdk
