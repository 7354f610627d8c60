#include "dev_service/connection_watch.h"

#include <linux/tcp.h>  // tcp_info with tcpi_bytes_received
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace dev_service {

namespace {

// How often the watchdog looks: a fraction of the deadline, so a connection
// is cut at most a fifth of the deadline late.
std::chrono::milliseconds pollInterval(std::chrono::milliseconds deadline) {
  return std::clamp(deadline / 5, std::chrono::milliseconds(5), std::chrono::milliseconds(250));
}

// Every byte the socket has received so far, read or not (0 when unknown).
std::uint64_t bytesReceived(int socket) {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
    return 0;
  }
  return info.tcpi_bytes_received;
}

}  // namespace

ConnectionWatch::ConnectionWatch(std::chrono::milliseconds deadline)
    : deadline_(std::max(deadline, std::chrono::milliseconds(1))) {}

ConnectionWatch::~ConnectionWatch() {
  stopWatchdog();
}

void ConnectionWatch::startWatchdog() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
}

void ConnectionWatch::stopWatchdog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ConnectionWatch::add(const void* id, int socket) {
  std::lock_guard lock(mutex_);
  Clock::time_point since = Clock::now();
  if (auto it = expected_.find(socket); it != expected_.end()) {
    since = it->second;
    expected_.erase(it);
  }
  // What the socket received before (its request line) counts as the
  // request's, not as silence broken.
  entries_[id] = Entry{socket, since, 0, false, false};
}

void ConnectionWatch::remove(const void* id) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(id); it != entries_.end()) {
    if (it->second.cut) --cutCount_;
    entries_.erase(it);
  }
}

bool ConnectionWatch::markReplying(const void* id) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(id);
  if (it == entries_.end()) return true;  // not watched
  if (it->second.cut) return false;
  it->second.replying = true;
  return true;
}

void ConnectionWatch::markWaiting(const void* id) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(id); it != entries_.end()) {
    it->second.replying = false;
    it->second.since = Clock::now();
    it->second.receivedBySince = bytesReceived(it->second.socket);
  }
}

void ConnectionWatch::expect(int socket, Clock::time_point since) {
  std::lock_guard lock(mutex_);
  expected_[socket] = since;
}

std::size_t ConnectionWatch::openCount() {
  std::lock_guard lock(mutex_);
  return entries_.size() - cutCount_;
}

ConnectionWatch::Entry* ConnectionWatch::longestSilentLocked() {
  Entry* longest = nullptr;
  for (auto& [id, entry] : entries_) {
    if (entry.cut || entry.replying) continue;
    if (longest && longest->since <= entry.since) continue;
    if (bytesReceived(entry.socket) != entry.receivedBySince) continue;
    longest = &entry;
  }
  return longest;
}

std::optional<ConnectionWatch::Clock::time_point> ConnectionWatch::longestSilence() {
  std::lock_guard lock(mutex_);
  const Entry* longest = longestSilentLocked();
  if (!longest) return std::nullopt;
  return longest->since;
}

bool ConnectionWatch::shedLongestSilent() {
  std::lock_guard lock(mutex_);
  Entry* longest = longestSilentLocked();
  if (!longest) return false;
  cut(*longest);
  return true;
}

void ConnectionWatch::cut(Entry& entry) {
  // The server sees end-of-stream and closes the connection itself.
  ::shutdown(entry.socket, SHUT_RDWR);
  entry.cut = true;
  ++cutCount_;
}

void ConnectionWatch::run() {
  const auto interval = pollInterval(deadline_);
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, interval, [this] { return stopping_; });
    if (!stopping_) cutOverdue(Clock::now());
  }
}

void ConnectionWatch::cutOverdue(Clock::time_point now) {
  for (auto& [id, entry] : entries_) {
    if (entry.replying || entry.cut || now - entry.since < deadline_) continue;
    cut(entry);
  }
}

}  // namespace dev_service
