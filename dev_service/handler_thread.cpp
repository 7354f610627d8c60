/*
 * Runs posted tasks one at a time, in posting order, on one worker thread; each task is called
 * once, with true when it runs or false when stop() drops it or no thread is running.
 */
#include "dev_service/handler_thread.h"

#include <utility>

namespace dev_service {

HandlerThread::~HandlerThread() {
  stop();
}

void HandlerThread::start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
}

void HandlerThread::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_ && thread_.joinable()) {
      tasks_.push_back(std::move(task));
      wake_.notify_one();
      return;
    }
  }
  // Called outside the lock, so a dropped task may itself post without deadlocking.
  task(false);
}

void HandlerThread::stop() {
  std::deque<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(tasks_);
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // Dropped tasks get false only after the join, once the running task has finished.
  for (Task& task : dropped) task(false);
}

void HandlerThread::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (stopping_) return;
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    // Unlocked while the task runs so post() never waits for it.
    lock.unlock();
    task(true);
    lock.lock();
  }
}

}  // namespace dev_service
