#include "platform/foundation/thread_pool.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

namespace platform::detail {

namespace {

thread_local ThreadPool* tlsPool = nullptr;

constexpr auto kIdleLinger = std::chrono::seconds(10);
constexpr auto kWatchdogPeriod = std::chrono::milliseconds(50);
constexpr std::size_t kMaxThreads = 512;

}  // namespace

ThreadPool::ThreadPool(std::function<void()> onIdle) : onIdle_(std::move(onIdle)) {}

ThreadPool* ThreadPool::current() {
  return tlsPool;
}

std::size_t ThreadPool::concurrencyLimit() const {
  return std::max<std::size_t>(4, std::thread::hardware_concurrency());
}

void ThreadPool::submit(Task task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  growIfNeededLocked();
  workCv_.notify_one();
  if (!watchdogRunning_) {
    try {
      std::thread([this] { watchdogLoop(); }).detach();
      watchdogRunning_ = true;
    } catch (const std::system_error&) {
      // Without a watchdog the pool still grows on semaphore waits.
    }
  } else {
    watchCv_.notify_one();
  }
}

void ThreadPool::hold() {
  std::lock_guard lock(mutex_);
  ++holds_;
}

void ThreadPool::release() {
  std::lock_guard lock(mutex_);
  if (holds_ == 0 || --holds_ != 0) return;
  if (queue_.empty()) return;
  growIfNeededLocked();  // idle workers may have ended while the work waited
  workCv_.notify_all();
}

bool ThreadPool::canStartLocked() const {
  return !queue_.empty() && holds_ == 0;
}

bool ThreadPool::isIdle() const {
  std::lock_guard lock(mutex_);
  return queue_.empty() && running_ == 0;
}

std::size_t ThreadPool::threadCount() const {
  std::lock_guard lock(mutex_);
  return threads_;
}

void ThreadPool::blockBegin() {
  std::lock_guard lock(mutex_);
  ++blocked_;
  growIfNeededLocked();
}

void ThreadPool::blockEnd() {
  std::lock_guard lock(mutex_);
  --blocked_;
}

// Starts a thread when queued work outnumbers the threads about to take it
// and fewer than the limit are actually running (blocked ones do not count).
void ThreadPool::growIfNeededLocked() {
  const std::size_t available = idle_ + starting_;
  const std::size_t active = running_ - blocked_ + starting_;
  if (queue_.size() > available && active < concurrencyLimit() && threads_ < kMaxThreads) {
    spawnLocked();
  }
}

void ThreadPool::spawnLocked() {
  try {
    std::thread([this] { workerLoop(); }).detach();
    ++threads_;
    ++starting_;
  } catch (const std::system_error&) {
    // Out of threads: the existing workers carry on.
  }
}

void ThreadPool::workerLoop() {
  tlsPool = this;
  std::unique_lock lock(mutex_);
  --starting_;
  for (;;) {
    if (canStartLocked()) {
      Task task = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
      ++started_;
      lock.unlock();
      task();
      task = nullptr;  // captured state dies outside the lock
      lock.lock();
      --running_;
      if (queue_.empty() && running_ == 0) {
        lock.unlock();
        onIdle_();
        lock.lock();
      }
      continue;
    }
    ++idle_;
    const bool woken = workCv_.wait_for(lock, kIdleLinger, [this] { return canStartLocked(); });
    --idle_;
    if (!woken) break;
  }
  --threads_;
}

// Adds a thread when work stays queued and no task has started for a while:
// every worker is blocked in something the pool cannot see. Work waiting
// behind a hold is not stuck, so it adds none.
void ThreadPool::watchdogLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    watchCv_.wait(lock, [this] { return !queue_.empty(); });
    const std::uint64_t mark = started_;
    const auto until = std::chrono::steady_clock::now() + kWatchdogPeriod;
    watchCv_.wait_until(lock, until, [this] { return queue_.empty(); });
    if (canStartLocked() && started_ == mark && idle_ + starting_ == 0 && threads_ < kMaxThreads) {
      spawnLocked();
    }
  }
}

}  // namespace platform::detail
