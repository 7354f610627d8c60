// The log lines for unusable replies name the reply's size and top-level
// keys, never its values: a login reply carries the session token.
#include <gtest/gtest.h>

#include "net_fixture.h"
#include "platform/foundation/log.h"
#include "reply_front.h"

namespace sdk {
namespace {

using testing::Captured;
using testing::ReplyFront;

// The auto-login route; front.script answers it with each case's body, and checkAuth posts to it.
constexpr const char* kPath = "v2/user/autoLogin";
// Every scripted body carries this text, so that each case can assert that no captured log line
// contains it.
constexpr const char* kSecret = "SESSION-TOKEN-d41d8cd98f00b204";

class NetReplyLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reply front must be listening before its base URL is installed as the bundle's
    // "mainurl".
    ASSERT_TRUE(front.start());
    testing::installMainBundle({{"CFBundleIdentifier", "com.velmora.tests"}},
                               {{"mainurl", front.baseUrl()}});
    OrvelProduct::sharedInstance().setProductID(testing::kProductCode);
  }
  void TearDown() override {
    // Settling the scheduler first lets queued completions finish before the front stops
    // answering.
    platform::Scheduler::shared().settle();
    front.stop();
  }

  ReplyFront front;
};

struct ReplyCase {
  const char* name;
  std::string body;
  long long code;
  std::string line;  // the whole log line expected
};

TEST_F(NetReplyLog, UnusableRepliesAreLoggedByLengthAndKeys) {
  const std::string secret(kSecret);
  // The secret sits under two top-level keys, one nested and one plain; the expected line lists
  // only "data, authToken", in the body's order.
  const std::string noResult =
      R"({"data": {"auth_token": ")" + secret + R"("}, "authToken": ")" + secret + R"("})";
  const std::string array = R"([{"result": true, "auth_token": ")" + secret + R"("}])";
  const std::string html = "<html>" + secret + "</html>";
  // In the last case the raw string holds the two characters backslash and n, so the body is 12
  // bytes plus the secret. The key decodes to a real line break, which the log shows as "?".
  const ReplyCase cases[] = {
      {"object without result", noResult, kRequestFormatError,
       "network data format error:" + std::to_string(noResult.size()) +
           " bytes, keys: data, authToken"},
      {"array", array, kRequestParseFailed,
       "Network data parsing failed:" + std::to_string(array.size()) + " bytes"},
      {"not JSON", html, kRequestParseFailed,
       "Network data parsing failed:" + std::to_string(html.size()) + " bytes"},
      {"empty object", "{}", kRequestParseFailed, "Network data parsing failed:2 bytes"},
      {"key with a line break", R"({"a\nb": ")" + secret + R"("})", kRequestFormatError,
       "network data format error:" + std::to_string(secret.size() + 12) + " bytes, keys: a?b"},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    front.script(kPath, c.body);
    platform::LogCapture log;
    Captured captured;
    OrvelsNetManager::sharedInstance().checkAuth(captured.completion());
    ASSERT_TRUE(captured.wait());
    EXPECT_EQ(captured.code(), c.code);
    EXPECT_FALSE(log.contains(secret));
    bool found = false;
    // Each expected text is matched as the end of some captured line, so any prefix the logger
    // adds is ignored.
    for (const std::string& line : log.lines()) {
      found = found || (line.size() >= c.line.size() &&
                        line.compare(line.size() - c.line.size(), c.line.size(), c.line) == 0);
    }
    EXPECT_TRUE(found) << c.line;
  }
}

}  // namespace
}  // namespace sdk
