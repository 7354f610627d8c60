// The transport, codec and common parameters of OrvelsNetManager. The
// endpoint catalogue is in orvels_net_endpoints.cpp.
#include "sdk/core/net/orvels_net_manager.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/crypto/crypto.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/url.h"
#include "platform/foundation/url_session.h"
#include "platform/foundation/user_defaults.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/orvels_message.h"
#include "sdk/core/config/sdk_resources.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/net/net_transport.h"
#include "sdk/core/net/request_codec.h"
#include "sdk/core/session/data_cipher.h"
#include "sdk/core/session/orvels_device.h"
#include "sdk/core/support/dictionary_json.h"
#include "sdk/core/support/log_redaction.h"
#include "sdk/core/support/text_codec.h"

namespace sdk {

namespace {

constexpr const char* kClassName = "OrvelsNetManager";
constexpr platform::Seconds kRequestTimeout = 10;

// The four members of the transport family.
enum class Variant { FormPost, FormPostOnce, Get, JsonPost };

struct VariantTraits {
  std::string_view marker;  // the success marker key of the reply
  bool retries;             // 2 attempts (else 1)
};

VariantTraits traitsOf(Variant variant) {
  switch (variant) {
    case Variant::FormPost:
      return {"result", true};
    case Variant::FormPostOnce:
      return {"result", false};
    case Variant::Get:
    case Variant::JsonPost:
      return {"success", true};
  }
  return {"result", true};
}

// One prepared request: everything but the URL of each attempt.
struct Outgoing {
  Variant variant;
  std::string target;  // path (form posts) or absolute URL (gateway)
  std::string method;
  std::string body;  // its bytes are copied into each attempt's request
  platform::HTTPHeaders headers;
};

RequestResult failureResult(long long code, std::string message, platform::Dictionary data) {
  RequestResult result;
  result.set("error_msg", std::move(message));
  result.set("data", std::move(data));
  result.set("error_code", code);
  return result;
}

// Classifies a reply body that arrived (any HTTP status).
RequestResult classifyReply(Variant variant, const platform::Bytes& body) {
  const VariantTraits traits = traitsOf(variant);
  const bool gateway = variant == Variant::Get || variant == Variant::JsonPost;
  if (body.empty()) {
    platform::logLine("Network data is empty");
    return failureResult(kRequestEmptyBody, "Network data is empty", {});
  }

  platform::Dictionary dictionary;
  if (variant == Variant::JsonPost) {
    if (auto object = OrvelsNetManager::objectFromJsonData(body)) {
      if (const auto* whole = object->asDictionary()) {
        dictionary = *whole;
      } else if (const auto* list = object->asArray(); list && !list->empty()) {
        if (const auto* first = list->front().asDictionary()) dictionary = *first;
      }
    }
  } else if (auto parsed = OrvelsNetManager::dictionaryFromJsonData(body)) {
    dictionary = std::move(*parsed);
  }

  // A reply may carry a session token: the log shows its size and keys only.
  if (dictionary.empty()) {
    platform::logLine("Network data parsing failed:" + replyOutline(body, dictionary));
    return failureResult(kRequestParseFailed, "Network data parsing failed", std::move(dictionary));
  }
  if (!dictionary.contains(traits.marker)) {
    platform::logLine(gateway ? std::string("返回数据不完整")
                              : "network data format error:" + replyOutline(body, dictionary));
    return failureResult(kRequestFormatError, "Network data format error", std::move(dictionary));
  }
  RequestResult result;
  result.set("error_msg", "");
  result.set("data", std::move(dictionary));
  result.set("error_code", kRequestOk);
  return result;
}

// The result after the last attempt failed in transport, with its log lines.
RequestResult transportFailure(Variant variant, const platform::URLError& error) {
  const std::string& description = error.localizedDescription;
  RequestResult result;
  switch (variant) {
    case Variant::FormPost:
      platform::logLine(platform::stringf("%s errorCode=%ld, errorDesc=%s", kClassName, error.code,
                                          description.c_str()));
      result.set("error_msg",
                 platform::stringf("(ErrorCode:%ld)%s", error.code, description.c_str()));
      break;
    case Variant::FormPostOnce:
      platform::logLine(platform::stringf("%s errorCode=%d, errorDesc=%s", kClassName,
                                          static_cast<int>(error.code), description.c_str()));
      result.set("error_msg", description);
      break;
    case Variant::Get:
      platform::logLine("发送请求失败，无外网连接或者网络不稳定");
      result.set("error_msg", "无外网连接或者网络不稳定");
      break;
    case Variant::JsonPost:
      platform::logLine(platform::stringf("%s errorCode=%ld, errorDesc=%s", kClassName, error.code,
                                          description.c_str()));
      result.set("error_msg", description);
      break;
  }
  result.set("error_code", kRequestTransportFailed);
  return result;
}

std::string readMainUrl() {
  const platform::Dictionary style = readStyleList();
  const platform::Value* value = style.get("mainurl");
  const std::string* text = value ? value->asString() : nullptr;
  if (!text || *text == "default") return {};
  return *text;
}

// The main-queue statistics' name of a reply's task: the request's path
// (of a whole URL the part after the host; never the query, which may
// carry a secret) and the function whose completion it runs. Path segments
// that are ids, times or signatures (six characters or more, one a digit)
// read "*", so that one kind of request has one name.
std::string replyTaskKind(std::string_view target, const RequestCompletion& completion) {
  if (const auto scheme = target.find("://"); scheme != std::string_view::npos) {
    const auto path = target.find('/', scheme + 3);
    target = path == std::string_view::npos ? std::string_view() : target.substr(path + 1);
  }
  target = target.substr(0, target.find_first_of("?#"));
  std::string kind = "reply ";
  for (std::size_t from = 0; from <= target.size();) {
    const std::size_t end = std::min(target.find('/', from), target.size());
    const std::string_view segment = target.substr(from, end - from);
    const bool variable =
        segment.size() >= 6 && segment.find_first_of("0123456789") != std::string_view::npos;
    if (from > 0) kind += '/';
    kind += variable ? std::string_view("*") : segment;
    from = end + 1;
  }
  return kind + " for " + platform::callableName(completion.target_type());
}

// Hands the reply to its completion on the main queue, named (while the
// scheduler records its tasks) after the request's target.
void postReply(std::string_view target, RequestCompletion completion, RequestResult result) {
  std::string kind;
  if (platform::Scheduler::shared().recordsMainTaskDurations()) {
    kind = replyTaskKind(target, completion);
  }
  platform::DispatchQueue::main().async(
      [completion = std::move(completion), result = std::move(result)] { completion(result); },
      kind);
}

std::string removeAll(std::string text, std::string_view needle) {
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at)) {
    text.erase(at, needle.size());
  }
  return text;
}

}  // namespace

