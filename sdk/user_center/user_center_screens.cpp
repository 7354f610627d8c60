/*
 * Registers each user-centre screen with SdkScreens by calling the screens' own registration
 * functions one after another.
 */
#include "sdk/user_center/user_center_screens.h"

#include "sdk/ui/sdk_screens.h"
#include "sdk/user_center/account_user_center_interface.h"
#include "sdk/user_center/pop_up_view_controller.h"
#include "sdk/user_center/show_notice_view_controller.h"
#include "sdk/user_center/user_center_more_interface.h"
#include "sdk/user_center/user_center_view_controller.h"

namespace sdk {

void registerUserCenterScreens() {
  // One registration per screen of this folder.
  registerUserCenterMoreScreen();
  registerShowNoticeScreen();
  registerPopUpScreen();
  registerAccountUserCenterScreen();
  registerGuestUserCenterScreen();
}

}  // namespace sdk
