// Slow, stalled and many clients: each connection gets a deadline for its
// request, a stalled client holds up nobody, and a hundred clients at once
// are all answered without a dropped handshake. Deadlines are fractions of a
// second; every wait is a bounded loop. Clients connect to 127.0.0.1 only.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "raw_client.h"
#include "service_client.h"

namespace dev_service {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testing::allowOpenFiles;
using testing::call;
using testing::deviceParams;
using testing::RawClient;

ServiceOptions withDeadline(std::chrono::milliseconds deadline) {
  ServiceOptions options;
  options.requestDeadline = deadline;
  return options;
}

// The time one ordinary request takes, or a value over `bound` when it fails.
Clock::duration timedCall(const DevService& service, const std::string& device) {
  const auto start = Clock::now();
  const auto reply = call(service, "v2/system/init", deviceParams(device));
  const auto json = reply.json();
  if (!json || (*json)["result"] != true) return 1h;
  return Clock::now() - start;
}

TEST(DevServiceSlowClients, TricklingHeadersAreCutAtTheDeadline) {
  DevService service(withDeadline(300ms));
  ASSERT_TRUE(service.start());
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 8; ++i) {
    slow.push_back(std::make_unique<RawClient>(service.port()));
    ASSERT_TRUE(slow.back()->connected());
  }
  // Two header bytes per client every 50 ms: never idle, never finished.
  const std::string request =
      "POST /v2/system/init HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + std::string(4000, 'p');
  const auto start = Clock::now();
  std::vector<bool> closed(slow.size(), false);
  std::size_t sent = 0;
  bool answered = false;
  while (Clock::now() - start < 3s) {
    for (std::size_t i = 0; i < slow.size(); ++i) {
      if (!closed[i])
        closed[i] = slow[i]->closedByServer() || !slow[i]->send(request.substr(sent, 2));
    }
    sent += 2;
    if (!answered) {
      EXPECT_LT(timedCall(service, "BUSY"), 1s) << "an ordinary client waited";
      answered = true;
    }
    if (std::all_of(closed.begin(), closed.end(), [](bool c) { return c; })) break;
    std::this_thread::sleep_for(50ms);
  }
  const auto elapsed = Clock::now() - start;
  EXPECT_TRUE(std::all_of(closed.begin(), closed.end(), [](bool c) { return c; }));
  EXPECT_LT(elapsed, 2s) << "the 300 ms deadline was not enforced";
  EXPECT_LT(timedCall(service, "AFTER"), 1s);
}

TEST(DevServiceSlowClients, HalfSentRequestLinesDelayNobody) {
  DevService service(withDeadline(400ms));
  ASSERT_TRUE(service.start());
  std::vector<std::unique_ptr<RawClient>> stalled;
  for (int i = 0; i < 64; ++i) {
    stalled.push_back(std::make_unique<RawClient>(service.port()));
    ASSERT_TRUE(stalled.back()->connected());
    ASSERT_TRUE(stalled.back()->send("POST /v2/sys"));
  }
  EXPECT_LT(timedCall(service, "NORMAL"), 1s);
  // And they do not stay: all are closed soon after the deadline.
  const auto start = Clock::now();
  auto allClosed = [&] {
    return std::all_of(stalled.begin(), stalled.end(),
                       [](const auto& client) { return client->closedByServer(); });
  };
  bool closed = false;
  while (!(closed = allClosed()) && Clock::now() - start < 3s) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(closed);
}

// More silent connections than the server's limit of 1,024: a new client does
// not wait behind them for the request deadline, the silent ones make room.
TEST(DevServiceSlowClients, SilentConnectionsOverTheLimitMakeRoomForANewClient) {
  allowOpenFiles(4096);
  DevService service(withDeadline(10s));  // longer than the test: not what frees them
  ASSERT_TRUE(service.start());
  std::vector<std::unique_ptr<RawClient>> silent;
  for (int i = 0; i < 1100; ++i) {
    silent.push_back(std::make_unique<RawClient>(service.port()));
    ASSERT_TRUE(silent.back()->connected()) << "client " << i;
  }
  // The server takes them all in, closing the longest silent to stay at
  // its limit (a bounded wait: taking 1,100 connections in takes a moment).
  std::vector<bool> closed(silent.size(), false);
  const auto countClosed = [&] {
    for (std::size_t i = 0; i < silent.size(); ++i) {
      if (!closed[i]) closed[i] = silent[i]->closedByServer();
    }
    return std::count(closed.begin(), closed.end(), true);
  };
  const auto start = Clock::now();
  while (countClosed() < 1100 - 1024 && Clock::now() - start < 5s) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(countClosed(), 1100 - 1024);
  // The oldest went first.
  EXPECT_TRUE(std::all_of(closed.begin(), closed.begin() + 50, [](bool c) { return c; }));
  EXPECT_LT(timedCall(service, "NEWCOMER"), 1s);
  EXPECT_EQ(countClosed(), 1100 - 1024 + 1);
}

