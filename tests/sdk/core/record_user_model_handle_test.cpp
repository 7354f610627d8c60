// Filling an account record from a login or binding reply payload.
#include <gtest/gtest.h>

#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/services/call_log.h"
#include "sdk/core/session/data_tool.h"
#include "sdk/core/session/orvels_device.h"
#include "sdk/core/session/user_model_handle.h"

namespace {

using platform::Array;
using platform::Dictionary;
using platform::Value;
using sdk::CurUserModel;
using sdk::UserModelHandle;

// Wraps a dictionary as the reply payload given to the fill.
Value payload(Dictionary entries) {
  return Value(std::move(entries));
}

// What one fill is expected to leave in a new record (absent = nullopt).
struct Expect {
  std::optional<std::string> uid{};
  std::optional<std::string> account{};
  std::optional<std::string> authToken{};
  std::optional<bool> isBindEmail{};
  std::optional<bool> isGuest{};
  std::optional<std::string> token{};
  // A new record starts with openType 0, so that is the default expectation instead of nullopt.
  std::optional<Value> openType = Value(0);
  std::optional<Value> u_stpping{};
  // The expected return value of the fill; it is false when a wrong-typed field stopped the fill.
  bool filledCompletely = true;
};

struct FillCase {
  const char* name;
  Value reply;
  Expect expect;
};

// The account dictionary most cases reuse; isGuest 0 fills as false, and openType 1 is kept as
// given.
const Dictionary kAccount{{"openType", Value(1)},
                          {"isGuest", Value(0)},
                          {"uid", Value("u1")},
                          {"username", Value("ann@example.com")},
                          {"token", Value("login-t")}};

// Copies base and sets each extra entry, replacing any key already there.
Dictionary with(Dictionary base, std::initializer_list<Dictionary::Entry> more) {
  for (const auto& [key, value] : more) base.set(key, value);
  return base;
}

// Compares every tracked field, so each case also proves which fields stayed absent.
void check(const FillCase& c, const CurUserModel& record, bool filled) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(filled, c.expect.filledCompletely);
  EXPECT_EQ(record.uid(), c.expect.uid);
  EXPECT_EQ(record.account(), c.expect.account);
  EXPECT_EQ(record.authToken(), c.expect.authToken);
  EXPECT_EQ(record.isBindEmail(), c.expect.isBindEmail);
  EXPECT_EQ(record.isGuest(), c.expect.isGuest);
  EXPECT_EQ(record.token(), c.expect.token);
  EXPECT_EQ(record.openType(), c.expect.openType);
  EXPECT_EQ(record.u_stpping(), c.expect.u_stpping);
}

