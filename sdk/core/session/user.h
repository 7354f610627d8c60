// User: the session store. It knows who is logged in now (`currentUser`), who
// was logged in last (`lastUser`, kept across launches in the keychain item
// "yastrel.last_UserInfo") and which registered accounts the login screen
// offers again (`userList`, kept across launches in the user defaults under
// "QHP_8jvn6x6hn2glzhrry8d8v", newest first, at most 3).
//
// The keychain copy holds the account's dictionary form with its password
// and session token (the auto login and the login screen's prefill need
// them); the recent-accounts list in the user defaults, a plain file, leaves
// out "user_pwd" and "auth_token".
//
// Threads: the operations run on the main queue (the head-image write goes
// on to the global queue). The record handles and the two flags may be read
// from any thread (the request builders read the session token on the
// caller's thread).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/value.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/orvels_key_chain_manager.h"

namespace sdk {

struct SessionSnapshot;

class User {
 public:
  static constexpr const char* kLastUserInfoKey = "yastrel.last_UserInfo";
  static constexpr const char* kUserListKey = "QHP_8jvn6x6hn2glzhrry8d8v";
  static constexpr const char* kHeadImageFileName = "headImageDic.plist";
  static constexpr std::size_t kMaxRecentAccounts = 3;

  // The one instance, created on first use: an empty current user, then the
  // last user and the recent list restored.
  static User& sharedInstance();

  User(const User&) = delete;
  User& operator=(const User&) = delete;

  // Makes the record the session's account: the same uid merges into the
  // current user, another non-empty uid replaces it, no uid merges. Then the
  // current user's dictionary form goes to the keychain and fills `lastUser`.
  // Sets `isLogined`.
  void updateCurrentUser(const std::shared_ptr<CurUserModel>& user);
  // The current user's uid := absent, `isLogined` := false,
  // `isLoginAnnounced` := false; the keychain copy and the other fields stay.
  void logoutCurUser();

  // `lastUser` := a new record filled from the keychain item (empty when
  // there is none, it is damaged or it cannot be read; see lastUserReadStatus).
  void restoreTheLastUser();
  // `userList` := the records of the stored list (empty, with a log line,
  // when the stored list is damaged).
  void restoreUserList();

  // Puts a registered account at the front of the recent list (an account
  // already there moves to the front and keeps its password when the new
  // record has none), keeps at most 3, stores the list. Guests and records
  // without an account name are ignored.
  void addUserToUserList(const std::shared_ptr<CurUserModel>& user);
  // Removes the account from the recent list and stores the list; when it is
  // the current user's account, the keychain copy becomes an empty
  // dictionary. Guests and records without an account name are ignored.
  void deleteUserFromUserList(const CurUserModel& user);

  // Stores the head image of the current uid in "headImageDic.plist" of the
  // Documents directory, on the global queue.
  void restoreUserImage(platform::Bytes image);
  // Loads the current uid's head image from that file into the current user.
  void getUserImage();

  // Plain keychain and user-defaults storage of identifiers and last-user
  // information; the session store's own state goes through lastUser and
  // userList instead.
  // Writes the keychain item `vendor` with {idfvKey: identifier}.
  void writeIdentifierStrInKeyChain(const std::string& identifier, const std::string& withIDFVKey,
                                    const std::string& withVendor);
  // The value under `idfvKey` in the keychain item `vendor`.
  std::optional<platform::Value> readIdentifierStrInKeyChain(const std::string& idfvKey,
                                                             const std::string& withVendor);
  void saveLasrUserInfo(const platform::Value& info, std::string_view toUserDefaultsWithKey);
  std::optional<platform::Value> getLastUserInfoFromUserDefaultsWithKey(std::string_view key);

  // ---- accessors ----------------------------------------------------------
  bool isLogined() const { return isLogined_.load(); }
  void setIsLogined(bool value) { isLogined_.store(value); }
  bool isLogoutByUser() const { return isLogoutByUser_.load(); }
  void setIsLogoutByUser(bool value) { isLogoutByUser_.store(value); }
  // Whether the game was told of the session's login ("CONST_LOGIN"): set
  // when the login is announced, cleared by logoutCurUser. A guest logged in
  // behind the login-time binding tip is logged in but not yet announced; a
  // logout of such a session must not be announced either.
  bool isLoginAnnounced() const { return isLoginAnnounced_.load(); }
  void setIsLoginAnnounced(bool value) { isLoginAnnounced_.store(value); }

  // Always present (setting null installs a new empty record).
  std::shared_ptr<CurUserModel> currentUser() const;
  void setCurrentUser(std::shared_ptr<CurUserModel> user);
  std::shared_ptr<CurUserModel> lastUser() const;
  void setLastUser(std::shared_ptr<CurUserModel> user);
  std::shared_ptr<CurUserModel> tempUser() const;
  void setTempUser(std::shared_ptr<CurUserModel> user);
  std::vector<std::shared_ptr<CurUserModel>> userList() const;
  void setUserList(std::vector<std::shared_ptr<CurUserModel>> list);

  // What restoring the last user found in the keychain. Status::Error means
  // the item exists but could not be read: `lastUser` is empty for want of
  // data, not because nobody logged in before.
  KeyChainReadResult::Status lastUserReadStatus() const { return lastUserReadStatus_.load(); }

  // The session token the requests carry: the current user's when it has a
  // uid, else the last user's (absent when neither has one).
  std::optional<std::string> sessionAuthToken() const;
  // The same for the account-service client (installed as its session
  // provider when the store is created).
  SessionSnapshot sessionSnapshot() const;

 private:
  User();

  void storeUserList();

  mutable std::mutex mutex_;  // guards the record handles and the list
  std::shared_ptr<CurUserModel> currentUser_;
  std::shared_ptr<CurUserModel> lastUser_;
  std::shared_ptr<CurUserModel> tempUser_;
  std::vector<std::shared_ptr<CurUserModel>> userList_;
  std::atomic<bool> isLogined_{false};
  std::atomic<bool> isLogoutByUser_{false};
  std::atomic<bool> isLoginAnnounced_{false};
  std::atomic<KeyChainReadResult::Status> lastUserReadStatus_{KeyChainReadResult::Status::NotFound};
};

}  // namespace sdk
