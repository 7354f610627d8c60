/*
 * Fills a CurUserModel from the dictionary payload of a login or binding reply, and sends the
 * registration events for a new account. fill picks the account data with accountDataOf, then runs
 * the ReplyFill steps in a fixed order: bindInfo, authToken, stopping, accountFields. The first
 * step that meets a value of the wrong type ends the fill with a logged FillStop, and whatever the
 * earlier steps set stays set. Only a login fill that gets through every step reads "isNewUser",
 * and only then can it trigger sendFirstRegistrationEvents.
 */
#include "sdk/core/session/user_model_handle.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/log.h"
#include "platform/services/adjust.h"
#include "platform/services/apps_flyer.h"
#include "platform/services/facebook.h"
#include "platform/services/firebase.h"
#include "sdk/core/session/data_tool.h"
#include "sdk/core/session/orvels_device.h"

namespace sdk {

namespace {

// Names a value's type for the stop messages. Integer and Real both read as "number".
const char* typeName(const platform::Value& value) {
  switch (value.type()) {
    case platform::Value::Type::Null:
      return "null";
    case platform::Value::Type::Bool:
      return "boolean";
    case platform::Value::Type::Integer:
    case platform::Value::Type::Real:
      return "number";
    case platform::Value::Type::String:
      return "string";
    case platform::Value::Type::Bytes:
      return "data";
    case platform::Value::Type::Date:
      return "date";
    case platform::Value::Type::Array:
      return "array";
    case platform::Value::Type::Dictionary:
      return "dictionary";
  }
  // Reached only for a type value outside the listed cases.
  return "value";
}

// Why the fill stopped: the field and the type it had. Never the value, which
// may be a session token.
struct FillStop {
  std::string description;
};

// For example, a dictionary under "uid" gives: unexpected type for "uid": dictionary where text
// was expected.
FillStop wrongType(const char* field, const platform::Value& value, const char* expected) {
  return FillStop{std::string("unexpected type for \"") + field + "\": " + typeName(value) +
                  " where " + expected + " was expected"};
}

// Every field the fill takes must pass this check. Arrays, dictionaries, booleans, dates and data
// are all refused.
bool isScalar(const platform::Value& value) {
  return value.isNumber() || value.isString();
}

// A JSON null stands for an absent value: the fill skips it and goes on.
const platform::Value* present(const platform::Value* value) {
  return value == nullptr || value->isNull() ? nullptr : value;
}

const platform::Value* presentEntry(const platform::Value& container, std::string_view key) {
  return present(container.get(key));
}

const platform::Value* presentEntry(const platform::Dictionary& container, std::string_view key) {
  return present(container.get(key));
}

// "has no entries": absent, null, or an empty dictionary or array.
bool hasNoEntries(const platform::Value* value) {
  if (value == nullptr || value->isNull()) return true;
  if (const platform::Dictionary* dic = value->asDictionary()) return dic->empty();
  if (const platform::Array* array = value->asArray()) return array->empty();
  // Any other present value, such as a string or a number, counts as having entries, so
  // accountDataOf keeps it and leaves the type check to fill or bindInfo.
  return false;
}

// One fill, step by step. Each step returns a FillStop when a value has a type
// the record cannot take.
class ReplyFill {
 public:
  // Holds references only. The payload and the account data must outlive the steps, which holds
  // because fill uses them within one call.
  ReplyFill(CurUserModel& user, const platform::Dictionary& payload, const platform::Value& account)
      : user_(user), payload_(payload), account_(account) {}

  // Runs first. Its dictionary check on the account data is the only one, so a binding reply whose
  // account data is not a dictionary stops here.
  std::optional<FillStop> bindInfo() {
    const platform::Dictionary* account = account_.asDictionary();
    if (account == nullptr) return wrongType("user data", account_, "a dictionary");
    const platform::Value* info = presentEntry(*account, "bindInfo");
    if (info == nullptr) return std::nullopt;
    if (!info->isDictionary()) return wrongType("bindInfo", *info, "a dictionary");
    // "bem" is looked up first. `key` follows the name that was found, so a stop message names the
    // field that was actually read.
    const char* key = "bem";
    const platform::Value* email = presentEntry(*info, key);
    if (email == nullptr) {
      key = "bindEmail";
      email = presentEntry(*info, key);
    }
    if (email == nullptr) return std::nullopt;
    if (!email->isDictionary()) return wrongType(key, *email, "a dictionary");
    if (const platform::Value* isBind = presentEntry(*email, "isBind")) {
      if (!isScalar(*isBind)) return wrongType("isBind", *isBind, "a number or text");
      user_.setIsBindEmail(isBind->boolValue());
    }
    return std::nullopt;
  }

