// A raw client socket for the service tests: sends bytes as they are and
// reads what comes back within a real-time bound, for clients that no HTTP
// library would be (slow, silent, malformed).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

namespace dev_service::testing {

// True when `received` holds a whole reply: the header block and as many
// body bytes as its Content-Length says.
inline bool holdsWholeReply(const std::string& received) {
  const auto headerEnd = received.find("\r\n\r\n");
  if (headerEnd == std::string::npos) return false;
  const auto field = received.find("Content-Length: ");
  if (field == std::string::npos || field > headerEnd) return true;
  const std::size_t length = std::stoul(received.substr(field + 16));
  return received.size() >= headerEnd + 4 + length;
}

// A raw client socket, closed on destruction.
class RawClient {
 public:
  explicit RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return fd_ >= 0; }

  bool send(std::string_view bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }

  // Everything the server sends until it closes the connection, waiting at
  // most `bound` in all.
  std::string readAll(std::chrono::milliseconds bound) {
    std::string received;
    const auto end = std::chrono::steady_clock::now() + bound;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, 50) <= 0) continue;
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
  }

  // One reply: the header block and as many body bytes as its Content-Length
  // says, waiting at most `bound`. The connection stays open.
  std::string readReply(std::chrono::milliseconds bound) {
    std::string received;
    const auto end = std::chrono::steady_clock::now() + bound;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end && !holdsWholeReply(received)) {
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, 50) <= 0) continue;
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
  }

  // True once the server has closed the connection (end of stream or reset).
  bool closedByServer() {
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0) return false;
    char buffer[512];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    return got <= 0;
  }

 private:
  int fd_ = -1;
};

// Room for this many descriptors (clients and the server's sockets), when the
// process may have them.
inline void allowOpenFiles(rlim_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted) return;
  limit.rlim_cur = std::min(wanted, limit.rlim_max);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace dev_service::testing
