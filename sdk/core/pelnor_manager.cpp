/*
 * Drives the SDK's start-up. A load hook creates the single manager, and its constructor
 * subscribes to life-cycle and SDK notifications. The init request goes out only once both
 * hasCallInit_ (set by initWithProductCode) and hasCallAtt_ (set when the tracking question is
 * settled) are true. Each init failure schedules initWithProductCode again on the main queue, so
 * the sequence repeats until the service accepts. Success marks the manager and the product as
 * initialised, stores the OEM config and address fields from the payload, and posts the
 * init-success envelope. The push-token upload retries in the same way, and a deferred quick start
 * waits in needfastPlay_ for the first init success.
 */
#include "sdk/core/pelnor_manager.h"

#include "platform/app/application.h"
#include "platform/app/device_profile.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/value.h"
#include "platform/services/adjust.h"
#include "platform/services/apps_flyer.h"
#include "platform/services/facebook.h"
#include "platform/services/firebase.h"
#include "sdk/core/data_tool.h"
#include "sdk/core/log_redaction.h"
#include "sdk/core/orvel_product.h"
#include "sdk/core/orvels_net_error_interface.h"
#include "sdk/core/orvels_oem_model.h"
#include "sdk/core/sdk_resources.h"
#include "sdk/core/startup_seams.h"

