/*
 * Holds every watched connection in entries_ under one mutex, shared by the server's calls and a
 * watchdog thread. The watchdog wakes at each poll interval and shuts down entries that are
 * neither replying nor cut and whose clock has passed the deadline. cutCount_ counts entries that
 * were cut but not yet removed. expect leaves a start time that the next add for that socket takes
 * over once.
 */
#include "dev_service/connection_watch.h"

#include <sys/socket.h>

#include <algorithm>

namespace dev_service {

namespace {

// How often the watchdog looks: a fraction of the deadline, so a connection
// is cut at most a fifth of the deadline late.
std::chrono::milliseconds pollInterval(std::chrono::milliseconds deadline) {
  // Example: a 1000 ms deadline polls every 200 ms; 10 ms gives 2 ms, raised to 5 ms; 5000 ms
  // gives 1000 ms, lowered to 250 ms.
  return std::clamp(deadline / 5, std::chrono::milliseconds(5), std::chrono::milliseconds(250));
}

}  // namespace

// A zero or negative deadline becomes 1 ms, so the watchdog still checks, every 5 ms.
ConnectionWatch::ConnectionWatch(std::chrono::milliseconds deadline)
    : deadline_(std::max(deadline, std::chrono::milliseconds(1))) {}

ConnectionWatch::~ConnectionWatch() {
  stopWatchdog();
}

void ConnectionWatch::startWatchdog() {
  std::lock_guard lock(mutex_);
  // A second start while the thread runs does nothing; stopping_ is reset so the watch can be
  // started again after stopWatchdog.
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
}

void ConnectionWatch::stopWatchdog() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so the waiting predicate sees it. The join happens after the lock is
    // released, because run needs the mutex to leave its wait.
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ConnectionWatch::add(const void* id, int socket) {
  std::lock_guard lock(mutex_);
  Clock::time_point since = Clock::now();
  // The expected start is used once and erased, so a later connection on the same descriptor
  // number starts its clock from now.
  if (auto it = expected_.find(socket); it != expected_.end()) {
    since = it->second;
    expected_.erase(it);
  }
  entries_[id] = Entry{socket, since, false, false};
}

void ConnectionWatch::remove(const void* id) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(id); it != entries_.end()) {
    // Keeps cutCount_ equal to the cut entries still registered.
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
  }
}

void ConnectionWatch::expect(int socket, Clock::time_point since) {
  std::lock_guard lock(mutex_);
  expected_[socket] = since;
}

std::size_t ConnectionWatch::cutCount() {
  std::lock_guard lock(mutex_);
  return cutCount_;
}

bool ConnectionWatch::shedLongestIncomplete(std::optional<Clock::time_point> startedBefore) {
  std::lock_guard lock(mutex_);
  Entry* longest = nullptr;
  for (auto& [id, entry] : entries_) {
    if (entry.cut || entry.replying) continue;
    if (!longest || entry.since < longest->since) longest = &entry;
  }
  // Not before means nothing to shed: an entry that began waiting exactly at startedBefore is
  // kept.
  if (!longest || (startedBefore && longest->since >= *startedBefore)) return false;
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
    // wait_for releases the mutex while sleeping, and cutOverdue runs with it held again, so it
    // never overlaps remove.
    wake_.wait_for(lock, interval, [this] { return stopping_; });
    if (!stopping_) cutOverdue(Clock::now());
  }
}

void ConnectionWatch::cutOverdue(Clock::time_point now) {
  for (auto& [id, entry] : entries_) {
    // Example: with a 1000 ms deadline, an entry waiting since 1200 ms ago is cut, and one since
    // 800 ms ago is checked again on the next poll.
    if (entry.replying || entry.cut || now - entry.since < deadline_) continue;
    cut(entry);
  }
}

}  // namespace dev_service
