// Runs the keychain's Secret Service calls on the process's serial I/O queue
// (platform/foundation/io_queue.h), one at a time, in the order posted, and
// in order with the user-defaults and keychain writes queued there.
//
// libsecret's calls block for a D-Bus round trip (the first in a process for
// tens of milliseconds), and GLib objects are best kept on one thread.
// Callers wait for a result with a deadline (runFor), after which the call is
// asked to end (its GCancellable is cancelled) and the caller gets nothing.
// A call made from a task already running on the queue runs in place, with
// the same deadline.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class IoQueue;
}

namespace platform::security {

class SerialWorker {
 public:
  // On the shared I/O queue. `name` only tells log readers who posted.
  explicit SerialWorker(std::string name);
  // On the given queue (tests).
  SerialWorker(std::string name, IoQueue& queue);
  // Does not wait: what it posted still runs, in order, on the queue.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  void post(std::function<void()> task);

  // Runs `task` on the queue and waits for it up to `limit`. On time-out,
  // calls `onTimeout` (on this thread; it should make the task end early,
  // for example by cancelling its GCancellable), waits up to `grace` more,
  // and returns nothing if the task has still not finished.
  template <typename T>
  std::optional<T> runFor(std::function<T()> task, std::chrono::milliseconds limit,
                          const std::function<void()>& onTimeout, std::chrono::milliseconds grace);

  const std::string& name() const { return name_; }

 private:
  bool runTask(std::function<void()> task, std::chrono::milliseconds limit,
               const std::function<void()>& onTimeout, std::chrono::milliseconds grace);

  std::string name_;
  IoQueue& queue_;
};

template <typename T>
std::optional<T> SerialWorker::runFor(std::function<T()> task, std::chrono::milliseconds limit,
                                      const std::function<void()>& onTimeout,
                                      std::chrono::milliseconds grace) {
  // Shared with the queue: a task that outlives its deadline writes into a
  // result nobody reads any more.
  auto result = std::make_shared<std::optional<T>>();
  if (!runTask([result, task = std::move(task)] { *result = task(); }, limit, onTimeout, grace)) {
    return std::nullopt;
  }
  return std::move(*result);
}

}  // namespace platform::security
