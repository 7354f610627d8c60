// The forced logout: the account service answered 40007, the session it knew
// has ended. Every place that can receive that answer shows the same alert
// through this one function, and the alert's OK runs the same logout.
//
// Who shows it, when the answer arrives (after the caller's own wait boxes
// or HUDs are gone): the role report, order creation, registration in bind
// mode, both forgot-password steps while a user with a uid is logged in, the
// binding screen of the user centre, change password and account deletion.
// Never register mode, login or auto login. A running countdown goes on.
//
// The session: the role report clears the uid at once (ClearUidNow); every
// other caller leaves the session as it is until OK.
//
// OK (forcedLogoutConfirmed): the logout is the user's own, the session is
// cleared, the floating button, the window and every HUD go, and
// "CONST_LOGOUT" is posted when the game was told of the login that ends
// (User::isLoginAnnounced): not behind the login-time binding tip, where the
// game has not heard of the guest's login yet, and not when nobody is logged
// in.
//
// Main thread only.
#pragma once

#include <string>

namespace sdk {

enum class ForcedLogoutSession {
  KeptUntilOk,  // the session stays until OK
  ClearUidNow,  // the current user's uid is cleared before the alert shows
};

// Shows the forced-logout alert ("Message", the service's message and
// "Please login again!" on two lines, "OK"; tag kForcedLogoutAlertTag) on
// the key window through the alerts hand-over.
void showForcedLogoutAlert(const std::string& serviceMessage,
                           ForcedLogoutSession session = ForcedLogoutSession::KeptUntilOk);

// The forced-logout alert's OK, after the alert has gone.
void forcedLogoutConfirmed();

}  // namespace sdk
