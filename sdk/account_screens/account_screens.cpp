#include "sdk/account_screens/account_screens.h"

#include <memory>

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
#include "sdk/ui/sdk_screens.h"

namespace sdk {

void registerAccountScreens() {
  // The consent screen and the two documents it links to.
  registerPrivacyPolicyTipInterface();
  SdkScreens::shared().registerScreen(PrivacyPolicyTipVC::kInterfaceName, [](const ScreenRequest&) {
    return std::make_shared<PrivacyPolicyTipVC>();
  });
  registerAgreementInterface();
  SdkScreens::shared().registerScreen(
      AgreementVC::kInterfaceName,
      [](const ScreenRequest& request) { return std::make_shared<AgreementVC>(request.type); });
  registerLoginInterface();
  SdkScreens::shared().registerScreen(
      LoginViewController::kInterfaceName,
      [](const ScreenRequest&) { return std::make_shared<LoginViewController>(); });
  registerGuestTipInterface();
  SdkScreens::shared().registerScreen(
      GuestTipViewController::kInterfaceName, [](const ScreenRequest& request) {
        return std::make_shared<GuestTipViewController>(request.type);
      });
  registerUserCenterRegisterInterface();
  SdkScreens::shared().registerScreen(UserCenterRegisterViewController::kInterfaceName,
                                      UserCenterRegisterViewController::make);
  registerAccountBindedTipInterface();
  SdkScreens::shared().registerScreen(AccountBindedTipViewController::kInterfaceName,
                                      AccountBindedTipViewController::make);
  // The binding screen of the user centre.
  registerUserCenterBindInterface();
  SdkScreens::shared().registerScreen(UserCenterBindViewController::kInterfaceName,
                                      UserCenterBindViewController::make);
  registerChangePasswordScreen();
  registerAccountDeleteScreen();
  // The two forgot-password steps; the second takes the first's address.
  registerBindAccountInterface();
  SdkScreens::shared().registerScreen(
      BindAccountViewController::kInterfaceName, [](const ScreenRequest& request) {
        return std::make_shared<BindAccountViewController>(request.type);
      });
  registerBindAccountSecondInterface();
  SdkScreens::shared().registerScreen(
      BindAccountSecondViewController::kInterfaceName, [](const ScreenRequest& request) {
        return std::make_shared<BindAccountSecondViewController>(request.type, request.text);
      });
}

}  // namespace sdk