TEST(RecordUserModelHandle, LoginFillTable) {
  // In order: uid, account, no auth token, no bind flag, isGuest false, token and openType 1;
  // u_stpping stays absent.
  const Expect full{"u1",  "ann@example.com", std::nullopt, std::nullopt,
                    false, "login-t",         Value(1)};
  Expect fullWithToken = full;
  fullWithToken.authToken = "camel-token";

  // user_data is used when it is a non-empty dictionary, otherwise userData. authToken is
  // preferred over auth_token, and bem over bindEmail. The wrong-type cases show the fill order:
  // bindInfo, auth_token, authToken, u_stpping, openType, isGuest, uid, username, token.
  const FillCase cases[] = {
      {"user_data only", payload({{"user_data", Value(kAccount)}}), full},
      {"userData when user_data is absent", payload({{"userData", Value(kAccount)}}), full},
      {"userData when user_data is empty",
       payload({{"user_data", Value(Dictionary{})}, {"userData", Value(kAccount)}}), full},
      {"user_data wins when it has entries",
       payload({{"user_data", Value(kAccount)},
                {"userData", Value(Dictionary{{"uid", Value("other")}})}}),
       full},
      {"authToken wins over auth_token",
       payload({{"user_data", Value(kAccount)},
                {"auth_token", Value("snake-token")},
                {"authToken", Value("camel-token")}}),
       fullWithToken},
      {"auth_token alone",
       payload({{"user_data", Value(kAccount)}, {"auth_token", Value("snake-token")}}),
       [&] {
         // auth_token is used when authToken is absent.
         Expect e = full;
         e.authToken = "snake-token";
         return e;
       }()},
      {"u_stpping from the payload",
       payload({{"user_data", Value(kAccount)}, {"u_stpping", Value(1)}}),
       [&] {
         // u_stpping is read from the payload itself, not from the account dictionary.
         Expect e = full;
         e.u_stpping = Value(1);
         return e;
       }()},
      {"bem is taken before bindEmail",
       payload({{"user_data",
                 Value(with(kAccount,
                            {{"bindInfo", Value(Dictionary{
                                              {"bem", Value(Dictionary{{"isBind", Value(false)}})},
                                              {"bindEmail",
                                               Value(Dictionary{{"isBind", Value(true)}})}})}}))}}),
       [&] {
         // bem's false wins although bindEmail says true.
         Expect e = full;
         e.isBindEmail = false;
         return e;
       }()},
      {"bindEmail when bem is absent",
       payload({{"user_data",
                 Value(with(kAccount,
                            {{"bindInfo",
                              Value(Dictionary{
                                  {"bindEmail", Value(Dictionary{{"isBind", Value("1")}})}})}}))}}),
       [&] {
         // The text "1" reads as bound.
         Expect e = full;
         e.isBindEmail = true;
         return e;
       }()},
      {"no user dictionary: nothing set",
       payload({{"auth_token", Value("t")}, {"user_data", Value("text")}}), Expect{}},
      {"no account data at all", payload({{"authToken", Value("t")}}), Expect{}},
      {"payload not a dictionary", Value(Array{}), Expect{}},
      // A wrong type stops the fill at that field; earlier fields stay.
      {"bindInfo not a dictionary stops before everything",
       payload({{"user_data", Value(with(kAccount, {{"bindInfo", Value(Array{Value(1)})}}))},
                {"authToken", Value("t")}}),
       Expect{.filledCompletely = false}},
      {"isBind of the wrong type stops before the token",
       payload({{"user_data",
                 Value(with(kAccount,
                            {{"bindInfo",
                              Value(Dictionary{
                                  {"bem", Value(Dictionary{{"isBind", Value(Array{})}})}})}}))},
                {"authToken", Value("t")}}),
       Expect{.filledCompletely = false}},
      {"a token of the wrong type stops after bindInfo",
       payload({{"user_data",
                 Value(with(
                     kAccount,
                     {{"bindInfo",
                       Value(Dictionary{{"bem", Value(Dictionary{{"isBind", Value(true)}})}})}}))},
                {"authToken", Value(Dictionary{})}}),
       Expect{.isBindEmail = true, .filledCompletely = false}},
      {"auth_token kept when authToken has the wrong type",
       payload({{"user_data", Value(kAccount)},
                {"auth_token", Value("snake-token")},
                {"authToken", Value(Array{})}}),
       Expect{.authToken = "snake-token", .filledCompletely = false}},
      {"uid of the wrong type keeps openType and isGuest",
       payload({{"user_data", Value(with(kAccount, {{"uid", Value(Array{})}}))},
                {"authToken", Value("t")}}),
       Expect{.authToken = "t", .isGuest = false, .openType = Value(1), .filledCompletely = false}},
      {"username of the wrong type keeps the uid",
       payload({{"user_data", Value(with(kAccount, {{"username", Value(Dictionary{})}}))}}),
       Expect{.uid = "u1", .isGuest = false, .openType = Value(1), .filledCompletely = false}},
  };

  // A new record for each case, so only what this one fill set is visible.
  for (const FillCase& c : cases) {
    CurUserModel record;
    const bool filled = UserModelHandle::sharedInstance().setPropertiesWithUser(record, &c.reply);
    check(c, record, filled);
  }
}

