/*
 * Runs the SDK's start-up and the push-token path through one process-wide VirnelLoginKit.
 * initSDKWithProductCode stores the product code and a fresh EventManager under mutex_, starts the
 * start-up services, then either registers for notifications or, after 0.2 seconds on the main
 * queue, reports an empty token. Every token path (a received token, a failure or that empty
 * report) ends in setDeviceToken, which initialises PelnorManager with the stored product code.
 * State holds the event manager that the event methods read through currentEventManager.
 */
#include "sdk/include/virnel_login_kit.h"

#include <cstdio>

#include "platform/app/device_profile.h"
#include "platform/app/user_notification_center.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/firebase.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/sdk_resources.h"
#include "sdk/core/events/event_forwarding.h"
#include "sdk/core/events/event_manager.h"
#include "sdk/core/facade/login_kit_delegate_adapter.h"
#include "sdk/core/facade/virnel_login_kit_state.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/hand_overs/startup_services.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/sdk_wiring.h"
#include "sdk/core/support/log_redaction.h"
#include "sdk/include/virnel_init_callback.h"

namespace sdk {
namespace {

constexpr double kEmptyTokenDelay = 0.2;
constexpr unsigned kNotificationOptions = platform::kNotificationOptionBadge |
                                          platform::kNotificationOptionSound |
                                          platform::kNotificationOptionAlert;
constexpr std::size_t kTokenBytes = 32;

// Two lower-case digits per byte, at most `limit` bytes: {0x0f, 0xa3} gives "0fa3".
std::string lowerHex(const platform::Bytes& bytes, std::size_t limit) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0f];
  }
  return text;
}

}  // namespace

std::shared_ptr<VirnelLoginKit> VirnelLoginKit::sharedPointer() {
  // Never destroyed: platform clients hold it weakly as their delegate.
  static auto* instance = new std::shared_ptr<VirnelLoginKit>(new VirnelLoginKit());
  return *instance;
}

VirnelLoginKit& VirnelLoginKit::defaultManager() {
  return *sharedPointer();
}

VirnelLoginKit::VirnelLoginKit() : state_(std::make_unique<State>()) {}
VirnelLoginKit::~VirnelLoginKit() = default;

VirnelLoginKit::State& VirnelLoginKit::state() const {
  return *state_;
}

void VirnelLoginKit::initSDKWithProductCode(const std::string& productCode,
                                            std::weak_ptr<VirnelInitCallback> callback) {
  StartupServices& startup = HandOvers::startup();
  // The init callback is stored before adjInit runs.
  startup.setInitDelegate(std::move(callback));
  auto& kit = defaultManager();
  // The bundle's event table is parsed before the lock is taken; callers still holding an earlier
  // manager keep it alive.
  auto events = std::make_shared<const EventManager>();
  {
    std::lock_guard lock(kit.mutex_);
    kit.productCode_ = productCode;
    kit.state().eventManager = std::move(events);
  }
  startup.adjInit(0);
  OrvelProduct::sharedInstance().setProductID(productCode);
  // The else branch reaches setDeviceToken itself; the registration branch relies on the token,
  // failure or refusal callbacks to get there.
  if (hostRegistersRemoteNotifications()) {
    registNotifications();
  } else {
    platform::DispatchQueue::main().after(kEmptyTokenDelay,
                                          [] { defaultManager().setDeviceToken(""); });
  }
}

void VirnelLoginKit::registNotifications() {
  // Below system version 10 nothing happens: no delegate is set, no authorization is requested and
  // no registration starts.
  if (platform::systemVersionNumber() < 10) return;
  auto& center = platform::UserNotificationCenter::current();
  center.setDelegate(LoginKitDelegateAdapter::shared());
  center.requestAuthorization(
      kNotificationOptions, [](bool granted, std::optional<platform::AppError>) {
        if (granted) {
          platform::UserNotificationCenter::current().getNotificationSettings(
              [](const platform::Dictionary&) {});
          return;
        }
        // A refusal is logged, then handled on the main queue like a failed registration, which
        // stores an empty token.
        platform::logLine("请在设置中打开推送");
        platform::DispatchQueue::main().async(
            [] { applicationdidFailToRegisterForRemoteNotifications(); });
      });
  // Registration starts right away, without waiting for the authorization answer.
  platform::Application::shared().registerForRemoteNotifications();
}

