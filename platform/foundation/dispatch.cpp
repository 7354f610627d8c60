#include "platform/foundation/dispatch.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <utility>

#include "platform/foundation/thread_pool.h"

// The scheduler and its queues are created once and never destroyed: worker
// threads, timers and late log lines may still reach them while the process
// exits, so they must outlive every static destructor. Worker threads are
// detached; idle ones wait on a condition variable until the process ends.

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;
using DeadlineKey = std::pair<Seconds, std::uint64_t>;  // (deadline, scheduling order)

constexpr auto kAdvanceSettleLimit = std::chrono::seconds(5);
constexpr auto kPollPeriod = std::chrono::milliseconds(5);
// Turns of the other event loop per drain of the main queue.
constexpr int kPumpTurns = 8;
constexpr Seconds kMinRepeatInterval = 0.0001;
// Deadlines this close to "now" count as due, so that steps such as ten
// advance(0.1) reach a deadline at 1.0 despite rounding.
constexpr Seconds kDueTolerance = 1e-9;

// The first instant of `scheduled + k * interval` (k >= 1) after `now`:
// missed periods are skipped, not caught up.
Seconds nextOnGrid(Seconds scheduled, Seconds interval, Seconds now) {
  Seconds next = scheduled + interval;
  if (next > now) return next;
  next = scheduled + (std::floor((now - scheduled) / interval) + 1) * interval;
  while (next <= now) next += interval;
  return next;
}

// A type's name as written in the source ("sdk::Foo::bar()::{lambda()#1}").
std::string demangled(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

// Where the function that made a lambda ends in its demangled name, past
// the parameter list: "sdk::Foo::bar(int)" in "sdk::Foo::bar(int)::{lambda()#1}".
// The parameters are dropped; other names are kept whole.
std::string shortenedLambdaName(std::string name) {
  const auto lambda = name.find("::{lambda");
  if (lambda == std::string::npos) return name;
  name.resize(lambda);
  if (name.empty() || name.back() != ')') return name;
  int depth = 0;
  for (std::size_t i = name.size(); i-- > 0;) {
    if (name[i] == ')') ++depth;
    if (name[i] == '(' && --depth == 0) {
      name.resize(i);
      name += "()";
      break;
    }
  }
  return name;
}

// The CPU time the calling thread has used.
std::chrono::nanoseconds threadCpuTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Holds the pool for a scope: queued work waits until the scope ends.
class PoolHold {
 public:
  explicit PoolHold(detail::ThreadPool& pool) : pool_(pool) { pool_.hold(); }
  ~PoolHold() { pool_.release(); }
  PoolHold(const PoolHold&) = delete;
  PoolHold& operator=(const PoolHold&) = delete;

 private:
  detail::ThreadPool& pool_;
};

}  // namespace

struct Scheduler::Impl {
  Impl() : mainThread(std::this_thread::get_id()) {}

  // clock
  std::atomic<bool> manual{false};
  std::atomic<double> manualUptime{0};
  std::atomic<double> manualWall{0};
  std::atomic<double> wallOffset{0};  // real clock: jumpWall()
  const SteadyClock::time_point start = SteadyClock::now();
  std::atomic<std::thread::id> mainThread;

  mutable std::mutex mutex;
  std::condition_variable mainCv;   // main-thread waits: main work, idle, stop
  std::condition_variable timerCv;  // the real-clock timer thread
  // A queued main task with what names it in the statistics: its kind, or
  // else the type of the callable it runs for (a timer's handler), else the
  // task's own.
  struct MainEntry {
    Task task;
    std::string kind;
    const std::type_info* type = nullptr;
  };
  std::deque<MainEntry> mainQueue;
  std::map<DeadlineKey, Task> deadlines;
  std::uint64_t nextSequence = 0;
  // Work in flight outside the queues (beginActivity): counted without the
  // lock, which only its last end takes, to wake a settle().
  std::atomic<std::size_t> activities{0};
  // settle() waits for quiet (guarded by mutex): only then do activities
  // ending and the pool going idle wake the main thread.
  bool settling = false;
  std::atomic<bool> recordDurations{false};
  MainTaskStats taskStats;  // guarded by mutex
  // The callable types of the longest tasks in real and in CPU time
  // (guarded by mutex).
  const std::type_info* longestTask = nullptr;
  const std::type_info* longestCpuTask = nullptr;
  // The tasks with the most CPU time, most first, named when read.
  struct TimedTask {
    const std::type_info* type;
    std::chrono::nanoseconds cpu;
    std::chrono::nanoseconds wall;
  };
  std::vector<TimedTask> mostCpuTasks;  // guarded by mutex
  // By phase and kind (guarded by mutex): tasks queued with a kind, and the
  // others by their callable's type (named when read).
  using KindRecord = MainTaskStats::KindFigures;
  std::map<std::pair<int, std::string>, KindRecord> namedKinds;
  std::map<std::pair<int, const std::type_info*>, KindRecord> typedKinds;
  MainTaskStats::Stretches stretches[2];             // guarded by mutex
  std::vector<MainTaskStats::StartCall> startCalls;  // guarded by mutex
  std::atomic<int> phase{static_cast<int>(Phase::Launch)};
  // Outside code timed during the task or stretch the main thread is in
  // (main thread only); `outsideDepth` counts the outside calls in progress.
  struct Outside {
    std::chrono::nanoseconds gameCpu{0};
    std::chrono::nanoseconds webCpu{0};
    std::chrono::nanoseconds startCpu{0};
    std::chrono::nanoseconds startWall{0};
  };
  Outside outside;
  int outsideDepth = 0;
  bool stopRequested = false;
  bool timerThreadStarted = false;
  // The other event loop's turn (main thread only); `pumping` stops a turn
  // from starting inside another.
  std::function<bool()> pump;
  bool pumping = false;
  detail::ThreadPool pool{[this] { notifyMain(); }};