// A JSON null is an absent value: the fill skips that field and fills every
// field after it, as the service's replies are parsed from JSON text.
TEST(RecordUserModelHandle, NullIsSkippedAndTheFillGoesOn) {
  // The account fields as JSON text without braces, so that extra fields can be put in front of
  // them.
  const std::string account =
      R"("openType": 1, "isGuest": 0, "uid": "u1", "username": "ann@example.com",)"
      R"( "token": "login-t")";
  // Builds the reply from the account with its extras plus a camel-case authToken, then parses it.
  // A parse failure is reported and yields a default Value.
  const auto reply = [&](const std::string& accountExtra, const std::string& payloadExtra) {
    const std::string text = R"({"user_data": {)" + accountExtra + account + "}" + payloadExtra +
                             R"(, "authToken": "camel-token"})";
    auto parsed = platform::json::parse(platform::toBytes(text));
    EXPECT_TRUE(parsed.value) << text;
    return parsed.value.value_or(Value());
  };
  // The same as the login table's full record, but with the camel-case auth token that every
  // parsed reply carries.
  Expect full{"u1", "ann@example.com", "camel-token", std::nullopt, false, "login-t", Value(1)};
  // Copies full and applies one change to the copy.
  const auto except = [&](auto change) {
    Expect e = full;
    change(e);
    return e;
  };

  // A JSON null counts as absent: a null auth_token does not displace authToken, a null bem lets
  // bindEmail answer, and the fill still reports success in every case.
  const FillCase cases[] = {
      {"no null", reply("", ""), full},
      {"auth_token null beside a valid authToken", reply("", R"(, "auth_token": null)"), full},
      {"u_stpping null", reply("", R"(, "u_stpping": null)"), full},
      {"bindInfo null", reply(R"("bindInfo": null, )", ""), full},
      {"bem null falls back to bindEmail",
       reply(R"("bindInfo": {"bem": null, "bindEmail": {"isBind": 1}}, )", ""),
       except([](Expect& e) { e.isBindEmail = true; })},
      {"isBind null", reply(R"("bindInfo": {"bem": {"isBind": null}}, )", ""), full},
      {"isNewUser null", reply(R"("isNewUser": null, )", ""), full},
  };
  for (const FillCase& c : cases) {
    CurUserModel record;
    const bool filled = UserModelHandle::sharedInstance().setPropertiesWithUser(record, &c.reply);
    check(c, record, filled);
  }

  // Each account field set to null in turn: that field stays absent, every
  // other field is filled.
  struct FieldCase {
    // Turns full into the expected record when only this field is null; openType falls back to the
    // new record's 0.
    const char* field;
    void (*absent)(Expect&);
  };
  const FieldCase fields[] = {
      {"openType", [](Expect& e) { e.openType = Value(0); }},
      {"isGuest", [](Expect& e) { e.isGuest = std::nullopt; }},
      {"uid", [](Expect& e) { e.uid = std::nullopt; }},
      {"username", [](Expect& e) { e.account = std::nullopt; }},
      {"token", [](Expect& e) { e.token = std::nullopt; }},
  };
  for (const FieldCase& f : fields) {
    // Copies user_data from a parsed reply, then sets one field to JSON null.
    Dictionary user = *reply("", "").get("user_data")->asDictionary();
    user.set(f.field, Value());
    const FillCase c{f.field, payload({{"user_data", Value(user)}, {"authToken", "camel-token"}}),
                     except(f.absent)};
    CurUserModel record;
    const bool filled = UserModelHandle::sharedInstance().setPropertiesWithUser(record, &c.reply);
    check(c, record, filled);
  }

  // A null user_data falls back to userData; the binding fill takes nulls alike.
  const Value fallback =
      payload({{"user_data", Value()}, {"userData", Value(kAccount)}, {"auth_token", Value()}});
  CurUserModel record;
  EXPECT_TRUE(UserModelHandle::sharedInstance().setPropertiesWithUser(record, &fallback));
  EXPECT_EQ(record.uid(), "u1");
  CurUserModel bound;
  // In the binding fill, a null userData gives no account fields, yet the fill still returns true.
  const Value bindReply = payload({{"userData", Value()}, {"authToken", "t"}});
  EXPECT_TRUE(UserModelHandle::sharedInstance().setPropertiesWithUserForBind(bound, &bindReply));
  EXPECT_FALSE(bound.uid());
}

