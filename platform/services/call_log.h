// The shared log of every call made to the recording service clients, in
// call order, with the arguments and the calling thread. Each record also
// writes one console line ("[Client] op args"). Thread-safe.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/foundation/value.h"

namespace platform::services {

struct ServiceCall {
  std::string client;  // "Adjust", "AppsFlyer", "Firebase", "Facebook"
  std::string op;      // e.g. "trackEvent", "logEvent", "setAPNSToken"
  Value args;          // null when the call has none
  std::thread::id thread;
  bool onMainThread = false;
  std::string note;  // misuse found by the client, e.g. "before configure"
};

class CallLog {
 public:
  static CallLog& shared();

  void record(std::string client, std::string op, Value args = {}, std::string note = {});

  // Every call, or those of one client.
  std::vector<ServiceCall> calls(std::string_view client = {}) const;
  // "Client.op" of every call (of one client), in order: compact for tests.
  std::vector<std::string> names(std::string_view client = {}) const;
  std::size_t count(std::string_view client, std::string_view op) const;
  // The last call of the given op, or null.
  std::optional<ServiceCall> last(std::string_view client, std::string_view op) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<ServiceCall> calls_;
};

}  // namespace platform::services