  Seconds uptime() const {
    if (manual.load()) return manualUptime.load();
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
  }

  Seconds since1970() const {
    if (manual.load()) return manualWall.load();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count() + wallOffset.load();
  }

  // Manual clock: uptime and wall time move together.
  void setClock(Seconds at) {
    const Seconds delta = at - manualUptime.load();
    manualUptime.store(at);
    manualWall.store(manualWall.load() + delta);
  }

  // The pool went idle: news only for a settle() in progress.
  void notifyMain() {
    std::lock_guard lock(mutex);
    if (settling) mainCv.notify_all();
  }

  // Wakes the main thread after the lock is let go: woken under it, the
  // main thread would at once wait again, for the lock.
  void enqueueMain(Task task, std::string kind = {}, const std::type_info* type = nullptr) {
    {
      std::lock_guard lock(mutex);
      mainQueue.push_back({std::move(task), std::move(kind), type});
    }
    mainCv.notify_all();
  }

  bool recording() const { return recordDurations.load(std::memory_order_relaxed); }

  DeadlineKey addDeadline(Seconds at, Task action) {
    std::lock_guard lock(mutex);
    const DeadlineKey key{at, nextSequence++};
    deadlines.emplace(key, std::move(action));
    if (!manual.load()) {
      startTimerThreadLocked();
      timerCv.notify_one();
    }
    return key;
  }

  void removeDeadline(const DeadlineKey& key) {
    Task dropped;  // destroyed after the lock is released
    std::lock_guard lock(mutex);
    auto it = deadlines.find(key);
    if (it == deadlines.end()) return;
    dropped = std::move(it->second);
    deadlines.erase(it);
  }

  // Fires the earliest deadline if it is due at `now`. Firing only queues
  // work, so due deadlines come out in (deadline, scheduling) order.
  bool fireOneDue(Seconds now) {
    Task action;
    {
      std::lock_guard lock(mutex);
      if (deadlines.empty() || deadlines.begin()->first.first > now + kDueTolerance) return false;
      action = std::move(deadlines.begin()->second);
      deadlines.erase(deadlines.begin());
    }
    action();
    return true;
  }

  // Fires every due deadline with the pool held, so that work due at one
  // instant is all queued, in (deadline, scheduling) order, before a
  // background queue starts any of it: a block that a global or serial queue
  // posts to the main queue lands behind the main blocks due at that instant.
  void fireDue() {
    PoolHold held(pool);
    while (fireOneDue(uptime())) {
    }
  }