struct OrvelsNetManager::Impl {
  mutable std::mutex mutex;
  SessionProvider sessionProvider;
  std::shared_ptr<NetTransport> transport;  // null: the URL session

  std::shared_ptr<NetTransport> currentTransport() {
    std::lock_guard lock(mutex);
    if (!transport) transport = std::make_shared<URLSessionTransport>(urlSession());
    return transport;
  }

  // Where a request is built and its attempts start: the transport's
  // background queue (the URL session's thread for the URL session).
  platform::DispatchQueue& requestQueue() { return currentTransport()->requestQueue(); }

  // The last form post's address, percent-encoded, with the server and path
  // it was made of: a client sends to few paths, mostly one after another
  // to the same, so it is put together again only when either changes.
  std::mutex addressMutex;
  std::string addressBase;
  std::string addressTarget;
  std::string address;

  // base + "/" (unless it ends in one) + target, percent-encoded.
  std::string formPostAddress(const std::string& base, const std::string& target) {
    {
      std::lock_guard lock(addressMutex);
      if (!address.empty() && base == addressBase && target == addressTarget) return address;
    }
    std::string joined;
    joined.reserve(base.size() + 1 + target.size());
    joined = base;
    if (joined.empty() || joined.back() != '/') joined += '/';
    joined += target;
    std::string encoded = platform::percentEncode(joined, platform::EscapeSet::LegacyURL);
    std::lock_guard lock(addressMutex);
    addressBase = base;
    addressTarget = target;
    address = encoded;
    return encoded;
  }

  // Starts the attempts of one request; the result is delivered on the main
  // queue once the last attempt has ended.
  void perform(OrvelsNetManager& manager, Outgoing request, RequestCompletion completion);
  // Attempt `number` (from 1) of `request`.
  void attempt(OrvelsNetManager& manager, std::shared_ptr<const Outgoing> request, int number,
               RequestCompletion completion);
};

