/*
 * Starts the host app and relays system events to the SDK through the HostFacade singleton. Launch
 * builds the window with a ViewController as its root, then starts the SDK with this delegate as a
 * weak callback target, and then turns on the facade's other services. Push-token, URL and
 * user-activity callbacks are handed to the facade or simply accepted. The SDK's init-done
 * callback ends the scheduler's launch phase and logs the nation code. The ad callbacks only log
 * their own names, and showTransactions logs the StoreKit transactions that are deferred.
 */
#include "host_app/app_delegate.h"

#include "host_app/host_facade.h"
#include "host_app/view_controller.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/storekit/sk_payment_queue.h"
#include "platform/storekit/sk_payment_transaction.h"
#include "platform/ui/scene/screen.h"

namespace host {

// Reads "HostProductCode" from the main bundle's info dictionary. A missing, non-string or empty
// value falls back to kDefaultProductCode.
std::string AppDelegate::productCode() {
  const auto value = platform::Bundle::main().objectForInfoDictionaryKey("HostProductCode");
  const std::string* text = value ? value->asString() : nullptr;
  return text && !text->empty() ? *text : std::string(kDefaultProductCode);
}

bool AppDelegate::didFinishLaunching(const platform::Dictionary&) {
  platform::UserDefaults::standard().boolForKey("app_config_orientation_key");
  window_ = platform::ui::Window::make(platform::ui::Screen::mainScreen().bounds());
  root_ = std::make_shared<ViewController>();
  window_->setRootViewController(root_);
  // Loads the test screen, which registers itself as the login and purchase
  // callback object before the SDK starts.
  window_->makeKeyAndVisible();
  platform::logLine("初始化");
  auto& facade = HostFacade::shared();
  // The time is taken just before the init call, so sdkInitCalledAt_ marks when the SDK was asked
  // to start. weak_from_this gives the facade no ownership, and it yields an empty pointer unless
  // this delegate is held by a shared_ptr.
  sdkInitCalledAt_ = std::chrono::steady_clock::now();
  facade.initSDKWithProductCode(productCode(), weak_from_this());
  facade.guestBingTipDisable(true);
  facade.configFireBase();
  facade.getDeviceID();
  return true;
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const platform::Bytes& token) {
  HostFacade::shared().applicationRegisterForRemoteNotificationsWithDeviceToken(token);
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const platform::AppError&) {
  HostFacade::shared().applicationdidFailToRegisterForRemoteNotifications();
}

// Both openURL forms hand the URL to the facade and report it handled, whatever the facade does
// with it.
bool AppDelegate::openURL(const std::string& url, const platform::Dictionary& options) {
  HostFacade::shared().openURL(url, options);
  return true;
}

bool AppDelegate::openURL(const std::string& url, const std::string& sourceApplication,
                          const platform::Value& annotation) {
  HostFacade::shared().openURL(url, sourceApplication, annotation);
  return true;
}

// Accepts every user activity without acting on it.
bool AppDelegate::continueUserActivity(const platform::Dictionary&) {
  return true;
}

void AppDelegate::qgSDKInitDone() {
  // The game's launch is over: the main queue's figures count as play from
  // here (when recorded).
  platform::Scheduler::shared().markLaunchEnded();
  platform::logLine(kInitDoneLine);
  // The nation code is wrapped in a Value so that its description text is what gets logged.
  platform::logf("国家码：%s",
                 platform::Value(HostFacade::shared().getNationCode()).description().c_str());
}

void AppDelegate::AppLovinOpenAdDidLoad() {
  platform::logLine("-[AppDelegate AppLovinOpenAdDidLoad]");
}
void AppDelegate::AppLovinOpenAdDidLoadFailMessage(const std::string&) {
  platform::logLine("-[AppDelegate AppLovinOpenAdDidLoadFailMessage:]");
}
void AppDelegate::AppLovinOpenAdWillShow() {
  platform::logLine("-[AppDelegate AppLovinOpenAdWillShow]");
}
void AppDelegate::AppLovinOpenAdDidShow() {
  platform::logLine("-[AppDelegate AppLovinOpenAdDidShow]");
}
void AppDelegate::AppLovinOpenAdshowFail(const std::string&) {
  platform::logLine("-[AppDelegate AppLovinOpenAdshowFail:]");
}
void AppDelegate::AppLovinOpenAdDidClick() {
  platform::logLine("-[AppDelegate AppLovinOpenAdDidClick]");
}
void AppDelegate::AppLovinOpenAdDidClose() {
  platform::logLine("-[AppDelegate AppLovinOpenAdDidClose]");
}

// Walks the default queue's current transactions and logs one line for each deferred one.
// Transactions in any other state are passed over.
void AppDelegate::showTransactions() {
  namespace sk = platform::storekit;
  for (const auto& transaction : sk::SKPaymentQueue::defaultQueue()->transactions()) {
    if (transaction->transactionState() == sk::SKPaymentTransactionState::Deferred) {
      platform::logLine(kDeferredTransactionLine);
    }
  }
}

}  // namespace host
