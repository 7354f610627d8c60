// A thread of its own that runs tasks one at a time, in the order posted.
//
// The keychain runs every Secret Service call here: libsecret's calls block
// for a D-Bus round trip (the first in a process for tens of milliseconds),
// and GLib objects are best kept on one thread. Callers wait for a result
// with a deadline (runFor), so a stuck service cannot hold them longer.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::security {

// One task of a SerialWorker, shared by the waiting caller and the worker.
struct SerialTaskState {
  bool done = false;  // guarded by the worker's mutex
  std::function<void()> run;
};

class SerialWorker {
 public:
  explicit SerialWorker(std::string name);
  // Runs what is queued, then stops. Waits up to `shutdownWait` for the
  // thread to finish; a thread still stuck in a call after that is left to
  // end by itself (it owns everything it touches).
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  void post(std::function<void()> task);

  // Runs `task` on the worker and waits for it up to `limit`. On time-out,
  // calls `onTimeout` (on this thread; it should make the task end early,
  // for example by cancelling its GCancellable), waits up to `grace` more,
  // and returns nothing if the task has still not finished.
  template <typename T>
  std::optional<T> runFor(std::function<T()> task, std::chrono::milliseconds limit,
                          const std::function<void()>& onTimeout, std::chrono::milliseconds grace);

  static constexpr std::chrono::milliseconds shutdownWait{2000};

 public:
  struct Shared;  // defined in the source file

 private:
  // Waits on `done` as described for runFor; true when it finished.
  bool waitForTask(const std::shared_ptr<SerialTaskState>& state, std::chrono::milliseconds limit,
                   const std::function<void()>& onTimeout, std::chrono::milliseconds grace);
  std::shared_ptr<Shared> shared_;
};

template <typename T>
std::optional<T> SerialWorker::runFor(std::function<T()> task, std::chrono::milliseconds limit,
                                      const std::function<void()>& onTimeout,
                                      std::chrono::milliseconds grace) {
  auto result = std::make_shared<std::optional<T>>();
  auto state = std::make_shared<SerialTaskState>();
  state->run = [result, task = std::move(task)] { *result = task(); };
  if (!waitForTask(state, limit, onTimeout, grace)) return std::nullopt;
  return std::move(*result);
}

}  // namespace platform::security
