#include "sdk/account_screens/account_screens.h"

#include "sdk/account_screens/account_binded_tip_view_controller.h"
#include "sdk/account_screens/account_delete_view_controller.h"
#include "sdk/account_screens/agreement_vc.h"
#include "sdk/account_screens/bind_account_second_view_controller.h"
#include "sdk/account_screens/bind_account_view_controller.h"
#include "sdk/account_screens/change_password_view_controller.h"
#include "sdk/account_screens/guest_tip_view_controller.h"
#include "sdk/account_screens/login_interface.h"
#include "sdk/account_screens/login_view_controller.h"
#include "sdk/account_screens/privacy_policy_tip_vc.h"
#include "sdk/account_screens/user_center_bind_view_controller.h"
#include "sdk/account_screens/user_center_register_view_controller.h"

namespace sdk {

void registerAccountScreens() {
  // The consent screen and the two documents it links to.
  registerPrivacyPolicyTipScreen();
  registerAgreementScreen();
  registerLoginScreen();
  registerGuestTipScreen();
  registerUserCenterRegisterScreen();
  registerAccountBindedTipScreen();
  // The binding screen of the user centre.
  registerUserCenterBindScreen();
  registerChangePasswordScreen();
  registerAccountDeleteScreen();
  // The two forgot-password steps; the second takes the first's address.
  registerBindAccountScreen();
  registerBindAccountSecondScreen();
}

}  // namespace sdk
