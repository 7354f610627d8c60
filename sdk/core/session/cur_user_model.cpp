/*
 * Keeps one account's fields behind a single mutex and moves them between the record and
 * dictionaries. setValuesForPropertyWitDic reads a reply into the fields, getBasicDictionary and
 * encodeWithCoder write them out under two different key sets, and updateWithUserModel merges
 * another record in. Every public method takes the record's own lock, so callers hold none, and
 * the anonymous-namespace helpers take no lock. userSource caches its first answer, and later
 * changes to openType or isBindEmail leave that answer as it is.
 */
#include "sdk/core/session/cur_user_model.h"

#include <utility>

namespace sdk {

namespace {

// A text field takes a string, or a number as its text.
std::optional<std::string> textOf(const platform::Value& value) {
  // Numbers count as text, so a uid sent as a number is stored as its text; bytes, dictionaries
  // and other types give nothing.
  if (value.isString() || value.isNumber()) return value.stringValue();
  return std::nullopt;
}

// Only numbers and strings are read through boolValue or integerValue here; any other type counts
// as the wrong type.
bool answersAsBool(const platform::Value& value) {
  return value.isNumber() || value.isString();
}

bool nonEmpty(const std::optional<std::string>& text) {
  return text && !text->empty();
}

// The keyed-archive reads: the value when it has the expected type.
std::optional<std::string> stringAt(const platform::Dictionary& dic, const char* key) {
  // An absent key and a wrong-typed value both give nothing, so a setter fed this result clears
  // its field.
  const platform::Value* value = dic.get(key);
  if (value == nullptr) return std::nullopt;
  return textOf(*value);
}

}  // namespace

CurUserModel::CurUserModel() : openType_(platform::Value(0)) {}

bool CurUserModel::setValuesForPropertyWitDic(const platform::Value* dic) {
  // No value at all counts as success; a value that is not a dictionary changes nothing and
  // reports false.
  if (dic == nullptr) return true;
  const platform::Dictionary* entries = dic->asDictionary();
  if (entries == nullptr) return false;
  return setValuesForPropertyWitDic(*entries);
}

bool CurUserModel::setValuesForPropertyWitDic(const platform::Dictionary& dic) {
  std::lock_guard lock(mutex_);
  // Fields are written as their keys are read, so a wrong-typed value only clears this flag: the
  // other keys still take effect and nothing is rolled back.
  bool allTaken = true;
  auto text = [&](const char* key, std::optional<std::string>& field) {
    const platform::Value* value = dic.get(key);
    if (value == nullptr) return;
    if (auto taken = textOf(*value)) {
      field = std::move(taken);
    } else {
      allTaken = false;
    }
  };

  if (const platform::Value* value = dic.get(kIsGuestKey)) {
    if (answersAsBool(*value)) {
      isGuest_ = value->boolValue();
    } else {
      allTaken = false;
    }
  }
  if (const platform::Value* value = dic.get(kOpenTypeKey)) {
    if (answersAsBool(*value)) {
      // openType is kept as the integer that integerValue reads, so a reply given as text is
      // stored as a number.
      openType_ = platform::Value(value->integerValue());
    } else {
      allTaken = false;
    }
  }
  text(kAuthTokenKey, authToken_);
  text(kUidKey, uid_);
  // user_name and user_pwd land in account_ and pwd_, while the archived form uses "pwd" for the
  // password.
  text(kUserNameKey, account_);
  text(kUserPwdKey, pwd_);
  text(kTokenKey, token_);
  if (const platform::Value* value = dic.get(kHeadImageDataKey)) {
    if (const platform::Bytes* bytes = value->asBytes()) {
      headImageData_ = *bytes;
    } else {
      allTaken = false;
    }
  }
  return allTaken;
}

platform::Dictionary CurUserModel::getBasicDictionary() const {
  std::lock_guard lock(mutex_);
  platform::Dictionary dic;
  // Text set through setOpenType is written out as its integer, and any other stored value goes
  // out unchanged.
  if (openType_) {
    dic.set(kOpenTypeKey,
            openType_->isString() ? platform::Value(openType_->integerValue()) : *openType_);
  }
  if (account_) dic.set(kUserNameKey, *account_);
  if (pwd_) dic.set(kUserPwdKey, *pwd_);
  if (uid_) dic.set(kUidKey, *uid_);
  if (authToken_) dic.set(kAuthTokenKey, *authToken_);
  if (isGuest_) dic.set(kIsGuestKey, *isGuest_);
  if (headImageData_) dic.set(kHeadImageDataKey, *headImageData_);
  return dic;
}

void CurUserModel::updateWithUserModel(const CurUserModel& other) {
  // Merging a record into itself must return before the lock, because std::mutex cannot be taken
  // twice; scoped_lock takes both locks without deadlock when two threads merge two records into
  // each other.
  if (&other == this) return;
  std::scoped_lock lock(mutex_, other.mutex_);
  if (nonEmpty(other.account_)) account_ = other.account_;
  if (nonEmpty(other.uid_)) uid_ = other.uid_;
  if (nonEmpty(other.authToken_)) authToken_ = other.authToken_;
  if (nonEmpty(other.pwd_)) pwd_ = other.pwd_;
  // From here, a present value wins even when it is empty or false, unlike the four text fields
  // above.
  if (other.token_) token_ = other.token_;
  if (other.isGuest_) isGuest_ = other.isGuest_;
  if (other.openType_) openType_ = other.openType_;
  if (other.isBindEmail_) isBindEmail_ = other.isBindEmail_;
  if (other.headImageData_) headImageData_ = other.headImageData_;
}

platform::Dictionary CurUserModel::encodeWithCoder() const {
  std::lock_guard lock(mutex_);
  platform::Dictionary coder;
  if (openType_) coder.set("openType", *openType_);
  if (uid_) coder.set("uid", *uid_);
  if (account_) coder.set("user_name", *account_);
  if (pwd_) coder.set("pwd", *pwd_);
  if (headImageData_) coder.set("headImageData", *headImageData_);
  return coder;
}

// An openType that is not a number leaves the constructor's 0 in place.
std::shared_ptr<CurUserModel> CurUserModel::initWithCoder(const platform::Dictionary& coder) {
  auto record = std::make_shared<CurUserModel>();
  if (const platform::Value* openType = coder.get("openType"); openType && openType->isNumber()) {
    record->setOpenType(*openType);
  }
  // A missing or wrong-typed entry sets the field to nothing, which on a fresh record is where it
  // already was.
  record->setUid(stringAt(coder, "uid"));
  record->setAccount(stringAt(coder, "user_name"));
  record->setPwd(stringAt(coder, "pwd"));
  if (const platform::Value* image = coder.get("headImageData"); image && image->isBytes()) {
    record->setHeadImageData(*image->asBytes());
  }
  return record;
}

std::string CurUserModel::userSource() {
  std::lock_guard lock(mutex_);
  // Example: openType 1 gives "Email"; openType 0 with isBindEmail absent gives "Guest", and that
  // answer stays even if openType becomes 1 later. A cached empty string counts as absent and is
  // derived again.
  if (nonEmpty(userSource_)) return *userSource_;
  const bool email = (openType_ && answersAsBool(*openType_) && openType_->integerValue() == 1) ||
                     (isBindEmail_ && *isBindEmail_);
  userSource_ = email ? "Email" : "Guest";
  return *userSource_;
}

bool CurUserModel::hasUid() const {
  std::lock_guard lock(mutex_);
  return nonEmpty(uid_);
}

bool CurUserModel::hasAccount() const {
  std::lock_guard lock(mutex_);
  return nonEmpty(account_);
}

bool CurUserModel::isGuestAccount() const {
  std::lock_guard lock(mutex_);
  return isGuest_.value_or(false);
}

// ---- accessors ---------------------------------------------------------------

#define SDK_RECORD_ACCESSORS(Type, getter, setter, field) \
  Type CurUserModel::getter() const {                     \
    std::lock_guard lock(mutex_);                         \
    return field;                                         \
  }                                                       \
  void CurUserModel::setter(Type value) {                 \
    std::lock_guard lock(mutex_);                         \
    field = std::move(value);                             \
  }

// Each getter returns a copy made under the lock, so later setters cannot change what the caller
// holds; each setter moves its argument in under the same lock.
SDK_RECORD_ACCESSORS(bool, isNewUser, setIsNewUser, isNewUser_)
SDK_RECORD_ACCESSORS(std::optional<platform::Value>, prereg, setPrereg, prereg_)
SDK_RECORD_ACCESSORS(std::optional<std::string>, authToken, setAuthToken, authToken_)
SDK_RECORD_ACCESSORS(std::optional<std::string>, token, setToken, token_)
SDK_RECORD_ACCESSORS(std::optional<std::string>, uid, setUid, uid_)
SDK_RECORD_ACCESSORS(std::optional<platform::Value>, openType, setOpenType, openType_)
SDK_RECORD_ACCESSORS(std::optional<bool>, isGuest, setIsGuest, isGuest_)
SDK_RECORD_ACCESSORS(std::optional<bool>, isBindEmail, setIsBindEmail, isBindEmail_)
SDK_RECORD_ACCESSORS(std::optional<platform::Bytes>, headImageData, setHeadImageData,
                     headImageData_)
SDK_RECORD_ACCESSORS(std::optional<std::string>, account, setAccount, account_)
SDK_RECORD_ACCESSORS(std::optional<std::string>, pwd, setPwd, pwd_)
SDK_RECORD_ACCESSORS(std::optional<platform::Value>, u_stpping, setU_stpping, u_stpping_)
SDK_RECORD_ACCESSORS(std::optional<std::string>, storedUserSource, setUserSource, userSource_)

#undef SDK_RECORD_ACCESSORS

}  // namespace sdk