  // Runs one main-queue task, timing it when durations are recorded.
  void runMainTask(MainEntry& entry) {
    if (!recording()) {
      entry.task();
      return;
    }
    const std::type_info& type = entry.type ? *entry.type : entry.task.target_type();
    const int taskPhase = phase.load();
    const Outside enclosing = std::exchange(outside, Outside{});
    const auto cpuStarted = threadCpuTime();
    const auto started = SteadyClock::now();
    entry.task();
    const auto took =
        std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - started);
    const auto cpu = threadCpuTime() - cpuStarted;
    const Outside called = std::exchange(outside, enclosing);
    // A task run inside another (a nested drain): its outside code is the
    // enclosing task's too.
    outside.gameCpu += called.gameCpu;
    outside.webCpu += called.webCpu;
    outside.startCpu += called.startCpu;
    outside.startWall += called.startWall;
    std::lock_guard lock(mutex);
    ++taskStats.count;
    taskStats.total += took;
    if (took > taskStats.longest || !longestTask) {
      taskStats.longest = std::max(taskStats.longest, took);
      longestTask = &type;
    }
    if (cpu > taskStats.longestCpu || !longestCpuTask) {
      taskStats.longestCpu = std::max(taskStats.longestCpu, cpu);
      longestCpuTask = &type;
    }
    keepIfAmongMostCpu({&type, cpu, took});
    KindRecord& kind = entry.kind.empty() ? typedKinds[{taskPhase, &type}]
                                          : namedKinds[{taskPhase, std::move(entry.kind)}];
    kind.add(std::max(cpu - called.gameCpu - called.webCpu, std::chrono::nanoseconds(0)), took,
             called.gameCpu, called.webCpu);
  }

  // Keeps `task` in the short list of the tasks with the most CPU time.
  void keepIfAmongMostCpu(const TimedTask& task) {
    constexpr std::size_t kept = MainTaskStats::kMostCpuTasks;
    if (mostCpuTasks.size() == kept && task.cpu <= mostCpuTasks.back().cpu) return;
    const auto at = std::upper_bound(
        mostCpuTasks.begin(), mostCpuTasks.end(), task.cpu,
        [](std::chrono::nanoseconds cpu, const TimedTask& other) { return cpu > other.cpu; });
    mostCpuTasks.insert(at, task);
    if (mostCpuTasks.size() > kept) mostCpuTasks.pop_back();
  }

  // Turns the other event loop a few times while it has work; true when it
  // handled something.
  bool runPump() {
    if (!pump || pumping || std::this_thread::get_id() != mainThread.load()) return false;
    pumping = true;
    const bool timed = recordDurations.load(std::memory_order_relaxed);
    const auto cpuStarted = timed ? threadCpuTime() : std::chrono::nanoseconds(0);
    const auto started = timed ? SteadyClock::now() : SteadyClock::time_point();
    const int stretchPhase = phase.load();
    const Outside enclosing = timed ? std::exchange(outside, Outside{}) : Outside{};
    bool handled = false;
    for (int turn = 0; turn < kPumpTurns && pump(); ++turn) handled = true;
    pumping = false;
    if (!timed) return handled;
    const Outside called = std::exchange(outside, enclosing);
    if (handled) {
      recordPump(stretchPhase,
                 std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - started),
                 threadCpuTime() - cpuStarted, called);
    }
    return handled;
  }

  // A stretch's figures by phase leave out the web engine's one-time start
  // calls made in it (listed apart).
  void recordPump(int stretchPhase, std::chrono::nanoseconds took, std::chrono::nanoseconds cpu,
                  const Outside& called) {
    std::lock_guard lock(mutex);
    ++taskStats.pumpCount;
    taskStats.longestPump = std::max(taskStats.longestPump, took);
    taskStats.longestPumpCpu = std::max(taskStats.longestPumpCpu, cpu);
    auto& stretch = stretches[stretchPhase];
    const auto ownWall = std::max(took - called.startWall, std::chrono::nanoseconds(0));
    const auto ownCpu = std::max(cpu - called.startCpu, std::chrono::nanoseconds(0));
    ++stretch.count;
    stretch.longest = std::max(stretch.longest, ownWall);
    stretch.longestCpu = std::max(stretch.longestCpu, ownCpu);
    stretch.totalCpu += ownCpu;
  }

  std::size_t drainMain() {
    std::size_t count = drainQueue();
    if (runPump()) count += drainQueue();
    return count;
  }

  std::size_t drainQueue() {
    fireDue();
    std::size_t count = 0;
    for (;;) {
      MainEntry entry;
      {
        std::lock_guard lock(mutex);
        if (mainQueue.empty()) break;
        entry = std::move(mainQueue.front());
        mainQueue.pop_front();
      }
      runMainTask(entry);
      ++count;
    }
    return count;
  }

  bool quietLocked() const {
    if (!mainQueue.empty() || activities != 0) return false;
    if (!deadlines.empty() && deadlines.begin()->first.first <= uptime() + kDueTolerance) {
      return false;
    }
    return pool.isIdle();
  }

  bool settle(std::chrono::milliseconds realLimit) {
    const auto until = SteadyClock::now() + realLimit;
    for (;;) {
      drainMain();
      std::unique_lock lock(mutex);
      if (quietLocked()) return true;
      const auto now = SteadyClock::now();
      if (now >= until) return false;
      settling = true;
      mainCv.wait_until(lock, std::min(until, now + kPollPeriod));
      settling = false;
    }
  }

  bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds realLimit) {
    const auto until = SteadyClock::now() + realLimit;
    for (;;) {
      drainMain();
      if (condition()) return true;
      std::unique_lock lock(mutex);
      const auto now = SteadyClock::now();
      if (now >= until) break;
      mainCv.wait_until(lock, std::min(until, now + kPollPeriod),
                        [this] { return !mainQueue.empty(); });
    }
    drainMain();
    return condition();
  }

  void advance(Seconds dt) {
    if (!(dt > 0)) dt = 0;
    if (!manual.load()) {  // the real clock cannot be moved: let dt pass
      const auto realLimit =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(dt));
      pumpUntil([] { return false; }, realLimit);
      return;
    }
    const Seconds target = uptime() + dt;
    settle(kAdvanceSettleLimit);
    for (;;) {
      Seconds at;
      {
        std::lock_guard lock(mutex);
        if (deadlines.empty() || deadlines.begin()->first.first > target + kDueTolerance) break;
        at = deadlines.begin()->first.first;
      }
      if (at > uptime()) setClock(at);
      fireDue();
      settle(kAdvanceSettleLimit);
    }
    if (target > uptime()) setClock(target);
  }

  void runMainLoop() {
    std::unique_lock lock(mutex);
    while (!stopRequested) {
      if (mainQueue.empty() && pump) {
        lock.unlock();
        const bool handled = runPump();
        lock.lock();
        if (!handled && mainQueue.empty() && !stopRequested) mainCv.wait_for(lock, kPollPeriod);
        continue;
      }
      if (mainQueue.empty()) {
        mainCv.wait(lock);
        continue;
      }
      MainEntry entry = std::move(mainQueue.front());
      mainQueue.pop_front();
      lock.unlock();
      runMainTask(entry);
      entry = {};
      lock.lock();
    }
    stopRequested = false;
  }

  // Real clock: one thread fires deadlines as they fall due.
  void startTimerThreadLocked() {
    if (timerThreadStarted) return;
    try {
      std::thread([this] { timerLoop(); }).detach();
      timerThreadStarted = true;
    } catch (const std::system_error&) {
      // Retried at the next deadline.
    }
  }

  void timerLoop() {
    std::unique_lock lock(mutex);
    for (;;) {
      if (manual.load() || deadlines.empty()) {
        timerCv.wait(lock);
        continue;
      }
      const Seconds at = deadlines.begin()->first.first;
      const Seconds now = uptime();
      if (at > now) {
        timerCv.wait_for(lock, std::chrono::duration<double>(at - now));
        continue;
      }
      lock.unlock();
      fireDue();
      lock.lock();
    }
  }
};

