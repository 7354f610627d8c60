/*
 * Keeps one process-wide table of start-up hand-overs, each a callable with a default. Wired
 * defaults forward to the session store, device identity, net manager, callback helper, event
 * forwarding or the login manager. Unwired ones go through `reached`, which logs and adds a call
 * to SeamRecorder. SeamRecorder keeps those calls under a mutex so callers can list, count or
 * clear which unwired hand-overs ran.
 */
#include "sdk/core/startup_seams.h"

#include "platform/foundation/log.h"
#include "sdk/core/event_forwarding.h"
#include "sdk/core/orvels_device.h"
#include "sdk/core/orvels_net_manager.h"
#include "sdk/core/pelnor_manager.h"
#include "sdk/core/tolvenn_callback_helper.h"
#include "sdk/core/user.h"

namespace sdk {
namespace {

// A default hand-over: one log line and one record.
void reached(const std::string& seam, platform::Value args = {}) {
  // The log line carries the name only. The arguments go to the recorder alone.
  platform::logf("start-up hand-over %s (not wired)", seam.c_str());
  SeamRecorder::shared().record(seam, std::move(args));
}

StartupSeams makeDefaults() {
  StartupSeams seams;
  // Only forces the store's construction, which restores the last user and the recent list.
  seams.createSessionStore = [] { User::sharedInstance(); };
  seams.createDeviceIdentity = [] { OrvelsDevice::sharedInstance(); };
  seams.createServerUrlOverride = [] { reached("createServerUrlOverride"); };
  seams.setInitDelegate = [](std::weak_ptr<VirnelInitCallback> callback) {
    TolvennCallbackHelper::sharedInstance().setInitDelegate(std::move(callback));
  };
  seams.createEventManager = [] { reached("createEventManager"); };
  // Passes an empty second argument.
  seams.adjInit = [](int environment) { EventForwarding::adjInitWithAppToken(environment, {}); };
  seams.ensurePurchaseFlow = [] { reached("ensurePurchaseFlow"); };
  seams.sendInit = [](RequestCompletion completion) {
    OrvelsNetManager::sharedInstance().initsdk(std::move(completion));
  };
  seams.sendNewToken = [](RequestCompletion completion) {
    OrvelsNetManager::sharedInstance().updataToken(std::move(completion));
  };
  seams.quickStart = [] { PelnorManager::quickStartLogin(); };
  seams.reportIntegrationCheck = [](bool success, const std::string& slug,
                                    const platform::Dictionary& extra) {
    EventForwarding::eventChecker(success, slug, extra);
  };
  seams.advertisingIdentifier = [] { return OrvelsDevice::sharedInstance().deviceIdfa(); };
  seams.loginSuccess = [](const platform::Notification& note) {
    PelnorManager::defaultManager().loginSuccess(note);
  };
  seams.endTimer = [](const platform::Notification&) {
    PelnorManager::defaultManager().endTimer();
  };
  seams.handleMektoSDKNotification = [](const platform::Notification& note) {
    PelnorManager::defaultManager().handleMektoSDKNotification(note);
  };
  seams.dismissWindowForBindThird = [] { reached("dismissWindowForBindThird"); };
  return seams;
}

}  // namespace

StartupSeams& StartupSeams::shared() {
  // Built once from the defaults and never destroyed.
  static StartupSeams* seams = new StartupSeams(makeDefaults());
  return *seams;
}

void StartupSeams::reset() {
  // Assigns over the same object, so references taken from shared() stay valid and see the
  // defaults again.
  shared() = makeDefaults();
}

SeamRecorder& SeamRecorder::shared() {
  static SeamRecorder* recorder = new SeamRecorder();
  return *recorder;
}

void SeamRecorder::record(std::string seam, platform::Value args) {
  std::lock_guard lock(mutex_);
  calls_.push_back({std::move(seam), std::move(args)});
}

// Returns a copy taken under the lock, so later records do not change it.
std::vector<SeamRecorder::Call> SeamRecorder::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::size_t SeamRecorder::count(const std::string& seam) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  // Counts exact name matches only.
  for (const auto& call : calls_) n += call.seam == seam ? 1 : 0;
  return n;
}

void SeamRecorder::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace sdk