  std::optional<FillStop> authToken() {
    // Both keys are read in order, and when both are present the second overwrites the first. A
    // wrong type under "auth_token" stops the fill before "authToken" is read.
    for (const char* key : {"auth_token", "authToken"}) {
      const platform::Value* token = presentEntry(payload_, key);
      if (token == nullptr) continue;
      if (!isScalar(*token)) return wrongType(key, *token, "text");
      user_.setAuthToken(token->stringValue());
    }
    return std::nullopt;
  }

  std::optional<FillStop> stopping() {
    const platform::Value* value = presentEntry(payload_, "u_stpping");
    if (value == nullptr) return std::nullopt;
    if (!isScalar(*value)) return wrongType("u_stpping", *value, "a number");
    // The Value itself is handed over, number or text as it came.
    user_.setU_stpping(*value);
    return std::nullopt;
  }

  std::optional<FillStop> accountFields() {
    // bindInfo has already returned a stop when the account data is not a dictionary, so this line
    // is only reached with one.
    const platform::Dictionary& account = *account_.asDictionary();
    if (const platform::Value* value = presentEntry(account, "openType")) {
      if (!isScalar(*value)) return wrongType("openType", *value, "a number");
      user_.setOpenType(*value);
    }
    if (const platform::Value* value = presentEntry(account, "isGuest")) {
      if (!isScalar(*value)) return wrongType("isGuest", *value, "a number");
      user_.setIsGuest(value->boolValue());
    }
    // Checked in this order. A wrong type under "username" stops the fill after uid is set but
    // before token is read.
    for (const char* key : {"uid", "username", "token"}) {
      const platform::Value* value = presentEntry(account, key);
      if (value == nullptr) continue;
      if (!isScalar(*value)) return wrongType(key, *value, "text");
      const std::string tag(key);
      if (tag == "uid") user_.setUid(value->stringValue());
      if (tag == "username") user_.setAccount(value->stringValue());
      if (tag == "token") user_.setToken(value->stringValue());
    }
    return std::nullopt;
  }

  // True when the reply marks a new account.
  bool newUser() {
    // Absent or null leaves isNewUser untouched and returns false. A present value that is not
    // scalar sets isNewUser to false.
    const platform::Value* value = presentEntry(account_, "isNewUser");
    if (value == nullptr) return false;
    const bool isNew = isScalar(*value) && value->boolValue();
    user_.setIsNewUser(isNew);
    return isNew;
  }