// Internal access to the scheduler for the queues and timers below.
struct SchedulerAccess {
  using Impl = Scheduler::Impl;
  static Impl& impl() { return *Scheduler::shared().impl_; }
};

namespace {

SchedulerAccess::Impl& sched() {
  return SchedulerAccess::impl();
}

using KindRecord = SchedulerAccess::Impl::KindRecord;
using NamedKinds = decltype(SchedulerAccess::Impl::namedKinds);
using TypedKinds = decltype(SchedulerAccess::Impl::typedKinds);

// Tasks named by their callable join the kinds of the same name.
std::vector<Scheduler::MainTaskStats::Kind> kindsOf(const NamedKinds& named,
                                                    const TypedKinds& typed) {
  std::map<std::pair<int, std::string>, const KindRecord*> records;
  std::map<std::pair<int, std::string>, KindRecord> merged;
  for (const auto& [key, record] : named) records[key] = &record;
  for (const auto& [key, record] : typed) {
    const std::pair<int, std::string> name{key.first, callableName(*key.second)};
    auto [at, fresh] = records.emplace(name, &record);
    if (fresh) continue;
    KindRecord& both = merged[name];
    if (at->second != &both) both = *at->second;
    both.join(record);
    at->second = &both;
  }
  std::vector<Scheduler::MainTaskStats::Kind> kinds;
  kinds.reserve(records.size());
  for (const auto& [key, record] : records) {
    Scheduler::MainTaskStats::Kind kind;
    static_cast<KindRecord&>(kind) = *record;
    kind.name = key.second;
    kind.phase = static_cast<Phase>(key.first);
    kinds.push_back(std::move(kind));
  }
  const auto most = [](const Scheduler::MainTaskStats::Kind& kind) {
    return kind.cpu.empty() ? std::chrono::nanoseconds(0)
                            : *std::max_element(kind.cpu.begin(), kind.cpu.end());
  };
  std::stable_sort(kinds.begin(), kinds.end(), [&](const auto& a, const auto& b) {
    if (a.phase != b.phase) return a.phase < b.phase;
    return most(a) > most(b);
  });
  return kinds;
}

class MainQueue final : public DispatchQueue {
 public:
  void async(Task task) override { sched().enqueueMain(std::move(task)); }
  const std::string& label() const override { return label_; }

