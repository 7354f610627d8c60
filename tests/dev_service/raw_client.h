// A raw client socket for the service tests: sends bytes as they are and
// reads what comes back within a real-time bound, for clients that no HTTP
// library would be (slow, silent, malformed) and for exact bytes on the wire.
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

// "POST /<path>" with the body and "Connection: close", as one block of bytes.
inline std::string postRequest(std::string_view path, std::string_view body) {
  return "POST /" + std::string(path) +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// What a reply's bytes say.
struct RawReply {
  int status = 0;  // 0: no whole status line
  std::string head;
  std::string body;
  bool whole = false;  // the head and as many body bytes as Content-Length says

  static RawReply parse(const std::string& received) {
    RawReply reply;
    const auto headEnd = received.find("\r\n\r\n");
    if (headEnd == std::string::npos) return reply;
    reply.head = received.substr(0, headEnd + 2);
    if (reply.head.rfind("HTTP/1.1 ", 0) == 0 && reply.head.size() > 12) {
      reply.status = std::stoi(reply.head.substr(9, 3));
    }
    std::size_t length = 0;
    const auto field = reply.head.find("Content-Length: ");
    if (field != std::string::npos) length = std::stoul(reply.head.substr(field + 16));
    reply.body = received.substr(headEnd + 4, length);
    reply.whole = received.size() >= headEnd + 4 + length;
    return reply;
  }
  bool closes() const { return head.find("\r\nConnection: close\r\n") != std::string::npos; }
};

// A client socket to 127.0.0.1, closed on destruction (or when it cannot
// connect). Made with a port it connects at once; made without one it is a
// socket only, to connect later (when descriptors may have run short).
class RawClient {
 public:
  RawClient() { fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
  explicit RawClient(int port) : RawClient() { connect(port); }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connect(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ =
        fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!connected_ && fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
    return connected_;
  }

  bool connected() const { return connected_; }
  int fd() const { return fd_; }

  bool send(std::string_view bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }

  // Everything the server sends until it closes the connection, waiting at
  // most `bound` in all.
  std::string readAll(std::chrono::milliseconds bound) {
    receive(bound, [] { return false; });
    return received_;
  }

  // What the connection has received once that holds a whole reply (the
  // header block and as many body bytes as its Content-Length says), the
  // server has closed, or `bound` has passed. The connection stays open.
  std::string readReplyBytes(std::chrono::milliseconds bound) {
    receive(bound, [this] { return RawReply::parse(received_).whole; });
    return received_;
  }

  // The same reply, taken apart.
  RawReply readReply(std::chrono::milliseconds bound) {
    return RawReply::parse(readReplyBytes(bound));
  }

  // True once the server has closed the connection (end of stream or
  // reset); what it sent before is read and dropped. Without a bound it
  // looks once, without waiting.
  bool closedByServer(std::chrono::milliseconds bound = {}) {
    const auto end = std::chrono::steady_clock::now() + bound;
    const int wait = bound.count() > 0 ? 20 : 0;
    char buffer[16384];
    do {
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, wait) <= 0) continue;
      if (::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) return true;
      if (wait == 0) return false;
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

 private:
  // Adds what the server sends to `received_` until `done()`, the server
  // closes, or `bound` has passed.
  template <class Done>
  void receive(std::chrono::milliseconds bound, const Done& done) {
    const auto end = std::chrono::steady_clock::now() + bound;
    char buffer[16384];
    while (!done() && std::chrono::steady_clock::now() < end) {
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, 20) <= 0) continue;
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  int fd_ = -1;
  bool connected_ = false;
  std::string received_;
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
