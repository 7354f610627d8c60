// A scriptable transport for the account-service client, so that a test can
// drive the client without a server:
//   auto transport = std::make_shared<test_support::ScriptedTransport>();
//   sdk::OrvelsNetManager::sharedInstance().setTransport(transport);
//   transport->script("v2/user/registerVisitor",
//                     {ScriptedTransport::refusal(40000, "Too many guests")});
// A request whose URL ends with a scripted path gets that path's replies in
// order (the last one repeats); any other request fails in transport with
// kURLErrorCannotConnectToHost. Each reply arrives on the global queue after
// its delay on the controllable clock (advance the scheduler to deliver it).
// Every attempt is counted and kept.
#pragma once

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/json.h"
#include "platform/foundation/url_session.h"
#include "platform/foundation/value.h"
#include "sdk/core/net/net_transport.h"

namespace test_support {

class ScriptedTransport : public sdk::NetTransport {
 public:
  struct Reply {
    std::optional<platform::Bytes> body;
    std::optional<platform::URLError> error;
    double delay = 0;
  };

  // A reply body as the service writes it: JSON text of `body`.
  static Reply json(const platform::Value& body, double delay = 0) {
    return {platform::toBytes(platform::json::write(body).value_or("")), std::nullopt, delay};
  }
  // The service's acceptance with `data`.
  static Reply accepted(platform::Dictionary data = {}, double delay = 0) {
    return json(platform::Dictionary{{"result", true}, {"data", std::move(data)}}, delay);
  }
  // The data of an account reply as the service sends it after a login,
  // registration or binding by e-mail: the bound account and its session.
  static platform::Dictionary emailAccount(const std::string& uid, const std::string& email) {
    platform::Dictionary user{
        {"uid", uid},
        {"username", email},
        {"isGuest", false},
        {"openType", 1},
        {"token", "tok-" + uid},
        {"bindInfo", platform::Dictionary{{"bem", platform::Dictionary{{"isBind", true}}}}}};
    return platform::Dictionary{{"user_data", user}, {"auth_token", "session-" + uid}};
  }
  // The service's refusal with an error id (any value: number, text, absent).
  static Reply refusal(std::optional<platform::Value> id, std::string message, double delay = 0) {
    platform::Dictionary error{{"message", std::move(message)}};
    if (id) error.set("id", *id);
    return json(platform::Dictionary{{"result", false}, {"error", std::move(error)}}, delay);
  }
  // A raw body, for replies the service would never send.
  static Reply raw(std::string body, double delay = 0) {
    return {platform::toBytes(body), std::nullopt, delay};
  }
  // A transport failure with the platform's description of `code`.
  static Reply failure(long code = platform::kURLErrorCannotConnectToHost, double delay = 0) {
    return {std::nullopt, platform::URLError::withCode(code), delay};
  }

  void script(std::string path, std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    scripts_[std::move(path)] = {std::move(replies), 0, false};
  }
  // The same for URLs that hold `fragment` anywhere (the gateway's reads end
  // with their path token and query, not with their route).
  void scriptContaining(std::string fragment, std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    scripts_[std::move(fragment)] = {std::move(replies), 0, true};
  }

  // Attempts so far (all of them, or those whose URL holds `path`).
  std::size_t attempts(std::string_view path = {}) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& request : requests_) {
      n += endsWith(request.url, path) ||
                   (!path.empty() && request.url.find(path) != std::string::npos)
               ? 1
               : 0;
    }
    return n;
  }
  std::vector<sdk::TransportRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  void send(sdk::TransportRequest request, sdk::TransportCompletion completion) override {
    Reply reply = failure();
    {
      std::lock_guard lock(mutex_);
      for (auto& [path, script] : scripts_) {
        const bool matches = script.anywhere ? request.url.find(path) != std::string::npos
                                             : endsWith(request.url, path);
        if (!matches || script.replies.empty()) continue;
        reply = script.replies[std::min(script.next, script.replies.size() - 1)];
        ++script.next;
        break;
      }
      requests_.push_back(std::move(request));
    }
    platform::DispatchQueue::global().after(reply.delay, [reply, completion] {
      completion(sdk::TransportOutcome{reply.body, reply.error});
    });
  }

 private:
  struct Script {
    std::vector<Reply> replies;
    std::size_t next = 0;
    bool anywhere = false;
  };
  static bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
  }

  mutable std::mutex mutex_;
  std::map<std::string, Script> scripts_;
  std::vector<sdk::TransportRequest> requests_;
};

}  // namespace test_support
