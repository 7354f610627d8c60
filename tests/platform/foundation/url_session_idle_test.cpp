// The idle time-out counts every byte received, also those no callback of
// the transfer shows: a status or header line still arriving and chunk
// framing. A raw socket server on loopback writes its reply a byte at a time
// (the in-process HTTP server writes a status line whole). These tests take
// real time: about 4 s, the rows running side by side.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/url_session.h"
#include "url_session_fixture.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing::Recorder;
using Clock = std::chrono::steady_clock;

// A piece of the reply: its bytes, each written `gap` after the one before
// (all at once when zero).
struct Piece {
  std::string bytes;
  std::chrono::milliseconds gap{0};
};

// Accepts one connection on 127.0.0.1, reads the request's head and writes
// the pieces; then closes the connection, or keeps it open and silent until
// the server is destroyed.
class DrippingServer {
 public:
  DrippingServer(std::vector<Piece> reply, bool closeAfter)
      : reply_(std::move(reply)), closeAfter_(closeAfter) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  ~DrippingServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }

  int port() const { return port_; }
  // When the last byte of the reply was sent (taken just before the send).
  Clock::time_point lastByteTime() {
    std::lock_guard lock(mutex_);
    return lastByte_;
  }

 private:
  void aboutToSend() {
    std::lock_guard lock(mutex_);
    lastByte_ = Clock::now();
  }

  // Waits `time` unless the server is being destroyed; false then.
  bool pause(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, time, [&] { return stopping_; });
  }

  void serve() {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 10'000) != 1) return;
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    const int on = 1;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    bool going = true;
    for (const Piece& piece : reply_) {
      // Each send is stamped before it is made: the client may read the
      // bytes, and end the transfer, before this thread runs again.
      if (piece.gap == 0ms) {
        aboutToSend();
        going = going && ::send(connection, piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL) ==
                             static_cast<ssize_t>(piece.bytes.size());
        continue;
      }
      for (const char byte : piece.bytes) {
        going = going && pause(piece.gap);
        if (!going) break;
        aboutToSend();
        going = ::send(connection, &byte, 1, MSG_NOSIGNAL) == 1;
      }
    }
    if (going && !closeAfter_) pause(30s);
    ::close(connection);
  }

  std::vector<Piece> reply_;
  bool closeAfter_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  Clock::time_point lastByte_;
};

struct Row {
  const char* name;
  std::vector<Piece> reply;
  bool closeAfter;
  long errorCode;  // 0: a response
  std::string body;
  // The reply takes at least `dripping` to write; the transfer ends between
  // `settles` and `settlesBelow` after its last byte.
  std::chrono::milliseconds dripping;
  std::chrono::milliseconds settles;
  std::chrono::milliseconds settlesBelow;
};

// Idle limit 0.5 s; a byte every 0.2 s is never idle for that long.
TEST(URLSessionIdleTest, EveryByteReceivedIsActivity) {
  const std::string chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::vector<Row> rows = {
      {"status line and headers a byte every 0.2 s",
       {{"HTTP/1.0 200 OK\r\n\r\n", 200ms}, {"ok"}},
       true,
       0,
       "ok",
       3600ms,
       0ms,
       2s},
      {"chunk framing a byte every 0.2 s",
       {{chunkedHead}, {"2\r\n", 200ms}, {"ok"}, {"\r\n0\r\n\r\n", 200ms}},
       true,
       0,
       "ok",
       1800ms,
       0ms,
       2s},
      {"silence after 10 bytes of the status line",
       {{"HTTP/1.1 2"}},
       false,
       kURLErrorTimedOut,
       "",
       0ms,
       450ms,
       900ms},
  };
  std::vector<std::unique_ptr<DrippingServer>> servers;
  std::vector<std::shared_ptr<Recorder>> recorders;
  std::vector<std::optional<Clock::time_point>> done(rows.size());
  const auto start = Clock::now();
  for (const Row& row : rows) {
    servers.push_back(std::make_unique<DrippingServer>(row.reply, row.closeAfter));
    ASSERT_NE(servers.back()->port(), 0) << row.name;
    recorders.push_back(std::make_shared<Recorder>());
    const std::string url = "http://127.0.0.1:" + std::to_string(servers.back()->port()) + "/";
    URLSession::shared()
        .dataTask(URLRequest{url, "GET", {}, {}, 0.5}, recorders.back()->completion())
        ->resume();
  }
  EXPECT_TRUE(Scheduler::shared().pumpUntil(
      [&] {
        bool all = true;
        for (std::size_t i = 0; i < rows.size(); ++i) {
          if (recorders[i]->delivered > 0 && !done[i]) done[i] = Clock::now();
          all = all && done[i].has_value();
        }
        return all;
      },
      20s));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(done[i]);
    const auto& outcome = recorders[i]->outcome;
    EXPECT_EQ(outcome.errorCode(), row.errorCode);
    if (row.errorCode == 0) {
      EXPECT_EQ(outcome.response ? outcome.response->statusCode : 0, 200);
      EXPECT_EQ(outcome.body(), row.body);
    }
    EXPECT_GE(*done[i] - start, row.dripping);
    const auto settled = *done[i] - servers[i]->lastByteTime();
    EXPECT_GE(settled, row.settles);
    EXPECT_LT(settled, row.settlesBelow);
  }
}

}  // namespace
}  // namespace platform
