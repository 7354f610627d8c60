// The game's login callback: told of logins, bindings and logouts.
//
// The SDK holds the registered object weakly (register it with
// VirnelLoginKit::setFunctionLoginCallback) and calls a method only while the
// object lives. The required methods are pure virtual. Each optional method
// is a small interface of its own: derive from it as well to receive that
// call; an object that does not derive from it is never asked.
//
// Threads (the SDK calls, never blocks on the game):
// - loginUid (both forms): on the thread that announced the login - the main
//   queue for the screens and the quick start, the game's own thread for
//   VirnelLoginKit::loginWithMenuShow while a player is already logged in;
// - bindUid, unBindUid, userLogout, userCancelLogin: the main queue;
// - gameLogoutComplete: inside VirnelLoginKit::logout, on the game's thread.
//
// The user token passed is the account's `token`, not its session token.
#pragma once

#include <string>

namespace sdk {

class VirnelLoginCallback {
 public:
  virtual ~VirnelLoginCallback() = default;
  // An e-mail address was bound to the account (type 1).
  virtual void bindUid(const std::string& uid, const std::string& userToken, long long type) = 0;
  // An account was unbound (nothing in the SDK announces one today).
  virtual void unBindUid(const std::string& uid, const std::string& userToken, long long type) = 0;
  // The player logged out from an SDK screen (the user centre), or the
  // service ended the session: then after the player confirmed the SDK's
  // "Please login again!" alert, and only for a login the game was told of
  // (a loginUid came for it). A session whose login never reached the game
  // (a guest's login still waiting at the guest tip, a refusal during the
  // login itself) ends without this call.
  virtual void userLogout() = 0;
};

// Optional: the game's own VirnelLoginKit::logout has finished.
class VirnelGameLogoutCompleteCallback {
 public:
  virtual ~VirnelGameLogoutCompleteCallback() = default;
  virtual void gameLogoutComplete() = 0;
};

// Optional: the player closed the login or registration screen.
class VirnelUserCancelLoginCallback {
 public:
  virtual ~VirnelUserCancelLoginCallback() = default;
  virtual void userCancelLogin() = 0;
};

// Optional: a login, with the user id and user token.
class VirnelLoginUidTokenCallback {
 public:
  virtual ~VirnelLoginUidTokenCallback() = default;
  virtual void loginUid(const std::string& uid, const std::string& userToken) = 0;
};

// Optional: a login, with the account type as well (0 guest, 1 e-mail account
// or a guest bound to an e-mail address). Called after the two-argument form
// when the object has both.
class VirnelLoginUidTokenTypeCallback {
 public:
  virtual ~VirnelLoginUidTokenTypeCallback() = default;
  virtual void loginUid(const std::string& uid, const std::string& userToken, long long type) = 0;
};

}  // namespace sdk
