// The first stage of every connection of the HTTP layer. The listening
// socket is served here, and a new connection stays here until its request
// line has arrived whole (bytes are only looked at, never taken):
//
// - a well-formed line ("METHOD TARGET HTTP/d.d", after any empty lines)
//   hands the connection on to the HTTP server, which reads the request
//   from its start;
// - a malformed line is answered "400 Bad Request" at once and the
//   connection closed (the HTTP library would take a line starting with a
//   zero byte for an empty one and wait for ever);
// - a connection whose line has not arrived by the request deadline is
//   closed.
//
// It also keeps the server within its connection limit: when a new client
// comes while `limit` connections are open (here and in the server), the
// connection silent longest goes, one waiting here with no byte sent or
// one idle in the server after a reply (ConnectionWatch), whichever has
// been silent longer.
//
// Threads: one thread of its own; start() and stop() from the owner.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string_view>
#include <thread>

#include "dev_service/connection_watch.h"

namespace dev_service {

class RequestLineGate {
 public:
  using Clock = ConnectionWatch::Clock;
  // Takes the socket over (closing it if it cannot serve it).
  using HandOff = std::function<void(int socket, const sockaddr_in& peer)>;

  RequestLineGate(std::chrono::milliseconds deadline, std::size_t limit, ConnectionWatch& watch,
                  HandOff handOff);
  ~RequestLineGate();
  RequestLineGate(const RequestLineGate&) = delete;
  RequestLineGate& operator=(const RequestLineGate&) = delete;

  // Serves `listening` (a bound, listening, non-blocking socket; the gate
  // closes it at stop()).
  bool start(int listening);
  // Closes the listening socket and every connection still waiting here.
  void stop();

  // What a request line that arrived whole is: the leading empty lines
  // skipped, up to its line feed.
  enum class Line { Incomplete, WellFormed, Malformed };
  static Line classify(std::string_view received);

 private:
  struct Waiting {
    sockaddr_in peer{};
    Clock::time_point since;
  };

  void run();
  void acceptAll();
  void look(int socket);
  void closeOverdue(Clock::time_point now);
  void makeRoom(int newcomer);
  void drop(int socket);
  void refuse(int socket);

  const std::chrono::milliseconds deadline_;
  const std::size_t limit_;
  ConnectionWatch& watch_;
  HandOff handOff_;
  int listening_ = -1;
  int epoll_ = -1;
  int wake_ = -1;  // an eventfd: stop
  std::map<int, Waiting> waiting_;
  std::thread thread_;
};

}  // namespace dev_service