TEST(RecordUserModelHandle, WrongTypeIsLoggedWithoutTheValue) {
  platform::LogCapture log;
  CurUserModel record;
  // The secret appears both as a valid auth_token and inside the wrong-typed u_stpping array.
  const Value reply = payload({{"user_data", Value(kAccount)},
                               {"auth_token", Value("secret-token-value")},
                               {"u_stpping", Value(Array{Value("secret-token-value")})}});
  EXPECT_FALSE(UserModelHandle::sharedInstance().setPropertiesWithUser(record, &reply));
  // The log names the failing field but not its value.
  EXPECT_TRUE(log.contains("u_stpping"));
  EXPECT_FALSE(log.contains("secret-token-value"));
  // Auth tokens are filled before u_stpping, so the token is kept even though the fill failed.
  EXPECT_EQ(record.authToken(), "secret-token-value");
  EXPECT_FALSE(record.uid());  // the account fields come after u_stpping
}

TEST(RecordUserModelHandle, AbsentPayloadLeavesTheRecordAlone) {
  CurUserModel record;
  record.setUid("kept");
  // A null payload pointer returns true and leaves the existing uid as it was.
  EXPECT_TRUE(UserModelHandle::sharedInstance().setPropertiesWithUser(record, nullptr));
  EXPECT_EQ(record.uid(), "kept");
}

struct NewUserCase {
  const char* name;
  std::optional<Value> isNewUser;
  bool before;
  bool expected;
};

TEST(RecordUserModelHandle, IsNewUserTable) {
  // Absent and null keep the previous value. A number, boolean or text is read for its truth, and
  // an array or dictionary reads as NO.
  const NewUserCase cases[] = {
      {"absent keeps the old value (NO)", std::nullopt, false, false},
      {"absent keeps the old value (YES)", std::nullopt, true, true},
      {"number 0", Value(0), true, false},
      {"boolean false", Value(false), true, false},
      {"text \"0\"", Value("0"), true, false},
      {"array is NO", Value(Array{Value(1)}), true, false},
      {"dictionary is NO", Value(Dictionary{}), true, false},
      {"null keeps the old value (YES)", Value(), true, true},
  };
  for (const NewUserCase& c : cases) {
    Dictionary account = kAccount;
    // Only a present value is added to the account.
    if (c.isNewUser) account.set("isNewUser", *c.isNewUser);
    const Value reply = payload({{"user_data", Value(account)}});
    CurUserModel record;
    record.setIsNewUser(c.before);
    UserModelHandle::sharedInstance().setPropertiesWithUser(record, &reply);
    EXPECT_EQ(record.isNewUser(), c.expected) << c.name;
  }
}

using platform::services::CallLog;

// kAccount with the given isNewUser value added.
Value newAccountReply(const Value& isNewUser) {
  Dictionary account = kAccount;
  account.set("isNewUser", isNewUser);
  return payload({{"user_data", Value(account)}});
}

TEST(RecordUserModelHandle, NewAccountSendsTheRegistrationEventsInOrder) {
  // The Adjust event token and the currency feed the registration events checked below.
  sdk::DataTool::sharedInstance().setAdjRegister("reg-token");
  sdk::OrvelsDevice::sharedInstance().setCurrencyCode("EUR");
  // Clears earlier calls so that names() lists only this fill's events.
  CallLog::shared().clear();
  CurUserModel record;
  const Value reply = newAccountReply(Value("1"));  // text "1" answers as true
  UserModelHandle::sharedInstance().setPropertiesWithUser(record, &reply);
  EXPECT_TRUE(record.isNewUser());

  // A new account sends four events in this order. Each carries uid u1, the account name and
  // "Email" as method, matching openType 1.
  EXPECT_EQ(CallLog::shared().names(),
            (std::vector<std::string>{"AppsFlyer.logEvent", "Facebook.logEvent",
                                      "Adjust.trackEvent", "Firebase.logEvent"}));
  EXPECT_EQ(CallLog::shared().last("AppsFlyer", "logEvent")->args,
            Value(Dictionary{
                {"name", Value("af_complete_registration")},
                {"values", Value(Dictionary{{"af_customer_user_id", Value("u1")},
                                            {"af_customer_username", Value("ann@example.com")},
                                            {"af_registration_method", Value("Email")}})}}));
  EXPECT_EQ(
      CallLog::shared().last("Facebook", "logEvent")->args,
      Value(Dictionary{{"name", Value("fb_mobile_complete_registration")},
                       {"parameters", Value(Dictionary{{"fb_registration_method", Value("Email")},
                                                       {"fb_currency", Value("EUR")},
                                                       {"fb_content", Value("ann@example.com")},
                                                       {"fb_content_id", Value("u1")}})}}));
  const auto adjust = CallLog::shared().last("Adjust", "trackEvent");
  // The Adjust event uses the token from setAdjRegister and sends only uid as a callback
  // parameter.
  EXPECT_EQ(*adjust->args.get("eventToken"), Value("reg-token"));
  EXPECT_EQ(*adjust->args.get("callbackParameters"), Value(Dictionary{{"uid", Value("u1")}}));
  EXPECT_EQ(
      CallLog::shared().last("Firebase", "logEvent")->args,
      Value(Dictionary{{"name", Value("sign_up")},
                       {"parameters", Value(Dictionary{{"content", Value("u1")},
                                                       {"character", Value("ann@example.com")},
                                                       {"method", Value("Email")}})}}));
}

