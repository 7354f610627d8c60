#include "dev_service/request_line_gate.h"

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
  if (end == std::string_view::npos) {
    // A lone carriage return may still be followed by its line feed.
    return received.size() - start >= kLookLimit ? Line::WellFormed : Line::Incomplete;
  }
  std::string_view line = received.substr(start, end - start);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return isRequestLine(line) ? Line::WellFormed : Line::Malformed;
}

RequestLineGate::RequestLineGate(std::chrono::milliseconds deadline, std::size_t limit,
                                 ConnectionWatch& watch, HandOff handOff)
    : deadline_(std::max(deadline, std::chrono::milliseconds(1))),
      limit_(limit),
      watch_(watch),
      handOff_(std::move(handOff)) {}

RequestLineGate::~RequestLineGate() {
  stop();
}

bool RequestLineGate::start(int listening) {
  listening_ = listening;
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll_ < 0 || wake_ < 0) {
    stop();
    return false;
  }
  epoll_event listen{};
  listen.events = EPOLLIN;
  listen.data.fd = listening_;
  epoll_event wake{};
  wake.events = EPOLLIN;
  wake.data.fd = wake_;
  if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, listening_, &listen) != 0 ||
      ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &wake) != 0) {
    stop();
    return false;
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
  for (int* fd : {&listening_, &epoll_, &wake_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void RequestLineGate::run() {
  const auto interval = static_cast<int>(pollInterval(deadline_).count());
  epoll_event events[64];
  for (;;) {
    const int ready = ::epoll_wait(epoll_, events, 64, interval);
    for (int i = 0; i < ready; ++i) {
      const int fd = events[i].data.fd;
      if (fd == wake_) return;
      if (fd == listening_) {
        acceptAll();
      } else if (waiting_.contains(fd)) {
        look(fd);
      }
    }
    closeOverdue(Clock::now());
  }
}

void RequestLineGate::acceptAll() {
  for (;;) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int socket = ::accept4(listening_, reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN (all taken), or out of descriptors: the next turn
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;  // new bytes only: they stay unread
    event.data.fd = socket;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &event) != 0) {
      ::close(socket);
      continue;
    }
    waiting_[socket] = Waiting{peer, Clock::now()};
    makeRoom(socket);
    if (waiting_.contains(socket)) look(socket);
  }
}

// Looks at what the connection has sent so far.
void RequestLineGate::look(int socket) {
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
      refuse(socket);
      return;
    case Line::WellFormed: {
      const Waiting waiting = waiting_[socket];
      ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
      waiting_.erase(socket);
      watch_.expect(socket, waiting.since);
      handOff_(socket, waiting.peer);
      return;
    }
  }
}

void RequestLineGate::closeOverdue(Clock::time_point now) {
  std::vector<int> overdue;
  for (const auto& [socket, waiting] : waiting_) {
    if (now - waiting.since >= deadline_) overdue.push_back(socket);
  }
  for (int socket : overdue) drop(socket);
}

// At the limit, the connection silent longest goes for the newcomer.
void RequestLineGate::makeRoom(int newcomer) {
  while (waiting_.size() + watch_.openCount() > limit_) {
    int longest = -1;
    Clock::time_point since{};
    for (const auto& [socket, waiting] : waiting_) {
      int unread = 0;
      if (socket == newcomer || ::ioctl(socket, FIONREAD, &unread) != 0 || unread > 0) continue;
      if (longest < 0 || waiting.since < since) {
        longest = socket;
        since = waiting.since;
      }
    }
    const auto inServer = watch_.longestSilence();
    if (inServer && (longest < 0 || *inServer < since)) {
      if (!watch_.shedLongestSilent()) break;
    } else if (longest >= 0) {
      drop(longest);
    } else {
      break;  // every other connection is busy: the newcomer waits its turn
    }
  }
}

void RequestLineGate::drop(int socket) {
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
  waiting_.erase(socket);
  ::close(socket);
}

// Answers 400 and closes. What the client sent is read first, so that the
// close does not reset the connection before the answer is read.
void RequestLineGate::refuse(int socket) {
  char buffer[kLookLimit];
  while (::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
  }
  (void)!::send(socket, kBadRequest.data(), kBadRequest.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(socket, SHUT_WR);
  drop(socket);
}

}  // namespace dev_service
