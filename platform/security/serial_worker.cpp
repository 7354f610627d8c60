#include "platform/security/serial_worker.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform::security {

// Everything the thread touches; it holds its own reference, so a worker
// left behind after shutdown never uses freed memory.
struct SerialWorker::Shared {
  std::mutex mutex;
  std::condition_variable wake;      // tasks posted or stop asked
  std::condition_variable finished;  // a task finished or the thread ended
  std::deque<std::function<void()>> tasks;
  bool stopping = false;
  bool ended = false;
};

namespace {

void runTasks(const std::shared_ptr<SerialWorker::Shared>& shared) {
  std::unique_lock lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock, [&] { return shared->stopping || !shared->tasks.empty(); });
    if (shared->tasks.empty()) break;
    auto task = std::move(shared->tasks.front());
    shared->tasks.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // release what the task captured before reporting
    lock.lock();
    shared->finished.notify_all();
  }
  shared->ended = true;
  shared->finished.notify_all();
}

}  // namespace

SerialWorker::SerialWorker(std::string name) : shared_(std::make_shared<Shared>()) {
  std::thread thread([shared = shared_, name = std::move(name)] {
    // Thread names are limited to 15 characters.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    runTasks(shared);
  });
  thread.detach();
}

SerialWorker::~SerialWorker() {
  std::unique_lock lock(shared_->mutex);
  shared_->stopping = true;
  shared_->wake.notify_all();
  shared_->finished.wait_for(lock, shutdownWait, [&] { return shared_->ended; });
}

void SerialWorker::post(std::function<void()> task) {
  std::lock_guard lock(shared_->mutex);
  shared_->tasks.push_back(std::move(task));
  shared_->wake.notify_all();
}

bool SerialWorker::waitForTask(const std::shared_ptr<SerialTaskState>& state,
                               std::chrono::milliseconds limit,
                               const std::function<void()>& onTimeout,
                               std::chrono::milliseconds grace) {
  post([state, shared = std::weak_ptr<Shared>(shared_)] {
    state->run();
    state->run = nullptr;
    if (const auto alive = shared.lock()) {
      std::lock_guard lock(alive->mutex);
      state->done = true;
    }
  });
  std::unique_lock lock(shared_->mutex);
  const auto done = [&] { return state->done; };
  if (shared_->finished.wait_for(lock, limit, done)) return true;
  lock.unlock();
  if (onTimeout) onTimeout();
  lock.lock();
  return shared_->finished.wait_for(lock, grace, done);
}

}  // namespace platform::security
