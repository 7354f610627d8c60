// UserModelHandle: fills an account record from the payload of a login,
// registration or binding reply ("data"."data" of the request result), and
// sends the first-registration events when the reply marks a new account.
//
// Main queue (the request completions that call it run there).
#pragma once

#include "platform/foundation/value.h"
#include "sdk/core/session/cur_user_model.h"

namespace sdk {

class UserModelHandle {
 public:
  static UserModelHandle& sharedInstance();

  UserModelHandle(const UserModelHandle&) = delete;
  UserModelHandle& operator=(const UserModelHandle&) = delete;

  // Fills `user` from a login reply payload:
  //   the account data is "user_data", or "userData" when that is absent or
  //   empty; nothing is set unless it is a dictionary;
  //   "bindInfo"."bem" (else "bindInfo"."bindEmail") "isBind" -> isBindEmail;
  //   payload "auth_token", then payload "authToken" (the latter wins)
  //   -> authToken; payload "u_stpping" -> u_stpping;
  //   account "openType", "isGuest", "uid", "username" (-> account), "token";
  //   account "isNewUser" -> isNewUser (a value that is not a number or text
  //   gives NO); true sends the first-registration events.
  // A JSON null counts as an absent value: that field is skipped and the
  // fill goes on. A value of any other unexpected type stops the fill at
  // that field (logged); the fields set before it keep their values.
  // Returns false then.
  bool setPropertiesWithUser(CurUserModel& user, const platform::Value* withLoginReuslt);

  // True when a login reply payload names an account: its account data (as
  // the fill picks it) is a dictionary holding a "uid" and a "token" that are
  // non-empty numbers or texts. A reply that passes both checks of the
  // request layer but fails this one is not a login.
  static bool namesAnAccount(const platform::Value* withLoginReuslt);
  // True when a filled record has what a login needs: a non-empty uid and
  // login token.
  static bool holdsAnAccount(const CurUserModel& user);

  // The same fill for a binding reply, without "isNewUser" and without the
  // events.
  bool setPropertiesWithUserForBind(CurUserModel& user, const platform::Value* withBindReuslt);

  // The first-registration events, straight to the service clients (the
  // host's event switches are not consulted): AppsFlyer
  // "af_complete_registration", Facebook "fb_mobile_complete_registration",
  // Adjust with the registration token of DataTool when it is set, Firebase
  // "sign_up".
  void sendFirstRegistrationEvents(CurUserModel& user);

 private:
  UserModelHandle() = default;
  bool fill(CurUserModel& user, const platform::Value* payload, bool fromLogin);
};

}  // namespace sdk
