#include "sdk/core/hand_overs/startup_services.h"

#include "platform/foundation/log.h"
#include "sdk/core/events/event_forwarding.h"
#include "sdk/core/hand_overs/not_wired_hand_overs.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/session/orvels_device.h"
#include "sdk/core/session/user.h"

namespace sdk {
namespace {

// A piece that is not built yet: one log line and one record.
void notWired(const std::string& name) {
  platform::logf("start-up hand-over %s (not wired)", name.c_str());
  HandOverRecorder::shared().record(name);
}

}  // namespace

void SdkStartupServices::createSessionStore() {
  User::sharedInstance();
}
void SdkStartupServices::createDeviceIdentity() {
  OrvelsDevice::sharedInstance();
}
void SdkStartupServices::createServerUrlOverride() {
  notWired("createServerUrlOverride");
}
void SdkStartupServices::setInitDelegate(std::weak_ptr<VirnelInitCallback> callback) {
  TolvennCallbackHelper::sharedInstance().setInitDelegate(std::move(callback));
}
void SdkStartupServices::createEventManager() {
  notWired("createEventManager");
}
void SdkStartupServices::adjInit(int environment) {
  EventForwarding::adjInitWithAppToken(environment, {});
}
void SdkStartupServices::sendInit(RequestCompletion completion) {
  OrvelsNetManager::sharedInstance().initsdk(std::move(completion));
}
void SdkStartupServices::sendNewToken(RequestCompletion completion) {
  OrvelsNetManager::sharedInstance().updataToken(std::move(completion));
}
void SdkStartupServices::quickStart() {
  PelnorManager::quickStartLogin();
}
void SdkStartupServices::reportIntegrationCheck(bool success, const std::string& slug,
                                                const platform::Dictionary& extra) {
  EventForwarding::eventChecker(success, slug, extra);
}
std::string SdkStartupServices::advertisingIdentifier() {
  return OrvelsDevice::sharedInstance().deviceIdfa();
}

}  // namespace sdk
