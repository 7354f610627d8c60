// The per-connection request deadline of the HTTP layer. Each open
// connection is registered with its socket; while the connection waits for
// (or reads) a request its clock runs, and a connection whose request has not
// fully arrived by the deadline has its socket shut down, which makes the
// server close it. The clock pauses while a reply is being produced and sent,
// and restarts when the reply is done.
//
// When more connections are open than the server serves at once, the one
// that has been silent longest (no byte of a request since it opened, or
// since its last reply) is shut down the same way, so that a new client is
// served instead of waiting behind clients that send nothing.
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
#include <cstdint>
#include <map>
#include <mutex>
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
  // The request has arrived: the clock stops until markWaiting.
  void markReplying(const void* id);
  // The reply is done: the next request's clock starts now.
  void markWaiting(const void* id);
  // While more than `limit` connections are open (not counting those already
  // shut down), shuts down the one silent longest, never `newcomer` (the
  // connection that made room necessary). Returns how many it shut down;
  // fewer when the others are all sending or being answered.
  std::size_t shedSilent(std::size_t limit, const void* newcomer);

 private:
  struct Entry {
    int socket = -1;
    Clock::time_point since;
    // Bytes the socket had received by `since`: more now means the client
    // has sent something of its next request.
    std::uint64_t receivedBySince = 0;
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
  std::size_t cutCount_ = 0;  // entries shut down, not yet removed
  std::thread thread_;
};

}  // namespace dev_service
