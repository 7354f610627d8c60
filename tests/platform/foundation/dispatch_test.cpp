// The scheduler on the manual clock (the shared test main switches to it and
// makes this thread the main thread), and the queues on real threads.
#include "platform/foundation/dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/log.h"

namespace platform {
namespace {

using Events = std::vector<std::string>;

// Every case goes through this one shared scheduler, so uptime carries over from case to case;
// Recorder's origin is what makes the recorded times start at zero for each case.
Scheduler& sched() {
  return Scheduler::shared();
}

// Records "what@time" (seconds since the case began), so each case states
// both order and time, and a repeated run reads the same.
struct Recorder {
  Events events;
  // Captured when the Recorder is built at the start of a case: if uptime is 12 then, a task that
  // runs at 13 is recorded as "@1".
  Seconds origin = sched().uptime();
  void note(const std::string& what) {
    // %g prints the shortest form, so 0.5 becomes "0.5" and 1 becomes "1", which is the form the
    // expected strings use.
    events.push_back(stringf("%s@%g", what.c_str(), sched().uptime() - origin));
  }
  // The task keeps a pointer to this Recorder and its own copy of the text, so the Recorder must
  // outlive every task made here; each case's Recorder lives until its events have been compared.
  Task noting(std::string what) {
    return [this, what] { note(what); };
  }
};

// name becomes the test's suffix and its printed form, run drives the clock through one scenario,
// and expected is the exact list of "what@time" entries that scenario must record.
struct SchedulerCase {
  const char* name;
  std::function<void(Recorder&)> run;
  Events expected;
};

const SchedulerCase kSchedulerCases[] = {
    {"EqualDeadlinesRunInSchedulingOrder",
     [](Recorder& r) {
       // An async task runs at the current instant, before any deadline. Tasks with equal
       // deadlines keep the order in which they were scheduled, so a, c and e run in that order at
       // 1, after b at 0.5.
       auto& main = DispatchQueue::main();
       main.after(1, r.noting("a"));
       main.after(0.5, r.noting("b"));
       main.after(1, r.noting("c"));
       main.async(r.noting("d"));
       main.after(1, r.noting("e"));
       sched().advance(1);
     },
     {"d@0", "b@0.5", "a@1", "c@1", "e@1"}},

    {"AfterFromInsideARunningTask",
     [](Recorder& r) {
       auto& main = DispatchQueue::main();
       // The sibling was already due at 1 when the outer task ran, so it runs before "now" and
       // "queued", which the outer task added at that same instant; those two keep their
       // scheduling order.
       main.after(1, [&r, &main] {
         r.note("outer");
         main.after(0.5, r.noting("later"));
         main.after(0, r.noting("now"));
         main.async(r.noting("queued"));
         r.note("outer-end");
       });
       main.after(1, r.noting("sibling"));
       // Stopping at 1.4 shows "later" has not run yet; the extra 0.1 reaches its deadline at 1.5.
       sched().advance(1.4);
       r.note("mark");
       sched().advance(0.1);
     },
     {"outer@1", "outer-end@1", "sibling@1", "now@1", "queued@1", "mark@1.4", "later@1.5"}},

    {"NothingRunsBeforeItsDeadline",
     [](Recorder& r) {
       DispatchQueue::main().after(0.2, r.noting("due"));
       // At 0.19 the 0.2 deadline is not yet due, so "mark" comes first.
       sched().advance(0.19);
       r.note("mark");
       sched().advance(0.01);
     },
     {"mark@0.19", "due@0.2"}},

    {"SmallStepsReachTheDeadlineDespiteRounding",
     [](Recorder& r) {
       DispatchQueue::main().after(1, r.noting("due"));
       // Adding 0.1 ten times gives 0.9999999999999999 in double arithmetic, just under 1; the
       // expectation checks that the deadline at 1 still runs within these steps.
       for (int i = 0; i < 10; ++i) sched().advance(0.1);
     },
     {"due@1"}},

    {"RepeatingTimerFiresOncePerPeriodWhileTimeSteps",
     [](Recorder& r) {
       // Advancing 3.5 crosses the period grid at 1, 2 and 3, giving one fire at each; the next
       // fire date is then 4 relative to the case's start.
       auto timer = RunLoopTimer::scheduled(1, true, Value(), [&r](RunLoopTimer&) { r.note("t"); });
       sched().advance(3.5);
       r.note(stringf("next=%g", timer->fireDate() - r.origin));
       timer->invalidate();
     },
     {"t@1", "t@2", "t@3", "next=4@3.5"}},

    {"LateRepeatingTimerFiresOnceThenOnThePeriodGrid",
     [](Recorder& r) {
       auto timer = RunLoopTimer::scheduled(1, true, Value(), [&r](RunLoopTimer&) { r.note("t"); });
       // skip moves time without running anything, so three periods go by with no fire; the drain
       // then runs the timer once at 3.5, and its next fire stays on the grid at 4 rather than at
       // 3.5 plus 1.
       sched().skip(3.5);  // the process was stalled over three periods
       sched().drainMain();
       r.note(stringf("next=%g", timer->fireDate() - r.origin));
       // Advancing to 4.5 passes only the grid point at 4, which gives exactly one more fire.
       sched().advance(1);
       timer->invalidate();
     },
     {"t@3.5", "next=4@3.5", "t@4"}},

    {"TimerInvalidatedInsideItsCallback",
     [](Recorder& r) {
       int fires = 0;
       // The userInfo given at scheduling is what the callback reads on every fire; invalidating
       // on the second fire stops every later fire within the 5 seconds.
       auto timer = RunLoopTimer::scheduled(1, true, Value("start"), [&](RunLoopTimer& t) {
         r.note("t:" + t.userInfo().description());
         if (++fires == 2) t.invalidate();
       });
       sched().advance(5);
       // The timer's deadline leaves the pending list once it is invalidated, and userInfo can
       // still be read afterwards; the bool passed for %d prints as 0 or 1.
       r.note(stringf("valid=%d pending=%zu info=%s", timer->isValid(),
                      sched().pendingDeadlines().size(), timer->userInfo().description().c_str()));
     },
     {"t:start@1", "t:start@2", "valid=0 pending=0 info=start@5"}},

    {"OneShotTimerAndPerformAfterDelay",
     [](Recorder& r) {
       auto once = RunLoopTimer::scheduled(2, false, Value(), [&r](RunLoopTimer&) { r.note("t"); });
       // performAfterDelay returns a handle like a one-shot timer; invalidating it before its
       // deadline means "never" does not run, and the fired one-shot timer reports that it is no
       // longer valid.
       auto perform = performAfterDelay(0.5, r.noting("perform"));
       auto cancelled = performAfterDelay(1, r.noting("never"));
       cancelled->invalidate();
       sched().advance(10);
       r.note(stringf("valid=%d", once->isValid()));
     },
     {"perform@0.5", "t@2", "valid=0@10"}},

    {"TimerSourceFirstTickAtOnceThenEveryInterval",
     [](Recorder& r) {
       auto source = DispatchTimerSource::make(DispatchQueue::main());
       // The start of 0 counts from resume, not from when the timer was set, so the ticks land at
       // 0.5, 1.5 and 2.5. The final note is at 0.5 + 2.5 + 5 = 8.
       source->setTimer(0, 1);
       source->setHandler(r.noting("tick"));
       sched().advance(0.5);
       source->resume();
       sched().drainMain();
       sched().advance(2.5);
       source->cancel();
       sched().advance(5);
       r.note(stringf("pending=%zu", sched().pendingDeadlines().size()));
     },
     {"tick@0.5", "tick@1.5", "tick@2.5", "pending=0@8"}},

    {"TimerSourceWithStartDelay",
     [](Recorder& r) {
       auto source = DispatchTimerSource::make(DispatchQueue::main());
       // A start of 2 and an interval of 3 give ticks at 2, 5 and 8, and the tick at exactly 8
       // falls within advance(8).
       source->setTimer(2, 3);
       source->setHandler(r.noting("tick"));
       source->resume();
       sched().advance(8);
       source->cancel();
     },
     {"tick@2", "tick@5", "tick@8"}},

    {"TimerSourceCancelledInsideItsHandler",
     [](Recorder& r) {
       auto source = DispatchTimerSource::make(DispatchQueue::main());
       int ticks = 0;
       source->setTimer(0, 1);
       // The handler captures the bare pointer and cancels on its third call, so ticks run at 0, 1
       // and 2 only; source keeps the object alive for the whole case.
       source->setHandler([&r, &ticks, raw = source.get()] {
         r.note("tick");
         if (++ticks == 3) raw->cancel();
       });
       source->resume();
       sched().advance(10);
       r.note(stringf("cancelled=%d", source->isCancelled()));
     },
     {"tick@0", "tick@1", "tick@2", "cancelled=1@10"}},

    {"TimerSourceCancelledWhileItsHandlerIsQueued",
     [](Recorder& r) {
       auto source = DispatchTimerSource::make(DispatchQueue::main());
       source->setTimer(0, 1);
       source->setHandler(r.noting("tick"));
       source->resume();  // the first handler is queued, not yet run
       // Cancelling while the first handler is queued drops that handler as well, so no tick is
       // ever recorded.
       source->cancel();
       sched().advance(3);
       r.note("end");
     },
     {"end@3"}},

    {"GlobalQueueAfterRunsAtItsInstantAndSettles",
     [](Recorder& r) {
       // A block on the global queue that posts to main at 1 lands behind the main block due at 1,
       // so "main" is recorded first.
       DispatchQueue::global().after(
           1, [&r] { DispatchQueue::main().async(r.noting("from-global")); });
       DispatchQueue::main().after(1, r.noting("main"));
       sched().advance(1);
       r.note("end");
     },
     {"main@1", "from-global@1", "end@1"}},

    // Background blocks due at an instant start only once the main blocks
    // due then are queued, whatever their scheduling order.
    {"BackgroundPostsLandBehindMainBlocksDueAtTheSameInstant",
     [](Recorder& r) {
       auto serial = DispatchQueue::makeSerial("test.same-instant");
       auto timer = DispatchTimerSource::make(DispatchQueue::global());
       // Three background sources (a timer with start 1, a serial queue and the global queue) all
       // post to main at 1, while m1 and m2 are due on main at that same instant.
       timer->setTimer(1, 0);
       timer->setHandler([&r] { DispatchQueue::main().async(r.noting("from-timer")); });
       timer->resume();
       serial->after(1, [&r] { DispatchQueue::main().async(r.noting("from-serial")); });
       DispatchQueue::global().after(
           1, [&r] { DispatchQueue::main().async(r.noting("from-global")); });
       DispatchQueue::main().after(1, r.noting("m1"));
       DispatchQueue::main().after(1, r.noting("m2"));
       sched().advance(1);
       timer->cancel();
       // The pool runs the three background blocks at once: their order is free.
       if (r.events.size() > 2) std::sort(r.events.begin() + 2, r.events.end());
     },
     {"m1@1", "m2@1", "from-global@1", "from-serial@1", "from-timer@1"}},

    {"SerialQueueWorkSettlesBetweenInstants",
     [](Recorder& r) {
       // The serial queue's work at 1 and its post to main finish before time moves on to 1.5; the
       // same holds for the work at 2.
       auto serial = DispatchQueue::makeSerial("test.serial");
       serial->after(1, [&r] { DispatchQueue::main().async(r.noting("s1")); });
       serial->after(2, [&r] { DispatchQueue::main().async(r.noting("s2")); });
       DispatchQueue::main().after(1.5, r.noting("m"));
       sched().advance(2);
     },
     {"s1@1", "m@1.5", "s2@2"}},

    {"WallTimeMovesWithUptime",
     [](Recorder& r) {
       // Wall time advances with uptime, both inside a task at 1.5 and after the clock stops at 2.
       const Seconds wall0 = sched().since1970();
       DispatchQueue::main().after(
           1.5, [&r, wall0] { r.note(stringf("wall+%g", sched().since1970() - wall0)); });
       sched().advance(2);
       r.note(stringf("wall+%g", sched().since1970() - wall0));
     },
     {"wall+1.5@1.5", "wall+2@2"}},

    {"JumpWallMovesWallTimeOnly",
     [](Recorder& r) {
       const Seconds wall0 = sched().since1970();
       DispatchQueue::main().after(1, r.noting("due"));
       // jumpWall moves only wall time, so uptime stays 0 and the task due at 1 does not run on
       // the drain. The second jump gives 86400 - 90000 = -3600, and advancing 1 gives -3599,
       // while "due" still runs by uptime at 1.
       sched().jumpWall(86400);
       sched().drainMain();
       r.note(stringf("wall+%g", sched().since1970() - wall0));
       sched().jumpWall(-90000);
       sched().advance(1);
       r.note(stringf("wall+%g", sched().since1970() - wall0));
     },
     {"wall+86400@0", "due@1", "wall+-3599@1"}},
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const SchedulerCase& c, std::ostream* os) {
  *os << c.name;
}

class SchedulerTable : public ::testing::TestWithParam<SchedulerCase> {};

TEST_P(SchedulerTable, RunsInTimeAndSchedulingOrder) {
  // A new Recorder for each case, so its origin is that case's starting uptime.
  Recorder recorder;
  GetParam().run(recorder);
  EXPECT_EQ(recorder.events, GetParam().expected);
}

// The case name becomes the test name, so names must be unique and use only letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(ManualClock, SchedulerTable, ::testing::ValuesIn(kSchedulerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected deadlines are absolute uptimes, so this test relies on uptime being 0 when it
// starts.
TEST(Scheduler, PendingDeadlinesAreSortedAndDropOnceRun) {
  DispatchQueue::main().after(2, [] {});
  DispatchQueue::main().after(0.5, [] {});
  auto timer = RunLoopTimer::scheduled(1, true, Value(), [](RunLoopTimer&) {});
  EXPECT_EQ(sched().pendingDeadlines(), (std::vector<Seconds>{0.5, 1, 2}));
  sched().advance(1);
  // At 1 the 0.5 task has run and the timer has fired and been rescheduled for 2, next to the main
  // task's 2; equal deadlines are both listed.
  EXPECT_EQ(sched().pendingDeadlines(), (std::vector<Seconds>{2, 2}));  // the timer's next fire
  timer->invalidate();
  EXPECT_EQ(sched().pendingDeadlines(), (std::vector<Seconds>{2}));
}

TEST(Scheduler, DrainMainRunsQueuedWorkWithoutMovingTime) {
  int runs = 0;
  DispatchQueue::main().async([&] {
    ++runs;
    DispatchQueue::main().async([&] { ++runs; });
  });
  DispatchQueue::main().after(0.1, [&] { runs += 100; });
  // drainMain returns how many tasks it ran, counting the one posted during the drain, and it
  // leaves the 0.1 task alone because time does not move.
  EXPECT_EQ(sched().drainMain(), 2u);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(sched().uptime(), 0);
}

TEST(Scheduler, MainThreadIsTheTestThread) {
  EXPECT_TRUE(isMainThread());
  std::atomic<int> onGlobal{-1};
  DispatchQueue::global().async([&] { onGlobal = isMainThread() ? 1 : 0; });
  // settle waits for the global block, so onGlobal can be read afterwards; neither a pool thread
  // nor a plain std::thread counts as main.
  ASSERT_TRUE(sched().settle());
  EXPECT_EQ(onGlobal.load(), 0);
  std::thread other([&] { onGlobal = isMainThread() ? 1 : 0; });
  other.join();
  EXPECT_EQ(onGlobal.load(), 0);
}

TEST(Scheduler, GlobalWorkReachesMainThroughPumpUntil) {
  // done needs no atomic because both the block that writes it and the predicate that reads it run
  // on main inside pumpUntil.
  bool done = false;  // only touched on main
  std::atomic<bool> ranOnMain{false};
  DispatchQueue::global().async([&] {
    DispatchQueue::main().async([&] {
      ranOnMain = isMainThread();
      done = true;
    });
  });
  EXPECT_TRUE(sched().pumpUntil([&] { return done; }));
  EXPECT_TRUE(ranOnMain.load());
}

TEST(Scheduler, PumpUntilGivesUpAfterItsBound) {
  // The predicate never becomes true, so pumpUntil returns false once its 20 ms bound has passed.
  EXPECT_FALSE(sched().pumpUntil([] { return false; }, std::chrono::milliseconds(20)));
}

TEST(Scheduler, SettleWaitsForActivities) {
  // An open activity keeps settle from succeeding. The finisher posts endActivity to main, and
  // settle must run main's queue to reach it.
  sched().beginActivity();
  EXPECT_FALSE(sched().settle(std::chrono::milliseconds(20)));
  std::thread finisher([] { DispatchQueue::main().async([] { sched().endActivity(); }); });
  EXPECT_TRUE(sched().settle());
  finisher.join();
}

// Timer ticks that come while the previous handler is still running are
// coalesced into nothing; the next free tick runs again.
TEST(Scheduler, TimerSourceTicksCoalesceWhileTheHandlerRuns) {
  DispatchSemaphore entered(0);
  DispatchSemaphore release(0);
  std::atomic<int> handled{0};
  auto source = DispatchTimerSource::make(DispatchQueue::global());
  source->setTimer(0, 1);
  source->setHandler([&] {
    // The post-increment makes only the first call block; it holds its worker until release is
    // signalled, so the later ticks arrive while it is still running.
    if (handled++ == 0) {
      entered.signal();
      release.wait();
    }
  });
  source->resume();
  ASSERT_TRUE(entered.waitFor(std::chrono::seconds(10)));
  sched().skip(1);
  sched().drainMain();  // tick at 1: the first handler is still running
  sched().skip(1);
  sched().drainMain();  // tick at 2: likewise
  release.signal();
  // Neither tick that arrived while the handler ran is kept, so after settling there has been one
  // call; advancing to 3 then gives a second.
  ASSERT_TRUE(sched().settle());
  EXPECT_EQ(handled.load(), 1);
  sched().advance(1);
  EXPECT_EQ(handled.load(), 2);
  source->cancel();
  sched().advance(5);
  EXPECT_EQ(handled.load(), 2);
}

TEST(Scheduler, SerialQueueRunsOneTaskAtATimeInOrder) {
  auto serial = DispatchQueue::makeSerial("test.serial");
  EXPECT_EQ(serial->label(), "test.serial");
  // order needs no lock because only the serial queue writes it, and it is read only after settle;
  // inside counts running tasks, and any value other than 0 on entry means two tasks overlapped.
  std::vector<int> order;  // written only by the serial queue
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  for (int i = 0; i < 200; ++i) {
    serial->async([&, i] {
      if (inside.fetch_add(1) != 0) overlapped = true;
      order.push_back(i);
      inside.fetch_sub(1);
    });
  }
  ASSERT_TRUE(sched().settle());
  EXPECT_FALSE(overlapped.load());
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
}

// Requests block a worker on a semaphore for a whole attempt: the pool must
// keep running other work while many workers wait.
TEST(Scheduler, WorkStillRunsWhileManyWorkersBlockOnSemaphores) {
  // 64 blocks wait on the gate while 10 more are queued behind them; the 10 must still finish, and
  // the gate is opened from the pool itself.
  constexpr int kBlocked = 64;
  DispatchSemaphore gate(0);
  std::atomic<int> released{0};
  for (int i = 0; i < kBlocked; ++i) {
    DispatchQueue::global().async([&] {
      gate.wait();
      ++released;
    });
  }
  std::atomic<int> others{0};
  for (int i = 0; i < 10; ++i) DispatchQueue::global().async([&] { ++others; });
  ASSERT_TRUE(sched().pumpUntil([&] { return others.load() == 10; }));
  EXPECT_EQ(released.load(), 0);
  DispatchQueue::global().async([&] {
    for (int i = 0; i < kBlocked; ++i) gate.signal();
  });
  ASSERT_TRUE(sched().settle());
  EXPECT_EQ(released.load(), kBlocked);
}

// Blocking the pool cannot see (a future, a mutex, a blocking call) is
// caught by the watchdog: queued work still starts.
TEST(Scheduler, WorkStillRunsWhileWorkersBlockOutsideSemaphores) {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  // hardware_concurrency may return 0, so at least 4 is assumed; with 8 threads this blocks 10
  // workers, more than the hardware can run at once.
  const int blocked = static_cast<int>(std::max(4u, std::thread::hardware_concurrency())) + 2;
  std::atomic<int> released{0};
  for (int i = 0; i < blocked; ++i) {
    // Each block holds its own copy of the shared future, so every one waits on the same promise.
    DispatchQueue::global().async([&, opened] {
      opened.wait();
      ++released;
    });
  }
  std::atomic<bool> ran{false};
  DispatchQueue::global().async([&] { ran = true; });
  EXPECT_TRUE(sched().pumpUntil([&] { return ran.load(); }));
  gate.set_value();
  ASSERT_TRUE(sched().settle());
  EXPECT_EQ(released.load(), blocked);
}

TEST(Scheduler, TimerSourceOnASerialQueueOutlivesTheCallersReference) {
  std::atomic<int> ticks{0};
  // Only the source keeps the serial queue returned by makeSerial; the test checks it still ticks
  // at 0, 1 and 2, giving 3 ticks.
  auto source = DispatchTimerSource::make(*DispatchQueue::makeSerial("test.ticks"));
  source->setTimer(0, 1);
  source->setHandler([&] { ++ticks; });
  source->resume();
  sched().advance(2);
  EXPECT_EQ(ticks.load(), 3);
  source->cancel();
}

TEST(DispatchSemaphore, CountsSignalsAndTimesOut) {
  // Starting at 1, one wait uses up the count, so the timed wait fails. Two signals allow exactly
  // two zero-timeout waits, and the third fails.
  DispatchSemaphore semaphore(1);
  semaphore.wait();
  EXPECT_FALSE(semaphore.waitFor(std::chrono::milliseconds(10)));
  semaphore.signal();
  semaphore.signal();
  EXPECT_TRUE(semaphore.waitFor(std::chrono::milliseconds(0)));
  EXPECT_TRUE(semaphore.waitFor(std::chrono::milliseconds(0)));
  EXPECT_FALSE(semaphore.waitFor(std::chrono::milliseconds(0)));
}

TEST(Once, RunsOnceAcrossThreads) {
  // All eight threads share one flag; however they race, the closure runs once.
  static OnceFlag flag;
  std::atomic<int> runs{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { once(flag, [&] { ++runs; }); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(runs.load(), 1);
}

}  // namespace
}  // namespace platform
