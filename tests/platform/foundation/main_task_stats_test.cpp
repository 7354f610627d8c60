// The scheduler's record of main-queue task durations: off by default, and
// while on, the count, total and longest of the tasks that ran, in real time
// whatever the clock; the same by kind of task and phase (launch, play),
// with the outside code a task calls (the game's callbacks, the web engine)
// timed apart.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/foundation/dispatch.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

std::chrono::nanoseconds threadCpuTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Keeps the main thread busy until it has used `busy` of CPU time (a slow
// task). Counted on the thread's own clock, so a busy machine that takes
// the thread off its core stretches the task's real time but cannot leave
// it with less CPU time than asked for; real time is at least as long.
void work(std::chrono::microseconds busy) {
  const auto until = threadCpuTime() + busy;
  while (threadCpuTime() < until) {
  }
}

// Queues a slow task; the stats name it after this function. Its real time
// stays the longest even when a busy machine stretches a short task.
void queueSlowReport() {
  DispatchQueue::main().async([] { work(20ms); });
}

class MainTaskStatsTest : public ::testing::Test {
 protected:
  void SetUp() override { scheduler.useManualClock(); }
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
  // Far longer than an empty task, even one a busy machine stretches.
  DispatchQueue::main().async([] { work(20ms); });
  scheduler.drainMain();
  scheduler.resetMainTaskStats();
  DispatchQueue::main().async([] {});
  scheduler.drainMain();
  EXPECT_EQ(scheduler.mainTaskStats().count, 1u);
  EXPECT_LT(scheduler.mainTaskStats().longest, 20ms);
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

// ---- kinds and phases -----------------------------------------------------------

// The kind of that name and phase; fails the test when there is none.
const Scheduler::MainTaskStats::Kind& kindOf(const Scheduler::MainTaskStats& stats,
                                             std::string_view name, Phase phase) {
  for (const auto& kind : stats.kinds) {
    if (kind.name == name && kind.phase == phase) return kind;
  }
  ADD_FAILURE() << "no kind " << name;
  static const Scheduler::MainTaskStats::Kind none;
  return none;
}

std::size_t tasksOf(const Scheduler::MainTaskStats& stats, std::string_view name, Phase phase) {
  for (const auto& kind : stats.kinds) {
    if (kind.name == name && kind.phase == phase) return kind.cpu.size();
  }
  return 0;
}

void queueLayout() {
  DispatchQueue::main().async([] {});
}

void fireReminder(RunLoopTimer&) {}

// A task queued with a kind counts under it; one without, under the function
// that made its block; a timer's firings and a timer source's handler under
// the function that gave the callback, not the scheduler's own wrapping.
TEST_F(MainTaskStatsTest, RecordsEachTaskUnderItsKind) {
  scheduler.setRecordsMainTaskDurations(true);
  DispatchQueue::main().async([] {}, "reply v2/user/login");
  DispatchQueue::main().async([] {}, "reply v2/user/login");
  queueLayout();
  queueLayout();
  queueLayout();
  auto timer = RunLoopTimer::scheduled(1.0, false, Value(), fireReminder);
  auto delayed = performAfterDelay(1.0, [] {});
  auto source = DispatchTimerSource::make(DispatchQueue::main());
  source->setTimer(1.0, 0);
  source->setHandler([] {});
  source->resume();
  scheduler.advance(1.0);
  source->cancel();
  const auto stats = scheduler.mainTaskStats();
  EXPECT_EQ(tasksOf(stats, "reply v2/user/login", Phase::Launch), 2u);
  EXPECT_EQ(tasksOf(stats, "platform::(anonymous namespace)::queueLayout()", Phase::Launch), 3u);
  EXPECT_EQ(tasksOf(stats, "void (*)(platform::RunLoopTimer&)", Phase::Launch), 1u);
  std::size_t fromThisTest = 0;
  for (const auto& kind : stats.kinds) {
    EXPECT_EQ(kind.name.find("RunLoopTimerImpl"), std::string::npos) << kind.name;
    EXPECT_EQ(kind.name.find("TimerSourceImpl"), std::string::npos) << kind.name;
    if (kind.name.find("RecordsEachTaskUnderItsKind") != std::string::npos) {
      fromThisTest += kind.cpu.size();
    }
  }
  EXPECT_EQ(fromThisTest, 2u);  // the delayed block and the source's handler
  // Everything recorded: the tasks by kind add up to all tasks.
  std::size_t byKind = 0;
  for (const auto& kind : stats.kinds) byKind += kind.cpu.size();
  EXPECT_EQ(byKind, stats.count);
}

TEST_F(MainTaskStatsTest, NoKindIsRecordedWhileOff) {
  DispatchQueue::main().async([] {}, "reply v2/user/login");
  queueLayout();
  scheduler.drainMain();
  EXPECT_TRUE(scheduler.mainTaskStats().kinds.empty());
}

// Tasks that start before the game hears the init success are the launch's,
// later ones play's (the task that marks it is still the launch's); a reset
// starts at the launch again.
TEST_F(MainTaskStatsTest, SplitsTheTasksAtTheEndOfTheLaunch) {
  scheduler.setRecordsMainTaskDurations(true);
  EXPECT_EQ(scheduler.phase(), Phase::Launch);
  DispatchQueue::main().async([] {}, "init");
  DispatchQueue::main().async([this] { scheduler.markLaunchEnded(); }, "init success");
  DispatchQueue::main().async([] {}, "init");
  DispatchQueue::main().async([] {}, "login");
  scheduler.drainMain();
  EXPECT_EQ(scheduler.phase(), Phase::Play);
  const auto stats = scheduler.mainTaskStats();
  EXPECT_EQ(tasksOf(stats, "init", Phase::Launch), 1u);
  EXPECT_EQ(tasksOf(stats, "init success", Phase::Launch), 1u);
  EXPECT_EQ(tasksOf(stats, "init success", Phase::Play), 0u);
  EXPECT_EQ(tasksOf(stats, "init", Phase::Play), 1u);
  EXPECT_EQ(tasksOf(stats, "login", Phase::Play), 1u);
  // Launch kinds come first.
  ASSERT_EQ(stats.kinds.size(), 4u);
  EXPECT_EQ(stats.kinds[0].phase, Phase::Launch);
  EXPECT_EQ(stats.kinds[1].phase, Phase::Launch);
  EXPECT_EQ(stats.kinds[3].phase, Phase::Play);
  scheduler.resetMainTaskStats();
  EXPECT_EQ(scheduler.phase(), Phase::Launch);
  EXPECT_TRUE(scheduler.mainTaskStats().kinds.empty());
}

// Time in the game's callbacks and in the web engine's calls that a task
// makes is kept beside its kind and left out of the task's own CPU time.
// (CPU time cannot be set: the parts must add up to the task's whole.)
TEST_F(MainTaskStatsTest, TimesOutsideCallsApartFromTheTask) {
  struct Case {
    OutsideCode code;
    const char* kind;
  };
  for (const Case& c : {Case{OutsideCode::GameCallback, "login reply"},
                        Case{OutsideCode::WebEngine, "notice reply"}}) {
    scheduler.resetMainTaskStats();
    scheduler.setRecordsMainTaskDurations(true);
    DispatchQueue::main().async(
        [code = c.code] {
          const Scheduler::OutsideCall call(code);
          work(3ms);
        },
        c.kind);
    scheduler.drainMain();
    const auto stats = scheduler.mainTaskStats();
    const auto& kind = kindOf(stats, c.kind, Phase::Launch);
    ASSERT_EQ(kind.cpu.size(), 1u) << c.kind;
    const bool game = c.code == OutsideCode::GameCallback;
    const auto outside = game ? kind.longestGameCpu : kind.longestWebCpu;
    EXPECT_GT(outside, 0ns) << c.kind;
    EXPECT_EQ(game ? kind.gameCpu : kind.webCpu, outside) << c.kind;
    EXPECT_EQ(game ? kind.webCpu : kind.gameCpu, 0ns) << c.kind;
    // The task's whole time (the older figures) holds the call; its own
    // time is the rest.
    EXPECT_EQ(kind.cpu[0] + outside, stats.longestCpu) << c.kind;
    EXPECT_GE(kind.longestWall, 3ms) << c.kind;
  }
}

// A call nested in another counts once, as the outermost's; calls off the
// main thread or while not recording count nothing.
TEST_F(MainTaskStatsTest, CountsOnlyTheOutermostCallOnTheMainThread) {
  DispatchQueue::main().async([] {
    const Scheduler::OutsideCall unrecorded(OutsideCode::GameCallback);
    work(100us);
  });
  scheduler.drainMain();
  scheduler.setRecordsMainTaskDurations(true);
  DispatchQueue::main().async(
      [] {
        const Scheduler::OutsideCall game(OutsideCode::GameCallback);
        const Scheduler::OutsideCall web(OutsideCode::WebEngine, "nested");
        std::thread([] {
          const Scheduler::OutsideCall elsewhere(OutsideCode::WebEngine, "elsewhere");
        }).join();
        work(1ms);
      },
      "bind reply");
  scheduler.drainMain();
  const auto stats = scheduler.mainTaskStats();
  const auto& kind = kindOf(stats, "bind reply", Phase::Launch);
  EXPECT_GT(kind.gameCpu, 0ns);
  EXPECT_EQ(kind.webCpu, 0ns);
  EXPECT_TRUE(stats.startCalls.empty());
}

// The web engine's one-time start calls are listed by name, wherever they
// run, and left out of the other loop's stretch that made them.
TEST_F(MainTaskStatsTest, ListsTheWebEnginesStartCallsApart) {
  scheduler.setRecordsMainTaskDurations(true);
  { const Scheduler::OutsideCall begin(OutsideCode::WebEngine, "the engine's begin"); }
  scheduler.markLaunchEnded();
  int turns = 1;
  scheduler.setMainThreadPump([&turns] {
    if (turns == 0) return false;
    --turns;
    const Scheduler::OutsideCall start(OutsideCode::WebEngine, "gtk_init_check");
    work(3ms);
    return true;
  });
  scheduler.drainMain();
  scheduler.setMainThreadPump({});
  const auto stats = scheduler.mainTaskStats();
  ASSERT_EQ(stats.startCalls.size(), 2u);
  EXPECT_EQ(stats.startCalls[0].name, "the engine's begin");
  EXPECT_EQ(stats.startCalls[0].phase, Phase::Launch);
  EXPECT_EQ(stats.startCalls[1].name, "gtk_init_check");
  EXPECT_EQ(stats.startCalls[1].phase, Phase::Play);
  EXPECT_GE(stats.startCalls[1].wall, 3ms);
  const auto& stretch = stats.stretches[static_cast<int>(Phase::Play)];
  EXPECT_EQ(stretch.count, 1u);
  // Left out: the stretch is shorter than the whole pump by the start call
  // (a comparison with the call's own wall time fails whenever a busy machine
  // preempts the pump outside the call), and its CPU time lacks the call's.
  EXPECT_LT(stretch.longest, stats.longestPump);
  EXPECT_LT(stretch.longestCpu, stats.startCalls[1].cpu);
  EXPECT_EQ(stats.stretches[static_cast<int>(Phase::Launch)].count, 0u);
  EXPECT_GE(stats.longestPump, 3ms);  // the older figure: the whole stretch
}

void makeLoginScreen(int, const std::string&) {
  const auto task = [] {};
  EXPECT_EQ(callableName(typeid(task)), "platform::(anonymous namespace)::makeLoginScreen()");
}

TEST(CallableNameTest, NamesALambdaAfterTheFunctionThatMadeIt) {
  makeLoginScreen(1, "");
  EXPECT_EQ(callableName(typeid(&fireReminder)), "void (*)(platform::RunLoopTimer&)");
  EXPECT_EQ(callableName(typeid(std::string)),
            "std::__cxx11::basic_string<char, "
            "std::char_traits<char>, std::allocator<char> >");
}

}  // namespace
}  // namespace platform
