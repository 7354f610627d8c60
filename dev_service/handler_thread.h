// The thread the HTTP layer runs its request handlers on: one task at a
// time, in the order they were posted, so the server's polling thread never
// waits for a handler (it keeps reading other clients' requests and sending
// replies while one runs).
//
// Threads: post() from any thread; start() and stop() from the owner.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace dev_service {

class HandlerThread {
 public:
  // Called once: with true when it runs, with false when it is dropped
  // (posted after stop() began, or still queued then).
  using Task = std::function<void(bool run)>;

  HandlerThread() = default;
  ~HandlerThread();
  HandlerThread(const HandlerThread&) = delete;
  HandlerThread& operator=(const HandlerThread&) = delete;

  void start();
  void post(Task task);
  // Lets the task that is running finish, drops the queued ones and joins.
  void stop();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace dev_service
