// Shared pieces of the URL session tests: an in-process HTTP server on a
// loopback address, a recorder for completions, and a gate that server
// handlers wait on.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/url_session.h"
#include "tests/support/local_http_server.h"

namespace platform::testing {

using namespace std::chrono_literals;

// What one completion delivered, collected on the main thread.
struct Outcome {
  std::optional<Bytes> data;
  std::optional<HTTPURLResponse> response;
  std::optional<URLError> error;
  std::thread::id thread;
  bool wasMainThread = true;

  std::string body() const { return data ? toString(*data) : std::string(); }
  long errorCode() const { return error ? error->code : 0; }
};

// Counts completions and keeps the last one; completions hop to main first.
class Recorder : public std::enable_shared_from_this<Recorder> {
 public:
  URLSession::Completion completion() {
    return [self = shared_from_this()](std::optional<Bytes> data,
                                       std::optional<HTTPURLResponse> response,
                                       std::optional<URLError> error) {
      Outcome outcome{std::move(data), std::move(response), std::move(error),
                      std::this_thread::get_id(), isMainThread()};
      self->calls.fetch_add(1);
      DispatchQueue::main().async([self, outcome = std::move(outcome)]() mutable {
        self->outcome = std::move(outcome);
        self->delivered += 1;
      });
    };
  }

  bool waitForDelivery(int count = 1) {
    return Scheduler::shared().pumpUntil([&] { return delivered >= count; });
  }

  std::atomic<int> calls{0};
  int delivered = 0;  // main thread only
  Outcome outcome;    // main thread only
};

// A gate that server handlers wait on, so a test decides when they answer.
class Gate {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void waitOpen() {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, 30s, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

using test_support::fetchOnce;
using test_support::unusedPort;
using LocalServer = test_support::LocalHttpServer;

// Sends `request` through `session` and waits for its completion.
inline Outcome send(URLRequest request, URLSession& session = URLSession::shared()) {
  auto recorder = std::make_shared<Recorder>();
  session.dataTask(std::move(request), recorder->completion())->resume();
  EXPECT_TRUE(recorder->waitForDelivery());
  EXPECT_TRUE(Scheduler::shared().pumpUntil([&] { return session.tasksInFlight() == 0; }));
  EXPECT_EQ(recorder->calls.load(), 1);
  return recorder->outcome;
}

class URLSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(local_.start()); }

  void TearDown() override {
    gate_.open();
    local_.stop();
  }

  std::string url(const std::string& path) const { return local_.url(path); }

  LocalServer local_;
  httplib::Server& server_ = local_.server();
  int port() const { return local_.port(); }
  Gate gate_;
};

}  // namespace platform::testing
