/*
 * Connects the start-up steps to the SDK's singletons and gateway. Each method forwards to one of
 * User, OrvelsDevice, the callback helper, EventForwarding, OrvelsNetManager or PelnorManager.
 */
#include "sdk/core/hand_overs/startup_services.h"

#include "sdk/core/events/event_forwarding.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/session/orvels_device.h"
#include "sdk/core/session/user.h"

namespace sdk {
void SdkStartupServices::createSessionStore() {
  // Calling sharedInstance is what creates the store; the returned reference is discarded.
  User::sharedInstance();
}
void SdkStartupServices::createDeviceIdentity() {
  OrvelsDevice::sharedInstance();
}
void SdkStartupServices::setInitDelegate(std::weak_ptr<VirnelInitCallback> callback) {
  TolvennCallbackHelper::sharedInstance().setInitDelegate(std::move(callback));
}
void SdkStartupServices::adjInit(int environment) {
  // The environment is passed with an empty second argument.
  EventForwarding::adjInitWithAppToken(environment, {});
}
void SdkStartupServices::sendInit(RequestCompletion completion) {
  // The completion moves on to the gateway request and is not called here.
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
