#include "dev_service/request_line_gate.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dev_service {

namespace {

// Enough for any request line the service's routes take; a longer line is
// the HTTP server's to judge.
constexpr std::size_t kLookLimit = 8192;

constexpr std::string_view kBadRequest =
    "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kServiceUnavailable =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// While the listening socket is not watched (out of descriptors), how often
// it is tried again when nothing else frees a descriptor.
constexpr int kListeningRetryMs = 25;

std::chrono::milliseconds pollInterval(std::chrono::milliseconds deadline) {
  return std::clamp(deadline / 5, std::chrono::milliseconds(5), std::chrono::milliseconds(250));
}

// A token character of a method name.
bool isTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// "METHOD SP TARGET SP HTTP/d.d" (the line without its line end).
bool isRequestLine(std::string_view line) {
  const auto firstSpace = line.find(' ');
  if (firstSpace == 0 || firstSpace == std::string_view::npos) return false;
  const std::string_view method = line.substr(0, firstSpace);
  if (!std::all_of(method.begin(), method.end(),
                   [](char c) { return isTokenChar(static_cast<unsigned char>(c)); })) {
    return false;
  }
  const std::string_view rest = line.substr(firstSpace + 1);
  const auto secondSpace = rest.find(' ');
  if (secondSpace == 0 || secondSpace == std::string_view::npos) return false;
  const std::string_view target = rest.substr(0, secondSpace);
  if (!std::all_of(target.begin(), target.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte != 0x7f;
      })) {
    return false;
  }
  const std::string_view version = rest.substr(secondSpace + 1);
  return version.size() == 8 && version.starts_with("HTTP/") && isDigit(version[5]) &&
         version[6] == '.' && isDigit(version[7]);
}

// True when a carriage return in `text` is followed by anything but a line
// feed (one at the very end may still get its line feed).
bool hasBareCarriageReturn(std::string_view text) {
  for (auto at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1)) {
    if (at + 1 < text.size() && text[at + 1] != '\n') return true;
  }
  return false;
}

}  // namespace

RequestLineGate::Line RequestLineGate::classify(std::string_view received) {
  // Empty lines before the request line are allowed (and skipped).
  std::size_t start = 0;
  for (;;) {
    if (received.substr(start).starts_with("\r\n")) {
      start += 2;
    } else if (received.substr(start).starts_with("\n")) {
      start += 1;
    } else {
      break;
    }
  }
  const auto end = received.find('\n', start);
  std::string_view line = received.substr(start, end == std::string_view::npos ? end : end - start);
  if (hasBareCarriageReturn(line)) return Line::Malformed;
  if (end == std::string_view::npos) {
    // A carriage return at the end may still be followed by its line feed.
    return line.size() >= kLookLimit ? Line::WellFormed : Line::Incomplete;
  }
  if (line.ends_with('\r')) line.remove_suffix(1);
  return isRequestLine(line) ? Line::WellFormed : Line::Malformed;
}

RequestLineGate::RequestLineGate(std::chrono::milliseconds deadline, ConnectionWatch& watch,
                                 HandOff handOff)
    : deadline_(std::max(deadline, std::chrono::milliseconds(1))),
      watch_(watch),
      handOff_(std::move(handOff)) {}

RequestLineGate::~RequestLineGate() {
  stop();
}

bool RequestLineGate::start(int listening, std::size_t limit) {
  listening_ = listening;
  limit_ = std::max<std::size_t>(limit, 1);
  listeningWatched_ = true;
  sheddingForDescriptor_ = false;
  {
    std::lock_guard lock(handedMutex_);
    handed_ = 0;
    notYetTaken_.clear();
    serverEvent_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  }
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll_ < 0 || wake_ < 0 || serverEvent_ < 0) {
    stop();
    return false;
  }
  for (const int fd : {listening_, wake_, serverEvent_}) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
      stop();
      return false;
    }
  }
  thread_ = std::thread([this] { run(); });
  return true;
}

