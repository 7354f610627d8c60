// The `dev_service` program as a separate process, and raw connections to
// it: for tests that need the real program (its options, its limits, its
// database shared with another process) and exact bytes on the wire.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"

namespace dev_service::testing {

// A `dev_service` program on a free port of 127.0.0.1, stopped (SIGTERM) on
// destruction.
class ServiceProcess {
 public:
  // `launcher` comes before the program (such as "/usr/bin/taskset -c 0,1").
  bool start(const std::vector<std::string>& arguments,
             const std::vector<std::string>& launcher = {}) {
    std::vector<std::string> argv = launcher;
    argv.push_back(DEV_SERVICE_PROGRAM);
    argv.push_back("--quiet");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (!program_.start(argv)) return false;
    const auto url = program_.readLine(std::chrono::seconds(20));
    if (!url) return false;
    const auto colon = url->rfind(':');
    if (colon == std::string::npos) return false;
    port_ = std::stoi(url->substr(colon + 1));
    return port_ > 0;
  }
  void stop() { program_.stop(); }
  int port() const { return port_; }

 private:
  host_app_test::BackgroundProgram program_;
  int port_ = 0;
};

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

// A client socket to 127.0.0.1, closed on destruction.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  bool send(std::string_view bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }

  // Reads until a whole reply has come or the server closes, at most `bound`.
  RawReply readReply(std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    char buffer[16384];
    while (!RawReply::parse(received_).whole && std::chrono::steady_clock::now() < end) {
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, 20) <= 0) continue;
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(got));
    }
    return RawReply::parse(received_);
  }

  // True once the server has closed the connection (what it sent before is
  // read and dropped), waiting at most `bound`.
  bool closedByServer(std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    char buffer[16384];
    while (std::chrono::steady_clock::now() < end) {
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, 20) <= 0) continue;
      if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
    }
    return false;
  }

 private:
  int fd_ = -1;
  std::string received_;
};

}  // namespace dev_service::testing