 protected:
  void asyncOfKind(Task task, std::string_view kind) override {
    auto& s = sched();
    s.enqueueMain(std::move(task), s.recording() ? std::string(kind) : std::string());
  }

 private:
  std::string label_ = "main";
};

class GlobalQueue final : public DispatchQueue {
 public:
  void async(Task task) override { sched().pool.submit(std::move(task)); }
  const std::string& label() const override { return label_; }

 private:
  std::string label_ = "global";
};

// FIFO, one task at a time, run on the global pool.
class SerialQueue final : public DispatchQueue, public std::enable_shared_from_this<SerialQueue> {
 public:
  explicit SerialQueue(std::string label) : label_(std::move(label)) {}

  void async(Task task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (draining_) return;
    draining_ = true;
    sched().pool.submit([self = shared_from_this()] { self->drain(); });
  }

  const std::string& label() const override { return label_; }

 private:
  void drain() {
    for (;;) {
      Task task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) {
          draining_ = false;
          return;
        }
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::string label_;
  std::mutex mutex_;
  std::deque<Task> tasks_;
  bool draining_ = false;
};

// Keeps a serial queue alive while something scheduled for it is pending.
std::shared_ptr<DispatchQueue> retainQueue(DispatchQueue& queue) {
  if (auto* serial = dynamic_cast<SerialQueue*>(&queue)) return serial->shared_from_this();
  return nullptr;  // main and global live for the whole process
}

class RunLoopTimerImpl final : public RunLoopTimer {
 public:
  // `named`: the type its firings are named after in the statistics (the
  // callback's by default).
  RunLoopTimerImpl(Seconds interval, bool repeats, Value userInfo, Fire fire,
                   const std::type_info* named = nullptr)
      : interval_(repeats ? std::max(interval, kMinRepeatInterval) : std::max(interval, 0.0)),
        repeats_(repeats),
        userInfo_(std::move(userInfo)),
        named_(named ? named : &fire.target_type()),
        fire_(std::move(fire)) {}

  void start() {
    std::lock_guard lock(mutex_);
    armLocked(sched().uptime() + interval_);
  }

  void invalidate() override {
    const auto keep = self();  // the deadline dropped below may hold the last reference
    Fire dropped;              // the callback (and what it holds) dies outside the lock
    std::lock_guard lock(mutex_);
    if (!valid_.exchange(false)) return;
    if (key_) sched().removeDeadline(*key_);
    key_.reset();
    dropped = std::move(fire_);
  }

  bool isValid() const override { return valid_.load(); }
  const Value& userInfo() const override { return userInfo_; }

  Seconds fireDate() const override {
    std::lock_guard lock(mutex_);
    return fireDate_;
  }

 private:
  std::shared_ptr<RunLoopTimerImpl> self() {
    return std::static_pointer_cast<RunLoopTimerImpl>(shared_from_this());
  }

  void armLocked(Seconds at) {
    fireDate_ = at;
    key_ = sched().addDeadline(at, [self = self(), at] {
      sched().enqueueMain([self, at] { self->runOnMain(at); }, {}, self->named_);
    });
  }

  void runOnMain(Seconds scheduledAt) {
    Fire fire;  // a copy: the callback may invalidate (and so drop fire_)
    {
      std::lock_guard lock(mutex_);
      key_.reset();
      if (!valid_.load()) return;
      fire = fire_;
    }
    fire(*this);
    Fire dropped;
    std::lock_guard lock(mutex_);
    if (!valid_.load() || key_) return;  // invalidated, or re-armed meanwhile
    if (!repeats_) {
      valid_.store(false);
      dropped = std::move(fire_);
      return;
    }
    armLocked(nextOnGrid(scheduledAt, interval_, sched().uptime()));
  }

  const Seconds interval_;
  const bool repeats_;
  const Value userInfo_;
  const std::type_info* const named_;
  mutable std::mutex mutex_;
  Fire fire_;
  std::atomic<bool> valid_{true};
  Seconds fireDate_ = 0;
  std::optional<DeadlineKey> key_;
};

class TimerSourceImpl final : public DispatchTimerSource {
 public:
  explicit TimerSourceImpl(DispatchQueue& target) : target_(target), keep_(retainQueue(target)) {}

  void setTimer(Seconds startDelay, Seconds interval) override {
    const auto keep = self();  // the deadline dropped below may hold the last reference
    std::lock_guard lock(mutex_);
    startDelay_ = std::max(startDelay, 0.0);
    interval_ = interval > 0 ? std::max(interval, kMinRepeatInterval) : 0;
    if (resumed_ && !cancelled_.load()) {
      disarmLocked();
      startLocked();
    }
  }

