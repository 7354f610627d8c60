// The end of a connection whose client may still be sending: a request
// refused from its headers (its body never read). Closing a socket that has
// unread bytes resets the connection, and a client still writing its body
// would then lose the reply before reading it. So the server's descriptor is
// closed as usual, but a duplicate of it is handed here first: what still
// arrives is read and dropped until the client closes its end or `bound`
// passes, and only then is the socket closed.
//
// At most `limit` sockets linger at once; past it the one lingering longest
// is closed at once.
//
// Threads: one thread of its own; take() from any thread, start() and stop()
// from the owner.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <thread>

namespace dev_service {

class LingeringClose {
 public:
  using Clock = std::chrono::steady_clock;

  LingeringClose(std::chrono::milliseconds bound, std::size_t limit);
  ~LingeringClose();
  LingeringClose(const LingeringClose&) = delete;
  LingeringClose& operator=(const LingeringClose&) = delete;

  bool start();
  // Closes every socket still lingering.
  void stop();
  // Takes the descriptor over (closing it at once when not started).
  void take(int socket);

 private:
  void run();
  void drain(int socket);
  void closeLocked(int socket);
  void closeExpiredLocked(Clock::time_point now);

  const std::chrono::milliseconds bound_;
  const std::size_t limit_;
  std::mutex mutex_;
  std::map<int, Clock::time_point> held_;  // socket: when it began to linger
  int epoll_ = -1;
  int wake_ = -1;  // an eventfd: stop
  std::thread thread_;
};

}  // namespace dev_service