// A request line that has arrived whole but is no request line is answered
// 400 at once, not left waiting for the deadline.
TEST(DevServiceSlowClients, AMalformedRequestLineIsAnswered400AtOnce) {
  DevService service(withDeadline(10s));
  ASSERT_TRUE(service.start());
  const std::string cases[] = {
      std::string("\x00\x01\x02\x03\r\n\r\n", 8),
      "\x01\x02\x03\r\n\r\n",
      "GARBAGE\r\n\r\n",
      "GET /v2/system/init\r\n\r\n",
      "GET /a b HTTP/1.1\r\n\r\n",
      "G\x7fT / HTTP/1.1\r\n\r\n",
      "GET / HTTP/one\r\n\r\n",
  };
  for (const std::string& line : cases) {
    SCOPED_TRACE(::testing::PrintToString(line));
    RawClient client(service.port());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(line));
    const auto start = Clock::now();
    const std::string reply = client.readAll(3s);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 400 ")) << reply;
    EXPECT_LT(Clock::now() - start, 1s);
  }
  // Well-formed lines, after empty lines too, are still served.
  RawClient client(service.port());
  ASSERT_TRUE(client.send("\r\nGET /nothing-here HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  const std::string reply = client.readReplyBytes(3s);
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 ")) << reply;  // the service's own answer
}

TEST(DevServiceSlowClients, KeepAliveConnectionsServeSeveralRequests) {
  ServiceOptions options = withDeadline(2000ms);
  options.keepAlive = true;
  DevService service(options);
  ASSERT_TRUE(service.start());
  httplib::Client client("127.0.0.1", service.port());
  client.set_keep_alive(true);
  const auto body = *encodeRequestBody(deviceParams("KEEP").dump(), kDefaultSharedKey);
  for (int i = 0; i < 3; ++i) {
    const auto reply = client.Post("/v2/system/init", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_NE(reply->get_header_value("Connection"), "close");
  }
  EXPECT_EQ(service.requestCount("v2/system/init"), 3u);
}

TEST(DevServiceSlowClients, HundredConcurrentClientsAreAllAnswered) {
  DevService service;
  ASSERT_TRUE(service.start());
  const std::string body = *encodeRequestBody(deviceParams("MANY").dump(), kDefaultSharedKey);
  // Each client reads until the connection ends, so it asks for the close.
  const std::string request =
      "POST /v2/system/init HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
      "Content-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  constexpr int kClients = 100;
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<Clock::duration> connectTimes(kClients, 1h);
  std::vector<std::string> replies(kClients);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      ++ready;
      while (!go) std::this_thread::yield();
      const auto start = Clock::now();
      RawClient client(service.port());
      if (!client.connected()) return;
      connectTimes[i] = Clock::now() - start;
      if (client.send(request)) replies[i] = client.readAll(10s);
    });
  }
  while (ready < kClients) std::this_thread::yield();
  go = true;
  for (auto& thread : threads) thread.join();
  // A handshake dropped by a full listen queue is only retried after a second.
  EXPECT_LT(*std::max_element(connectTimes.begin(), connectTimes.end()), 900ms);
  for (const auto& reply : replies) {
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 80);
    EXPECT_NE(reply.find(R"("result":true)"), std::string::npos);
  }
  EXPECT_EQ(service.requestCount("v2/system/init"), static_cast<std::size_t>(kClients));
}

TEST(DevServiceSlowClients, StopIsQuickWithClientsConnected) {
  DevService service(withDeadline(10s));
  ASSERT_TRUE(service.start());
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 16; ++i) {
    idle.push_back(std::make_unique<RawClient>(service.port()));
    ASSERT_TRUE(idle.back()->send("POST /v2/system/init HTTP/1.1\r\n"));
  }
  const auto start = Clock::now();
  service.stop();
  EXPECT_LT(Clock::now() - start, 1s);
}

TEST(DevServiceSlowClients, ConnectionsAreKeptOpenAndStopStillReturnsPromptly) {
  EXPECT_TRUE(ServiceOptions{}.keepAlive);
  DevService service(withDeadline(10s));
  ASSERT_TRUE(service.start());
  const std::string body = *encodeRequestBody(deviceParams("IDLE").dump(), kDefaultSharedKey);
  const std::string request =
      "POST /v2/system/init HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 32; ++i) {
    idle.push_back(std::make_unique<RawClient>(service.port()));
    ASSERT_TRUE(idle.back()->send(request));
    const std::string reply = idle.back()->readReplyBytes(5s);
    ASSERT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 80);
    EXPECT_EQ(reply.find("Connection: close"), std::string::npos);
  }
  for (auto& client : idle) EXPECT_FALSE(client->closedByServer());

  const auto start = Clock::now();
  service.stop();
  EXPECT_LT(Clock::now() - start, 500ms);
  for (auto& client : idle) EXPECT_TRUE(client->closedByServer());
}

}  // namespace
}  // namespace dev_service
