// The elastic worker pool behind the global queue (private to the dispatch
// implementation).
//
// Work never starves behind blocked workers: a worker that waits on a
// DispatchSemaphore stops counting as running, so another thread starts when
// work is queued; a watchdog adds a thread when queued work has not moved for
// a short while (a worker blocked in something the pool cannot see). Idle
// threads linger for a while and then end. Threads are detached: the pool is
// never destroyed (it belongs to the process-wide scheduler).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace platform::detail {

class ThreadPool {
 public:
  using Task = std::function<void()>;
  // `onIdle` is called (on a worker, no lock held) each time the pool goes
  // from busy to idle.
  explicit ThreadPool(std::function<void()> onIdle);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void submit(Task task);
  // While held, queued tasks wait: no worker starts one (tasks already
  // running carry on). Holds nest and may come from any thread; the last
  // release lets the queued tasks start, in submission order.
  void hold();
  void release();
  // No task queued or running.
  bool isIdle() const;
  std::size_t threadCount() const;

  // The pool the calling thread works for, or null.
  static ThreadPool* current();
  // A worker of this pool is about to block (semaphore) / has woken up.
  void blockBegin();
  void blockEnd();

 private:
  void workerLoop();
  void watchdogLoop();
  bool canStartLocked() const;
  void growIfNeededLocked();
  void spawnLocked();
  std::size_t concurrencyLimit() const;

  std::function<void()> onIdle_;
  mutable std::mutex mutex_;
  std::condition_variable workCv_;
  std::condition_variable watchCv_;
  std::deque<Task> queue_;
  std::size_t threads_ = 0;    // alive workers
  std::size_t starting_ = 0;   // spawned, not yet looking for work
  std::size_t idle_ = 0;       // waiting for work
  std::size_t running_ = 0;    // running a task
  std::size_t blocked_ = 0;    // running a task, blocked on a semaphore
  std::uint64_t started_ = 0;  // tasks taken so far (watchdog progress mark)
  std::size_t holds_ = 0;      // hold() calls not yet released
  bool watchdogRunning_ = false;
};

}  // namespace platform::detail