namespace sdk {
namespace {

using platform::TrackingAuthorizationStatus;

// Undetermined answers asked again within one activation; the next one is final.
constexpr int kTrackingReasks = 10;
// Delays in seconds, passed to DispatchQueue::after.
constexpr double kTrackingReaskDelay = 3.0;
constexpr double kInitRetryAfterRefusal = 1.0;
constexpr double kInitRetryAfterTransportFailure = 2.0;
constexpr double kTokenUploadRetryDelay = 1.0;
// Compared with systemVersionNumber(). Below it the question is not asked and the tracking gate
// opens at once; for example, 14.4 opens it directly.
constexpr double kTrackingMinimumSystem = 14.5;

// The class-load hook, registered while the program starts; the application's
// entry point runs it before the launch.
const bool kLoadHookRegistered = [] {
  platform::addLoadHook("PelnorManager", &PelnorManager::load);
  return true;
}();

// "appTrackingAuthorization" of the style list: absent or true lets the SDK
// ask on activation.
bool sdkAsksTracking() {
  // A flag that is present but false skips the prompt on activation.
  const auto style = readStyleList();
  const auto* flag = style.get("appTrackingAuthorization");
  return flag == nullptr || flag->boolValue();
}

}  // namespace

void PelnorManager::load() {
  defaultManager();
}

PelnorManager& PelnorManager::defaultManager() {
  // A function-local static is initialised once even when several threads make the first call
  // together, so only one manager is ever created.
  static PelnorManager* manager = new PelnorManager();  // never destroyed
  return *manager;
}

PelnorManager::PelnorManager() {
  (void)kLoadHookRegistered;
  DataTool::sharedInstance();
  // Every seam may be unset, so each one is tested before it is called; an unset seam makes that
  // step do nothing.
  if (const auto& create = StartupSeams::shared().createServerUrlOverride) create();

  auto& center = platform::NotificationCenter::defaultCenter();
  // The observers capture this, which stays valid because the manager is never deleted.
  center.addObserver(this, platform::kApplicationDidFinishLaunchingNotification,
                     [this](const platform::Notification& n) { applicationDidFinishLaunch(n); });
  center.addObserver(this, platform::kApplicationDidBecomeActiveNotification,
                     [this](const platform::Notification& n) { applicationDidBecomeActive(n); });
  center.addObserver(
      this, platform::kApplicationWillEnterForegroundNotification,
      [this](const platform::Notification& n) { applicationWillEnterForeground(n); });
  // Login, logout and SDK-envelope notifications are only forwarded to their seams. The
  // init-success envelope posted by initFinished also arrives here.
  center.addObserver(this, kConstLogin, [](const platform::Notification& n) {
    if (const auto& seam = StartupSeams::shared().loginSuccess) seam(n);
  });
  center.addObserver(this, kConstLogout, [](const platform::Notification& n) {
    if (const auto& seam = StartupSeams::shared().endTimer) seam(n);
  });
  center.addObserver(this, kNotificationSdk, [](const platform::Notification& n) {
    if (const auto& seam = StartupSeams::shared().handleMektoSDKNotification) seam(n);
  });
}

void PelnorManager::initWithProductCode(const std::string& code) {
  // Makes sure the manager exists before its flags are written.
  defaultManager();
  platform::logf("call%s", "+[PelnorManager initWithProductCode:]");
  // An empty code leaves the product gate closed, so no init request is sent.
  if (code.empty()) {
    platform::logLine("product lenth 0");
    return;
  }
  auto& product = OrvelProduct::sharedInstance();
  product.setProductID(code);
  if (product.productQudiD().empty()) platform::logLine("qd legtn0");
  // The advertiser-tracking setting follows the player's tracking answer
  // only; it is not touched here.
  platform::services::FacebookApplicationDelegate::didFinishLaunching(std::nullopt);
  // Opens the product gate and then tries to start. If tracking is still unsettled, the attempt
  // returns early and trackingAnswered starts it later.
  defaultManager().hasCallInit_ = true;
  startInitInferceWithproductCode();
}

void PelnorManager::startInitInferceWithproductCode() {
  auto& manager = defaultManager();
  // The gates can open in either order; whichever opens second sends the request. Every call made
  // after both are open sends another request, and retries come back here through
  // initWithProductCode.
  if (!manager.hasCallInit_ || !manager.hasCallAtt_) return;
  platform::logf("call:%s", "+[PelnorManager startInitInferceWithproductCode]");
  const std::string productId = OrvelProduct::sharedInstance().productID();
  const auto& seams = StartupSeams::shared();
  if (seams.ensurePurchaseFlow) seams.ensurePurchaseFlow();
  // Without a sendInit seam nothing is sent, so nothing is retried either.
  if (!seams.sendInit) return;
  // The product code is captured by value, so every retry resends the code used for this request.
  seams.sendInit([productId](const RequestResult& result) { initFinished(result, productId); });
}

void PelnorManager::initFinished(const RequestResult& result, const std::string& productId) {
  auto& manager = defaultManager();
  const auto& seams = StartupSeams::shared();
  const auto net = OrvelsNetErrorInterface::errorFromNetDictionary(result);
  if (!net.result) {
    // A transport failure re-enters initWithProductCode after 2 s, which sets the gate again and
    // resends, with no limit on attempts.
    platform::DispatchQueue::main().after(kInitRetryAfterTransportFailure,
                                          [productId] { initWithProductCode(productId); });
    return;
  }
  const auto server = OrvelsNetErrorInterface::errorFromServer(result.get("data"));
  if (!server.result) {
    platform::logf("%s,%s", server.errorCode.c_str(), server.errorMsg.c_str());
    // A refusal is logged, retried after 1 s, and reported as a failed integration check carrying
    // the service's message.
    platform::DispatchQueue::main().after(kInitRetryAfterRefusal,
                                          [productId] { initWithProductCode(productId); });
    if (seams.reportIntegrationCheck) {
      seams.reportIntegrationCheck(false, "sdk-basic-initialization",
                                   platform::Dictionary{{"message", server.errorMsg}});
    }
    return;
  }

  manager.isDSKInitialized_ = true;
  auto& product = OrvelProduct::sharedInstance();
  product.setIsDidInitailized(true);
  // exchange(false) reads and clears the flag in one step, so a quick start deferred by
  // fastlyBeginGame runs once and a later init success does not repeat it.
  if (manager.needfastPlay_.exchange(false)) fastlyBeginGame();

  const auto* body = result.get("data");
  if (const auto* payload = body != nullptr ? body->get("data") : nullptr) {
    // The OEM config is applied only when "pt_config" is a dictionary.
    if (const auto* config = payload->get("pt_config"); config && config->isDictionary()) {
      const auto model = OrvelOEMModelCvt::oemFromFormatDictionary(*config->asDictionary());
      OrvelsOEMModel::sharedInstance().propertyWithOemModelInfo(*model);
    }
    // description() stores the text form of whatever value arrived.
    if (const auto* address = payload->get("reqt_ip"))
      product.setIntellectua(address->description());
    if (const auto* country = payload->get("countryCode")) {
      product.setIntellectuaCountryCode(country->description());
    }
  }

  // The envelope sets kNotificationSdkKey to the init-success constant and sends KeyCode "0"; this
  // manager's own observer forwards it to the SDK-notification seam.
  platform::NotificationCenter::defaultCenter().post(
      kNotificationSdk, {},
      platform::Dictionary{
          {kNotificationSdkKey, kConstInitSuccess},
          {kNotificationKeyMsg, platform::Dictionary{{"KeyMsg", "Success"}, {"KeyCode", "0"}}}});
  if (seams.reportIntegrationCheck) {
    seams.reportIntegrationCheck(true, "sdk-basic-initialization", {});
  }
}

void PelnorManager::updateDeviceToken() {
  const auto& seams = StartupSeams::shared();
  // Without a sendNewToken seam there is no upload and no retry.
  if (!seams.sendNewToken) return;
  seams.sendNewToken([](const RequestResult& result) { tokenUploadFinished(result); });
}

void PelnorManager::tokenUploadFinished(const RequestResult& result) {
  const auto net = OrvelsNetErrorInterface::errorFromNetDictionary(result);
  if (net.result) {
    const auto server = OrvelsNetErrorInterface::errorFromServer(result.get("data"));
    if (server.result) {
      platform::logLine("updatetokenSuccess");
      return;
    }
    platform::logf("%s,%s", server.errorCode.c_str(), server.errorMsg.c_str());
  }
  // Reached on a transport failure or a refusal alike; retries every 1 s with no limit.
  platform::DispatchQueue::main().after(kTokenUploadRetryDelay, [] { updateDeviceToken(); });
}

bool PelnorManager::isInitialized() {
  return defaultManager().isDSKInitialized_;
}

void PelnorManager::fastlyBeginGame() {
  platform::logf("call%s", "+[PelnorManager fastlyBeginGame]");
  // Tests the product's initialised flag, which initFinished sets together with isDSKInitialized_.
  if (!OrvelProduct::sharedInstance().isDidInitailized()) {
    platform::logLine("notinit");
    // Deferred: the next init success clears this flag and calls fastlyBeginGame again.
    defaultManager().needfastPlay_ = true;
    return;
  }
  if (const auto& quickStart = StartupSeams::shared().quickStart) quickStart();
}

void PelnorManager::applicationDidFinishLaunch(const platform::Notification&) {}

void PelnorManager::applicationDidBecomeActive(const platform::Notification&) {
  // Every activation before the tracking gate opens resets the counter, so each activation gets a
  // fresh set of re-asks.
  if (!hasCallAtt_) {
    attCount_ = 0;
    if (sdkAsksTracking()) appActiveTrackingAuthorization();
  }
  // These two services start on every activation, whatever the state of the gates.
  platform::services::AppsFlyerLib::shared().start();
  platform::services::FacebookAppEvents::activateApp();
}

void PelnorManager::applicationWillEnterForeground(const platform::Notification&) {
  if (const auto& dismiss = StartupSeams::shared().dismissWindowForBindThird) dismiss();
}

void PelnorManager::appActiveTrackingAuthorization() {
  // Opens the gate on the calling queue without asking.
  if (platform::systemVersionNumber() < kTrackingMinimumSystem) {
    hasCallAtt_ = true;
    startInitInferceWithproductCode();
    return;
  }
  platform::logf("call%s", "-[PelnorManager appActiveTrackingAuthorization]");
  platform::TrackingManager::shared().requestTrackingAuthorization(
      [this](platform::TrackingAuthorizationStatus status) { trackingAnswered(status); });
}

void PelnorManager::trackingAnswered(TrackingAuthorizationStatus status) {
  const auto& seams = StartupSeams::shared();
  // With no identifier seam, an empty identifier is logged.
  const std::string idfa = seams.advertisingIdentifier ? seams.advertisingIdentifier() : "";
  // Only a short prefix of the identifier reaches the log.
  platform::logf("%s:idfa=%s", "-[PelnorManager appActiveTrackingAuthorization]_block_invoke",
                 redactedSecret(std::string_view(idfa)).c_str());
  platform::services::Adjust::requestTrackingAuthorization(
      [](unsigned long answer) { platform::logf("adjust-reuslt=%lud", answer); });

  switch (status) {
    case TrackingAuthorizationStatus::NotDetermined:
      // fetch_add returns the old count. Starting from 0, the first undetermined answer makes it
      // 1, which is within 10, so the question is asked again after 3 s. The eleventh makes it 11
      // and falls through, opening the gate as if the question had been answered.
      if (attCount_.fetch_add(1) + 1 <= kTrackingReasks) {
        platform::DispatchQueue::main().after(kTrackingReaskDelay,
                                              [this] { appActiveTrackingAuthorization(); });
        return;
      }
      break;
    case TrackingAuthorizationStatus::Authorized:
      platform::services::FirebaseAnalytics::setUserProperty("YES", "allow_personalized_ads");
      if (!platform::services::FacebookSettings::isAdvertiserTrackingEnabled()) {
        platform::services::FacebookSettings::setAdvertiserTrackingEnabled(true);
      }
      break;
    case TrackingAuthorizationStatus::Restricted:
    case TrackingAuthorizationStatus::Denied:
      // The player refused: the advertiser-tracking setting follows.
      platform::services::FacebookSettings::setAdvertiserTrackingEnabled(false);
      break;
  }
  // Reached after every final answer, and after the last undetermined one. It opens the gate and
  // tries the init on the queue that delivered the answer.
  hasCallAtt_ = true;
  startInitInferceWithproductCode();
}

}  // namespace sdk
