// The URL session's thread as a serial queue (delegateQueue()): where blocks
// run, in which order, how a transfer started inside one completes, and what
// the scheduler and a shut-down session make of queued blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/url_session.h"
#include "url_session_fixture.h"

namespace platform {
namespace {

using testing::Gate;
using testing::URLSessionTest;

// The thread each block ran on and the order they ran in.
struct Trace {
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;

  void record(int block) {
    std::lock_guard lock(mutex);
    order.push_back(block);
    threads.push_back(std::this_thread::get_id());
  }
  std::size_t size() {
    std::lock_guard lock(mutex);
    return order.size();
  }
};

TEST_F(URLSessionTest, BlocksRunOneAtATimeOnTheSessionThreadInTheOrderQueued) {
  URLSession session;
  auto trace = std::make_shared<Trace>();
  DispatchQueue& queue = session.delegateQueue();
  for (int i = 0; i < 4; ++i) {
    queue.async([trace, &queue, i] {
      trace->record(i);
      // Queued from inside a block: after everything queued before it.
      if (i == 0) queue.async([trace] { trace->record(10); });
    });
  }
  ASSERT_TRUE(Scheduler::shared().settle());

  std::thread::id completionThread;
  auto done = std::make_shared<std::atomic<bool>>(false);
  session
      .dataTask(URLRequest{url("/missing"), "GET", {}, {}, 10},
                [&completionThread, done](auto, auto, auto) {
                  completionThread = std::this_thread::get_id();
                  done->store(true);
                })
      ->resume();
  ASSERT_TRUE(Scheduler::shared().pumpUntil([&] { return done->load(); }));

  std::lock_guard lock(trace->mutex);
  EXPECT_EQ(trace->order, (std::vector<int>{0, 1, 2, 3, 10}));
  for (const auto& thread : trace->threads) {
    EXPECT_EQ(thread, completionThread);  // the thread completions run on
    EXPECT_NE(thread, std::this_thread::get_id());
  }
}

TEST_F(URLSessionTest, ATransferStartedInABlockCompletesOnTheSameThread) {
  server_.Post("/v2/echo", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.body, "text/plain");
  });
  URLSession session;
  struct Seen {
    std::thread::id block;
    std::thread::id completion;
    std::string body;
    std::atomic<bool> done{false};
  };
  auto seen = std::make_shared<Seen>();
  const std::string address = url("/v2/echo");
  session.delegateQueue().async([&session, seen, address] {
    seen->block = std::this_thread::get_id();
    URLRequest request{address, "POST", {}, toBytes("data=1&sign=2"), 10};
    session
        .dataTask(std::move(request),
                  [seen](std::optional<Bytes> data, auto, std::optional<URLError> error) {
                    seen->completion = std::this_thread::get_id();
                    if (data && !error) seen->body = toString(*data);
                    seen->done.store(true);
                  })
        ->resume();
  });
  ASSERT_TRUE(Scheduler::shared().pumpUntil([&] { return seen->done.load(); }));
  EXPECT_EQ(seen->body, "data=1&sign=2");
  EXPECT_EQ(seen->completion, seen->block);
  EXPECT_TRUE(Scheduler::shared().settle());
  EXPECT_EQ(session.tasksInFlight(), 0u);
}

TEST_F(URLSessionTest, SettleWaitsForBlocksStillQueued) {
  URLSession session;
  auto gate = std::make_shared<Gate>();
  auto ran = std::make_shared<std::atomic<bool>>(false);
  session.delegateQueue().async([gate] { gate->waitOpen(); });
  session.delegateQueue().async([ran] { ran->store(true); });

  // Both blocks count as work in flight until they have run.
  EXPECT_FALSE(Scheduler::shared().settle(std::chrono::milliseconds(0)));
  EXPECT_FALSE(ran->load());
  gate->open();
  EXPECT_TRUE(Scheduler::shared().settle());
  EXPECT_TRUE(ran->load());
}

TEST_F(URLSessionTest, ShutdownFromABlockHandsTheBlocksStillQueuedToTheGlobalQueue) {
  // The reply never comes: the transfer is still running at shutdown.
  auto gate = std::make_shared<Gate>();
  server_.Get("/held", [gate](const httplib::Request&, httplib::Response& response) {
    gate->waitOpen();
    response.set_content("late", "text/plain");
  });
  URLSession session;
  auto trace = std::make_shared<Trace>();
  auto recorder = std::make_shared<testing::Recorder>();
  std::thread::id sessionThread;
  const std::string address = url("/held");
  session.delegateQueue().async([&session, &sessionThread, trace, recorder, address] {
    sessionThread = std::this_thread::get_id();
    session.dataTask(URLRequest{address, "GET", {}, {}, 10}, recorder->completion())->resume();
    // Queued behind this block, then the session stops before it is taken.
    session.delegateQueue().async([trace] { trace->record(1); });
    session.delegateQueue().async([trace] { trace->record(2); });
    session.invalidateAndCancel();
  });
  ASSERT_TRUE(recorder->waitForDelivery());
  gate->open();
  EXPECT_EQ(recorder->outcome.errorCode(), kURLErrorCancelled);
  EXPECT_EQ(recorder->calls.load(), 1);
  ASSERT_TRUE(Scheduler::shared().settle());

  std::lock_guard lock(trace->mutex);
  ASSERT_EQ(trace->order.size(), 2u);  // both ran, once each
  for (const auto& thread : trace->threads) EXPECT_NE(thread, sessionThread);
}

TEST_F(URLSessionTest, BlocksQueuedAfterShutdownRunOnTheGlobalQueue) {
  URLSession session;
  session.invalidateAndCancel();
  auto ran = std::make_shared<std::atomic<int>>(0);
  for (int i = 0; i < 3; ++i) session.delegateQueue().async([ran] { ran->fetch_add(1); });
  EXPECT_TRUE(Scheduler::shared().settle());
  EXPECT_EQ(ran->load(), 3);
}

}  // namespace
}  // namespace platform
