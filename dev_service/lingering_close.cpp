/*
 * Holds sockets handed over after a refusal, reading and throwing away whatever arrives until the
 * peer closes its end, an error occurs, or `bound` has passed since the socket was taken. One
 * thread waits on an epoll set together with an eventfd used to wake it. The mutex guards both the
 * held map and the epoll registrations shared with take(). start() must have succeeded for take()
 * to hold anything.
 */
#include "dev_service/lingering_close.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace dev_service {

namespace {

// How often expired sockets are looked for.
constexpr std::chrono::milliseconds kSweepInterval{100};

}  // namespace

LingeringClose::LingeringClose(std::chrono::milliseconds bound, std::size_t limit)
    : bound_(bound), limit_(std::max<std::size_t>(limit, 1)) {}

LingeringClose::~LingeringClose() {
  stop();
}

bool LingeringClose::start() {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event wake{};
  wake.events = EPOLLIN;
  wake.data.fd = wake_;
  // Any failed step undoes the others through stop(). The thread is started only after all of them
  // succeed.
  if (epoll_ < 0 || wake_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &wake) != 0) {
    stop();
    return false;
  }
  thread_ = std::thread([this] { run(); });
  return true;
}

void LingeringClose::stop() {
  if (thread_.joinable()) {
    // The write wakes epoll_wait, and run() returns when it sees the eventfd. After a join, or
    // when no thread ran, the descriptors are closed and reset to -1, which makes a second call
    // harmless.
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    thread_.join();
  }
  std::lock_guard lock(mutex_);
  for (const auto& [socket, since] : held_) ::close(socket);
  held_.clear();
  for (int* fd : {&epoll_, &wake_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

// take() owns the socket from here on: if it cannot be registered, it is closed at once.
void LingeringClose::take(int socket) {
  std::lock_guard lock(mutex_);
  epoll_event event{};
  event.events = EPOLLIN | EPOLLRDHUP;
  event.data.fd = socket;
  if (epoll_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &event) != 0) {
    ::close(socket);
    return;
  }
  held_[socket] = Clock::now();
  // Over the limit, the socket held longest is closed. A linear scan finds it, and the socket just
  // taken is never the oldest.
  if (held_.size() <= limit_) return;
  const auto oldest = std::min_element(
      held_.begin(), held_.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  closeLocked(oldest->first);
}

void LingeringClose::run() {
  epoll_event events[64];
  for (;;) {
    const int ready = ::epoll_wait(epoll_, events, 64, static_cast<int>(kSweepInterval.count()));
    for (int i = 0; i < ready; ++i) {
      // Events after the wake in the same batch are not drained. stop() closes those sockets.
      if (events[i].data.fd == wake_) return;
      drain(events[i].data.fd);
    }
    std::lock_guard lock(mutex_);
    closeExpiredLocked(Clock::now());
  }
}

// Reads what has arrived; closes the socket once the client has closed its
// end (or the connection failed). Under the lock: a descriptor closed by
// take() may already be another connection's.
void LingeringClose::drain(int socket) {
  std::lock_guard lock(mutex_);
  if (!held_.contains(socket)) return;
  char buffer[16384];
  // Reads at most 64 × 16 KiB per event, so one busy client cannot hold the thread. The epoll set
  // is level-triggered, so data left unread is reported again on the next wait. A recv of 0 means
  // the peer closed, and any error other than EAGAIN, EWOULDBLOCK or EINTR also closes the socket.
  for (int turn = 0; turn < 64; ++turn) {
    const ssize_t got = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    closeLocked(socket);
    return;
  }
}

void LingeringClose::closeLocked(int socket) {
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
  ::close(socket);
  held_.erase(socket);
}

void LingeringClose::closeExpiredLocked(Clock::time_point now) {
  // Sockets are collected first because closeLocked erases from held_, which would break the
  // iteration.
  std::vector<int> expired;
  for (const auto& [socket, since] : held_) {
    if (now - since >= bound_) expired.push_back(socket);
  }
  for (int socket : expired) closeLocked(socket);
}

}  // namespace dev_service
