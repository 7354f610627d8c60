// The demo program against an account service it did not start: a
// `dev_service` process on 127.0.0.1, a service that dies under it, a port
// where nothing listens, and addresses the SDK must never send to.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "child_process.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/url_session.h"
#include "tests/support/loopback_port.h"

namespace host_app_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Bounds on real time: the whole tour takes about half a minute under the
// sanitizers; a refusal is immediate.
constexpr auto kSessionLimit = 240s;
constexpr auto kRefusalLimit = 20s;
constexpr auto kStartLimit = 20s;

// Lines the SDK logs for every request attempt: none may appear when the
// demo refuses its service up front.
const char* const kRequestMarkers[] = {"timePost：", "posturlrequest：", "request body:"};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A dev_service process on a free port of 127.0.0.1 with its store in memory.
class ServiceProcess {
 public:
  bool start(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {DEV_SERVICE_PROGRAM, "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!program_.start(args)) return false;
    const auto url = program_.readLine(kStartLimit);
    const auto secret = program_.readLine(kStartLimit);
    if (!url || !secret || !secret->starts_with("admin secret: ")) return false;
    baseUrl_ = *url;
    secret_ = secret->substr(std::string("admin secret: ").size());
    return true;
  }
  const std::string& baseUrl() const { return baseUrl_; }

  // Scripts a fault through the admin route; true when the service took it.
  bool addFault(const std::string& json) {
    platform::URLRequest request;
    request.url = baseUrl_ + "_dev/fault";
    request.method = "POST";
    request.headers = {{"X-Dev-Secret", secret_}, {"Content-Type", "application/json"}};
    request.body = platform::toBytes(json);
    std::promise<bool> accepted;
    auto task =
        session_.dataTask(std::move(request), [&accepted](std::optional<platform::Bytes> data,
                                                          std::optional<platform::HTTPURLResponse>,
                                                          std::optional<platform::URLError>) {
          accepted.set_value(data && contains(platform::toString(*data), "\"result\":true"));
        });
    auto answer = accepted.get_future();
    task->resume();
    return answer.wait_for(kStartLimit) == std::future_status::ready && answer.get();
  }

 private:
  BackgroundProgram program_;
  platform::URLSession session_;
  std::string baseUrl_;
  std::string secret_;
};

class DemoAgainstService : public ::testing::Test {
 protected:
  // The demo's sandbox, inside this test's own.
  fs::path sandbox = platform::Sandbox::directory() / "demo";
  fs::path shots = platform::Sandbox::directory() / "shots";

