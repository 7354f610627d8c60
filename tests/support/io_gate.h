// Holds an I/O queue (the shared one by default) until released, bounded in
// real time, so a test can see what happens while work is still queued.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/foundation/io_queue.h"

namespace test_support {

class IoGate {
 public:
  // Holds `queue` (the shared I/O queue by default) from now on.
  explicit IoGate(platform::IoQueue& queue = platform::IoQueue::shared()) {
    queue.post([state = state_] {
      std::unique_lock lock(state->mutex);
      state->holding = true;
      state->cv.notify_all();
      state->cv.wait_for(lock, std::chrono::seconds(10), [&] { return state->open; });
    });
  }
  ~IoGate() { open(); }
  IoGate(const IoGate&) = delete;
  IoGate& operator=(const IoGate&) = delete;

  // Waits, up to `limit` of real time, until the queue has reached the gate:
  // everything posted before the gate has run. False when the limit passed.
  bool waitUntilHolding(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(state_->mutex);
    return state_->cv.wait_for(lock, limit, [&] { return state_->holding; });
  }

  void open() {
    std::lock_guard lock(state_->mutex);
    state_->open = true;
    state_->cv.notify_all();
  }

 private:
  // Shared with the task, which may wake after the gate is gone.
  struct State {
    std::mutex mutex;
    std::condition_variable cv;
    bool holding = false;
    bool open = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace test_support
