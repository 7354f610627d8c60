// The process's serial I/O queue: one thread of its own that runs the writes
// of user defaults and keychain items (with their fsyncs) and the Secret
// Service calls, one at a time and in the order they were posted, so that
// the main thread only hands the work over and goes on.
//
// Work posted here counts as an activity of the scheduler (see
// Scheduler::beginActivity): under the manual clock, settle() and advance()
// wait for it like any other background work.
//
// flush() waits for everything posted before it; the application flushes
// when it goes to the background or terminates, the sandbox before it moves,
// and the shared queue once more while the process exits.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class IoQueue {
 public:
  using Task = std::function<void()>;

  // The process-wide queue (its thread starts at first use).
  static IoQueue& shared();

  // A queue with a thread of its own, started when the first task is
  // posted; `name` names the thread (15 chars). A child process forked after
  // the thread started gets a thread of its own at its first post (the
  // parent's queued tasks stay the parent's).
  explicit IoQueue(std::string name);
  // Runs what is queued, then ends the thread.
  ~IoQueue();
  IoQueue(const IoQueue&) = delete;
  IoQueue& operator=(const IoQueue&) = delete;

  // Queues `task` behind everything posted before. Any thread.
  void post(Task task);

  // Waits until every task posted before this call has run. On the queue's
  // own thread it returns at once: the caller is one of those tasks, and
  // the ones behind it run after it anyway.
  void flush();
  // The same, waiting at most `realLimit`; false when it passed first.
  bool flushFor(std::chrono::milliseconds realLimit);

  // True on the queue's own thread.
  bool isCurrent() const;

  // Runs `task` on the queue and waits for it up to `limit`. On time-out it
  // calls `onTimeout` (which should make the task end early, for example by
  // cancelling it), waits up to `grace` more, and returns false if the task
  // has still not finished (it is then left to finish on the queue). On the
  // queue's own thread the task runs at once, in place, and `onTimeout` is
  // called from a watchdog thread at the limit; it then returns when the
  // task does.
  bool runFor(Task task, std::chrono::milliseconds limit, const std::function<void()>& onTimeout,
              std::chrono::milliseconds grace);

  // Runs `task` on the queue and waits for it without a limit; in place on
  // the queue's own thread.
  void runAndWait(const Task& task);

  // Tasks posted and not yet finished.
  std::size_t pendingCount() const;

  struct Shared;  // what the thread touches; defined in the source file

 private:
  // The state of this process's thread, started when `start` (else null
  // when there is none).
  std::shared_ptr<Shared> running(bool start) const;
  // Queues the task; the number of tasks posted so far, counting it.
  std::uint64_t enqueue(Task task);
  bool waitForCount(std::uint64_t count, std::chrono::milliseconds realLimit);
  static bool runInPlaceFor(const Task& task, std::chrono::milliseconds limit,
                            const std::function<void()>& onTimeout);

  const std::string name_;
  mutable std::mutex startMutex_;
  mutable std::shared_ptr<Shared> shared_;
  mutable std::unique_ptr<std::thread> thread_;
  mutable pid_t startedIn_ = 0;  // the process that started thread_
};

}  // namespace platform