// The session lives for the whole process, so a transport or a block that
// runs late never holds a destroyed session. At process exit it shuts down
// (what it has in flight is cancelled and its thread joined) ahead of the
// static objects made before it. Destroyed as a static itself, it outlived
// objects made after it, some of them by its own thread, and a game that
// returned from main with a request in flight had the session's thread read
// freed memory.
platform::URLSession& OrvelsNetManager::urlSession() {
  static platform::URLSession* const session = [] {
    auto configuration = platform::URLSessionConfiguration::defaultSessionConfiguration();
    configuration.timeoutIntervalForResource = kResourceTimeout;
    auto* made = new platform::URLSession(std::move(configuration));
    std::atexit([] { urlSession().invalidateAndCancel(); });
    return made;
  }();
  return *session;
}

OrvelsNetManager& OrvelsNetManager::sharedInstance() {
  static OrvelsNetManager* instance = new OrvelsNetManager();  // lives for the process
  return *instance;
}

OrvelsNetManager::OrvelsNetManager() : impl_(std::make_unique<Impl>()) {
  serverStr_ = readMainUrl();
  std::string base = removeAll(serverStr_, "#_#");
  if (base.empty() || base.back() != '/') base += '/';
  servers_ = {base};
  selectedIndex_ = 0;
}

OrvelsNetManager::~OrvelsNetManager() = default;

std::string OrvelsNetManager::findUrlString() const {
  return serverStr_;
}

// ---- transport ---------------------------------------------------------------

void OrvelsNetManager::setTransport(std::shared_ptr<NetTransport> transport) {
  std::lock_guard lock(impl_->mutex);
  impl_->transport = std::move(transport);
}

void OrvelsNetManager::Impl::perform(OrvelsNetManager& manager, Outgoing request,
                                     RequestCompletion completion) {
  attempt(manager, std::make_shared<const Outgoing>(std::move(request)), 1, std::move(completion));
}

void OrvelsNetManager::Impl::attempt(OrvelsNetManager& manager,
                                     std::shared_ptr<const Outgoing> request, int number,
                                     RequestCompletion completion) {
  const VariantTraits traits = traitsOf(request->variant);
  const std::size_t serverCount = std::max<std::size_t>(manager.servers_.size(), 1);
  const int limit = traits.retries ? (manager.servers_.size() > 2 ? 3 : 2) : 1;
  const bool once = request->variant == Variant::FormPostOnce;

  std::string url;
  if (request->variant == Variant::FormPost || once) {
    const std::string& base = manager.servers_[manager.selectedIndex_.load() % serverCount];
    url = formPostAddress(base, request->target);
  } else {
    url = platform::percentEncode(request->target, platform::EscapeSet::Gateway13);
  }
  // "posturlrequest：%s" or "%dtimePost：%s", in one allocation.
  std::string line;
  line.reserve(url.size() + 32);
  if (once) {
    line += "posturlrequest：";
  } else {
    line += std::to_string(number);
    line += "timePost：";
  }
  line += url;
  platform::logLine(line);

  TransportRequest sent{std::move(url), request->method, request->headers,
                        platform::toBytes(request->body), kRequestTimeout};
  currentTransport()->send(
      std::move(sent), [this, &manager, request, number, limit, serverCount, once,
                        completion = std::move(completion)](TransportOutcome outcome) mutable {
        if (outcome.error && !once) {
          // A failed attempt moves on to the next server.
          const std::size_t next = manager.selectedIndex_.load() + 1;
          manager.selectedIndex_.store(next >= serverCount ? 0 : next);
        }
        if (outcome.error && number < limit) {
          attempt(manager, request, number + 1, std::move(completion));
          return;
        }
        RequestResult result =
            outcome.error
                ? transportFailure(request->variant, *outcome.error)
                : classifyReply(request->variant, outcome.data.value_or(platform::Bytes{}));
        if (!completion) return;
        postReply(request->target, std::move(completion), std::move(result));
      });
}

