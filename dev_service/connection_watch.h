// The per-connection request deadline of the HTTP layer. Each open
// connection is registered with its socket; while the connection waits for
// (or reads) a request its clock runs, and a connection whose request has not
// fully arrived by the deadline has its socket shut down, which makes the
// server close it. The clock stops once the request has arrived whole, so the
// time a request waits for the handler thread and its reply takes is never
// counted; it restarts when the reply is done. A connection that was cut is
// never marked replying again: its request is not carried out.
//
// When a new client comes while the server is at its connection limit, the
// connection whose request has been incomplete longest can be shut down the
// same way (RequestLineGate), so that the new client is served instead of
// waiting behind clients that never finish a request.
//
// Threads: register/markReplying/markWaiting/unregister come from the server's
// polling thread; a watchdog thread of its own does the shutting down.
// Shutting down happens under the same lock as unregister, and the server
// closes a socket only after unregistering it, so a reused descriptor number
// is never touched.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace dev_service {

class ConnectionWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ConnectionWatch(std::chrono::milliseconds deadline);
  ~ConnectionWatch();
  ConnectionWatch(const ConnectionWatch&) = delete;
  ConnectionWatch& operator=(const ConnectionWatch&) = delete;

  void startWatchdog();
  void stopWatchdog();

  // `id` is any value unique among open connections (the connection's
  // address); `socket` is its descriptor.
  void add(const void* id, int socket);
  void remove(const void* id);
  // The request has arrived: the clock stops until markWaiting. False when
  // the connection has already been cut (its request must not be run).
  bool markReplying(const void* id);
  // The reply is done: the next request's clock starts now.
  void markWaiting(const void* id);
  // The next connection with this socket started `since` (it waited for its
  // request line elsewhere first): its clock runs from then.
  void expect(int socket, Clock::time_point since);
  // Connections shut down and not yet removed.
  std::size_t cutCount();
  // Shuts down the connection whose request has been incomplete longest
  // (waiting for or reading a request, not replying), if it began to wait
  // before `startedBefore` (when given); false when there is none.
  bool shedLongestIncomplete(std::optional<Clock::time_point> startedBefore);

 private:
  struct Entry {
    int socket = -1;
    Clock::time_point since;
    bool replying = false;
    bool cut = false;
  };

  void run();
  void cutOverdue(Clock::time_point now);
  void cut(Entry& entry);

  const std::chrono::milliseconds deadline_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<const void*, Entry> entries_;
  std::size_t cutCount_ = 0;                   // entries shut down, not yet removed
  std::map<int, Clock::time_point> expected_;  // by socket
  std::thread thread_;
};

}  // namespace dev_service
