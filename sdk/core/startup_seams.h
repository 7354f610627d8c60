// Hand-over points from the start-up code to pieces that are built elsewhere
// in the SDK (session store, callback helper, event switchboard, purchase
// flow, notification hub, quick start, integration checks, overlay window).
//
// Each hand-over is a replaceable function. The defaults call the pieces
// that exist (session store, device identity, account-service client,
// callback helper, event forwarding, quick start, the manager's login,
// logout and envelope observers); for a piece not yet wired in, the default
// logs one line and records the call in SeamRecorder, so a test can see that
// start-up reached it. Replace hand-overs before the
// manager is created (tests: at the start of the test); they are read from the main queue and from
// the tracking-answer queue, and are not meant to change while the SDK runs.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/value.h"
#include "sdk/core/orvels_net_manager.h"

namespace sdk {

class VirnelInitCallback;

struct StartupSeams {
  // Creation of the data singletons by DataTool (in this order).
  std::function<void()> createSessionStore;    // User
  std::function<void()> createDeviceIdentity;  // OrvelsDevice
  // The base-URL override singleton (ServerInterceUrl).
  std::function<void()> createServerUrlOverride;

  // initSDKWithProductCode: the callback helper's init delegate, the event
  // switchboard and the Adjust start (environment flag 0 = sandbox).
  std::function<void(std::weak_ptr<VirnelInitCallback>)> setInitDelegate;
  std::function<void()> createEventManager;
  std::function<void(int environment)> adjInit;

  // Initialisation: the purchase flow exists before the request goes out.
  std::function<void()> ensurePurchaseFlow;
  // The init request ("v2/system/init") and the token upload
  // ("v2/system/onNewToken"); completions on the main queue.
  std::function<void(RequestCompletion)> sendInit;
  std::function<void(RequestCompletion)> sendNewToken;
  // The quick start when initialised (fastlyBeginGame's login part).
  std::function<void()> quickStart;
  // The integration check report (success flag, slug, extra parameters).
  std::function<void(bool success, const std::string& slug, const platform::Dictionary& extra)>
      reportIntegrationCheck;
  // The advertising identifier as the device identity reads it.
  std::function<std::string()> advertisingIdentifier;

  // The manager's other observers (login, logout, the envelope hub).
  std::function<void(const platform::Notification&)> loginSuccess;
  std::function<void(const platform::Notification&)> endTimer;
  std::function<void(const platform::Notification&)> handleMektoSDKNotification;
  // applicationWillEnterForeground: dismiss the overlay window when its
  // bindThird flag is set, then clear the flag.
  std::function<void()> dismissWindowForBindThird;

  // The process-wide hand-overs (defaults installed on first use).
  static StartupSeams& shared();
  // Back to the defaults.
  static void reset();
};

// The calls that reached a hand-over still at its default.
class SeamRecorder {
 public:
  struct Call {
    std::string seam;
    platform::Value args;
  };
  static SeamRecorder& shared();
  void record(std::string seam, platform::Value args = {});
  std::vector<Call> calls() const;
  std::size_t count(const std::string& seam) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

}  // namespace sdk
