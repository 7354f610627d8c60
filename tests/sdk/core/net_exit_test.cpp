// A game that returns from main while the SDK still has requests in flight:
// the process must end cleanly (no use of a destroyed object on the URL
// session thread, no hang). The game runs in a child process against a
// loopback server that takes the connection and never answers, so the
// requests are certainly still in flight when the child exits.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "net_fixture.h"
#include "platform/foundation/url_session.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/net/orvels_net_manager.h"

namespace sdk {
namespace {

// A listening socket on 127.0.0.1 and a free port; -1 when none.
int listenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// Holds the session thread in a block until the process has begun to exit
// (its destructor runs with the statics made after the SDK's session).
struct HeldSessionThread {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool released = false;

  void holdFromSessionThread() {
    std::unique_lock lock(mutex);
    held = true;
    changed.notify_all();
    changed.wait(lock, [this] { return released; });
  }
  void waitUntilHeld() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return held; });
  }
  ~HeldSessionThread() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

enum class LeftAtExit { RepliesAwaited, RequestStillToBuild };

// The child: starts an account-service request and a gateway report, waits
// until both have connected, and returns from "main" (std::exit) with both
// still waiting for their replies; with RequestStillToBuild, one more
// request is queued behind a block holding the session thread until exit.
[[noreturn]] void runGameThatLeavesEarly(LeftAtExit left) {
  int port = 0;
  const int server = listenOnLoopback(port);
  if (server < 0) std::_Exit(3);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  testing::installMainBundle(
      {{"CFBundleIdentifier", "com.velmora.tests"}, {"GATEWAY_BASE_URL", base + "/gateway/"}},
      {{"mainurl", base + "/"}});

  auto& net = OrvelsNetManager::sharedInstance();
  net.addRequest("v2/system/init", {{"device_id", "EXIT-1"}, {"platform", 2}}, nullptr);
  net.logTaskEvent("logout", platform::Value("1"), nullptr);
  for (int connected = 0; connected < 2; ++connected) {
    if (::accept(server, nullptr, nullptr) < 0) std::_Exit(4);  // kept open, never answered
  }
  if (OrvelsNetManager::urlSession().tasksInFlight() == 0) std::_Exit(5);
  if (left == LeftAtExit::RequestStillToBuild) {
    static HeldSessionThread hold;
    OrvelsNetManager::urlSession().delegateQueue().async([] { hold.holdFromSessionThread(); });
    hold.waitUntilHeld();
    net.addRequest("v2/system/init", {{"device_id", "EXIT-2"}, {"platform", 2}}, nullptr);
  }
  std::exit(0);
}

class NetExit : public ::testing::TestWithParam<LeftAtExit> {};

TEST_P(NetExit, ReturningFromMainWithRequestsInFlightEndsCleanly) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) runGameThatLeavesEarly(GetParam());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  // A sanitizer report ends the child with a non-zero status.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Left, NetExit,
                         ::testing::Values(LeftAtExit::RepliesAwaited,
                                           LeftAtExit::RequestStillToBuild));

}  // namespace
}  // namespace sdk
