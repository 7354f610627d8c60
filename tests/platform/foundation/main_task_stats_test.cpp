// The scheduler's record of main-queue task durations: off by default, and
// while on, the count, total and longest of the tasks that ran, in real time
// whatever the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/foundation/dispatch.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Keeps the main thread busy for `busy` of real time (a slow task).
void work(std::chrono::microseconds busy) {
  const auto until = std::chrono::steady_clock::now() + busy;
  while (std::chrono::steady_clock::now() < until) {
  }
}

// Queues a slow task; the stats name it after this function.
void queueSlowReport() {
  DispatchQueue::main().async([] { work(3ms); });
}

class MainTaskStatsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    scheduler.setRecordsMainTaskDurations(false);
    scheduler.resetMainTaskStats();
  }
  Scheduler& scheduler = Scheduler::shared();
};

TEST_F(MainTaskStatsTest, NothingIsRecordedByDefault) {
  EXPECT_FALSE(scheduler.recordsMainTaskDurations());
  DispatchQueue::main().async([] { work(1ms); });
  scheduler.drainMain();
  EXPECT_EQ(scheduler.mainTaskStats().count, 0u);
  EXPECT_EQ(scheduler.mainTaskStats().longest, 0ns);
}

TEST_F(MainTaskStatsTest, RecordsTheLongestTaskAndTheTotal) {
  scheduler.setRecordsMainTaskDurations(true);
  DispatchQueue::main().async([] { work(100us); });
  DispatchQueue::main().async([] { work(3ms); });
  // Delayed blocks and timers run as main-queue tasks too.
  DispatchQueue::main().after(1.0, [] { work(100us); });
  scheduler.advance(1.0);
  const Scheduler::MainTaskStats stats = scheduler.mainTaskStats();
  EXPECT_EQ(stats.count, 3u);
  EXPECT_GE(stats.longest, 3ms);
  EXPECT_LT(stats.longest, stats.total);
  EXPECT_GE(stats.total, 3200us);
}

TEST_F(MainTaskStatsTest, ResetStartsAgainAndOffStopsRecording) {
  scheduler.setRecordsMainTaskDurations(true);
  DispatchQueue::main().async([] { work(2ms); });
  scheduler.drainMain();
  scheduler.resetMainTaskStats();
  DispatchQueue::main().async([] {});
  scheduler.drainMain();
  EXPECT_EQ(scheduler.mainTaskStats().count, 1u);
  EXPECT_LT(scheduler.mainTaskStats().longest, 2ms);
  scheduler.setRecordsMainTaskDurations(false);
  DispatchQueue::main().async([] {});
  scheduler.drainMain();
  EXPECT_EQ(scheduler.mainTaskStats().count, 1u);
}

// The longest task, in real time and in CPU time, is named after the function
// that queued it, so that a report can say where the time went.
TEST_F(MainTaskStatsTest, NamesTheLongestTask) {
  scheduler.setRecordsMainTaskDurations(true);
  EXPECT_EQ(scheduler.mainTaskStats().longestName, "");
  DispatchQueue::main().async([] { work(100us); });
  queueSlowReport();
  DispatchQueue::main().async([] {});
  scheduler.drainMain();
  const Scheduler::MainTaskStats stats = scheduler.mainTaskStats();
  EXPECT_NE(stats.longestName.find("queueSlowReport"), std::string::npos) << stats.longestName;
  EXPECT_NE(stats.longestCpuName.find("queueSlowReport"), std::string::npos)
      << stats.longestCpuName;
  EXPECT_GE(stats.longestCpu, 1ms);  // a busy loop: CPU time, not only real time
  EXPECT_LE(stats.longestCpu, stats.total);
  scheduler.resetMainTaskStats();
  EXPECT_EQ(scheduler.mainTaskStats().longestName, "");
  EXPECT_EQ(scheduler.mainTaskStats().longestCpu, 0ns);
}

// Besides the longest, a short list of the tasks with the most CPU time,
// most first, each named and with its real time, so that a report can show
// every task above a budget and not only the worst.
void queueMiddleReport() {
  DispatchQueue::main().async([] { work(1500us); });
}

TEST_F(MainTaskStatsTest, ListsTheTasksWithTheMostCpuTimeMostFirst) {
  scheduler.setRecordsMainTaskDurations(true);
  EXPECT_TRUE(scheduler.mainTaskStats().mostCpu.empty());
  queueMiddleReport();
  queueSlowReport();
  // More quick tasks than the list holds: they fill its tail only.
  for (std::size_t i = 0; i < Scheduler::MainTaskStats::kMostCpuTasks + 5; ++i) {
    DispatchQueue::main().async([] {});
  }
  scheduler.drainMain();
  const Scheduler::MainTaskStats stats = scheduler.mainTaskStats();
  ASSERT_EQ(stats.mostCpu.size(), Scheduler::MainTaskStats::kMostCpuTasks);
  // The first is the longest in CPU time; the busy tasks are both listed
  // (which of the two used more CPU is up to the machine's load).
  EXPECT_EQ(stats.mostCpu[0].cpu, stats.longestCpu);
  EXPECT_EQ(stats.mostCpu[0].name, stats.longestCpuName);
  const auto listed = [&](const char* block) {
    return std::any_of(stats.mostCpu.begin(), stats.mostCpu.end(), [&](const auto& task) {
      return task.name.find(block) != std::string::npos && task.wall >= 1ms;
    });
  };
  EXPECT_TRUE(listed("queueSlowReport"));
  EXPECT_TRUE(listed("queueMiddleReport"));
  for (std::size_t i = 1; i < stats.mostCpu.size(); ++i) {
    EXPECT_GE(stats.mostCpu[i - 1].cpu, stats.mostCpu[i].cpu) << i;
  }
  scheduler.resetMainTaskStats();
  EXPECT_TRUE(scheduler.mainTaskStats().mostCpu.empty());
}

// The other event loop's stretches between tasks (GLib's, for the web
// engine) hold the main thread too: timed apart from the tasks, and only
// when they handled something.
TEST_F(MainTaskStatsTest, TimesTheOtherLoopsStretchesApartFromTheTasks) {
  int turnsWithWork = 3;
  scheduler.setMainThreadPump([&turnsWithWork] {
    if (turnsWithWork == 0) return false;
    --turnsWithWork;
    work(1ms);
    return true;
  });
  scheduler.setRecordsMainTaskDurations(true);
  scheduler.drainMain();  // one stretch of three turns
  scheduler.drainMain();  // nothing to handle
  Scheduler::MainTaskStats stats = scheduler.mainTaskStats();
  EXPECT_EQ(stats.count, 0u);
  EXPECT_EQ(stats.pumpCount, 1u);
  EXPECT_GE(stats.longestPump, 3ms);
  EXPECT_GT(stats.longestPumpCpu, 0ns);  // busy: CPU time too
  scheduler.resetMainTaskStats();
  stats = scheduler.mainTaskStats();
  EXPECT_EQ(stats.pumpCount, 0u);
  EXPECT_EQ(stats.longestPump, 0ns);
  EXPECT_EQ(stats.longestPumpCpu, 0ns);
  scheduler.setMainThreadPump({});
}

}  // namespace
}  // namespace platform