void RequestLineGate::stop() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    thread_.join();
  }
  for (const auto& [socket, waiting] : waiting_) ::close(socket);
  waiting_.clear();
  linesWhole_.clear();
  {
    std::lock_guard lock(handedMutex_);
    if (serverEvent_ >= 0) ::close(serverEvent_);
    serverEvent_ = -1;
  }
  for (int* fd : {&listening_, &epoll_, &wake_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void RequestLineGate::taken(int socket) {
  std::lock_guard lock(handedMutex_);
  notYetTaken_.erase(socket);
  signalServerEvent();
}

void RequestLineGate::released(int socket) {
  std::lock_guard lock(handedMutex_);
  notYetTaken_.erase(socket);
  if (handed_ > 0) --handed_;
  signalServerEvent();
}

void RequestLineGate::signalServerEvent() {
  if (serverEvent_ < 0) return;
  const std::uint64_t one = 1;
  (void)!::write(serverEvent_, &one, sizeof one);
}

void RequestLineGate::run() {
  const auto interval = static_cast<int>(pollInterval(deadline_).count());
  epoll_event events[64];
  for (;;) {
    const int ready =
        ::epoll_wait(epoll_, events, 64, listeningWatched_ ? interval : kListeningRetryMs);
    for (int i = 0; i < ready; ++i) {
      const int fd = events[i].data.fd;
      if (fd == wake_) return;
      if (fd == serverEvent_) {
        std::uint64_t count = 0;
        (void)!::read(serverEvent_, &count, sizeof count);
        makeRoom();
        handOnWaitingLines();
        watchListening(true);
      } else if (fd == listening_) {
        acceptAll();
      } else if (waiting_.contains(fd)) {
        look(fd);
      }
    }
    if (ready == 0) watchListening(true);  // a descriptor may have been freed elsewhere
    closeOverdue(Clock::now());
  }
}

void RequestLineGate::acceptAll() {
  while (listeningWatched_) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int socket = ::accept4(listening_, reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        outOfDescriptors();
      }
      return;  // EAGAIN: all taken
    }
    sheddingForDescriptor_ = false;
    forgetLost(socket);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;  // new bytes only: they stay unread
    event.data.fd = socket;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &event) != 0) {
      ::close(socket);
      continue;
    }
    waiting_[socket] = Waiting{peer, Clock::now(), false};
    makeRoom();
    if (waiting_.contains(socket)) look(socket);
  }
}

// Stops watching the listening socket while a client waits to be taken, and
// frees a descriptor for it (at once, or when the server closes the
// connection shut down for it).
void RequestLineGate::outOfDescriptors() {
  pollfd listening{listening_, POLLIN, 0};
  if (::poll(&listening, 1, 0) <= 0) return;  // nobody waits: nothing to spin on
  watchListening(false);
  if (!sheddingForDescriptor_) sheddingForDescriptor_ = shedLongestIncomplete(-1);
}

void RequestLineGate::watchListening(bool on) {
  if (on == listeningWatched_) return;
  epoll_event event{};
  event.events = on ? static_cast<std::uint32_t>(EPOLLIN) : 0u;
  event.data.fd = listening_;
  ::epoll_ctl(epoll_, EPOLL_CTL_MOD, listening_, &event);
  listeningWatched_ = on;
}

// Looks at what the connection has sent so far.
void RequestLineGate::look(int socket) {
  if (waiting_[socket].lineWhole) return;
  char buffer[kLookLimit];
  const ssize_t got = ::recv(socket, buffer, sizeof buffer, MSG_PEEK | MSG_DONTWAIT);
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    drop(socket);  // gone before its request
    return;
  }
  if (got < 0) return;
  switch (classify(std::string_view(buffer, static_cast<std::size_t>(got)))) {
    case Line::Incomplete:
      return;
    case Line::Malformed:
      answerAndClose(socket, kBadRequest);
      return;
    case Line::WellFormed:
      // The server reads everything else; here it only waits for a place.
      ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
      waiting_[socket].lineWhole = true;
      linesWhole_.push_back(socket);
      handOnWaitingLines();
      return;
  }
}