 private:
  CurUserModel& user_;
  const platform::Dictionary& payload_;
  const platform::Value& account_;
};

// Adds the pair when the value is present.
void setPresent(platform::Dictionary& values, const char* key,
                const std::optional<std::string>& value) {
  if (value) values.set(key, *value);
}

}  // namespace

UserModelHandle& UserModelHandle::sharedInstance() {
  // Built once on first use and never destroyed.
  static UserModelHandle* const instance = new UserModelHandle();  // lives for the process
  return *instance;
}

bool UserModelHandle::setPropertiesWithUser(CurUserModel& user,
                                            const platform::Value* withLoginReuslt) {
  // The flag makes fill reject non-dictionary account data silently and enables the new-account
  // check.
  return fill(user, withLoginReuslt, true);
}

bool UserModelHandle::setPropertiesWithUserForBind(CurUserModel& user,
                                                   const platform::Value* withBindReuslt) {
  return fill(user, withBindReuslt, false);
}

namespace {

// The account data of a reply payload: "user_data", or "userData" when that
// has no entries. Null when there is none.
const platform::Value* accountDataOf(const platform::Dictionary& reply) {
  // Read without `present`, so a null "user_data" falls back like an absent or empty one. For
  // example, "user_data": {} with a filled "userData" picks "userData".
  const platform::Value* account = reply.get("user_data");
  if (hasNoEntries(account)) account = presentEntry(reply, "userData");
  return account;
}

bool isNonEmptyScalar(const platform::Value* value) {
  // A value whose stringValue is absent counts as empty.
  return value != nullptr && isScalar(*value) && !value->stringValue().value_or("").empty();
}

}  // namespace

bool UserModelHandle::namesAnAccount(const platform::Value* withLoginReuslt) {
  const platform::Dictionary* reply = withLoginReuslt ? withLoginReuslt->asDictionary() : nullptr;
  const platform::Value* account = reply ? accountDataOf(*reply) : nullptr;
  if (account == nullptr || !account->isDictionary()) return false;
  // For example, {"user_data": {"uid": "7", "token": ""}} fails on the empty token.
  return isNonEmptyScalar(account->get("uid")) && isNonEmptyScalar(account->get("token"));
}

bool UserModelHandle::holdsAnAccount(const CurUserModel& user) {
  return !user.uid().value_or("").empty() && !user.token().value_or("").empty();
}

bool UserModelHandle::fill(CurUserModel& user, const platform::Value* payload, bool fromLogin) {
  const platform::Dictionary* reply = payload ? payload->asDictionary() : nullptr;
  // A missing or non-dictionary payload sets nothing and still counts as success.
  if (reply == nullptr) return true;

  const platform::Value* account = accountDataOf(*reply);
  if (account == nullptr) return true;
  // For a login, non-dictionary account data sets nothing and returns true. A binding fill goes
  // on, and bindInfo stops it with a logged false.
  if (fromLogin && !account->isDictionary()) return true;

  ReplyFill steps(user, *reply, *account);
  std::optional<FillStop> stop = steps.bindInfo();
  if (!stop) stop = steps.authToken();
  if (!stop) stop = steps.stopping();
  if (!stop) stop = steps.accountFields();
  // The log line holds the field name and type only, never the value.
  if (stop) {
    platform::logLine(stop->description);
    return false;
  }
  // Runs only after every step passed. This is where isNewUser is recorded.
  if (fromLogin && steps.newUser()) sendFirstRegistrationEvents(user);
  return true;
}

void UserModelHandle::sendFirstRegistrationEvents(CurUserModel& user) {
  const std::optional<std::string> uid = user.uid();
  const std::optional<std::string> account = user.account();
  // The source is read once and used as the registration method for every service.
  const std::string source = user.userSource();

  // AppsFlyer: the pairs end at the first absent value.
  platform::logLine("AF调用注册事件: af_complete_registration");
  platform::Dictionary registration;
  // If uid is present but account is absent, only the user-id pair is sent, and the method pair is
  // dropped as well.
  if (uid) {
    registration.set("af_customer_user_id", *uid);
    if (account) {
      registration.set("af_customer_username", *account);
      registration.set("af_registration_method", source);
    }
  }
  platform::services::AppsFlyerLib::shared().logEvent("af_complete_registration", registration);

  platform::Dictionary facebook;
  // Method and currency are always set. Content and content id appear only when present.
  facebook.set("fb_registration_method", source);
  facebook.set("fb_currency", OrvelsDevice::sharedInstance().currencyCode());
  setPresent(facebook, "fb_content", account);
  setPresent(facebook, "fb_content_id", uid);
  platform::services::FacebookAppEvents::logEvent("fb_mobile_complete_registration", facebook);

  const std::string adjustToken = DataTool::sharedInstance().adjRegister();
  // With an empty registration token, no Adjust event is sent at all.
  if (!adjustToken.empty()) {
    platform::services::AdjustEvent event(adjustToken);
    if (uid) event.addCallbackParameter("uid", *uid);
    platform::services::Adjust::trackEvent(event);
  }

  platform::Dictionary signUp;
  setPresent(signUp, "content", uid);
  setPresent(signUp, "character", account);
  // Unlike AppsFlyer, the method is sent even when uid and account are both absent.
  signUp.set("method", source);
  platform::services::FirebaseAnalytics::logEvent("sign_up", signUp);
}

}  // namespace sdk
