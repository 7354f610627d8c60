// The gateway requests of OrvelsNetManager: the user-centre and pop-up reads
// and the task event. Each builds its URL (and body) on the caller's thread,
// so the time stamp is the one of the call, and hands it to the GET or
// JSON-POST transport.
#include <string>
#include <utility>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/support/text_codec.h"

namespace sdk {

namespace {

constexpr const char* kUserCenterPath = "/account/v1/public/user-center/";
constexpr const char* kPopupPath = "/account/v1/public/games/popup/";
constexpr const char* kTaskEventPath = "/quest/v1/public/quest/event";

// Now in whole seconds since 1970, as "%.0f" writes it (rounded to nearest).
std::string timeStamp() {
  return platform::stringf("%.0f", platform::Scheduler::shared().since1970());
}

std::string productCode() {
  return OrvelProduct::sharedInstance().productID();
}

std::string pathToken(const std::string& uid, const std::string& ts, const std::string& code) {
  return md5String("userId=" + uid + "&ts=" + ts + "&" + code);
}

// G + route + "<uid>/<ts>/<code>/<token>", stamped now.
std::string signedReadUrl(const char* route, const std::string& uid) {
  const std::string ts = timeStamp();
  const std::string code = productCode();
  return SdkSettings::shared().gatewayBaseUrl() + route + uid + "/" + ts + "/" + code + "/" +
         pathToken(uid, ts, code);
}

// "?k1=v1&k2=v2" in the dictionary's order; "" for an empty dictionary.
std::string noticeQuery(const platform::Dictionary& dict) {
  std::string query;
  for (const auto& [key, value] : dict) {
    query += query.empty() ? "?" : "&";
    query += key + "=" + value.description();
  }
  return query;
}

// The integer a text starts with ("12ab" gives 12, "abc" 0).
long long leadingInteger(const std::string& text) {
  return platform::Value(text).integerValue();
}

}  // namespace

void OrvelsNetManager::findUserInfoWithUid(const std::string& uid, RequestCompletion completion) {
  addGetRequestWithUrl(signedReadUrl(kUserCenterPath, uid), std::move(completion));
}

void OrvelsNetManager::findNoticeWithDict(const std::optional<platform::Dictionary>& dict,
                                          RequestCompletion completion) {
  std::string url = signedReadUrl(kPopupPath, session().currentUid);
  if (dict) url += noticeQuery(*dict);
  addGetRequestWithUrl(url, std::move(completion));
}

void OrvelsNetManager::logTaskEvent(const std::string& eventName, const platform::Value& eventValue,
                                    RequestCompletion completion) {
  const std::string ts = timeStamp();
  const std::string uid = session().currentUid;
  const std::string code = productCode();
  const std::string sign =
      md5String("eventCode=" + eventName + "&ts=" + ts + "&uid=" + uid + "&" + code);

  platform::Dictionary body;
  body.set("productCode", code);
  body.set("ts", leadingInteger(ts));
  body.set("userData", platform::Dictionary{{"uid", leadingInteger(uid)}});
  body.set("eventData", platform::Dictionary{{"name", eventName}, {"value", eventValue}});
  body.set("sign", sign);
  addPostRequestWithUrl(SdkSettings::shared().gatewayBaseUrl() + kTaskEventPath, body,
                        std::move(completion));
}

}  // namespace sdk