// Hands on the connections whose line is whole, in the order their lines
// came, while the server has room.
void RequestLineGate::handOnWaitingLines() {
  while (!linesWhole_.empty() && serverHasRoom()) {
    const int socket = linesWhole_.front();
    linesWhole_.pop_front();
    // A socket closed meanwhile may have been reused by a newer connection.
    const auto it = waiting_.find(socket);
    if (it != waiting_.end() && it->second.lineWhole) handOn(socket);
  }
}

bool RequestLineGate::handOn(int socket) {
  const Waiting waiting = waiting_[socket];
  waiting_.erase(socket);
  watch_.expect(socket, waiting.since);
  {
    std::lock_guard lock(handedMutex_);
    ++handed_;
    notYetTaken_.insert(socket);
  }
  if (handOff_(socket, waiting.peer)) return true;
  forgetLost(socket);  // the server has closed it
  return false;
}

void RequestLineGate::closeOverdue(Clock::time_point now) {
  std::vector<int> overdue;
  for (const auto& [socket, waiting] : waiting_) {
    if (now - waiting.since >= deadline_) overdue.push_back(socket);
  }
  for (int socket : overdue) drop(socket);
}

// Over the limit, a connection whose request is incomplete goes for the
// newest connection. When none can, the newest is refused, unless the
// server has yet to register some it was given (they can go once it has).
void RequestLineGate::makeRoom() {
  while (openCount() > limit_) {
    const int newest = newestWaiting();
    if (newest < 0) return;
    if (shedLongestIncomplete(newest)) continue;
    if (serverIsTakingSome()) return;
    answerAndClose(newest, kServiceUnavailable);
  }
}

int RequestLineGate::newestWaiting() const {
  int newest = -1;
  Clock::time_point since{};
  for (const auto& [socket, waiting] : waiting_) {
    if (newest < 0 || waiting.since > since) {
      newest = socket;
      since = waiting.since;
    }
  }
  return newest;
}

// Closes the connection (other than `newcomer`) whose request has been
// incomplete longest, here or in the server. False when there is none.
bool RequestLineGate::shedLongestIncomplete(int newcomer) {
  int longest = -1;
  Clock::time_point since{};
  for (const auto& [socket, waiting] : waiting_) {
    if (socket == newcomer || waiting.lineWhole) continue;
    if (longest < 0 || waiting.since < since) {
      longest = socket;
      since = waiting.since;
    }
  }
  if (watch_.shedLongestIncomplete(longest < 0 ? std::nullopt : std::optional(since))) return true;
  if (longest < 0) return false;
  drop(longest);
  return true;
}

// Connections open here and in the server, not counting those the server
// has been told to close.
std::size_t RequestLineGate::openCount() {
  std::size_t handed = 0;
  {
    std::lock_guard lock(handedMutex_);
    handed = handed_;
  }
  const std::size_t closing = std::min(handed, watch_.cutCount());
  return waiting_.size() + handed - closing;
}

bool RequestLineGate::serverHasRoom() {
  std::lock_guard lock(handedMutex_);
  return handed_ < limit_;
}

bool RequestLineGate::serverIsTakingSome() {
  std::lock_guard lock(handedMutex_);
  return !notYetTaken_.empty();
}

// A new connection has this socket: a connection handed on with the same
// socket was closed by the server without being registered.
void RequestLineGate::forgetLost(int socket) {
  std::lock_guard lock(handedMutex_);
  if (notYetTaken_.erase(socket) > 0 && handed_ > 0) --handed_;
}

void RequestLineGate::drop(int socket) {
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
  waiting_.erase(socket);
  ::close(socket);
  watchListening(true);  // a descriptor is free
}

// Answers and closes. What the client sent is read first, so that the close
// does not reset the connection before the answer is read.
void RequestLineGate::answerAndClose(int socket, std::string_view reply) {
  char buffer[kLookLimit];
  while (::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
  }
  (void)!::send(socket, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(socket, SHUT_WR);
  drop(socket);
}

}  // namespace dev_service
