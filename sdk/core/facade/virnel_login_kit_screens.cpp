// VirnelLoginKit: the pop-up notice and the task centre, handed to the
// screen coordinator, and the orientation answer for the SDK's windows.
#include <utility>

#include "platform/foundation/log.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/include/virnel_login_kit.h"

namespace sdk {

void VirnelLoginKit::showGameNoticeToUser(const platform::Dictionary& dict) {
  // The notice dictionary is handed over as is, with no login check.
  HandOvers::screens().gamePopUpNotice(dict);
}

void VirnelLoginKit::showGameTaskCenterAccountID(const std::optional<std::string>& accountID,
                                                 const std::optional<std::string>& serverID,
                                                 const std::string& redirectType,
                                                 TaskCenterEvent handleEvent) {
  // Only the presence of a user ID is checked, so an empty one passes, unlike in
  // restoreNonConsumptionProducts.
  if (!PelnorManager::userID()) {
    platform::logLine("please logTaskEvent after login success");
    return;
  }
  // Absent account and server IDs become empty strings.
  HandOvers::screens().showGameTaskCenterAccountID(accountID.value_or(""), serverID.value_or(""),
                                                   redirectType, {}, std::move(handleEvent));
}

long long VirnelLoginKit::application(platform::Application& /*application*/,
                                      const platform::ui::Window* window) {
  auto& product = OrvelProduct::sharedInstance();
  // Records that the system has asked for the supported orientations.
  if (!product.hasCallSupportedInterfaceOrientations()) {
    product.setHasCallSupportedInterfaceOrientations(true);
  }
  // interfaceOrientation decides only while the login screen shows and a window is given: 2 gives
  // portrait and 1 gives landscape. Any other value, or a null window, falls back to the project's
  // orientation.
  if (window && product.hasShowLogin()) {
    if (product.interfaceOrientation() == 2) return kOrientationMaskPortrait;
    if (product.interfaceOrientation() == 1) {
      platform::logf("supportedInterfaceOrientationsForWindow=%p",
                     static_cast<const void*>(window));
      return kOrientationMaskLandscape;
    }
  }
  return product.projectInterfaceOrientation();
}

}  // namespace sdk
