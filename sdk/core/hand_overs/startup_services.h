// What start-up hands to the pieces it starts: the data singletons, the
// callback helper, event forwarding, the account-service requests of
// initialisation, the quick start and the integration checks.
// SdkStartupServices calls the real pieces.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "sdk/core/net/orvels_net_manager.h"

namespace sdk {

class VirnelInitCallback;

class StartupServices {
 public:
  virtual ~StartupServices() = default;
  // Creation of the data singletons by DataTool (in this order).
  virtual void createSessionStore() = 0;    // User
  virtual void createDeviceIdentity() = 0;  // OrvelsDevice
  // initSDKWithProductCode: the callback helper's init delegate and the
  // Adjust start (environment 0 = sandbox).
  virtual void setInitDelegate(std::weak_ptr<VirnelInitCallback> callback) = 0;
  virtual void adjInit(int environment) = 0;
  // The init request ("v2/system/init") and the token upload
  // ("v2/system/onNewToken"); completions on the main queue.
  virtual void sendInit(RequestCompletion completion) = 0;
  virtual void sendNewToken(RequestCompletion completion) = 0;
  // The quick start once initialised (fastlyBeginGame's login part).
  virtual void quickStart() = 0;
  // The integration check report (success flag, slug, extra parameters).
  virtual void reportIntegrationCheck(bool success, const std::string& slug,
                                      const platform::Dictionary& extra) = 0;
  // The advertising identifier as the device identity reads it.
  virtual std::string advertisingIdentifier() = 0;
};

class SdkStartupServices : public StartupServices {
 public:
  void createSessionStore() override;
  void createDeviceIdentity() override;
  void setInitDelegate(std::weak_ptr<VirnelInitCallback> callback) override;
  void adjInit(int environment) override;
  void sendInit(RequestCompletion completion) override;
  void sendNewToken(RequestCompletion completion) override;
  void quickStart() override;
  void reportIntegrationCheck(bool success, const std::string& slug,
                              const platform::Dictionary& extra) override;
  std::string advertisingIdentifier() override;
};

}  // namespace sdk
