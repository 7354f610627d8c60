// An in-process HTTP server (cpp-httplib) on a loopback address and a free
// port, for tests that need a real server beside the SDK: the URL session's
// own tests, scripted account-service replies, image downloads.
//
// Binds loopback addresses only (127.0.0.0/8 or ::1).
#pragma once

#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/loopback_port.h"

namespace test_support {

// Sends one GET for `path` to the numeric `address`:`port` over a plain
// socket and reads until the server closes; true when a reply came.
inline bool fetchOnce(const std::string& address, int port, const std::string& path) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;  // no name look-up
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    return false;
  }
  const int fd = socket(found->ai_family, SOCK_STREAM, 0);
  const bool connected = fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) == 0;
  freeaddrinfo(found);
  if (!connected) {
    if (fd >= 0) close(fd);
    return false;
  }
  const timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  const std::string request =
      "GET " + path + " HTTP/1.1\r\nHost: " + address + "\r\nConnection: close\r\n\r\n";
  bool replied = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                 static_cast<ssize_t>(request.size());
  char buffer[512];
  ssize_t got = 0;
  std::size_t total = 0;
  while (replied && (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) total += got;
  close(fd);
  return replied && got == 0 && total > 0;
}

// An HTTP server on `address` (a loopback address) and a free port, serving
// on a thread of its own from start() until the object goes.
//
// Debian's cpp-httplib is a prebuilt library without ThreadSanitizer: the
// checker cannot see how it guards the statics it sets up while parsing its
// first request, so two first requests parsed at once on two server threads
// look like a race. start() therefore has one request served before any test
// request, and each later connection is handed to the server's threads only
// after taking `warmUpOrder_`, which that first request's handler released:
// the checker then sees the set-up ordered before every later parse.
class LocalHttpServer {
 public:
  explicit LocalHttpServer(std::string address = "127.0.0.1") : address_(std::move(address)) {
    server_.set_keep_alive_max_count(1);  // stop() then need not wait for idle connections
    server_.new_task_queue = [this] { return new OrderedTaskQueue(warmUpOrder_); };
    server_.Get(kWarmUpPath, [this](const httplib::Request&, httplib::Response& response) {
      std::lock_guard lock(warmUpOrder_);
      warmedUp_ = true;
      response.set_content("warm", "text/plain");
    });
  }
  ~LocalHttpServer() { stop(); }

  // Binds, starts serving and has one request served; false when that failed.
  bool start() {
    port_ = server_.bind_to_any_port(address_);
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only stops a server that is already listening.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    if (!server_.is_running() || !fetchOnce(address_, port_, kWarmUpPath)) return false;
    std::lock_guard lock(warmUpOrder_);
    return warmedUp_;
  }
  void stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }

  httplib::Server& server() { return server_; }
  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://" + address_ + ":" + std::to_string(port_) + path;
  }

 private:
  static constexpr const char* kWarmUpPath = "/_local-server/warm-up";

  // The library's own pool, entered through `order`.
  class OrderedTaskQueue final : public httplib::TaskQueue {
   public:
    explicit OrderedTaskQueue(std::mutex& order) : order_(order), pool_(threadCount()) {}
    void enqueue(std::function<void()> job) override {
      { std::lock_guard lock(order_); }
      pool_.enqueue(std::move(job));
    }
    void shutdown() override { pool_.shutdown(); }

   private:
    static std::size_t threadCount() {
      return std::max<std::size_t>(8, std::thread::hardware_concurrency());
    }
    std::mutex& order_;
    httplib::ThreadPool pool_;
  };

  std::mutex warmUpOrder_;
  bool warmedUp_ = false;  // under warmUpOrder_
  std::string address_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace test_support
