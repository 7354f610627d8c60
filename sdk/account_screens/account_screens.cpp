#include "sdk/account_screens/account_screens.h"

#include <memory>

#include "sdk/account_screens/guest_tip_stand_in.h"
#include "sdk/account_screens/login_interface.h"
#include "sdk/account_screens/login_view_controller.h"
#include "sdk/ui/sdk_screens.h"

namespace sdk {

void registerAccountScreens() {
  registerLoginInterface();
  SdkScreens::shared().registerScreen(
      LoginViewController::kInterfaceName,
      [](const ScreenRequest&) { return std::make_shared<LoginViewController>(); });
  // The guest-binding tip's stand-in, until the binding screens register the
  // real one under the same name.
  registerGuestTipStandInInterface();
  SdkScreens::shared().registerScreen(
      GuestTipViewController::kInterfaceName, [](const ScreenRequest& request) {
        return std::make_shared<GuestTipViewController>(request.type);
      });
}

}  // namespace sdk
