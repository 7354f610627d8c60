/*
 * Shows the forced-logout alert and carries out its OK. showForcedLogoutAlert may clear the
 * current user's uid before the alert goes up. forcedLogoutConfirmed reads the login-announcement
 * flag, marks the logout as the user's own, clears the session, and removes the menu, the window
 * and the HUDs. It posts the logout notification only when that login had been announced.
 */
#include "sdk/core/manager/forced_logout.h"

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"

namespace sdk {

void showForcedLogoutAlert(const std::string& serviceMessage, ForcedLogoutSession session) {
  if (session == ForcedLogoutSession::ClearUidNow) {
    User::sharedInstance().currentUser()->setUid(std::nullopt);
  }
  const auto text = [](std::string_view key) { return OrvelsNetErrorInterface::localized(key); };
  HandOvers::alerts().showAlert(
      {text("Message"),
       platform::stringf("%s\n%s", serviceMessage.c_str(), text("Please login again!").c_str()),
       text("OK"), kForcedLogoutAlertTag});
}

void forcedLogoutConfirmed() {
  User& user = User::sharedInstance();
  // Read before the session is cleared: clearing it forgets the announcement.
  const bool announced = user.isLoginAnnounced();
  user.setIsLogoutByUser(true);
  user.logoutCurUser();
  HandOvers::screens().dismissMenu();
  HandOvers::overlay().dissmissWindow();
  HandOvers::alerts().hideAllHUDs();
  // Posted last, after the session and every screen are gone, so observers such as the online-time
  // report's stop see the logged-out state.
  if (announced) platform::NotificationCenter::defaultCenter().post(kConstLogout);
}

}  // namespace sdk
