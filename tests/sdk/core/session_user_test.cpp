// The session store: current and last user, the keychain copy, the recent-
// accounts list in the user defaults, and what survives a relaunch.
#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/security/keychain.h"
#include "platform/security/keychain_write_behind.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/orvels_key_chain_manager.h"
#include "sdk/core/session/user.h"
#include "tests/support/earlier_launch.h"

namespace {

using platform::Array;
using platform::Dictionary;
using platform::Value;
using sdk::CurUserModel;
using sdk::OrvelsKeyChainManager;
using sdk::User;

// Builds an e-mail account record with every field the store cares about. pwd can be nullopt for a
// record without a password, and the token is "token-of-" plus the uid, for example "token-of-u1".
std::shared_ptr<CurUserModel> emailAccount(const std::string& name, const std::string& uid,
                                           std::optional<std::string> pwd = "pw-x") {
  auto record = std::make_shared<CurUserModel>();
  record->setAccount(name);
  record->setUid(uid);
  record->setPwd(std::move(pwd));
  record->setAuthToken("token-of-" + uid);
  record->setOpenType(Value(1));
  record->setIsGuest(false);
  return record;
}

// A guest has a uid and token but no account name or password.
std::shared_ptr<CurUserModel> guestAccount(const std::string& uid) {
  auto record = std::make_shared<CurUserModel>();
  record->setUid(uid);
  record->setAuthToken("token-of-" + uid);
  record->setIsGuest(true);
  return record;
}

// Lists account names in list order. A record without a name shows as "(null)", so gaps stay
// visible in the comparison.
std::vector<std::string> accounts(const std::vector<std::shared_ptr<CurUserModel>>& list) {
  std::vector<std::string> names;
  for (const auto& entry : list) names.push_back(entry->account().value_or("(null)"));
  return names;
}

// Reads the last-user item straight through the keychain manager, bypassing the session store's
// in-memory copy.
std::optional<Value> keychainCopy() {
  return OrvelsKeyChainManager::sharedInstance().getKeyChainDataWithKey(User::kLastUserInfoKey);
}

// The stored recent list, decoded.
std::optional<Array> storedList() {
  auto data = platform::UserDefaults::standard().dataForKey(User::kUserListKey);
  // No data, data that is no archive, or an archive that is not an array all give nullopt, so a
  // test can tell a bad store from an empty list.
  if (!data) return std::nullopt;
  auto archived = platform::archive::unarchive(*data);
  if (!archived || !archived->isArray()) return std::nullopt;
  return *archived->asArray();
}

// Runs `body` as an earlier launch of the app sharing the sandbox. The
// calling test must not have created the session store yet.
void runEarlierLaunch(const std::function<void()>& body) {
  // The helper reports the body's result; only "done" shows that the body ran to its end in the
  // earlier launch.
  const std::string result = test_support::runEarlierLaunch([&] {
    body();
    return std::string("done");
  });
  ASSERT_EQ(result, "done") << "the earlier launch failed";
}

// ---- current and last user ---------------------------------------------------

TEST(SessionUser, StartsEmpty) {
  User& user = User::sharedInstance();
  // Both flags start false, and the read status is NotFound because no last-user item exists yet.
  EXPECT_FALSE(user.isLogined());
  EXPECT_FALSE(user.isLogoutByUser());
  EXPECT_FALSE(user.currentUser()->uid());
  EXPECT_FALSE(user.lastUser()->uid());
  EXPECT_TRUE(user.userList().empty());
  EXPECT_EQ(user.lastUserReadStatus(), sdk::KeyChainReadResult::Status::NotFound);
}

TEST(SessionUser, LoginStoresTheRecordAndItsKeychainCopy) {
  User& user = User::sharedInstance();
  auto ann = emailAccount("ann@example.com", "u1");
  user.updateCurrentUser(ann);
  EXPECT_TRUE(user.isLogined());
  EXPECT_EQ(user.currentUser(), ann);  // the record itself becomes the current user
  // The keychain copy is the record's basic dictionary form, and the last user is filled from it,
  // password included.
  EXPECT_EQ(keychainCopy(), Value(ann->getBasicDictionary()));
  EXPECT_EQ(user.lastUser()->uid(), "u1");
  EXPECT_EQ(user.lastUser()->pwd(), ann->pwd());
}

TEST(SessionUser, SameUidMergesAndKeepsThePassword) {
  User& user = User::sharedInstance();
  auto ann = emailAccount("ann@example.com", "u1", "first-pass");
  user.updateCurrentUser(ann);

  auto relogin = std::make_shared<CurUserModel>();  // a reply without a password
  relogin->setUid("u1");
  relogin->setAuthToken("fresh-token");
  // Same uid: the fields the reply has are merged into the existing record, and the ones it lacks,
  // such as the password, are kept.
  user.updateCurrentUser(relogin);
  EXPECT_EQ(user.currentUser(), ann);
  EXPECT_EQ(ann->pwd(), "first-pass");
  EXPECT_EQ(ann->authToken(), "fresh-token");
  // The keychain copy is rewritten from the merged record, so it still has the first password.
  EXPECT_EQ(keychainCopy()->get("user_pwd")->description(), "first-pass");
}

TEST(SessionUser, AnotherUidReplacesTheRecord) {
  User& user = User::sharedInstance();
  user.updateCurrentUser(emailAccount("ann@example.com", "u1"));
  auto guest = guestAccount("g7");
  user.updateCurrentUser(guest);
  EXPECT_EQ(user.currentUser(), guest);
  EXPECT_FALSE(user.currentUser()->account());
  EXPECT_FALSE(user.currentUser()->pwd());
  // lastUser is filled from the guest's dictionary form: the e-mail account's
  // name and password stay because the guest's form lacks those keys.
  EXPECT_EQ(user.lastUser()->uid(), "g7");
  EXPECT_EQ(user.lastUser()->authToken(), "token-of-g7");
  EXPECT_EQ(user.lastUser()->account(), "ann@example.com");
  EXPECT_EQ(user.lastUser()->isGuest(), true);
  // Unlike lastUser in memory, the keychain copy is the guest's form alone, so it has no
  // "user_name".
  EXPECT_FALSE(keychainCopy()->get("user_name"));
}

TEST(SessionUser, RecordWithoutUidMerges) {
  User& user = User::sharedInstance();
  auto ann = emailAccount("ann@example.com", "u1");
  user.updateCurrentUser(ann);
  auto change = std::make_shared<CurUserModel>();
  change->setPwd("changed-pass");
  // A record with no uid counts as an update to the current user and merges into it.
  user.updateCurrentUser(change);
  EXPECT_EQ(user.currentUser(), ann);
  EXPECT_EQ(ann->pwd(), "changed-pass");
}

TEST(SessionUser, LogoutClearsOnlyTheUid) {
  User& user = User::sharedInstance();
  user.updateCurrentUser(emailAccount("ann@example.com", "u1"));
  user.logoutCurUser();
  EXPECT_FALSE(user.isLogined());
  EXPECT_FALSE(user.currentUser()->uid());
  EXPECT_EQ(user.currentUser()->account(), "ann@example.com");
  // The keychain copy still holds the old uid, so logout does not rewrite it.
  EXPECT_EQ(keychainCopy()->get("uid")->description(), "u1");
}

TEST(SessionUser, SessionTokenIsTheCurrentUsersThenTheLastUsers) {
  User& user = User::sharedInstance();
  EXPECT_FALSE(user.sessionAuthToken());
  user.updateCurrentUser(emailAccount("ann@example.com", "u1"));
  EXPECT_EQ(user.sessionAuthToken(), "token-of-u1");
  // The net manager's session snapshot sees a token change made on the current record right away.
  user.currentUser()->setAuthToken("rotated");
  EXPECT_EQ(sdk::OrvelsNetManager::sharedInstance().session().currentAuthToken, "rotated");
  user.logoutCurUser();
  EXPECT_EQ(user.sessionAuthToken(), "token-of-u1");  // the last user's
  const sdk::SessionSnapshot snapshot = sdk::OrvelsNetManager::sharedInstance().session();
  // After logout the snapshot's current uid is an empty string, while the token falls back to the
  // last user's.
  EXPECT_EQ(snapshot.currentUid, "");
  EXPECT_EQ(snapshot.lastAuthToken, "token-of-u1");
}

// ---- recent accounts ---------------------------------------------------------

struct ListStep {
  // One step of a recent-list case: add the record or delete it.
  enum Kind { Add, Delete } kind;
  std::shared_ptr<CurUserModel> record;
};

struct ListCase {
  const char* name;
  std::vector<ListStep> steps;
  std::vector<std::string> expected;
};

TEST(SessionUser, RecentListRulesTable) {
  // Each call makes a new record, so cases share no objects and a merge in one case cannot change
  // another.
  auto a = [] { return emailAccount("a@x.com", "ua"); };
  auto b = [] { return emailAccount("b@x.com", "ub"); };
  auto c = [] { return emailAccount("c@x.com", "uc"); };
  auto d = [] { return emailAccount("d@x.com", "ud"); };
  // An empty account name counts as nameless.
  auto nameless = [] { return emailAccount("", "un"); };
  auto guestWithName = [] {
    auto g = guestAccount("ug");
    g->setAccount("guest-name");
    return g;
  };
  // The list holds at most three, newest first. Adding a, b, c then d leaves d, c, b, and
  // re-adding a after a, b, c gives a, c, b. Guest and nameless records are never added, and a
  // delete with a guest record leaves a listed account of the same name in place.
  const ListCase cases[] = {
      {"newest first", {{ListStep::Add, a()}, {ListStep::Add, b()}}, {"b@x.com", "a@x.com"}},
      {"a fourth account drops the oldest",
       {{ListStep::Add, a()}, {ListStep::Add, b()}, {ListStep::Add, c()}, {ListStep::Add, d()}},
       {"d@x.com", "c@x.com", "b@x.com"}},
      {"an existing account moves to the front",
       {{ListStep::Add, a()}, {ListStep::Add, b()}, {ListStep::Add, c()}, {ListStep::Add, a()}},
       {"a@x.com", "c@x.com", "b@x.com"}},
      {"guests and nameless accounts never enter",
       {{ListStep::Add, guestWithName()}, {ListStep::Add, nameless()}, {ListStep::Add, a()}},
       {"a@x.com"}},
      {"delete removes the account",
       {{ListStep::Add, a()}, {ListStep::Add, b()}, {ListStep::Delete, a()}},
       {"b@x.com"}},
      {"guests and nameless accounts are never removed",
       {{ListStep::Add, a()},
        {ListStep::Delete,
         [] {
           auto g = guestAccount("ug");
           g->setAccount("a@x.com");
           return g;
         }()},
        {ListStep::Delete, nameless()}},
       {"a@x.com"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    User& user = User::sharedInstance();
    // Empties the in-memory list so each case starts from nothing.
    user.setUserList({});
    for (const ListStep& step : c.steps) {
      if (step.kind == ListStep::Add) user.addUserToUserList(step.record);
      if (step.kind == ListStep::Delete) user.deleteUserFromUserList(*step.record);
    }
    // The in-memory list and the stored list must hold the same names in the same order.
    EXPECT_EQ(accounts(user.userList()), c.expected);
    const std::optional<Array> stored = storedList();
    ASSERT_TRUE(stored);
    std::vector<std::string> storedNames;
    for (const Value& form : *stored) storedNames.push_back(form.get("user_name")->description());
    EXPECT_EQ(storedNames, c.expected);
  }
}

TEST(SessionUser, MovedAccountKeepsItsPasswordWhenTheNewRecordHasNone) {
  User& user = User::sharedInstance();
  user.addUserToUserList(emailAccount("a@x.com", "ua", "kept-pass"));
  auto again = emailAccount("a@x.com", "ua", std::nullopt);
  // The re-added record has no password, so the listed record's password is copied into it.
  user.addUserToUserList(again);
  EXPECT_EQ(again->pwd(), "kept-pass");
  auto withNew = emailAccount("a@x.com", "ua", "new-pass");
  user.addUserToUserList(withNew);
  // A record that brings its own password replaces the kept one.
  EXPECT_EQ(user.userList().front()->pwd(), "new-pass");
}

TEST(SessionUser, StoredListLeavesOutPasswordAndToken) {
  User& user = User::sharedInstance();
  user.addUserToUserList(emailAccount("a@x.com", "ua", "list-pass"));
  const std::optional<Array> stored = storedList();
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1u);
  const Value& form = stored->front();
  // The stored form keeps the uid and name but not the password or token.
  EXPECT_FALSE(form.get("user_pwd"));
  EXPECT_FALSE(form.get("auth_token"));
  EXPECT_EQ(form.get("uid")->description(), "ua");
  EXPECT_EQ(form.get("user_name")->description(), "a@x.com");
  // Nor do the bytes of the defaults file hold them.
  ASSERT_TRUE(platform::UserDefaults::standard().flush());
  const auto file =
      platform::FileManager::contentsAtPath(platform::UserDefaults::standard().filePath());
  ASSERT_TRUE(file);
  const std::string text = platform::toString(*file);
  EXPECT_EQ(text.find("list-pass"), std::string::npos);
  EXPECT_EQ(text.find("token-of-ua"), std::string::npos);
}

TEST(SessionUser, DeletingTheCurrentAccountEmptiesTheKeychainCopy) {
  User& user = User::sharedInstance();
  auto ann = emailAccount("ann@example.com", "u1");
  user.updateCurrentUser(ann);
  user.addUserToUserList(ann);
  // Deleting an account that is not the current one leaves the keychain copy alone.
  user.deleteUserFromUserList(*emailAccount("other@example.com", "u9"));
  EXPECT_EQ(keychainCopy()->get("uid")->description(), "u1");
  user.deleteUserFromUserList(*ann);
  // Deleting the current account leaves an empty dictionary in the keychain, not a missing item.
  EXPECT_EQ(keychainCopy(), Value(Dictionary{}));
  EXPECT_TRUE(user.userList().empty());
}

// ---- what survives a relaunch ------------------------------------------------

TEST(SessionUser, SessionAndRecentListSurviveARelaunch) {
  // The earlier launch logs in, fills the list, then sets the logout flag. This launch sees what
  // was stored, not what was in memory.
  runEarlierLaunch([] {
    User& user = User::sharedInstance();
    auto ann = emailAccount("ann@example.com", "u1", "ann-pass");
    user.updateCurrentUser(ann);
    user.addUserToUserList(ann);
    user.addUserToUserList(emailAccount("bob@example.com", "u2", "bob-pass"));
    user.setIsLogoutByUser(true);
  });

  User& user = User::sharedInstance();
  EXPECT_FALSE(user.isLogined());       // memory only
  EXPECT_FALSE(user.isLogoutByUser());  // memory only
  EXPECT_FALSE(user.currentUser()->uid());
  // The keychain copy is found and read, giving the last user with its password and token.
  EXPECT_EQ(user.lastUserReadStatus(), sdk::KeyChainReadResult::Status::Found);
  auto last = user.lastUser();
  EXPECT_EQ(last->uid(), "u1");
  EXPECT_EQ(last->account(), "ann@example.com");
  EXPECT_EQ(last->pwd(), "ann-pass");  // the keychain copy keeps it for the auto login
  EXPECT_EQ(last->authToken(), "token-of-u1");
  // Bob was added last, so he comes first.
  EXPECT_EQ(accounts(user.userList()),
            (std::vector<std::string>{"bob@example.com", "ann@example.com"}));
  // The list is read from the defaults, which hold no passwords or tokens.
  for (const auto& entry : user.userList()) {
    EXPECT_FALSE(entry->pwd());
    EXPECT_FALSE(entry->authToken());
  }
  // No one is logged in, so the session token is the last user's.
  EXPECT_EQ(user.sessionAuthToken(), "token-of-u1");
}

TEST(SessionUser, AfterARelaunchTheLastUserIsExactlyTheGuest) {
  // In one process lastUser keeps the e-mail account's name after a guest login. Here it is
  // rebuilt from the keychain copy alone, so only the guest's fields are present.
  runEarlierLaunch([] {
    User& user = User::sharedInstance();
    user.updateCurrentUser(emailAccount("ann@example.com", "u1"));
    user.updateCurrentUser(guestAccount("g7"));
  });
  auto last = User::sharedInstance().lastUser();
  EXPECT_EQ(last->uid(), "g7");
  EXPECT_EQ(last->isGuest(), true);
  EXPECT_FALSE(last->account());
  EXPECT_FALSE(last->pwd());
}

TEST(SessionUser, AfterDeletingTheCurrentAccountTheNextLaunchHasNoLastUser) {
  runEarlierLaunch([] {
    User& user = User::sharedInstance();
    auto ann = emailAccount("ann@example.com", "u1");
    user.updateCurrentUser(ann);
    user.addUserToUserList(ann);
    user.deleteUserFromUserList(*ann);
  });
  User& user = User::sharedInstance();
  // The empty dictionary in the keychain is found and read, so the status is Found, but it yields
  // no uid.
  EXPECT_EQ(user.lastUserReadStatus(), sdk::KeyChainReadResult::Status::Found);
  EXPECT_FALSE(user.lastUser()->uid());
  EXPECT_TRUE(user.userList().empty());
}

TEST(SessionUser, OldListWithSecretsStillReadsAndIsRewrittenWithoutThem) {
  // An older stored list: the first entry still has a password and token, and the second has only
  // a name and a uid.
  Array old;
  old.emplace_back(Dictionary{{"openType", Value(1)},
                              {"user_name", Value("old@x.com")},
                              {"user_pwd", Value("old-pass")},
                              {"uid", Value("uo")},
                              {"auth_token", Value("old-token")},
                              {"isGuest", Value(false)}});
  old.emplace_back(Dictionary{{"user_name", Value("plain@x.com")}, {"uid", Value("up")}});
  platform::UserDefaults::standard().setObject(User::kUserListKey,
                                               platform::archive::archivedData(Value(old)));

  // Reading the list through the store keeps the old password in memory, and the stored list is
  // then found rewritten without the secrets.
  User& user = User::sharedInstance();
  EXPECT_EQ(accounts(user.userList()), (std::vector<std::string>{"old@x.com", "plain@x.com"}));
  EXPECT_EQ(user.userList().front()->pwd(), "old-pass");  // for the carry-over on re-adding
  const std::optional<Array> stored = storedList();
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 2u);
  // The rewritten first entry lost its secrets but kept its name.
  EXPECT_FALSE(stored->front().get("user_pwd"));
  EXPECT_FALSE(stored->front().get("auth_token"));
  EXPECT_EQ(stored->front().get("user_name")->description(), "old@x.com");
}

struct CorruptCase {
  const char* name;
  Value stored;
};

class SessionUserCorruptList : public ::testing::TestWithParam<int> {};

// Picks one of the five cases by the test parameter; the table's length must match the range in
// the instantiation.
const CorruptCase& corruptCase(int index) {
  // The list is rejected as a whole for any of these, including one where a single entry is not a
  // dictionary.
  static const CorruptCase cases[] = {
      {"random bytes", Value(platform::toBytes("garbage that is no archive"))},
      {"truncated archive",
       [] {
         platform::Bytes bytes = platform::archive::archivedData(
             Value(Array{Value(Dictionary{{"user_name", Value("a@x.com")}})}));
         // Drops the archive's last seven bytes, so it starts right but cannot be decoded to the
         // end.
         bytes.resize(bytes.size() - 7);
         return Value(bytes);
       }()},
      {"archive of a dictionary",
       Value(platform::archive::archivedData(Value(Dictionary{{"user_name", Value("a")}})))},
      {"archive with a non-dictionary entry",
       Value(platform::archive::archivedData(
           Value(Array{Value(Dictionary{{"user_name", Value("a@x.com")}}), Value("junk")})))},
      {"not data at all", Value("a string where data belongs")},
  };
  return cases[index];
}

// Each case in its own process: the store reads the list once, at creation.
TEST_P(SessionUserCorruptList, ReadsAsEmptyWithALogLine) {
  const CorruptCase& c = corruptCase(GetParam());
  SCOPED_TRACE(c.name);
  // The value is stored before the store is first used, because the store reads the list at
  // creation.
  platform::UserDefaults::standard().setObject(User::kUserListKey, c.stored);
  platform::LogCapture log;
  User& user = User::sharedInstance();
  EXPECT_TRUE(user.userList().empty());
  EXPECT_TRUE(log.contains("Unarchive  failed: "));
  // The store still works: adding an account writes a good list.
  user.addUserToUserList(emailAccount("a@x.com", "ua"));
  ASSERT_TRUE(storedList());
  EXPECT_EQ(storedList()->size(), 1u);
}

// Range(0, 5) gives 0 through 4, one per case in the table; a new case needs the bound raised.
INSTANTIATE_TEST_SUITE_P(Cases, SessionUserCorruptList, ::testing::Range(0, 5));

TEST(SessionUser, DamagedKeychainCopyGivesAnEmptyLastUser) {
  platform::security::GenericPassword item{User::kLastUserInfoKey, User::kLastUserInfoKey};
  // Plants bytes that are no archive under the store's last-user key before the store is created.
  ASSERT_EQ(platform::security::Keychain::shared().add(item, platform::toBytes("damaged")),
            platform::security::KeychainStatus::Success);
  platform::LogCapture log;
  User& user = User::sharedInstance();
  EXPECT_EQ(user.lastUserReadStatus(), sdk::KeyChainReadResult::Status::Damaged);
  EXPECT_FALSE(user.lastUser()->uid());
  // The log line names the key that failed to unarchive.
  EXPECT_TRUE(log.contains("Unarchive of yastrel.last_UserInfo failed: "));
}

TEST(SessionUser, UnreadableKeychainCopyIsReportedAndNotOverwritten) {
  ASSERT_TRUE(OrvelsKeyChainManager::sharedInstance().writeToKeychainWithData(
      Value(emailAccount("ann@example.com", "u1")->getBasicDictionary()), User::kLastUserInfoKey));

  auto& keychain = platform::security::Keychain::shared();
  // The keychain is locked before the store is created, so the store's first read of the copy
  // fails.
  keychain.setLockedForTesting(true);  // the device is still locked at launch
  User& user = User::sharedInstance();
  // A read error is reported as Error, not as an empty or damaged copy.
  EXPECT_EQ(user.lastUserReadStatus(), sdk::KeyChainReadResult::Status::Error);
  EXPECT_FALSE(user.lastUser()->uid());

  user.updateCurrentUser(guestAccount("g7"));  // the write is refused while unreadable
  // The write is queued: it checks the item when it runs, still locked here.
  platform::security::KeychainWriteBehind::shared().flush();
  keychain.setLockedForTesting(false);
  // After unlocking, the copy still holds the first account.
  EXPECT_EQ(keychainCopy()->get("uid")->description(), "u1");
}

TEST(SessionUser, HeadImageRoundTrip) {
  User& user = User::sharedInstance();
  user.updateCurrentUser(emailAccount("ann@example.com", "u1"));
  // The image is stored asynchronously, so settle waits until it is written.
  user.restoreUserImage(platform::Bytes{9, 8, 7});
  ASSERT_TRUE(platform::Scheduler::shared().settle());
  user.currentUser()->setHeadImageData(std::nullopt);
  // Clearing the in-memory image first shows that the bytes come back from storage.
  user.getUserImage();
  EXPECT_EQ(user.currentUser()->headImageData(), (platform::Bytes{9, 8, 7}));
}

TEST(SessionUser, UnusedHelpersRoundTrip) {
  User& user = User::sharedInstance();
  // Writes the string under a service and key and reads it back; a different key under the same
  // service gives nothing.
  user.writeIdentifierStrInKeyChain("id-123", "idfv", "vendor.item");
  EXPECT_EQ(user.readIdentifierStrInKeyChain("idfv", "vendor.item"), Value("id-123"));
  EXPECT_FALSE(user.readIdentifierStrInKeyChain("other", "vendor.item"));
  // A value saved under a key in the user defaults reads back under the same key.
  user.saveLasrUserInfo(Value("info"), "someKey");
  EXPECT_EQ(user.getLastUserInfoFromUserDefaultsWithKey("someKey"), Value("info"));
}

}  // namespace
