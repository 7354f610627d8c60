// CurUserModel: the record of one account - who the player is on the account
// service, the tokens of the current session, and what the login screen needs
// to offer the account again.
//
// Records are shared objects (std::shared_ptr): the session store keeps the
// very record a login hands it. Every accessor locks the record, so a record
// may be read from another thread (the request builders read the session
// token on the caller's thread) while the main queue changes it.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace sdk {

class CurUserModel {
 public:
  // A record with `openType` 0 and everything else absent.
  CurUserModel();
  CurUserModel(const CurUserModel&) = delete;
  CurUserModel& operator=(const CurUserModel&) = delete;

  // Keys of the dictionary form.
  static constexpr const char* kOpenTypeKey = "openType";
  static constexpr const char* kUserNameKey = "user_name";
  static constexpr const char* kUserPwdKey = "user_pwd";
  static constexpr const char* kUidKey = "uid";
  static constexpr const char* kAuthTokenKey = "auth_token";
  static constexpr const char* kIsGuestKey = "isGuest";
  static constexpr const char* kHeadImageDataKey = "headImageData";
  static constexpr const char* kTokenKey = "token";

  // Fills fields from a dictionary form, each key only when present. A value
  // of a type the field cannot take is skipped; the result is then false.
  // A value that is not a dictionary changes nothing (true for absent).
  bool setValuesForPropertyWitDic(const platform::Value* dic);
  bool setValuesForPropertyWitDic(const platform::Dictionary& dic);

  // The dictionary form: "openType", "user_name", "user_pwd", "uid",
  // "auth_token", "isGuest", "headImageData"; absent fields leave their key
  // out. It does not carry `token`, `isBindEmail`, `isNewUser`, `u_stpping`
  // or `userSource`.
  platform::Dictionary getBasicDictionary() const;

  // Merges another record: `account`, `uid`, `authToken`, `pwd` when the
  // other's value is non-empty text; `token`, `isGuest`, `openType`,
  // `isBindEmail`, `headImageData` when the other has a value.
  void updateWithUserModel(const CurUserModel& other);

  // The archived form ("openType", "uid", "user_name", "pwd",
  // "headImageData"); no store uses it.
  platform::Dictionary encodeWithCoder() const;
  static std::shared_ptr<CurUserModel> initWithCoder(const platform::Dictionary& coder);

  // "Email" or "Guest", derived at the first read and then fixed: "Email"
  // when `openType` reads as 1, or `isBindEmail` is present and true.
  std::string userSource();

  // ---- accessors (absent = std::nullopt) ------------------------------------
  bool isNewUser() const;
  void setIsNewUser(bool value);
  std::optional<platform::Value> prereg() const;
  void setPrereg(std::optional<platform::Value> value);
  std::optional<std::string> authToken() const;
  void setAuthToken(std::optional<std::string> value);
  std::optional<std::string> token() const;
  void setToken(std::optional<std::string> value);
  std::optional<std::string> uid() const;
  void setUid(std::optional<std::string> value);
  // The account kind as given (a number, or the text the service sent).
  std::optional<platform::Value> openType() const;
  void setOpenType(std::optional<platform::Value> value);
  std::optional<bool> isGuest() const;
  void setIsGuest(std::optional<bool> value);
  std::optional<bool> isBindEmail() const;
  void setIsBindEmail(std::optional<bool> value);
  std::optional<platform::Bytes> headImageData() const;
  void setHeadImageData(std::optional<platform::Bytes> value);
  std::optional<std::string> account() const;
  void setAccount(std::optional<std::string> value);
  // The password in clear, as the player typed it.
  std::optional<std::string> pwd() const;
  void setPwd(std::optional<std::string> value);
  std::optional<platform::Value> u_stpping() const;
  void setU_stpping(std::optional<platform::Value> value);
  std::optional<std::string> storedUserSource() const;
  void setUserSource(std::optional<std::string> value);

  // Conveniences: the uid (account) is present and not empty.
  bool hasUid() const;
  bool hasAccount() const;
  // `isGuest` present and true.
  bool isGuestAccount() const;

 private:
  mutable std::mutex mutex_;
  bool isNewUser_ = false;
  std::optional<platform::Value> prereg_;
  std::optional<std::string> authToken_;
  std::optional<std::string> token_;
  std::optional<std::string> uid_;
  std::optional<platform::Value> openType_;
  std::optional<bool> isGuest_;
  std::optional<bool> isBindEmail_;
  std::optional<platform::Bytes> headImageData_;
  std::optional<std::string> account_;
  std::optional<std::string> pwd_;
  std::optional<platform::Value> u_stpping_;
  std::optional<std::string> userSource_;
};

}  // namespace sdk
