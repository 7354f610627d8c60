// AppDelegate: the host test app's application delegate. At launch it makes
// the only window with the test screen (ViewController) as its root, which
// registers the screen as the SDK's login and purchase callback object, and
// only then starts the SDK with the host's product code, turns the guest
// binding tip off, sets up Firebase and reads the device id. It forwards
// push registration results and opened URLs to the SDK; user activities are
// accepted and not forwarded, and the orientation question is not answered
// (the SDK then keeps the project's orientations). Main thread only.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/application.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/views/window.h"
#include "sdk/include/virnel_init_callback.h"

namespace host {

class ViewController;

class AppDelegate : public platform::ApplicationDelegate,
                    public platform::ui::ApplicationDelegateWindow,
                    public sdk::VirnelInitCallback,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  // The test product code (32 digits), unless the Info.plist's
  // "HostProductCode" gives another.
  static constexpr const char* kDefaultProductCode = "20240101000000000000000000000001";
  static std::string productCode();
  // The line logged when the SDK's init succeeds.
  static constexpr const char* kInitDoneLine = "初始化成功";

  bool didFinishLaunching(const platform::Dictionary& launchOptions) override;
  void didRegisterForRemoteNotificationsWithDeviceToken(
      const platform::Bytes& deviceToken) override;
  void didFailToRegisterForRemoteNotifications(const platform::AppError& error) override;
  bool openURL(const std::string& url, const platform::Dictionary& options) override;
  bool openURL(const std::string& url, const std::string& sourceApplication,
               const platform::Value& annotation) override;
  bool continueUserActivity(const platform::Dictionary& activity) override;

  void qgSDKInitDone() override;

  platform::ui::Window* window() const override { return window_.get(); }
  std::shared_ptr<ViewController> rootScreen() const { return root_; }
  // When the launch called initSDK: the SDK's start-up is timed from here,
  // after the game's own window and test screen are made.
  std::optional<std::chrono::steady_clock::time_point> sdkInitCalledAt() const {
    return sdkInitCalledAt_;
  }

  // Logs kDeferredTransactionLine once for every deferred transaction (Ask
  // to Buy, waiting for approval) of the default payment queue. Nothing
  // calls it.
  static constexpr const char* kDeferredTransactionLine =
      "The transaction is in the queue, but its final status is pending external action";
  void showTransactions();
  // The advertising service's app-open callbacks: each logs its own name.
  void AppLovinOpenAdDidLoad();
  void AppLovinOpenAdDidLoadFailMessage(const std::string& message);
  void AppLovinOpenAdWillShow();
  void AppLovinOpenAdDidShow();
  void AppLovinOpenAdshowFail(const std::string& message);
  void AppLovinOpenAdDidClick();
  void AppLovinOpenAdDidClose();

 private:
  platform::ui::Ref<platform::ui::Window> window_;
  std::shared_ptr<ViewController> root_;
  std::optional<std::chrono::steady_clock::time_point> sdkInitCalledAt_;
};

}  // namespace host
