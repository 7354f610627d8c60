// A loopback HTTP server in front of the local account service: requests of
// a path with scripted replies get those bodies (one per request, in order);
// every other request is passed on to the service unchanged. It lets a test
// answer one request with a reply the service would never send, while the
// rest of the SDK's traffic (initialisation, logins) stays real.
//
// Binds 127.0.0.1 only. Thread-safe.
#pragma once

#include <httplib.h>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/local_http_server.h"

namespace sdk::testing {

class ReplyFront {
 public:
  // `upstreamPort`: the account service's port on 127.0.0.1 (0: none; an
  // unscripted request then gets 502).
  explicit ReplyFront(int upstreamPort = 0) : upstreamPort_(upstreamPort) {
    local_.server().Post(R"(/(.*))",
                         [this](const httplib::Request& request, httplib::Response& response) {
                           answer(request, response);
                         });
  }
  ~ReplyFront() { stop(); }
  ReplyFront(const ReplyFront&) = delete;
  ReplyFront& operator=(const ReplyFront&) = delete;

  bool start() { return local_.start(); }
  void stop() { local_.stop(); }

  // The SDK's "mainurl" for this front.
  std::string baseUrl() const { return local_.url("/"); }

  // The next request of `path` (e.g. "v2/user/autoLogin") is answered with
  // `body` (status 200, JSON) instead of reaching the service.
  void script(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    scripted_[path].push_back(std::move(body));
  }
  // Scripted replies served so far for `path`.
  std::size_t served(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = served_.find(path);
    return found == served_.end() ? 0 : found->second;
  }

 private:
  void answer(const httplib::Request& request, httplib::Response& response) {
    const std::string path = request.path.substr(1);
    {
      std::lock_guard lock(mutex_);
      auto& queue = scripted_[path];
      if (!queue.empty()) {
        response.set_content(queue.front(), "application/json");
        queue.pop_front();
        ++served_[path];
        return;
      }
    }
    if (upstreamPort_ <= 0) {
      response.status = 502;
      return;
    }
    httplib::Client upstream("127.0.0.1", upstreamPort_);
    const std::string type = request.get_header_value("Content-Type");
    auto passed = upstream.Post(request.path, request.body,
                                type.empty() ? "application/x-www-form-urlencoded" : type);
    if (!passed) {
      response.status = 502;
      return;
    }
    response.status = passed->status;
    response.set_content(passed->body, passed->get_header_value("Content-Type"));
  }

  int upstreamPort_ = 0;
  test_support::LocalHttpServer local_;
  mutable std::mutex mutex_;
  std::map<std::string, std::deque<std::string>> scripted_;
  std::map<std::string, std::size_t> served_;
};

}  // namespace sdk::testing
