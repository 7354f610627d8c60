#include "sdk/wiring/sdk_launch_wiring.h"

#include "platform/crypto/crypto.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/web/web_view.h"
#include "platform/web/webkit_engine.h"
#include "sdk/account_screens/account_screens.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/manager/sdk_wiring.h"
#include "sdk/include/virnel_login_kit.h"
#include "sdk/purchases/iap_purchase_flow.h"
#include "sdk/ui/float_button.h"
#include "sdk/ui/guest_banner_warm_up.h"
#include "sdk/ui/orvels_ui_hand_overs.h"
#include "sdk/ui/screen_font_warm_up.h"
#include "sdk/ui/view_tools.h"
#include "sdk/user_center/guest_center_binding.h"
#include "sdk/user_center/user_center_screens.h"

namespace sdk {

HandOverSet sdkHandOvers() {
  HandOverSet set = orvelsUiHandOvers();
  set.screens = ViewTools::sharedPointer();
  ViewTools::sharedInstance().setFloatButton(FloatButton::sharedControl());
  set.purchases = std::make_shared<IAPPurchaseFlow>();
  set.guestCenter = std::make_shared<ManagerGuestCenterBinding>();
  return set;
}

void registerSdkScreens() {
  registerAccountScreens();
  registerUserCenterScreens();
}

namespace {
const int kWebEngineObserver = 0;
}  // namespace

void startWebEngine() {
  if (platform::web::WebView::engineChosen()) return;
  // Says itself why when it cannot.
  if (!platform::web::WebKitEngine::begin().empty()) return;
  // The engine's one-time calls on the main thread wait until the game's
  // launch is over (the SDK's init success) or a page is opened first.
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(&kWebEngineObserver, kConstInitSuccess, [](const platform::Notification&) {
    platform::NotificationCenter::defaultCenter().removeObserver(&kWebEngineObserver);
    platform::DispatchQueue::main().async([] { platform::web::WebKitEngine::proceed(); });
  });
}

void VirnelLoginKit::prepareForLaunch() {
  // Before anything uses OpenSSL: its state stays for work that runs while
  // the process exits.
  platform::crypto::initialiseForWholeProcess();
  // First: the engine's start sets the environment, before anything of the
  // SDK starts a thread.
  startWebEngine();
  registerSdkScreens();
  registerSdkLoad(sdkHandOvers());
  guest_banners::warmUpAfterGuestLogins();
  screen_fonts::warmUpAfterLaunch();
}

}  // namespace sdk