std::string VirnelLoginKit::deviceTokenText(const platform::Value& deviceToken) {
  const auto* bytes = deviceToken.asBytes();
  // Example: on 13 and later a 32-byte token gives 64 hex digits, and a longer one is cut to its
  // first 32 bytes; a value that is not bytes gives "".
  if (platform::systemVersionNumber() >= 13) {
    // Up to 32 bytes as lower-case hexadecimal: eight big-endian words "%08x".
    return bytes != nullptr ? lowerHex(*bytes, kTokenBytes) : std::string();
  }
  // Older systems: the description text without "<", ">" and spaces.
  if (bytes != nullptr) return lowerHex(*bytes, bytes->size());
  // A textual token such as "<ab cd>" becomes "abcd".
  std::string text = deviceToken.description();
  std::erase_if(text, [](char c) { return c == '<' || c == '>' || c == ' '; });
  return text;
}

void VirnelLoginKit::applicationRegisterForRemoteNotificationsWithDeviceToken(
    const platform::Bytes& deviceToken) {
  applicationRegisterForRemoteNotificationsWithDeviceToken(platform::Value(deviceToken));
}

void VirnelLoginKit::applicationRegisterForRemoteNotificationsWithDeviceToken(
    const platform::Value& deviceToken) {
  if (const auto* bytes = deviceToken.asBytes()) {
    // Firebase messaging gets the raw bytes before any text conversion.
    platform::services::FirebaseMessaging::messaging().setAPNSToken(*bytes);
  }
  // On 13 and later a non-byte token is logged and replaced by the empty token.
  if (platform::systemVersionNumber() >= 13 && !deviceToken.isBytes()) {
    platform::logLine("pushtoken获取失败请检查工程配置");
    defaultManager().setDeviceToken("");
    return;
  }
  defaultManager().setDeviceToken(deviceTokenText(deviceToken));
}

void VirnelLoginKit::applicationdidFailToRegisterForRemoteNotifications() {
  defaultManager().setDeviceToken("");
}

void VirnelLoginKit::setDeviceToken(const std::string& token) {
  std::string code;
  {
    std::lock_guard lock(mutex_);
    deviceToken_ = token;
    // The product code is copied under the lock, so the calls below run without mutex_ held.
    code = productCode_;
  }
  auto& defaults = platform::UserDefaults::standard();
  const auto old = defaults.stringForKey(kPushTokenKey);
  // This runs on every call, including the empty-token ones.
  PelnorManager::initWithProductCode(code);
  // Only a non-empty token that differs from the stored one is saved and sent: receiving "ab"
  // twice writes once, and "" never replaces a stored token.
  if (hostRegistersRemoteNotifications() && !token.empty() && (!old || *old != token)) {
    defaults.setObject(kPushTokenKey, token);
    defaults.synchronize();
    PelnorManager::updateDeviceToken();
  }
}

std::string VirnelLoginKit::deviceToken() const {
  std::lock_guard lock(mutex_);
  return deviceToken_;
}

std::string VirnelLoginKit::productCode() const {
  std::lock_guard lock(mutex_);
  return productCode_;
}

// Returns null before initSDKWithProductCode. The copied shared_ptr keeps the manager alive even
// if a later init replaces it.
std::shared_ptr<const EventManager> VirnelLoginKit::State::currentEventManager() {
  auto& kit = defaultManager();
  std::lock_guard lock(kit.mutex_);
  return kit.state().eventManager;
}

void VirnelLoginKit::requestTrackingAuthorization() {
  PelnorManager::defaultManager().appActiveTrackingAuthorization();
}

bool VirnelLoginKit::isInitialized() {
  return PelnorManager::isInitialized();
}

void VirnelLoginKit::fastlyStartGame() {
  PelnorManager::fastlyBeginGame();
}

void VirnelLoginKit::application(
    platform::Application&, const platform::Dictionary& userInfo,
    std::function<void(platform::BackgroundFetchResult)> fetchCompletionHandler) {
  // The whole payload goes to the log, and the answer is always NoData.
  platform::logf("userInfo=%s", platform::Value(userInfo).description().c_str());
  // The platform requires the handler to be called.
  if (fetchCompletionHandler) fetchCompletionHandler(platform::BackgroundFetchResult::NoData);
}

}  // namespace sdk
