// No log line carries a session token or a password: a scenario of logins,
// recent accounts, a relaunch-style restore, events and integration checks
// (which carry the session in their common parameters) with the log captured.
#include <gtest/gtest.h>

#include "net_fixture.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "sdk/core/events/event_forwarding.h"
#include "sdk/core/events/event_manager.h"
#include "sdk/core/session/data_tool.h"
#include "sdk/core/session/user.h"
#include "sdk/core/session/user_model_handle.h"
#include "sdk/core/support/log_redaction.h"

namespace {

using platform::Dictionary;
using platform::Value;

// Four distinct secrets fed into the scenario; each is later searched for as a substring of every
// log line.
constexpr const char* kSessionToken = "SESS-7f3a9c2e41b8d605";
constexpr const char* kLoginToken = "LOGIN-0c55e1d2a9";
constexpr const char* kPassword = "Pa55-word-Zq81";
constexpr const char* kSecondToken = "SESS-b91d04aa7e6c3f12";

// A nullopt secret stands for no value at all, which prints as "(null)" rather than the marker.
struct RedactCase {
  std::optional<std::string> secret;
  const char* expected;
};

TEST(SessionLogSecrets, RedactedSecretTable) {
  const RedactCase cases[] = {
      {std::string(kSessionToken), "SESS\xE2\x80\xA6"},
      {std::string("abcde"), "abcd\xE2\x80\xA6"},
      {std::string("abcd"), "\xE2\x80\xA6"},  // never the whole secret
      {std::string(""), "\xE2\x80\xA6"},
      {std::string("\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81x"),  // 5 characters
       "\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81\xE2\x80\xA6"},
      {std::nullopt, "(null)"},
  };
  // A longer secret keeps its first four characters and then the marker. Four characters or fewer
  // give only the marker, so a short secret is never shown whole. The five-character case keeps
  // four characters of three bytes each, so the cut counts characters, not bytes.
  for (const RedactCase& c : cases) EXPECT_EQ(sdk::redactedSecret(c.secret), c.expected);
}

TEST(SessionLogSecrets, AddressWithoutQueryTable) {
  const struct {
    const char* address;
    const char* expected;
  } cases[] = {
      {"https://gw.example.com/account/redirect?userID=7&token=abc",
       "https://gw.example.com/account/redirect"},
      {"https://gw.example.com/page#token=abc", "https://gw.example.com/page"},
      {"https://gw.example.com/page#part?token=abc", "https://gw.example.com/page"},
      {"http://127.0.0.1:8080/pages/notice", "http://127.0.0.1:8080/pages/notice"},
      {"", ""},
  };
  // Everything from the first '?' or '#' is cut; in "#part?token" the '#' comes first. An address
  // with neither, or an empty one, comes back unchanged.
  for (const auto& c : cases) EXPECT_EQ(sdk::addressWithoutQuery(c.address), c.expected);
}

class SessionLogSecretsScenario : public sdk::testing::ServiceTest {
 protected:
  // Sets the fixture's extra info, with the debug flag on and token entries, before the fixture's
  // setup runs.
  SessionLogSecretsScenario() {
    extraInfo = Dictionary{{"isDebug", Value(true)},
                           {"sdkInitAdjustToken", Value("app-tok")},
                           {"adjustPurchaseToken", Value("p9q8r7")}};
  }
};

// The session token goes under both "auth_token" and "authToken", and the user data carries its
// own separate token, so all three spellings are exercised. isNew marks a registration versus a
// repeat login.
Value loginReply(const char* sessionToken, bool isNew) {
  return Value(Dictionary{{"auth_token", Value(sessionToken)},
                          {"authToken", Value(sessionToken)},
                          {"user_data", Value(Dictionary{{"uid", Value("u42")},
                                                         {"username", Value("ann@example.com")},
                                                         {"openType", Value(1)},
                                                         {"isGuest", Value(0)},
                                                         {"token", Value(kLoginToken)},
                                                         {"isNewUser", Value(isNew)}})}});
}

TEST_F(SessionLogSecretsScenario, NoSecretInAnyLogLine) {
  // Capture starts before anything else, so every line the scenario produces is checked.
  platform::LogCapture log;
  sdk::DataTool::sharedInstance().setAdjRegister("reg-tok");
  sdk::EventForwarding::adjInitWithAppToken(0, nullptr);
  sdk::User& user = sdk::User::sharedInstance();

  // A registration and login.
  auto record = std::make_shared<sdk::CurUserModel>();
  const Value first = loginReply(kSessionToken, true);
  sdk::UserModelHandle::sharedInstance().setPropertiesWithUser(*record, &first);
  // The reply has no password, so it is set on the record by hand; from here on it is held in
  // memory and in the keychain copy.
  record->setPwd(kPassword);
  user.updateCurrentUser(record);
  // Adding to the recent list writes the list to the user defaults, which is another path that
  // could log the record.
  user.addUserToUserList(record);

  // Events and their integration checks (sent with the session token).
  const sdk::EventManager events;
  sdk::EventForwarding::trackPurchaseEvent(&events, "gem.pack", 4.99f, "USD", std::nullopt);
  sdk::EventForwarding::logEventWithName("level_up", Dictionary{{"level", Value(3)}});
  sdk::EventForwarding::adjCreateRoleDone("role-tok");

  // A second login of the same account with a rotated token, a reply of the
  // wrong shape, a logout and a restore of the stored state.
  auto again = std::make_shared<sdk::CurUserModel>();
  const Value second = loginReply(kSecondToken, false);
  sdk::UserModelHandle::sharedInstance().setPropertiesWithUser(*again, &second);
  user.updateCurrentUser(again);
  // A reply of the wrong shape that still holds the password, inside an array under "u_stpping",
  // exercises logging on a parse path that does not match.
  const Value broken(Dictionary{{"auth_token", Value(kSecondToken)},
                                {"u_stpping", Value(platform::Array{Value(kPassword)})},
                                {"user_data", Value(Dictionary{{"uid", Value("u42")}})}});
  sdk::CurUserModel partial;
  sdk::UserModelHandle::sharedInstance().setPropertiesWithUser(partial, &broken);
  // Logout followed by restores reads the stored state back in, exercising the logging of the load
  // paths.
  user.logoutCurUser();
  user.restoreTheLastUser();
  user.restoreUserList();
  sdk::EventForwarding::logAchieveLevelEvent("4");

  // A damaged list read.
  platform::UserDefaults::standard().setObject(sdk::User::kUserListKey,
                                               platform::toBytes("damaged"));
  user.restoreUserList();

  // The checks go out asynchronously, so the test pumps until at least five have been sent before
  // looking at the results.
  ASSERT_TRUE(platform::Scheduler::shared().pumpUntil(
      [&] { return service.integrationChecks().size() >= 5; }));
  ASSERT_TRUE(platform::Scheduler::shared().settle());
  // Each check logs "Checker Success" when done. Waiting for one per sent check makes sure their
  // log lines are captured before the scan.
  ASSERT_TRUE(platform::Scheduler::shared().pumpUntil(
      [&] { return log.count("Checker Success") >= service.integrationChecks().size(); }));

  // The scenario did what it says: the checks went out with the session.
  EXPECT_EQ(user.lastUser()->authToken(), kSecondToken);
  // The password is still held, so its absence from the log does not come from it never being
  // there.
  EXPECT_EQ(user.lastUser()->pwd(), kPassword);
  const auto journal = service.journalFor("labs/third-party-integration");
  ASSERT_FALSE(journal.empty());
  std::size_t withSession = 0;
  // Counts journal entries whose auth_token is one of the two session tokens.
  for (const auto& entry : journal) {
    const std::optional<std::string> sent = entry.text("auth_token");
    withSession += (sent == kSessionToken || sent == kSecondToken) ? 1 : 0;
  }
  EXPECT_GT(withSession, 0u);

  const auto lines = log.lines();
  // Requiring more than 20 lines guards against a pass on an empty or nearly empty capture.
  ASSERT_GT(lines.size(), 20u);
  for (const std::string& line : lines) {
    for (const char* secret : {kSessionToken, kSecondToken, kPassword, kLoginToken}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << "secret in log line: " << line;
    }
  }
}

}  // namespace