  void setHandler(Task handler) override {
    Task dropped;
    std::lock_guard lock(mutex_);
    if (cancelled_.load()) return;
    dropped = std::exchange(handler_, std::move(handler));
  }

  void resume() override {
    std::lock_guard lock(mutex_);
    if (resumed_ || cancelled_.load()) return;
    resumed_ = true;
    startLocked();
  }

  void cancel() override {
    const auto keep = self();  // the deadline dropped below may hold the last reference
    Task dropped;
    std::lock_guard lock(mutex_);
    if (cancelled_.exchange(true)) return;
    disarmLocked();
    dropped = std::move(handler_);
  }

  bool isCancelled() const override { return cancelled_.load(); }

 private:
  std::shared_ptr<TimerSourceImpl> self() {
    return std::static_pointer_cast<TimerSourceImpl>(shared_from_this());
  }

  void startLocked() {
    const Seconds at = sched().uptime() + startDelay_;
    if (startDelay_ <= 0) {
      tickLocked(at);  // the first tick comes at once
    } else {
      armLocked(at);
    }
  }

  void armLocked(Seconds at) {
    key_ = sched().addDeadline(at, [self = self(), at] { self->tick(at); });
  }

  void disarmLocked() {
    if (key_) sched().removeDeadline(*key_);
    key_.reset();
  }

  void tick(Seconds at) {
    std::lock_guard lock(mutex_);
    key_.reset();
    if (cancelled_.load()) return;
    tickLocked(at);
  }

  // Queues the handler unless one is still queued or running (ticks
  // coalesce), then arms the next tick on the interval grid.
  void tickLocked(Seconds at) {
    if (!inFlight_ && handler_) {
      inFlight_ = true;
      Task run = [self = self()] { self->runHandler(); };
      if (&target_ == &DispatchQueue::main()) {
        sched().enqueueMain(std::move(run), {}, &handler_.target_type());
      } else {
        target_.async(std::move(run));
      }
    }
    if (interval_ > 0) armLocked(nextOnGrid(at, interval_, sched().uptime()));
  }

  void runHandler() {
    Task handler;  // a copy: the handler may cancel (and so drop handler_)
    {
      std::lock_guard lock(mutex_);
      if (cancelled_.load()) {
        inFlight_ = false;
        return;
      }
      handler = handler_;
    }
    if (handler) handler();
    std::lock_guard lock(mutex_);
    inFlight_ = false;
  }

  DispatchQueue& target_;
  const std::shared_ptr<DispatchQueue> keep_;
  mutable std::mutex mutex_;
  Seconds startDelay_ = 0;
  Seconds interval_ = 0;
  Task handler_;
  bool resumed_ = false;
  bool inFlight_ = false;
  std::atomic<bool> cancelled_{false};
  std::optional<DeadlineKey> key_;
};

}  // namespace

// --- Scheduler ---------------------------------------------------------------

Scheduler& Scheduler::shared() {
  static Scheduler* const instance = new Scheduler();  // never destroyed, see above
  return *instance;
}

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}
Scheduler::~Scheduler() = default;

void Scheduler::useManualClock(Seconds since1970) {
  std::lock_guard lock(impl_->mutex);
  impl_->manualUptime.store(0);
  impl_->manualWall.store(since1970);
  impl_->manual.store(true);
  impl_->timerCv.notify_all();
}

bool Scheduler::isManual() const {
  return impl_->manual.load();
}
Seconds Scheduler::uptime() const {
  return impl_->uptime();
}
Seconds Scheduler::since1970() const {
  return impl_->since1970();
}

void Scheduler::advance(Seconds dt) {
  impl_->advance(dt);
}

void Scheduler::jumpWall(Seconds dt) {
  if (impl_->manual.load()) {
    impl_->manualWall.store(impl_->manualWall.load() + dt);
  } else {
    impl_->wallOffset.store(impl_->wallOffset.load() + dt);
  }
}

void Scheduler::skip(Seconds dt) {
  if (!impl_->manual.load() || !(dt > 0)) return;
  impl_->setClock(impl_->uptime() + dt);
}

std::size_t Scheduler::drainMain() {
  return impl_->drainMain();
}

bool Scheduler::pumpUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds realLimit) {
  return impl_->pumpUntil(condition, realLimit);
}

bool Scheduler::settle(std::chrono::milliseconds realLimit) {
  return impl_->settle(realLimit);
}

