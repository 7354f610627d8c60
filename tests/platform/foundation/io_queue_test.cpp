// The serial I/O queue: order, flush, the scheduler's view of its work, and
// waiting for a task with a deadline, from outside and from the queue itself.
#include "platform/foundation/io_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "tests/support/io_gate.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

using test_support::IoGate;

TEST(IoQueueTest, TasksRunOneAtATimeInPostOrderOffTheCallersThread) {
  IoQueue queue("test-io");
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<bool> onCaller{false};
  const auto caller = std::this_thread::get_id();
  for (int i = 0; i < 50; ++i) {
    // The mutex guards order because the tasks run on another thread; onCaller is set if any task
    // runs on the thread that posted it.
    queue.post([&, i] {
      if (std::this_thread::get_id() == caller) onCaller = true;
      std::lock_guard lock(mutex);
      order.push_back(i);
    });
  }
  queue.flush();
  std::vector<int> expected;
  for (int i = 0; i < 50; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(onCaller);
  EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST(IoQueueTest, FlushWaitsForWhatWasPostedBefore) {
  IoQueue queue("test-io");
  // While the gate holds the queue it counts as one pending task, so with the posted task there
  // are 2, and a 20 ms flush times out.
  IoGate gate(queue);
  std::atomic<bool> ran{false};
  queue.post([&] { ran = true; });
  EXPECT_EQ(queue.pendingCount(), 2u);
  EXPECT_FALSE(queue.flushFor(20ms)) << "the gate still holds the queue";
  EXPECT_FALSE(ran);
  gate.open();
  queue.flush();
  EXPECT_TRUE(ran);
}

TEST(IoQueueTest, FlushFromATaskOnTheQueueReturnsAtOnce) {
  IoQueue queue("test-io");
  std::atomic<bool> returned{false};
  queue.post([&] {
    // A flush made from a task on the queue returns at once instead of waiting for itself.
    queue.flush();
    returned = true;
  });
  queue.flush();
  EXPECT_TRUE(returned);
}

TEST(IoQueueTest, QueuedWorkKeepsTheManualClockFromSettling) {
  IoQueue queue("test-io");
  IoGate gate(queue);
  auto& scheduler = Scheduler::shared();
  // While the gate holds the queue, settle times out after 20 ms; once the gate is opened, settle
  // succeeds and the queue is empty.
  EXPECT_FALSE(scheduler.settle(20ms)) << "the queue's work counts as an activity";
  gate.open();
  EXPECT_TRUE(scheduler.settle());
  EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST(IoQueueTest, RunForWaitsForTheTaskBehindEarlierWork) {
  IoQueue queue("test-io");
  std::vector<int> order;
  queue.post([&] { order.push_back(1); });
  // The arguments are the task, a 5 s deadline, no cancel action and no grace; runFor returns true
  // once the task has run, after the work posted before it.
  EXPECT_TRUE(queue.runFor([&] { order.push_back(2); }, 5s, nullptr, 0ms));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// A task that ends only when cancelled, as a Secret Service call that does
// not answer.
struct Cancellable {
  std::atomic<bool> cancelled{false};
  void runUntilCancelled() const {
    // The 10 s bound ends the loop even if cancellation never comes.
    const auto bound = std::chrono::steady_clock::now() + 10s;
    while (!cancelled && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
  }
};

TEST(IoQueueTest, RunForCancelsATaskPastItsDeadline) {
  IoQueue queue("test-io");
  Cancellable call;
  // The 20 ms deadline runs the cancel action, and the task then ends within the 5 s grace, so
  // runFor reports success.
  EXPECT_TRUE(
      queue.runFor([&] { call.runUntilCancelled(); }, 20ms, [&] { call.cancelled = true; }, 5s))
      << "the task ended within the grace after its cancellation";
  EXPECT_TRUE(call.cancelled);
}

TEST(IoQueueTest, RunForGivesUpOnATaskThatCannotFinishInTime) {
  IoQueue queue("test-io");
  std::atomic<bool> timedOut{false};
  // The queue is held: the task cannot even start before its deadline.
  IoGate gate(queue);
  // The task cannot start, so the cancel action runs at the 10 ms deadline and runFor returns
  // false after the 10 ms grace; the gate is then opened and the queue flushed.
  EXPECT_FALSE(queue.runFor([] {}, 10ms, [&] { timedOut = true; }, 10ms));
  EXPECT_TRUE(timedOut);
  gate.open();
  queue.flush();
}

TEST(IoQueueTest, RunForOnTheQueueRunsInPlaceWithItsDeadline) {
  IoQueue queue("test-io");
  std::atomic<bool> innerRan{false};
  std::atomic<bool> finished{false};
  Cancellable call;
  queue.post([&] {
    // Posting behind itself and waiting would never end: runs in place.
    queue.runFor([&] { innerRan = true; }, 5s, nullptr, 0ms);
    // And the deadline still cancels a call that does not end.
    queue.runFor([&] { call.runUntilCancelled(); }, 20ms, [&] { call.cancelled = true; }, 0ms);
    finished = true;
  });
  queue.flush();
  EXPECT_TRUE(innerRan);
  EXPECT_TRUE(call.cancelled);
  EXPECT_TRUE(finished);
}

TEST(IoQueueTest, RunAndWaitRunsBehindQueuedWorkAndInPlaceOnTheQueue) {
  IoQueue queue("test-io");
  std::vector<int> order;
  queue.post([&] { order.push_back(1); });
  queue.runAndWait([&] { order.push_back(2); });
  // runAndWait runs after the work already queued; called from a task on the queue, it runs in
  // place.
  queue.post([&] { queue.runAndWait([&] { order.push_back(3); }); });
  queue.flush();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(IoQueueTest, TheSharedQueueIsOneThreadThatIsNotMain) {
  IoQueue& queue = IoQueue::shared();
  // shared always returns the same queue; it is not current on the test thread and runs tasks off
  // main.
  EXPECT_EQ(&queue, &IoQueue::shared());
  EXPECT_FALSE(queue.isCurrent());
  std::atomic<bool> current{false};
  std::atomic<bool> main{true};
  queue.runAndWait([&] {
    current = queue.isCurrent();
    main = isMainThread();
  });
  EXPECT_TRUE(current);
  EXPECT_FALSE(main);
}

}  // namespace
}  // namespace platform
