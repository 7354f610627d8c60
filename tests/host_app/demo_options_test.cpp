// The demo's command line: which service URLs it takes, and the time limit.
#include "host_app/demo_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace demo {
namespace {

// Tests the demo's command-line parsing and its check on service URLs, through this helper, which
// turns a list of words into the int and char** pair that parseDemoOptions takes.
// serviceUrlProblem returns nullopt for an accepted URL and otherwise a message, which the tests
// match by substring. parseDemoOptions returns nullopt on success or an error text, and fills the
// DemoOptions it is given. Each argv pointer points into a string of args, a by-value copy that
// lives only until parse returns.
std::optional<std::string> parse(std::vector<std::string> args, DemoOptions& options) {
  // Puts a program name in front, where argv[0] sits on a real command line, so each test's own
  // words start at argv[1].
  args.insert(args.begin(), "demo");
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  return parseDemoOptions(static_cast<int>(argv.size()), argv.data(), options);
}

// https is accepted with any host or port, and http only for loopback hosts: anything in
// 127.x.x.x, localhost and [::1]. The upper-case HTTP row shows that the scheme is matched without
// regard to case.
TEST(DemoServiceUrl, TakesHttpsAnywhereAndHttpOnlyOnThisMachine) {
  for (const char* url :
       {"https://accounts.example.com/", "https://accounts.example.com:8443/api/",
        "http://127.0.0.1:8080/", "http://127.3.4.5/", "http://localhost:9000/api/",
        "http://[::1]:8080/", "HTTP://127.0.0.1/"}) {
    EXPECT_EQ(serviceUrlProblem(url), std::nullopt) << url;
  }
}

TEST(DemoServiceUrl, RefusesWhatTheSdkWouldNotSendTo) {
  struct Row {
    const char* url;
    const char* problem;  // part of the message
  };
  const Row rows[] = {
      {"http://nonlocal.invalid/", "cleartext http:// goes only to this machine"},
      {"http://10.0.0.1:8080/", "cleartext http:// goes only to this machine"},
      {"http://127.0.0.1.example.com/", "cleartext http:// goes only to this machine"},
      {"ftp://127.0.0.1/", "only http:// and https://"},
      {"127.0.0.1:8080", "only http:// and https://"},
      {"/v2/", "only http:// and https://"},
      {"https:///path", "not an absolute http:// or https:// address with a host"},
      {"http://127.0.0.1:8080/?debug=1", "must not have a query or a fragment"},
      {"http://127.0.0.1:8080/#_#", "must not have a query or a fragment"},
      {"http://127.0.0.1:8080/a b", "not an absolute"},
      {"", "not an absolute http:// or https:// address"},
  };
  for (const Row& row : rows) {
    const auto problem = serviceUrlProblem(row.url);
    ASSERT_TRUE(problem.has_value()) << row.url;
    // Only part of the message has to appear, so each row names the fragment that identifies the
    // reason.
    EXPECT_NE(problem->find(row.problem), std::string::npos) << row.url << ": " << *problem;
  }
}

TEST(DemoOptions, ReadsTheServiceTheSandboxAndTheTimeLimit) {
  DemoOptions options;
  // Neither the unrecognised --unknown nor --headless makes the parse fail.
  EXPECT_EQ(parse({"--headless", "--service", "http://127.0.0.1:5000/", "--sandbox", "/tmp/x",
                   "--time-limit", "2.5", "--unknown"},
                  options),
            std::nullopt);
  EXPECT_EQ(options.serviceUrl, "http://127.0.0.1:5000/");
  EXPECT_EQ(options.sandbox, std::filesystem::path("/tmp/x"));
  EXPECT_DOUBLE_EQ(options.timeLimit, 2.5);

  // Without --service or --time-limit, serviceUrl stays unset and timeLimit keeps
  // kDefaultTimeLimit.
  DemoOptions defaults;
  EXPECT_EQ(parse({"--headless"}, defaults), std::nullopt);
  EXPECT_EQ(defaults.serviceUrl, std::nullopt);
  EXPECT_DOUBLE_EQ(defaults.timeLimit, kDefaultTimeLimit);
}

TEST(DemoOptions, StatsAreAskedForByAFlagAlone) {
  DemoOptions options;
  // --stats takes no value, so the next word is read as the next option, here --time-limit 4.
  EXPECT_EQ(parse({"--stats", "--time-limit", "4"}, options), std::nullopt);
  EXPECT_TRUE(options.stats);
  EXPECT_DOUBLE_EQ(options.timeLimit, 4);
  DemoOptions defaults;
  EXPECT_EQ(parse({"--headless"}, defaults), std::nullopt);
  EXPECT_FALSE(defaults.stats);
}

// A flag given last with no value, a refused URL, and any time limit that is not a plain positive
// number (a word, zero, a negative, NaN, a trailing unit) are each rejected with a message naming
// the flag.
TEST(DemoOptions, ABadValueIsAnErrorThatNamesIt) {
  struct Row {
    std::vector<std::string> args;
    const char* message;
  };
  const Row rows[] = {
      {{"--service"}, "--service needs a value"},
      {{"--sandbox"}, "--sandbox needs a value"},
      {{"--service", "http://nonlocal.invalid/"},
       "refusing the service URL \"http://nonlocal.invalid/\": cleartext"},
      {{"--time-limit", "soon"}, "--time-limit needs a number of seconds"},
      {{"--time-limit", "0"}, "--time-limit needs a number of seconds"},
      {{"--time-limit", "-3"}, "--time-limit needs a number of seconds"},
      {{"--time-limit", "nan"}, "--time-limit needs a number of seconds"},
      {{"--time-limit", "5s"}, "--time-limit needs a number of seconds"},
  };
  for (const Row& row : rows) {
    DemoOptions options;
    const auto error = parse(row.args, options);
    ASSERT_TRUE(error.has_value()) << row.message;
    EXPECT_NE(error->find(row.message), std::string::npos) << *error;
    // Even in the refused-URL row, the failed parse leaves serviceUrl unset instead of storing the
    // rejected value.
    EXPECT_EQ(options.serviceUrl, std::nullopt) << row.message;
  }
}

}  // namespace
}  // namespace demo
