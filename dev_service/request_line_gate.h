// The first stage of every connection of the HTTP layer. The listening
// socket is served here, and a new connection stays here until its request
// line has arrived whole (bytes are only looked at, never taken):
//
// - a well-formed line ("METHOD TARGET HTTP/d.d", after any empty lines)
//   hands the connection on to the HTTP server, which reads the request
//   from its start;
// - a malformed line, or a carriage return not followed by a line feed
//   before it, is answered "400 Bad Request" at once and the connection
//   closed (the HTTP library would take a line starting with a zero byte for
//   an empty one and wait for ever);
// - a connection whose line has not arrived by the request deadline is
//   closed.
//
// It also keeps the server within its connection limit. Connections handed
// on count until the server has closed them (a connection shut down to make
// room keeps its place until then), and no more than `limit` are ever handed
// on: a connection whose line is whole waits here for a place. When a new
// client comes while `limit` connections are open (here and in the server),
// the connection whose request has been incomplete longest goes for it,
// silent or not, waiting here or in the server (ConnectionWatch); a
// connection whose request line is whole here, or whose request is whole or
// being answered in the server, never goes. When none can go, the new client
// is answered "503 Service Unavailable" at once (once the server has
// registered every connection handed to it: until then they may go).
//
// Out of descriptors, the gate stops watching the listening socket and makes
// room the same way; it watches again once a descriptor is free (a
// connection closed, here or in the server), or on its next periodic look.
//
// Threads: one thread of its own; start() and stop() from the owner;
// taken() and released() from the server's thread.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>

#include "dev_service/connection_watch.h"

namespace dev_service {

class RequestLineGate {
 public:
  using Clock = ConnectionWatch::Clock;
  // Takes the socket over; false when it could not (the socket is then
  // closed).
  using HandOff = std::function<bool(int socket, const sockaddr_in& peer)>;

  RequestLineGate(std::chrono::milliseconds deadline, ConnectionWatch& watch, HandOff handOff);
  ~RequestLineGate();
  RequestLineGate(const RequestLineGate&) = delete;
  RequestLineGate& operator=(const RequestLineGate&) = delete;

  // Serves `listening` (a bound, listening, non-blocking socket; the gate
  // closes it at stop()), keeping at most `limit` connections open.
  bool start(int listening, std::size_t limit);
  // Closes the listening socket and every connection still waiting here.
  void stop();

  // A connection handed on has been registered by the server.
  void taken(int socket);
  // A connection handed on is being closed by the server (its socket is
  // closed after this call).
  void released(int socket);

  // What a request line that arrived whole is: the leading empty lines
  // skipped, up to its line feed.
  enum class Line { Incomplete, WellFormed, Malformed };
  static Line classify(std::string_view received);

 private:
  struct Waiting {
    sockaddr_in peer{};
    Clock::time_point since;
    bool lineWhole = false;  // waiting for a place in the server
  };

  void run();
  void acceptAll();
  void outOfDescriptors();
  void watchListening(bool on);
  void look(int socket);
  void handOnWaitingLines();
  bool handOn(int socket);
  void closeOverdue(Clock::time_point now);
  void makeRoom();
  int newestWaiting() const;
  bool shedLongestIncomplete(int newcomer);
  std::size_t openCount();
  bool serverHasRoom();
  bool serverIsTakingSome();
  void signalServerEvent();  // with handedMutex_ held
  void forgetLost(int socket);
  void drop(int socket);
  void answerAndClose(int socket, std::string_view reply);

  const std::chrono::milliseconds deadline_;
  std::size_t limit_ = 0;
  ConnectionWatch& watch_;
  HandOff handOff_;
  int listening_ = -1;
  int epoll_ = -1;
  int wake_ = -1;         // an eventfd: stop
  int serverEvent_ = -1;  // an eventfd: a connection handed on was registered or is closing
  bool listeningWatched_ = true;
  bool sheddingForDescriptor_ = false;
  std::map<int, Waiting> waiting_;
  std::deque<int> linesWhole_;  // waiting for a place, in the order their lines came
  std::thread thread_;

  // Connections handed on and not yet closed by the server, and those of
  // them it has not registered yet (by socket).
  std::mutex handedMutex_;
  std::size_t handed_ = 0;
  std::set<int> notYetTaken_;
};

}  // namespace dev_service