TEST(RecordUserModelHandle, RegistrationEventsWithoutAdjustTokenOrAccountName) {
  CallLog::shared().clear();
  // An account with only uid, isGuest 1 and isNewUser true; no account name reaches the events.
  Dictionary account{{"uid", Value("g1")}, {"isGuest", Value(1)}, {"isNewUser", Value(true)}};
  const Value reply = payload({{"user_data", Value(account)}});
  CurUserModel record;
  UserModelHandle::sharedInstance().setPropertiesWithUser(record, &reply);
  EXPECT_EQ(
      CallLog::shared().names(),
      (std::vector<std::string>{"AppsFlyer.logEvent", "Facebook.logEvent", "Firebase.logEvent"}));
  // The AppsFlyer pairs end at the first absent value.
  EXPECT_EQ(*CallLog::shared().last("AppsFlyer", "logEvent")->args.get("values"),
            Value(Dictionary{{"af_customer_user_id", Value("g1")}}));
}

TEST(RecordUserModelHandle, NoRegistrationEventsForAnExistingAccount) {
  sdk::DataTool::sharedInstance().setAdjRegister("reg-token");
  CallLog::shared().clear();
  // Both false and an array read as not new, so neither fill sends events.
  for (const Value& flag : {Value(false), Value(Array{Value(1)})}) {
    CurUserModel record;
    const Value reply = newAccountReply(flag);
    UserModelHandle::sharedInstance().setPropertiesWithUser(record, &reply);
  }
  const Value bindReply = newAccountReply(Value(true));
  CurUserModel bound;
  // The binding fill does not read isNewUser, so even true sends nothing.
  UserModelHandle::sharedInstance().setPropertiesWithUserForBind(bound, &bindReply);
  EXPECT_TRUE(CallLog::shared().names().empty());
}

TEST(RecordUserModelHandle, BindFillSkipsIsNewUser) {
  Dictionary account = kAccount;
  account.set("isNewUser", Value(true));
  // The binding fill takes userData and authToken but leaves isNewUser unset.
  const Value reply = payload({{"userData", Value(account)}, {"authToken", Value("t")}});
  CurUserModel record;
  EXPECT_TRUE(UserModelHandle::sharedInstance().setPropertiesWithUserForBind(record, &reply));
  EXPECT_EQ(record.uid(), "u1");
  EXPECT_EQ(record.authToken(), "t");
  EXPECT_FALSE(record.isNewUser());
}

TEST(RecordUserModelHandle, BindFillWithNonDictionaryAccountStopsAtOnce) {
  // Unlike the login fill, which returns true here and sets nothing, the binding fill fails on a
  // non-dictionary user_data before reaching the auth token.
  const Value reply = payload({{"user_data", Value("text")}, {"authToken", Value("t")}});
  CurUserModel record;
  EXPECT_FALSE(UserModelHandle::sharedInstance().setPropertiesWithUserForBind(record, &reply));
  EXPECT_FALSE(record.authToken());
}

}  // namespace
