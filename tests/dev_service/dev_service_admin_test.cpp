// What the service gives away: the admin routes need the per-run secret and
// accept changes by POST only, what they and the console show carries no
// session token or password, and the store file is private and keeps session
// tokens only as digests.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/sandbox.h"
#include "service_client.h"

namespace dev_service {
namespace {

using testing::adminGet;
using testing::adminPost;
using testing::call;
using testing::deviceParams;
using testing::isRefusal;

// Every request in this file that needs a product code sends this one, so the accounts, sessions
// and logins made by a test all fall under one product.
constexpr const char* kProduct = "12345678901234567890123456789012";
// A fault body that makes v2/system/init refuse. Whether init still succeeds afterwards shows
// whether an admin POST carrying it took effect.
constexpr const char* kRefuseInit = R"({"path": "v2/system/init", "kind": "refuse"})";

// Reads the file in binary mode so that a plain substring search covers every byte the store
// wrote, not only its text.
std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// True only when init answers with JSON whose result is true. An unparsable reply counts as
// failure, so an installed refusal fault reads as false.
bool initSucceeds(const DevService& service) {
  const auto json = call(service, "v2/system/init", deviceParams("ADMIN")).json();
  return json && (*json)["result"] == true;
}

// Returns the session token from data.authToken of a fresh guest registration. The parsed reply is
// dereferenced unchecked, so the registration must succeed.
std::string guestToken(const DevService& service, const std::string& device) {
  return (
      *call(service, "v2/user/registerVisitor", deviceParams(device)).json())["data"]["authToken"];
}

// Each test gets its own started service. The ASSERT in SetUp ends the test before any request if
// the start fails.
class DevServiceAdmin : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.start()); }
  DevService service;
};

TEST_F(DevServiceAdmin, RoutesRefuseRequestsWithoutTheSecret) {
  // A second service's secret is real but belongs to another instance, so a caller presenting it
  // must still be refused.
  DevService other;
  const std::vector<std::pair<std::string, httplib::Headers>> callers = {
      {"no secret", {}},
      {"empty secret", {{"X-Dev-Secret", ""}}},
      {"wrong secret", {{"X-Dev-Secret", std::string(32, '0')}}},
      {"another run's secret", {{"X-Dev-Secret", other.adminSecret()}}},
      {"a prefix of it", {{"X-Dev-Secret", service.adminSecret().substr(0, 31)}}},
  };
  // Each caller tries both state-changing routes and the journal. Every attempt must get 403, and
  // the two logged ones must also be refusal envelopes; the streamed label names the caller that
  // slipped through.
  for (const auto& [who, headers] : callers) {
    const auto fault =
        testing::post(service, "_dev/fault", kRefuseInit, "application/json", headers);
    EXPECT_EQ(fault.status, 403) << who;
    EXPECT_TRUE(isRefusal(fault)) << who;
    const auto journal = testing::get(service, "_dev/journal", headers);
    EXPECT_EQ(journal.status, 403) << who;
    EXPECT_TRUE(isRefusal(journal)) << who;
    EXPECT_EQ(testing::post(service, "_dev/faults/clear", "", "text/plain", headers).status, 403);
  }
  // Had any refused fault POST been applied, init would now be refused. The correct secret then
  // still reaches the journal, so the 403s came from the headers and not from a broken route.
  EXPECT_TRUE(initSucceeds(service)) << "a refused admin request changed something";
  EXPECT_EQ(adminGet(service, "journal").status, 200);
}

TEST_F(DevServiceAdmin, SecretIsNewForEveryService) {
  DevService other;
  // The secret is 32 characters, and two services in one process get different ones, which is why
  // another instance's secret is refused above.
  EXPECT_EQ(service.adminSecret().size(), 32u);
  EXPECT_NE(service.adminSecret(), other.adminSecret());
}

TEST_F(DevServiceAdmin, ChangesArePostOnly) {
  const auto headers = testing::adminHeaders(service);
  httplib::Client client("127.0.0.1", service.port());
  // GET, PUT and DELETE on either changing route get 405. The init checks around the real POST
  // show that only the POST installs the fault.
  for (const char* route : {"/_dev/fault", "/_dev/faults/clear"}) {
    EXPECT_EQ(client.Get(route, headers)->status, 405) << route;
    EXPECT_EQ(client.Put(route, headers, kRefuseInit, "application/json")->status, 405) << route;
    EXPECT_EQ(client.Delete(route, headers)->status, 405) << route;
  }
  EXPECT_TRUE(initSucceeds(service));
  EXPECT_EQ(adminPost(service, "fault", kRefuseInit).status, 200);
  EXPECT_FALSE(initSucceeds(service));
}

