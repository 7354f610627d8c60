/*
 * Runs SDK start-up: the singleton manager registers its observers, and the init request goes out
 * only once both the product gate and the tracking gate are open. Each gate's opener calls
 * startInitInferceWithproductCode, so whichever opens second sends the request. initFinished reads
 * the reply: a failure schedules a retry back through initWithProductCode under a generation
 * number. Success marks the SDK initialised, runs a pending quick start, stores the payload's
 * settings and announces the success. The push-token upload uses the same generation scheme with
 * its own counter.
 */
#include "sdk/core/manager/pelnor_manager.h"

#include <cstdint>

#include "platform/app/application.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/value.h"
#include "platform/services/adjust.h"
#include "platform/services/apps_flyer.h"
#include "platform/services/facebook.h"
#include "platform/services/firebase.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/orvels_oem_model.h"
#include "sdk/core/config/sdk_resources.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/hand_overs/startup_services.h"
#include "sdk/core/manager/sdk_message.h"
#include "sdk/core/net/service_reply.h"
#include "sdk/core/session/data_tool.h"
#include "sdk/core/support/log_redaction.h"
#include "sdk/core/support/system_version.h"

namespace sdk {
namespace {

using platform::TrackingAuthorizationStatus;

// Undetermined answers asked again within one activation; the next one is final.
constexpr int kTrackingReasks = 10;
// Seconds between an undetermined tracking answer and the next question.
constexpr double kTrackingReaskDelay = 3.0;
// Retry delays in seconds; neither retry path has a limit.
constexpr double kInitRetryAfterRefusal = 1.0;
constexpr double kInitRetryAfterTransportFailure = 2.0;
constexpr double kTokenUploadRetryDelay = 1.0;

// "appTrackingAuthorization" of the style list: absent or true lets the SDK
// ask on activation.
bool sdkAsksTracking() {
  const auto style = readStyleList();
  // A present flag decides by its boolean value; only an absent flag falls back to asking.
  const auto* flag = style.get("appTrackingAuthorization");
  return flag == nullptr || flag->boolValue();
}

}  // namespace

void PelnorManager::load() {
  defaultManager();
}

PelnorManager& PelnorManager::defaultManager() {
  // A function-local static is initialised once even when first calls race. The heap object is
  // never deleted, so the `this` captured by the observers below stays valid for the whole
  // process.
  static PelnorManager* manager = new PelnorManager();  // never destroyed
  return *manager;
}

PelnorManager::PelnorManager() {
  // Creating DataTool first makes the data singletons exist before any observer registered below
  // can run.
  DataTool::sharedInstance();
  // No base-URL override is made here: the override's address is always
  // empty, so every request keeps the configured "mainurl".

  auto& center = platform::NotificationCenter::defaultCenter();
  // Each lambda captures `this`, which is valid because the manager is never destroyed.
  center.addObserver(this, platform::kApplicationDidFinishLaunchingNotification,
                     [this](const platform::Notification& n) { applicationDidFinishLaunch(n); });
  center.addObserver(this, platform::kApplicationDidBecomeActiveNotification,
                     [this](const platform::Notification& n) { applicationDidBecomeActive(n); });
  center.addObserver(
      this, platform::kApplicationWillEnterForegroundNotification,
      [this](const platform::Notification& n) { applicationWillEnterForeground(n); });
  center.addObserver(this, kConstLogin,
                     [this](const platform::Notification& n) { loginSuccess(n); });
  // A logout only stops the online-time report here.
  center.addObserver(this, kConstLogout, [this](const platform::Notification&) { endTimer(); });
  center.addObserver(this, kNotificationSdk,
                     [this](const platform::Notification& n) { handleMektoSDKNotification(n); });
}

void PelnorManager::initWithProductCode(const std::string& code) {
  // Makes sure the manager and its observers exist even if the load hook has not run yet.
  defaultManager();
  platform::logf("call%s", "+[PelnorManager initWithProductCode:]");
  // Returning before hasCallInit_ is set keeps the product gate closed.
  if (code.empty()) {
    platform::logLine("product lenth 0");
    return;
  }
  auto& product = OrvelProduct::sharedInstance();
  product.setProductID(code);
  // A missing channel code is only logged; initialisation goes on.
  if (product.productQudiD().empty()) platform::logLine("qd legtn0");
  // The advertiser-tracking setting follows the player's tracking answer
  // only; it is not touched here.
  platform::services::FacebookApplicationDelegate::didFinishLaunching(std::nullopt);
  defaultManager().hasCallInit_ = true;
  // If the tracking gate is still closed this call returns at once, and trackingAnswered sends the
  // request later.
  startInitInferceWithproductCode();
}

void PelnorManager::startInitInferceWithproductCode() {
  auto& manager = defaultManager();
  // Example: the token arrives first, so this returns with hasCallAtt_ false. When the answer
  // arrives, trackingAnswered sets hasCallAtt_ and calls again, and that call sends.
  if (!manager.hasCallInit_ || !manager.hasCallAtt_) return;
  platform::logf("call:%s", "+[PelnorManager startInitInferceWithproductCode]");
  // The code is copied into the completion, so a retry re-enters initWithProductCode with the same
  // product code.
  const std::string productId = OrvelProduct::sharedInstance().productID();
  HandOvers::purchases().ensurePurchaseFlow();
  // Each send supersedes the retry chain of the one before it.
  const std::uint64_t generation = ++manager.initGeneration_;
  HandOvers::startup().sendInit([productId, generation](const RequestResult& result) {
    initFinished(result, productId, generation);
  });
}

void PelnorManager::scheduleInitRetry(double delay, const std::string& productId,
                                      std::uint64_t generation) {
  // A completion of a superseded send schedules nothing; a retry that was
  // queued before a newer send is dropped when it falls due.
  if (defaultManager().initGeneration_ != generation) return;
  platform::DispatchQueue::main().after(delay, [productId, generation] {
    if (defaultManager().initGeneration_ != generation) return;
    // The retry repeats the whole entry path: it sets the product again, and the resend takes a
    // fresh generation.
    initWithProductCode(productId);
  });
}

void PelnorManager::initFinished(const RequestResult& result, const std::string& productId,
                                 std::uint64_t generation) {
  auto& manager = defaultManager();
  StartupServices& startup = HandOvers::startup();
  const ServiceReply reply = ServiceReply::check(result);
  // A transport failure is retried after 2 s without an integration-check report.
  if (reply.transportFailure()) {
    scheduleInitRetry(kInitRetryAfterTransportFailure, productId, generation);
    return;
  }
  if (const ServiceRefusal* refusal = reply.refusal()) {
    // Every refusal is logged, retried after 1 s and reported as a failed integration check
    // carrying the server's message.
    platform::logf("%s,%s", refusal->idText.c_str(), refusal->message.c_str());
    scheduleInitRetry(kInitRetryAfterRefusal, productId, generation);
    startup.reportIntegrationCheck(false, "sdk-basic-initialization",
                                   platform::Dictionary{{"message", refusal->message}});
    return;
  }

  // Success path: the manager flag and the product flag are both set here, so isInitialized and
  // fastlyBeginGame agree.
  manager.isDSKInitialized_ = true;
  auto& product = OrvelProduct::sharedInstance();
  product.setIsDidInitailized(true);
  // exchange(false) consumes the pending quick-start request, so a later init success does not
  // start it again.
  if (manager.needfastPlay_.exchange(false)) fastlyBeginGame();

  // Each payload field is optional and applied only when present; pt_config is used only when it
  // is a dictionary.
  if (const auto& payload = reply.payload()->data) {
    if (const auto* config = payload->get("pt_config"); config && config->isDictionary()) {
      const auto model = OrvelOEMModelCvt::oemFromFormatDictionary(*config->asDictionary());
      OrvelsOEMModel::sharedInstance().propertyWithOemModelInfo(*model);
    }
    if (const auto* address = payload->get("reqt_ip"))
      product.setIntellectua(address->description());
    if (const auto* country = payload->get("countryCode")) {
      product.setIntellectuaCountryCode(country->description());
    }
  }

  // When this arrives through the NOTIFICATION_SDK envelope, the hub re-posts it and then uploads
  // the purchase history.
  postSdkNotification(kConstInitSuccess, SdkMessage("Success"));
  startup.reportIntegrationCheck(true, "sdk-basic-initialization", {});
}

void PelnorManager::updateDeviceToken() {
  // Each upload supersedes the retry chain of the one before it.
  const std::uint64_t generation = ++defaultManager().tokenGeneration_;
  HandOvers::startup().sendNewToken(
      [generation](const RequestResult& result) { tokenUploadFinished(result, generation); });
}

void PelnorManager::tokenUploadFinished(const RequestResult& result, std::uint64_t generation) {
  const ServiceReply reply = ServiceReply::check(result);
  // Only an accepted reply ends the chain; a refusal and a transport failure are both retried.
  if (reply.accepted()) {
    platform::logLine("updatetokenSuccess");
    return;
  }
  if (const ServiceRefusal* refusal = reply.refusal()) {
    platform::logf("%s,%s", refusal->idText.c_str(), refusal->message.c_str());
  }
  // A completion from a superseded upload schedules nothing. The queued retry checks again, so an
  // upload started meanwhile drops it.
  if (defaultManager().tokenGeneration_ != generation) return;  // superseded
  platform::DispatchQueue::main().after(kTokenUploadRetryDelay, [generation] {
    if (defaultManager().tokenGeneration_ == generation) updateDeviceToken();
  });
}

bool PelnorManager::isInitialized() {
  return defaultManager().isDSKInitialized_;
}

void PelnorManager::fastlyBeginGame() {
  platform::logf("call%s", "+[PelnorManager fastlyBeginGame]");
  // Tests the product's flag, which initFinished sets together with isDSKInitialized_.
  if (!OrvelProduct::sharedInstance().isDidInitailized()) {
    platform::logLine("notinit");
    // Remembered until initFinished consumes it right after the next init success.
    defaultManager().needfastPlay_ = true;
    return;
  }
  HandOvers::startup().quickStart();
}

// Intentionally does nothing.
void PelnorManager::applicationDidFinishLaunch(const platform::Notification&) {}

void PelnorManager::applicationDidBecomeActive(const platform::Notification&) {
  // Asks only until the tracking gate is open. Resetting the counter gives each activation its own
  // re-asks.
  if (!hasCallAtt_) {
    attCount_ = 0;
    if (sdkAsksTracking()) appActiveTrackingAuthorization();
  }
  // AppsFlyer start and Facebook activation run on every activation, whatever the state of the
  // gates.
  platform::services::AppsFlyerLib::shared().start();
  platform::services::FacebookAppEvents::activateApp();
}

void PelnorManager::applicationWillEnterForeground(const platform::Notification&) {
  HandOvers::overlay().dismissWindowForBindThird();
}

void PelnorManager::appActiveTrackingAuthorization() {
  // On a system without the tracking question, the gate opens at once and init is tried.
  if (!systemHasTrackingQuestion()) {
    hasCallAtt_ = true;
    startInitInferceWithproductCode();
    return;
  }
  platform::logf("call%s", "-[PelnorManager appActiveTrackingAuthorization]");
  platform::TrackingManager::shared().requestTrackingAuthorization(
      [this](platform::TrackingAuthorizationStatus status) { trackingAnswered(status); });
}

void PelnorManager::trackingAnswered(TrackingAuthorizationStatus status) {
  // The identifier is read when the answer arrives.
  const std::string idfa = HandOvers::startup().advertisingIdentifier();
  // Only a short prefix of the identifier reaches the log.
  platform::logf("%s:idfa=%s", "-[PelnorManager appActiveTrackingAuthorization]_block_invoke",
                 redactedSecret(std::string_view(idfa)).c_str());
  // Adjust's own tracking request; its answer is only logged.
  platform::services::Adjust::requestTrackingAuthorization(
      [](unsigned long answer) { platform::logf("adjust-reuslt=%lud", answer); });

  switch (status) {
    case TrackingAuthorizationStatus::NotDetermined:
      // Example: the counter is 0 after activation. On the 1st undetermined answer fetch_add
      // returns 0, and 1 ≤ 10 means ask again in 3 s. On the 10th it returns 9, and 10 ≤ 10 still
      // asks. On the 11th, 11 > 10 falls through. That makes at most 10 re-asks, about 30 s.
      if (attCount_.fetch_add(1) + 1 <= kTrackingReasks) {
        platform::DispatchQueue::main().after(kTrackingReaskDelay,
                                              [this] { appActiveTrackingAuthorization(); });
        return;
      }
      // A final undetermined answer opens the gate without touching any tracking setting.
      break;
    case TrackingAuthorizationStatus::Authorized:
      platform::services::FirebaseAnalytics::setUserProperty("YES", "allow_personalized_ads");
      // Turned on only when it is off.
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
  // Every path that does not re-ask ends here: the gate opens, and init is tried on the queue that
  // delivered the answer.
  hasCallAtt_ = true;
  startInitInferceWithproductCode();
}

}  // namespace sdk