void OrvelsNetManager::addRequestWithNecessaryCheck(const std::string& path,
                                                    const platform::Dictionary& param,
                                                    RequestCompletion backeBlock) {
  if (OrvelProduct::sharedInstance().productID().empty()) {
    RequestResult refusal;
    refusal.set("error_code", kRequestRefusedNoProduct);
    refusal.set("result", false);
    refusal.set("error_msg", "请重新初始化游戏");
    if (backeBlock) backeBlock(refusal);
    return;
  }
  addRequest(path, param, std::move(backeBlock));
}

namespace {

// "data=<payload>&sign=<sign>", written into one string.
std::string bodyText(const platform::Dictionary& dic, const std::optional<std::string>& sign) {
  return request_codec::bodyOf(dic, sign, SdkSettings::shared().accountApiSharedKey());
}

Outgoing formPost(const OrvelsNetManager& manager, Variant variant, const std::string& path,
                  const platform::Dictionary& param) {
  const auto sign = manager.makeSignStringWithDic(param);
  std::string body = bodyText(param, sign);
  // The body carries the session token and password digests under a key
  // every copy of the SDK holds: log its size and signature, never the body
  // ("request body: %zu bytes, sign=%s", put together without printf).
  const std::string length = std::to_string(body.size());
  std::string line = "request body: ";
  line += length;
  line += " bytes, sign=";
  line += sign ? std::string_view(*sign) : std::string_view("(null)");
  platform::logLine(line);
  Outgoing request{variant, path, "POST", std::move(body), {}};
  request.headers.emplace_back("Content-Length", length);  // "%lu"
  return request;
}

}  // namespace

void OrvelsNetManager::addRequest(const std::string& path, const platform::Dictionary& param,
                                  RequestCompletion backeBlock) {
  impl_->requestQueue().async([this, path, param, completion = std::move(backeBlock)]() mutable {
    impl_->perform(*this, formPost(*this, Variant::FormPost, path, param), std::move(completion));
  });
}

void OrvelsNetManager::addRequestWithoutRetry(const std::string& path,
                                              const platform::Dictionary& param,
                                              RequestCompletion backeBlock) {
  impl_->requestQueue().async([this, path, param, completion = std::move(backeBlock)]() mutable {
    impl_->perform(*this, formPost(*this, Variant::FormPostOnce, path, param),
                   std::move(completion));
  });
}

void OrvelsNetManager::addGetRequestWithUrl(const std::string& url, RequestCompletion backeBlock) {
  impl_->requestQueue().async([this, url, completion = std::move(backeBlock)]() mutable {
    impl_->perform(*this, Outgoing{Variant::Get, url, "GET", {}, {}}, std::move(completion));
  });
}

void OrvelsNetManager::addPostRequestWithUrl(const std::string& url, const platform::Value& param,
                                             RequestCompletion backeBlock) {
  impl_->requestQueue().async([this, url, param, completion = std::move(backeBlock)]() mutable {
    std::string json = toJsonString(param).value_or("");
    impl_->perform(*this, Outgoing{Variant::JsonPost, url, "POST", std::move(json), {}},
                   std::move(completion));
  });
}

std::optional<platform::Dictionary> OrvelsNetManager::dictionaryFromJsonData(
    const platform::Bytes& data) {
  auto object = objectFromJsonData(data);
  if (!object) return std::nullopt;
  if (auto* dictionary = object->asDictionary()) return std::move(*dictionary);
  return platform::Dictionary{};
}

std::optional<platform::Value> OrvelsNetManager::objectFromJsonData(const platform::Bytes& data) {
  return sdk::dictionaryFromJsonData(data);
}

// ---- codec -------------------------------------------------------------------

std::optional<std::string> OrvelsNetManager::makeSignStringWithDic(
    const platform::Dictionary& dic) const {
  return request_codec::signatureOf(dic, SdkSettings::shared().accountApiSharedKey());
}

std::string OrvelsNetManager::makeUrlEncodeDataParamWithDictionary(
    const platform::Dictionary& dic) const {
  std::string payload;
  request_codec::appendPayload(payload, dic, SdkSettings::shared().accountApiSharedKey());
  return payload;
}

std::string OrvelsNetManager::makeBodyWithDictionary(const platform::Dictionary& dic) const {
  return bodyText(dic, makeSignStringWithDic(dic));
}

std::optional<platform::Dictionary> OrvelsNetManager::dicFromEnryptBase64Str(
    const std::string& text) const {
  auto cipher = platform::crypto::base64Decode(text);
  if (!cipher) return std::nullopt;
  auto plain = AES128DecryptWithKey(*cipher, SdkSettings::shared().accountApiSharedKey());
  (void)plain;  // replies arrive as plain JSON, so the plaintext is not needed
  return std::nullopt;
}