TEST_F(DevServiceAdmin, AdminJournalAndConsoleRedactSecretsButTheJournalKeepsThem) {
  const std::string token = guestToken(service, "RED-1");
  // Both the token and a password field go out on autoLogin, so both appear in the recorded
  // params. The password value is only a marker searched for later.
  auto params = deviceParams("RED-1", kProduct, token);
  params["user_pwd"] = "5f4dcc3b5aa765d61d8327deb882cf99";
  call(service, "v2/user/autoLogin", params);

  const auto shown = adminGet(service, "journal");
  ASSERT_EQ(shown.status, 200);
  // The raw body is searched as well as the parsed fields, so a secret shown under any key or
  // nested anywhere is caught.
  EXPECT_EQ(shown.body.find(token), std::string::npos);
  EXPECT_EQ(shown.body.find("5f4dcc3b5aa765d61d8327deb882cf99"), std::string::npos);
  const auto entries = *shown.json();
  // The autoLogin is the last journal entry: its secret fields read <redacted> while device_id
  // stays as sent.
  const auto& last = entries.back()["params"];
  EXPECT_EQ(last["auth_token"], "<redacted>");
  EXPECT_EQ(last["user_pwd"], "<redacted>");
  EXPECT_EQ(last["device_id"], "RED-1");
  // The placeholder of "no session" is no secret.
  EXPECT_EQ(entries.front()["params"]["auth_token"], "anon");

  // The in-process journal keeps the real values; only the admin view replaces them.
  EXPECT_EQ(service.journal().back().text("auth_token"), token);
  EXPECT_EQ(service.journal().back().text("user_pwd"), "5f4dcc3b5aa765d61d8327deb882cf99");
}

TEST(DevServiceConsole, RequestLinesCarryNoTokens) {
  ServiceOptions options;
  options.logRequests = true;
  DevService service(options);
  ASSERT_TRUE(service.start());
  ::testing::internal::CaptureStderr();
  const std::string token = guestToken(service, "CON-1");
  call(service, "v2/user/autoLogin", deviceParams("CON-1", kProduct, token));
  const std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(console.find("v2/user/autoLogin"), std::string::npos) << console;
  EXPECT_EQ(console.find(token), std::string::npos) << console;
}

TEST(DevServiceStoreFile, IsPrivateAndKeepsOnlyTokenDigests) {
  const auto path = platform::Sandbox::directory() / "private.sqlite";
  ServiceOptions options;
  options.databasePath = path.string();
  std::string token;
  {
    // The service lives in its own scope so that it is destroyed, and its store closed, before the
    // file's mode and bytes are read.
    DevService service(options);
    ASSERT_TRUE(service.start());
    token = guestToken(service, "FILE-1");
    auto check = deviceParams("FILE-1", kProduct, token);
    check["slug"] = "sdk-basic-initialization";
    call(service, "labs/third-party-integration", check);
    // The recorded params of an integration check must not hold the clear token either.
    EXPECT_EQ(service.integrationChecks().at(0).paramsJson.find(token), std::string::npos);
  }
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // Owner read and write only, with no group or other bits.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string bytes = fileBytes(path);
  EXPECT_EQ(bytes.find(token), std::string::npos);
  // The token's SHA-256 hex digest is in the file, so the token is kept as a digest rather than
  // dropped.
  EXPECT_NE(bytes.find(sha256Hex(token)), std::string::npos);

  // Looked up by digest: the token still logs in after a restart.
  DevService again(options);
  ASSERT_TRUE(again.start());
  const auto login = call(again, "v2/user/autoLogin", deviceParams("FILE-1", kProduct, token));
  EXPECT_EQ((*login.json())["result"], true) << login.body;
}

TEST(DevServiceStoreFile, ClearTokensOfAnEarlierStoreAreConverted) {
  const auto path = platform::Sandbox::directory() / "earlier.sqlite";
  const std::string token = "0123456789abcdef0123456789abcdef";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Builds by hand a store with one guest account for OLD-1 and one valid session whose
    // auth_token column holds the token itself. AUTOINCREMENT gives that account id 1, the id the
    // session row points at.
    const std::string sql =
        "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, product_code TEXT NOT NULL,"
        " guest_device_id TEXT, is_guest INTEGER NOT NULL DEFAULT 1,"
        " deleted INTEGER NOT NULL DEFAULT 0, created_at REAL NOT NULL);"
        "CREATE TABLE sessions (auth_token TEXT PRIMARY KEY, account_id INTEGER NOT NULL,"
        " product_code TEXT NOT NULL, valid INTEGER NOT NULL DEFAULT 1, created_at REAL NOT NULL);"
        "INSERT INTO accounts (product_code, guest_device_id, created_at) VALUES ('" +
        std::string(kProduct) + "', 'OLD-1', 0);" + "INSERT INTO sessions VALUES ('" + token +
        "', 1, '" + kProduct + "', 1, 0);";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  ServiceOptions options;
  options.databasePath = path.string();
  {
    DevService service(options);
    ASSERT_TRUE(service.start());
    // The clear token in the hand-made store must still log in, and the reply carries the uid the
    // service gives that seeded account.
    const auto login = call(service, "v2/user/autoLogin", deviceParams("OLD-1", kProduct, token));
    ASSERT_EQ((*login.json())["result"], true) << login.body;
    EXPECT_EQ((*login.json())["data"]["user_data"]["uid"], "4100001");
  }
  // Once the service has closed, the clear token no longer appears in the file, so starting on
  // this store rewrote the session.
  EXPECT_EQ(fileBytes(path).find(token), std::string::npos);
}

}  // namespace
}  // namespace dev_service
