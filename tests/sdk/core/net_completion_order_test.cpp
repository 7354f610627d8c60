// What callers of the account-service client see of the transport's threads:
// every completion runs once, on the main queue, in the order the transfers
// ended; and a request waiting for its reply holds no thread of its own.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "net_fixture.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/net/net_transport.h"

namespace sdk {
namespace {

using testing::Captured;

// Keeps each attempt's completion until the test ends it.
class HeldTransport : public NetTransport {
 public:
  void send(TransportRequest, TransportCompletion completion) override {
    std::lock_guard lock(mutex_);
    held_.push_back(std::move(completion));
  }
  std::size_t heldCount() {
    std::lock_guard lock(mutex_);
    return held_.size();
  }
  std::vector<TransportCompletion> takeAll() {
    std::lock_guard lock(mutex_);
    return std::move(held_);
  }

 private:
  std::mutex mutex_;
  std::vector<TransportCompletion> held_;
};

platform::Bytes replyCarrying(int n) {
  return platform::toBytes(R"({"result":true,"data":{"n":)" + std::to_string(n) + "}}");
}

class NetCompletionOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::installMainBundle({}, {{"mainurl", "http://127.0.0.1:9/"}});
    OrvelProduct::sharedInstance().setProductID(testing::kProductCode);
  }
  void TearDown() override { platform::Scheduler::shared().settle(); }
  OrvelsNetManager& net() { return OrvelsNetManager::sharedInstance(); }
};

TEST_F(NetCompletionOrder, CompletionsRunOnTheMainQueueInTheOrderTransfersEnded) {
  auto transport = std::make_shared<HeldTransport>();
  net().setTransport(transport);
  constexpr int kRequests = 6;
  std::vector<int> seen;
  int offMain = 0;
  for (int i = 0; i < kRequests; ++i) {
    net().addRequest("v2/system/init", {{"n", i}}, [&](const RequestResult& result) {
      if (!platform::isMainThread()) ++offMain;
      seen.push_back(static_cast<int>(result.get("data")->get("data")->get("n")->integerValue()));
    });
  }
  ASSERT_TRUE(platform::Scheduler::shared().pumpUntil(
      [&] { return transport->heldCount() == static_cast<std::size_t>(kRequests); }));
  EXPECT_TRUE(seen.empty());

  // The transfers end on another thread, last sent first; each reply names
  // its transfer's place among those sent.
  auto held = transport->takeAll();
  std::thread ender([&] {
    for (int i = kRequests - 1; i >= 0; --i) held[i](TransportOutcome{replyCarrying(i), {}});
  });
  ender.join();
  ASSERT_TRUE(platform::Scheduler::shared().pumpUntil([&] { return seen.size() == kRequests; }));
  EXPECT_EQ(offMain, 0);
  EXPECT_EQ(seen, (std::vector<int>{5, 4, 3, 2, 1, 0}));
}

// While the scheduler records its tasks, each reply's task is named after
// the request's path (ids and signatures in it, and any query, left out) and
// the function that gave the completion, so that figures say which reply
// took the time.
void askForUserCentre(int& answered) {
  OrvelsNetManager::sharedInstance().addRequest(
      "account/v1/public/user-center/4100001/1797179666/1d7c6d292ccac9b7", {},
      [&answered](const RequestResult&) { ++answered; });
}

void askForPage(int& answered) {
  OrvelsNetManager::sharedInstance().addGetRequestWithUrl(
      "http://127.0.0.1:9/pages/notice/20240101?token=secret#top",
      [&answered](const RequestResult&) { ++answered; });
}

TEST_F(NetCompletionOrder, ReplyTasksAreNamedAfterTheirPathAndTheirCaller) {
  auto& scheduler = platform::Scheduler::shared();
  auto transport = std::make_shared<HeldTransport>();
  net().setTransport(transport);
  scheduler.resetMainTaskStats();
  scheduler.setRecordsMainTaskDurations(true);
  int answered = 0;
  askForUserCentre(answered);
  askForUserCentre(answered);
  askForPage(answered);
  ASSERT_TRUE(scheduler.pumpUntil([&] { return transport->heldCount() == 3; }));
  for (auto& completion : transport->takeAll()) completion(TransportOutcome{replyCarrying(1), {}});
  ASSERT_TRUE(scheduler.pumpUntil([&] { return answered == 3; }));
  const auto stats = scheduler.mainTaskStats();
  scheduler.setRecordsMainTaskDurations(false);
  scheduler.resetMainTaskStats();
  const auto tasksOf = [&](const std::string& name) -> std::size_t {
    for (const auto& kind : stats.kinds) {
      if (kind.name == name) return kind.cpu.size();
    }
    return 0;
  };
  EXPECT_EQ(tasksOf("reply account/v1/public/user-center/*/*/* for "
                    "sdk::(anonymous namespace)::askForUserCentre()"),
            2u);
  EXPECT_EQ(tasksOf("reply pages/notice/* for sdk::(anonymous namespace)::askForPage()"), 1u);
  for (const auto& kind : stats.kinds) {
    EXPECT_EQ(kind.name.find("secret"), std::string::npos) << kind.name;
    EXPECT_EQ(kind.name.find("1797179666"), std::string::npos) << kind.name;
  }
}

// A listening socket on 127.0.0.1 that never accepts: connections complete in
// the kernel and requests sent on them wait for a reply that never comes.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd_, 256) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      close();
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { close(); }
  int port() const { return port_; }
  // Resets every waiting connection.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

std::size_t processThreads() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

class NetCompletionThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(listener.port(), 0);
    testing::installMainBundle(
        {}, {{"mainurl", "http://127.0.0.1:" + std::to_string(listener.port()) + "/"}});
    OrvelProduct::sharedInstance().setProductID(testing::kProductCode);
  }
  void TearDown() override { platform::Scheduler::shared().settle(); }

  SilentListener listener;
};

TEST_F(NetCompletionThreads, RequestsWaitingForRepliesHoldNoThreadEach) {
  auto& net = OrvelsNetManager::sharedInstance();
  auto& session = OrvelsNetManager::urlSession();
  const std::size_t before = processThreads();
  // Several times the pool's workers: a thread per waiting request would show.
  const std::size_t workers = std::max(8u, std::thread::hardware_concurrency());
  const std::size_t requests = 4 * workers + 16;
  std::vector<Captured> captured(requests);
  for (auto& one : captured) net.addRequest("v2/system/init", {{"k", "v"}}, one.completion());
  ASSERT_TRUE(
      platform::Scheduler::shared().pumpUntil([&] { return session.tasksInFlight() == requests; }));
  // Every request is out and waiting; the threads did not grow with them
  // (the pool may have added a few while its workers ran the codec).
  EXPECT_LT(processThreads(), before + requests / 2);

  listener.close();
  for (auto& one : captured) {
    ASSERT_TRUE(one.wait());
    EXPECT_EQ(one.calls, 1);
    EXPECT_TRUE(one.onMainThread);
    EXPECT_EQ(one.code(), kRequestTransportFailed);
  }
}

}  // namespace
}  // namespace sdk
