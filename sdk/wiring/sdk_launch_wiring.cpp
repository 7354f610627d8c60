#include "sdk/wiring/sdk_launch_wiring.h"

#include "sdk/account_screens/account_screens.h"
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
  // Each screen folder adds its registration call here as it is built.
  registerAccountScreens();
  registerUserCenterScreens();
}

void VirnelLoginKit::prepareForLaunch() {
  registerSdkScreens();
  registerSdkLoad(sdkHandOvers());
  guest_banners::warmUpAfterGuestLogins();
  screen_fonts::warmUpAfterLaunch();
}

}  // namespace sdk