  ProgramRun runDemo(std::vector<std::string> args, std::chrono::milliseconds limit) {
    args.insert(args.begin(), {DEMO_PROGRAM, "--headless", "--sandbox", sandbox.string(), "--shots",
                               shots.string()});
    return runProgram(args, limit);
  }
};

TEST_F(DemoAgainstService, ASeparateDevServiceProcessCarriesTheTourWithoutTheCodeSteps) {
  ServiceProcess service;
  ASSERT_TRUE(service.start());
  ASSERT_TRUE(service.baseUrl().starts_with("http://127.0.0.1:")) << service.baseUrl();

  const ProgramRun run = runDemo({"--service", service.baseUrl()}, kSessionLimit);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The SDK was pointed at the service and sent the online-time report there.
  EXPECT_TRUE(contains(run.output, "posturlrequest：" + service.baseUrl() + "v2/auth/asyUonline"))
      << run.output;
  // The purchase went through the shipped store configuration and the service.
  EXPECT_TRUE(contains(run.output, "purchase: ok")) << run.output;
  EXPECT_TRUE(contains(run.output, service.baseUrl() + "v2/auth/createOrder")) << run.output;
  EXPECT_TRUE(contains(run.output, service.baseUrl() + "v2/user/postAppstoreTicket")) << run.output;
  EXPECT_TRUE(contains(run.output, "支付成功，订单号：")) << run.output;
  // The gateway is the service's own address, never the built-in one.
  EXPECT_TRUE(contains(run.output, service.baseUrl() + "quest/v1/public/quest/event"))
      << run.output;
  // Without a code, the binding is skipped and the guest logs in again.
  EXPECT_TRUE(contains(run.output, "binding screen: skipped: no verification code")) << run.output;
  EXPECT_FALSE(contains(run.output, service.baseUrl() + "v2/auth/bindMail")) << run.output;
  EXPECT_TRUE(contains(run.output, "用户从个人中心手动登出")) << run.output;
  EXPECT_TRUE(contains(run.output, "login again: ok")) << run.output;
  EXPECT_TRUE(contains(run.output, "logout at the end: ok")) << run.output;
  EXPECT_TRUE(contains(run.output, "demo: demo finished")) << run.output;
  // No local service was started beside it.
  EXPECT_FALSE(contains(run.output, "/_dev/ admin routes")) << run.output;
}

TEST_F(DemoAgainstService, AServiceWithAFixedCodeCarriesTheBindingAndTheEmailLogin) {
  ServiceProcess service;
  ASSERT_TRUE(service.start({"--code", "246810"}));

  const ProgramRun run =
      runDemo({"--service", service.baseUrl(), "--code", "246810"}, kSessionLimit);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(contains(run.output, ": skipped:")) << run.output;
  EXPECT_TRUE(contains(run.output, service.baseUrl() + "v2/auth/bindMail")) << run.output;
  EXPECT_TRUE(contains(run.output, "bound: the guest keeps playing with the address: ok"))
      << run.output;
  EXPECT_TRUE(contains(run.output, "非游客登录")) << run.output;
  EXPECT_TRUE(contains(run.output, "demo: demo finished")) << run.output;
}

// The demo's own case: the local service started in-process, its codes read
// from the service's outbox, and a picture of every screen the tour passes.
TEST_F(DemoAgainstService, TheLocalServicePlaysTheWholeTourAndEveryScreenIsPictured) {
  const ProgramRun run = runDemo({}, kSessionLimit);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(contains(run.output, ": skipped:")) << run.output;
  EXPECT_TRUE(contains(run.output, "bound: the guest keeps playing with the address: ok"))
      << run.output;
  std::vector<std::string> pictures;
  for (const auto& entry : fs::directory_iterator(shots)) {
    pictures.push_back(entry.path().filename().string().substr(3));  // without "NN-"
  }
  for (const char* screen :
       {"test-screen.png", "needs-a-player.png", "guest-tip.png", "game-notice.png",
        "task-centre.png", "floating-button.png", "binding-test-screen.png",
        "advertising-test-screen.png", "guest-user-centre.png", "binding-screen.png",
        "register-to-bind.png", "registered-user-centre.png", "account-menu.png",
        "login-screen.png", "playing-again.png", "account-deletion.png",
        "account-deletion-page.png"}) {
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), screen), pictures.end()) << screen;
  }
  // The copy of the app bundle in the sandbox is owner-only.
  struct stat info {};
  ASSERT_EQ(::stat((sandbox / "SDKDemo.app").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST_F(DemoAgainstService, AnAddressTheSdkMayNotUseIsRefusedBeforeAnythingStarts) {
  struct Row {
    const char* url;
    const char* why;
  };
  const Row rows[] = {
      {"http://nonlocal.invalid/", "cleartext http:// goes only to this machine"},
      {"ftp://127.0.0.1/", "only http:// and https://"},
      {"http://127.0.0.1:8080/?debug=1", "the service URL must not have a query or a fragment"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    const ProgramRun run = runDemo({"--service", row.url}, kRefusalLimit);
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_TRUE(contains(run.output,
                         std::string("refusing the service URL \"") + row.url + "\": " + row.why))
        << run.output;
    // Nothing was started: no sandbox, no SDK, no request.
    EXPECT_FALSE(fs::exists(sandbox));
    EXPECT_FALSE(contains(run.output, "初始化")) << run.output;
    for (const char* marker : kRequestMarkers) {
      EXPECT_FALSE(contains(run.output, marker)) << marker << "\n" << run.output;
    }
  }
}

TEST_F(DemoAgainstService, ADeadServiceEndsTheDemoWithTheStepThatDidNotHappen) {
  const int port = test_support::unusedPort();
  ASSERT_NE(port, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";

  const ProgramRun run = runDemo({"--service", url, "--time-limit", "1.5"}, kSessionLimit);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(
      contains(run.output, "the tour stopped at init (qgSDKInitDone): not seen within 1.5 s"))
      << run.output;
  EXPECT_TRUE(contains(run.output,
                       "the last request failure the SDK logged: OrvelsNetManager "
                       "errorCode=-1004"))
      << run.output;
  EXPECT_TRUE(contains(run.output, "demo FAILED"));
}

TEST_F(DemoAgainstService, AnOnlineReportThatLosesItsConnectionFailsTheDemo) {
  ServiceProcess service;
  ASSERT_TRUE(service.start());
  ASSERT_TRUE(service.addFault(R"({"path": "v2/auth/asyUonline", "kind": "close", "count": 5})"));

  const ProgramRun run = runDemo({"--service", service.baseUrl()}, kSessionLimit);
  ASSERT_TRUE(run.finished) << run.output;
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(contains(run.output,
                       "the tour stopped at online-time report: the online-time report was "
                       "sent, then the SDK logged \"OrvelsNetManager errorCode="))
      << run.output;
  EXPECT_FALSE(contains(run.output, "demo finished"));
}

}  // namespace
}  // namespace host_app_test