// ---- common parameters -------------------------------------------------------

void OrvelsNetManager::setSessionProvider(SessionProvider provider) {
  std::lock_guard lock(impl_->mutex);
  impl_->sessionProvider = std::move(provider);
}

SessionSnapshot OrvelsNetManager::session() const {
  SessionProvider provider;
  {
    std::lock_guard lock(impl_->mutex);
    provider = impl_->sessionProvider;
  }
  return provider ? provider() : SessionSnapshot{};
}

namespace {

std::string sessionToken(const SessionSnapshot& session) {
  const std::string& token =
      session.currentUid.empty() ? session.lastAuthToken : session.currentAuthToken;
  return token.empty() ? std::string(SdkSettings::kPlaceholderAuthToken) : token;
}

// Sets the pair under each key when the value is present; the device
// identity holds "" for a value the device does not give (no vendor id, no
// currency or country in the locale), and such a pair is left out rather
// than sent empty.
void setPresent(platform::Dictionary& params, std::initializer_list<const char*> keys,
                const std::string& value) {
  if (value.empty()) return;
  for (const char* key : keys) params.set(key, value);
}

std::string upperCased(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The channel id; "default" stands for the device's country in upper case,
// absent when the locale names no country.
std::optional<std::string> channelId(const OrvelProduct& product, const OrvelsDevice& device) {
  const std::string channel = product.productQudiD();
  if (channel != "default") return channel;
  const std::string& country = device.osCountryCode();
  if (country.empty()) return std::nullopt;
  return upperCased(country);
}

}  // namespace

platform::Dictionary OrvelsNetManager::getPublicParams(const std::string& /*path*/) const {
  const OrvelsDevice& device = OrvelsDevice::sharedInstance();
  const OrvelProduct& product = OrvelProduct::sharedInstance();
  const std::string version = OrvelsMessage::sharedInstance().sdkVersion_String();
  const std::optional<std::string> channel = channelId(product, device);
  const std::string productCode = product.productID();
  const std::string gameVersion = OrvelsGameVersionInfo::sharedInstance().version();
  const std::string token = sessionToken(session());

  platform::Dictionary params;
  params.set("sdk_ver", version);
  params.set("sdkVersion", version);
  if (channel) {
    params.set("chanel_ckey", *channel);
    params.set("channelCode", *channel);
  }
  params.set("device_id", device.deviceID());
  params.set("deviceId", device.deviceID());
  params.set("product_ckey", productCode);
  params.set("productCode", productCode);
  params.set("client_lang", device.osLanguage());
  params.set("clientLang", device.osLanguage());
  setPresent(params, {"sug_currency", "suggestCurrecny"}, device.currencyCode());
  params.set("game_ver", gameVersion);
  params.set("gameVersion", gameVersion);
  params.set("auth_token", token);
  params.set("authToken", token);
  params.set("time_stamp", device.time());
  params.set("time", device.time());
  params.set("idfa", device.deviceIdfa());
  setPresent(params, {"idfv"}, device.deviceIdfv());
  params.set("platform", device.platform());
  return params;
}

platform::Dictionary OrvelsNetManager::getPublicParamsIgnoreAuthToken(
    const std::string& path) const {
  platform::Dictionary params = getPublicParams(path);
  params.set("authToken", std::string(SdkSettings::kPlaceholderAuthToken));
  return params;
}

platform::Dictionary OrvelsNetManager::getDeviceParams() const {
  const OrvelsDevice& device = OrvelsDevice::sharedInstance();
  platform::Dictionary params;
  params.set("osLanguage", device.osLanguage());
  params.set("dpi", "3");
  params.set("imsi", "");
  params.set("deviceName", device.deviceName());
  setPresent(params, {"countryCode"}, device.osCountryCode());
  params.set("osVersion", device.osVersion());
  params.set("ismobiledevice", device.deviceIsMobile() ? "1" : "0");
  if (auto token = platform::UserDefaults::standard().stringForKey("PUSH_TOKEN_KEY")) {
    params.set("pushToken", *token);
  }
  params.set("imei", "");
  params.set("osName", device.osName());
  return params;
}

}  // namespace sdk