std::vector<Seconds> Scheduler::pendingDeadlines() const {
  std::lock_guard lock(impl_->mutex);
  std::vector<Seconds> result;
  result.reserve(impl_->deadlines.size());
  for (const auto& entry : impl_->deadlines) result.push_back(entry.first.first);
  return result;
}

void Scheduler::beginActivity() {
  impl_->activities.fetch_add(1);
}

void Scheduler::endActivity() {
  std::size_t count = impl_->activities.load();
  while (count > 0 && !impl_->activities.compare_exchange_weak(count, count - 1)) {
  }
  if (count != 1) return;
  // Only a settle() waits for the last activity; waking the main thread for
  // any other end would cost it (and the ending thread) a trip through the
  // kernel for nothing. A settle() looks at the count and starts to wait
  // with the lock held, so taken here it either saw the count at zero or
  // is waiting.
  std::lock_guard lock(impl_->mutex);
  if (impl_->settling) impl_->mainCv.notify_all();
}

void Scheduler::setRecordsMainTaskDurations(bool on) {
  impl_->recordDurations.store(on);
}

bool Scheduler::recordsMainTaskDurations() const {
  return impl_->recordDurations.load();
}

void Scheduler::MainTaskStats::KindFigures::add(std::chrono::nanoseconds ownCpu,
                                                std::chrono::nanoseconds wall,
                                                std::chrono::nanoseconds game,
                                                std::chrono::nanoseconds web) {
  cpu.push_back(ownCpu);
  totalWall += wall;
  longestWall = std::max(longestWall, wall);
  gameCpu += game;
  longestGameCpu = std::max(longestGameCpu, game);
  webCpu += web;
  longestWebCpu = std::max(longestWebCpu, web);
}

void Scheduler::MainTaskStats::KindFigures::join(const KindFigures& other) {
  cpu.insert(cpu.end(), other.cpu.begin(), other.cpu.end());
  totalWall += other.totalWall;
  longestWall = std::max(longestWall, other.longestWall);
  gameCpu += other.gameCpu;
  longestGameCpu = std::max(longestGameCpu, other.longestGameCpu);
  webCpu += other.webCpu;
  longestWebCpu = std::max(longestWebCpu, other.longestWebCpu);
}

Scheduler::MainTaskStats Scheduler::mainTaskStats() const {
  MainTaskStats stats;
  const std::type_info* longest = nullptr;
  const std::type_info* longestCpu = nullptr;
  std::vector<Impl::TimedTask> mostCpu;
  decltype(impl_->namedKinds) named;
  decltype(impl_->typedKinds) typed;
  {
    std::lock_guard lock(impl_->mutex);
    stats = impl_->taskStats;
    named = impl_->namedKinds;
    typed = impl_->typedKinds;
    stats.stretches[0] = impl_->stretches[0];
    stats.stretches[1] = impl_->stretches[1];
    stats.startCalls = impl_->startCalls;
    longest = impl_->longestTask;
    longestCpu = impl_->longestCpuTask;
    mostCpu = impl_->mostCpuTasks;
  }
  if (longest) stats.longestName = demangled(longest->name());
  if (longestCpu) stats.longestCpuName = demangled(longestCpu->name());
  for (const auto& task : mostCpu) {
    stats.mostCpu.push_back({demangled(task.type->name()), task.cpu, task.wall});
  }
  stats.kinds = kindsOf(named, typed);
  return stats;
}

void Scheduler::resetMainTaskStats() {
  std::lock_guard lock(impl_->mutex);
  impl_->taskStats = {};
  impl_->longestTask = nullptr;
  impl_->longestCpuTask = nullptr;
  impl_->mostCpuTasks.clear();
  impl_->namedKinds.clear();
  impl_->typedKinds.clear();
  impl_->stretches[0] = {};
  impl_->stretches[1] = {};
  impl_->startCalls.clear();
  impl_->phase.store(static_cast<int>(Phase::Launch));
}

void Scheduler::markLaunchEnded() {
  impl_->phase.store(static_cast<int>(Phase::Play));
}

Phase Scheduler::phase() const {
  return static_cast<Phase>(impl_->phase.load());
}

// --- outside calls -------------------------------------------------------------

Scheduler::OutsideCall::OutsideCall(OutsideCode code, const char* startCallName)
    : code_(code), startCallName_(startCallName) {
  Impl& impl = *Scheduler::shared().impl_;
  if (!impl.recording() || std::this_thread::get_id() != impl.mainThread.load()) return;
  counted_ = true;
  if (impl.outsideDepth++ > 0) return;  // inside another outside call: that one counts
  outermost_ = true;
  cpuStarted_ = threadCpuTime();
  started_ = std::chrono::steady_clock::now();
}

