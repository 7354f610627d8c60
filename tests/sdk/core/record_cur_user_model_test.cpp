// The account record: its dictionary form, merging, the derived user source
// and the archived form.
#include <gtest/gtest.h>

#include "sdk/core/session/cur_user_model.h"

namespace {

using platform::Dictionary;
using platform::Value;
using sdk::CurUserModel;

// Sets every field the tests compare, including token, isBindEmail and isNewUser, which the
// dictionary form leaves out.
std::shared_ptr<CurUserModel> fullRecord() {
  auto record = std::make_shared<CurUserModel>();
  record->setOpenType(Value(1));
  record->setAccount("ann@example.com");
  record->setPwd("secret-1");
  record->setUid("u100");
  record->setAuthToken("tok-100-abcdef");
  record->setIsGuest(false);
  record->setHeadImageData(platform::Bytes{1, 2, 3});
  record->setToken("login-token");
  record->setIsBindEmail(true);
  record->setIsNewUser(true);
  record->setU_stpping(Value(1));
  return record;
}

TEST(RecordCurUserModel, NewRecordHoldsOpenTypeZeroAndNothingElse) {
  CurUserModel record;
  // A new record already has openType 0, so its dictionary form is never empty.
  EXPECT_EQ(record.openType(), Value(0));
  EXPECT_FALSE(record.uid());
  EXPECT_FALSE(record.authToken());
  EXPECT_FALSE(record.isGuest());
  EXPECT_FALSE(record.isNewUser());
  // Absent optional fields produce no key, which leaves openType as the only entry.
  EXPECT_EQ(record.getBasicDictionary(), (Dictionary{{"openType", Value(0)}}));
}

TEST(RecordCurUserModel, DictionaryFormHasTheStoredKeysInOrder) {
  const Dictionary form = fullRecord()->getBasicDictionary();
  // keys() keeps insertion order. The password and auth token are stored as user_pwd and
  // auth_token, and token, isBindEmail, isNewUser and u_stpping are not part of this form.
  EXPECT_EQ(form.keys(), (std::vector<std::string>{"openType", "user_name", "user_pwd", "uid",
                                                   "auth_token", "isGuest", "headImageData"}));
  EXPECT_EQ(*form.get("user_pwd"), Value("secret-1"));
  EXPECT_EQ(*form.get("auth_token"), Value("tok-100-abcdef"));
  // isGuest stays a boolean, not an integer.
  EXPECT_TRUE(form.get("isGuest")->isBool());
  EXPECT_FALSE(form.contains("token"));
  EXPECT_FALSE(form.contains("isBindEmail"));
}

TEST(RecordCurUserModel, ReadBackFromDictionaryFormLacksTokenAndBindFlag) {
  CurUserModel copy;
  // The round trip succeeds, but the fields the form lacks stay absent in the copy.
  EXPECT_TRUE(copy.setValuesForPropertyWitDic(fullRecord()->getBasicDictionary()));
  EXPECT_EQ(copy.uid(), "u100");
  EXPECT_EQ(copy.account(), "ann@example.com");
  EXPECT_EQ(copy.pwd(), "secret-1");
  EXPECT_EQ(copy.authToken(), "tok-100-abcdef");
  EXPECT_EQ(copy.isGuest(), false);
  EXPECT_EQ(copy.openType(), Value(1));
  EXPECT_EQ(copy.headImageData(), (platform::Bytes{1, 2, 3}));
  EXPECT_FALSE(copy.token());
  EXPECT_FALSE(copy.isBindEmail());
}

TEST(RecordCurUserModel, RecordWithoutPasswordHasNoPasswordKey) {
  auto record = fullRecord();
  // Clearing the password with nullopt drops its key, so reading the form back leaves pwd absent.
  record->setPwd(std::nullopt);
  const Dictionary form = record->getBasicDictionary();
  EXPECT_FALSE(form.contains("user_pwd"));
  CurUserModel copy;
  copy.setValuesForPropertyWitDic(form);
  EXPECT_FALSE(copy.pwd());
}

TEST(RecordCurUserModel, DictionaryReadConvertsNumbersAndSkipsWrongTypes) {
  CurUserModel record;
  // Values of other kinds get converted: the number 1 becomes true, the text "1" becomes openType
  // 1 and 42 becomes the text "42". A dictionary for user_name is refused.
  const Dictionary form{{"isGuest", Value(1)},
                        {"openType", Value("1")},
                        {"uid", Value(42)},
                        {"user_name", Value(Dictionary{})},
                        {"token", Value("t")}};
  EXPECT_FALSE(record.setValuesForPropertyWitDic(form));  // "user_name" could not be taken
  EXPECT_EQ(record.isGuest(), true);
  EXPECT_EQ(record.openType(), Value(1));
  EXPECT_EQ(record.uid(), "42");
  // The refused field stays absent while the keys after it are still read, so one failure does not
  // end the read.
  EXPECT_FALSE(record.account());
  EXPECT_EQ(record.token(), "t");

  // Absent and non-dictionary inputs.
  CurUserModel untouched;
  // A null pointer counts as nothing to read and succeeds; a non-dictionary value fails and
  // changes nothing.
  EXPECT_TRUE(untouched.setValuesForPropertyWitDic(static_cast<const Value*>(nullptr)));
  const Value notADictionary(platform::Array{Value(1)});
  EXPECT_FALSE(untouched.setValuesForPropertyWitDic(&notADictionary));
  EXPECT_FALSE(untouched.uid());
}

TEST(RecordCurUserModel, MergeCopiesOnlyWhatTheOtherRecordHas) {
  auto target = fullRecord();
  CurUserModel other;
  other.setAccount("");  // empty text: not copied
  other.setUid("u200");  // copied
  other.setAuthToken(std::nullopt);
  other.setToken("");  // present: copied even when empty
  other.setIsGuest(true);
  other.setIsNewUser(false);
  other.setU_stpping(Value(0));
  other.setPrereg(Value(5));
  // Empty text is not copied, present optional values are copied even when empty, and isNewUser is
  // never copied.
  target->updateWithUserModel(other);

  EXPECT_EQ(target->account(), "ann@example.com");
  EXPECT_EQ(target->uid(), "u200");
  EXPECT_EQ(target->authToken(), "tok-100-abcdef");
  EXPECT_EQ(target->pwd(), "secret-1");
  EXPECT_EQ(target->token(), "");
  EXPECT_EQ(target->isGuest(), true);
  EXPECT_EQ(target->openType(), Value(0));  // a new record's openType 0 is a value
  EXPECT_EQ(target->isBindEmail(), true);   // other had none
  EXPECT_TRUE(target->isNewUser());         // never copied
  EXPECT_EQ(target->u_stpping(), Value(1));
  // Other's prereg of 5 is not copied, so the target still has none.
  EXPECT_FALSE(target->prereg());

  target->updateWithUserModel(*target);  // merging with itself changes nothing
  EXPECT_EQ(target->uid(), "u200");
}

struct SourceCase {
  const char* name;
  // nullopt leaves that field unset on the new record.
  std::optional<Value> openType;
  std::optional<bool> isBindEmail;
  const char* expected;
};

TEST(RecordCurUserModel, UserSourceTable) {
  // openType 1, as a number or as text, means an e-mail account. With openType 0 the bind flag
  // decides, and any other value, or none, reads as a guest.
  const SourceCase cases[] = {
      {"e-mail account", Value(1), std::nullopt, "Email"},
      {"e-mail account given as text", Value("1"), std::nullopt, "Email"},
      {"bound guest", Value(0), true, "Email"},
      {"unbound guest", Value(0), false, "Guest"},
      {"nothing known", std::nullopt, std::nullopt, "Guest"},
      {"other kind", Value(3), std::nullopt, "Guest"},
  };
  for (const SourceCase& c : cases) {
    CurUserModel record;
    record.setOpenType(c.openType);
    record.setIsBindEmail(c.isBindEmail);
    EXPECT_EQ(record.userSource(), c.expected) << c.name;
  }
}

TEST(RecordCurUserModel, UserSourceIsDerivedOnce) {
  CurUserModel record;
  // The first call stores its answer; later calls return the stored value even after the binding
  // changes.
  EXPECT_EQ(record.userSource(), "Guest");
  record.setIsBindEmail(true);  // a later binding
  EXPECT_EQ(record.userSource(), "Guest");
  EXPECT_EQ(record.storedUserSource(), "Guest");
}

TEST(RecordCurUserModel, ArchivedFormRoundTrip) {
  const Dictionary coder = fullRecord()->encodeWithCoder();
  // The archived form uses "pwd" instead of "user_pwd" and leaves out the auth token, so the
  // decoded copy lacks it.
  EXPECT_EQ(coder.keys(),
            (std::vector<std::string>{"openType", "uid", "user_name", "pwd", "headImageData"}));
  auto copy = CurUserModel::initWithCoder(coder);
  EXPECT_EQ(copy->uid(), "u100");
  EXPECT_EQ(copy->account(), "ann@example.com");
  EXPECT_EQ(copy->pwd(), "secret-1");
  EXPECT_EQ(copy->openType(), Value(1));
  EXPECT_FALSE(copy->authToken());
}

}  // namespace