Scheduler::OutsideCall::~OutsideCall() {
  if (!counted_) return;
  Impl& impl = *Scheduler::shared().impl_;
  --impl.outsideDepth;
  if (!outermost_) return;
  const auto cpu = threadCpuTime() - cpuStarted_;
  const auto wall = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now() - started_);
  if (code_ == OutsideCode::GameCallback) {
    impl.outside.gameCpu += cpu;
  } else {
    impl.outside.webCpu += cpu;
  }
  if (startCallName_ == nullptr) return;
  impl.outside.startCpu += cpu;
  impl.outside.startWall += wall;
  std::lock_guard lock(impl.mutex);
  impl.startCalls.push_back({startCallName_, static_cast<Phase>(impl.phase.load()), cpu, wall});
}

void Scheduler::adoptCurrentThreadAsMain() {
  impl_->mainThread.store(std::this_thread::get_id());
}

bool Scheduler::isMainThread() const {
  return impl_->mainThread.load() == std::this_thread::get_id();
}

void Scheduler::setMainThreadPump(std::function<bool()> pump) {
  impl_->pump = std::move(pump);
}

void Scheduler::runMainLoop() {
  impl_->runMainLoop();
}

void Scheduler::stopMainLoop() {
  std::lock_guard lock(impl_->mutex);
  impl_->stopRequested = true;
  impl_->mainCv.notify_all();
}

bool isMainThread() {
  return Scheduler::shared().isMainThread();
}

std::string callableName(const std::type_info& type) {
  return shortenedLambdaName(demangled(type.name()));
}

// --- queues ------------------------------------------------------------------

DispatchQueue& DispatchQueue::main() {
  static DispatchQueue* const queue = new MainQueue();
  return *queue;
}

DispatchQueue& DispatchQueue::global() {
  static DispatchQueue* const queue = new GlobalQueue();
  return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::makeSerial(std::string label) {
  return std::make_shared<SerialQueue>(std::move(label));
}

void DispatchQueue::after(Seconds delay, Task task) {
  if (!(delay > 0)) {
    async(std::move(task));
    return;
  }
  auto& s = sched();
  s.addDeadline(s.uptime() + delay,
                [queue = this, keep = retainQueue(*this), task = std::move(task)]() mutable {
                  queue->async(std::move(task));
                });
}

// --- semaphore ---------------------------------------------------------------

namespace {

// While a pool worker waits, it does not count as running: the pool grows.
class BlockedScope {
 public:
  BlockedScope() : pool_(detail::ThreadPool::current()) {
    if (pool_) pool_->blockBegin();
  }
  ~BlockedScope() {
    if (pool_) pool_->blockEnd();
  }
  BlockedScope(const BlockedScope&) = delete;
  BlockedScope& operator=(const BlockedScope&) = delete;

 private:
  detail::ThreadPool* pool_;
};

}  // namespace

DispatchSemaphore::DispatchSemaphore(long value) : value_(value) {}

void DispatchSemaphore::signal() {
  std::lock_guard lock(mutex_);
  ++value_;
  cv_.notify_one();  // under the lock: the waiter may destroy the semaphore next
}

void DispatchSemaphore::wait() {
  {
    std::lock_guard lock(mutex_);
    if (value_ > 0) {
      --value_;
      return;
    }
  }
  BlockedScope blocked;
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [this] { return value_ > 0; });
  --value_;
}

bool DispatchSemaphore::waitFor(std::chrono::milliseconds realLimit) {
  {
    std::lock_guard lock(mutex_);
    if (value_ > 0) {
      --value_;
      return true;
    }
  }
  BlockedScope blocked;
  std::unique_lock lock(mutex_);
  if (!cv_.wait_for(lock, realLimit, [this] { return value_ > 0; })) return false;
  --value_;
  return true;
}

// --- timers ------------------------------------------------------------------

std::shared_ptr<DispatchTimerSource> DispatchTimerSource::make(DispatchQueue& target) {
  return std::make_shared<TimerSourceImpl>(target);
}

std::shared_ptr<RunLoopTimer> RunLoopTimer::scheduled(Seconds interval, bool repeats,
                                                      Value userInfo, Fire fire) {
  auto timer =
      std::make_shared<RunLoopTimerImpl>(interval, repeats, std::move(userInfo), std::move(fire));
  timer->start();
  return timer;
}

std::shared_ptr<RunLoopTimer> performAfterDelay(Seconds delay, Task task) {
  const std::type_info& named = task.target_type();
  auto timer = std::make_shared<RunLoopTimerImpl>(
      delay, false, Value(), [task = std::move(task)](RunLoopTimer&) { task(); }, &named);
  timer->start();
  return timer;
}

}  // namespace platform
