// Time, the main run loop and queues.
//
// One scheduler drives everything timed: the main queue, delayed blocks,
// run-loop timers, dispatch timer sources and "now". Programs run it on the
// real clock; tests switch it to a manual clock and move time with advance().
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/foundation/value.h"

namespace platform {

using Seconds = double;
using Task = std::function<void()>;

// The part of a game's session a main-queue task ran in: its launch (until
// the game hears the SDK's init success) or play.
enum class Phase { Launch = 0, Play = 1 };
// Code outside the SDK that the main thread calls (Scheduler::OutsideCall).
enum class OutsideCode { GameCallback, WebEngine };

// A callable's type as written in the source, shortened to the function
// that made it when it is a lambda ("sdk::Foo::bar()" for
// "sdk::Foo::bar(int)::{lambda()#1}"): how main-queue tasks without a kind
// are named.
std::string callableName(const std::type_info& type);

class Scheduler {
 public:
  static Scheduler& shared();

  // --- clock -------------------------------------------------------------
  // Switches to the manual clock; wall time starts at `since1970`.
  // Must be called before anything is scheduled (tests do it in SetUp).
  void useManualClock(Seconds since1970 = 1767225600.0 /* 2026-01-01 UTC */);
  bool isManual() const;
  Seconds uptime() const;     // monotonic seconds since the scheduler started
  Seconds since1970() const;  // wall time
  Date now() const { return Date{since1970()}; }

  // --- manual clock (tests) ----------------------------------------------
  // Runs what falls due up to now + dt, in time order (ties in scheduling
  // order); between instants it drains the main queue and waits (in real
  // time, bounded) for background queues to go idle. Everything due at one
  // instant is queued before any background queue starts on it, so a block
  // that background work posts to the main queue runs after the main blocks
  // due at that instant. Ends with the clock at now + dt. Call on the main
  // thread.
  void advance(Seconds dt);
  // Moves wall time only (day change, clock set back).
  void jumpWall(Seconds dt);
  // Runs the main queue until it is empty, without moving time (first
  // firing whatever is already due). Returns the number of main tasks run.
  std::size_t drainMain();
  // Drains the main queue repeatedly until `condition` holds or the real-time
  // bound passes; for work that crosses threads (loopback HTTP).
  bool pumpUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds realLimit = std::chrono::seconds(10));
  // Drains main and waits until the main queue, the global queue, serial
  // queues and activities are all idle at once. False when `realLimit` passes
  // first. Call on the main thread.
  bool settle(std::chrono::milliseconds realLimit = std::chrono::seconds(10));
  // Deadlines (uptime) of everything scheduled and not yet run, sorted.
  std::vector<Seconds> pendingDeadlines() const;
  // Moves the clock (uptime and wall) by dt without running anything, as if
  // the process had been stalled that long: what fell due meanwhile runs
  // late, at the next drainMain(), pumpUntil(), settle() or advance(). A
  // repeating timer that missed periods then fires once.
  void skip(Seconds dt);

  // --- work outside the queues ---------------------------------------------
  // Work in flight that no queue can see (a URL transfer, a simulated store
  // request) holds an activity, so that settle() and advance() wait for it.
  // Any thread. Every begin needs one end.
  void beginActivity();
  void endActivity();

  // --- main-queue task durations ------------------------------------------
  // Off by default. While on, the running time of each main-queue task (in
  // real time, whichever clock the scheduler runs on) is recorded: how many
  // ran, their total and the longest, which is what a game's frame budget
  // cares about. Any thread.
  struct MainTaskStats {
    std::size_t count = 0;
    std::chrono::nanoseconds total{0};
    std::chrono::nanoseconds longest{0};
    // The longest task's block, by the type of the callable queued (for a
    // lambda: the function that made it, "sdk::Foo::bar()::{lambda()#1}");
    // "" when none ran.
    std::string longestName;
    // The most CPU time (of the main thread) one task used, and that task's
    // block: on a busy machine, preemptions stretch the real times above.
    std::chrono::nanoseconds longestCpu{0};
    std::string longestCpuName;
    // The tasks that used the most CPU time, most first (at most
    // kMostCpuTasks), each with its block's name and its real time.
    struct Task {
      std::string name;
      std::chrono::nanoseconds cpu{0};
      std::chrono::nanoseconds wall{0};
    };
    static constexpr std::size_t kMostCpuTasks = 12;
    std::vector<Task> mostCpu;
    // The other event loop's stretches on the main thread between tasks
    // (see setMainThreadPump: each call of its turns in a row, the work it
    // handled): how many handled something, the longest in real time and
    // the most CPU time one used. They hold the main thread as a task does.
    std::size_t pumpCount = 0;
    std::chrono::nanoseconds longestPump{0};
    std::chrono::nanoseconds longestPumpCpu{0};

    // The same tasks by kind and phase. A task's kind is the name it was
    // queued with (DispatchQueue::async(task, kind)), else its callable's
    // (callableName()); its phase is the one when it started (see
    // markLaunchEnded()). Outside code a task called (see OutsideCall) is
    // timed apart and left out of the task's own CPU time.
    struct KindFigures {
      // Each task's own CPU time (outside code subtracted), in run order.
      std::vector<std::chrono::nanoseconds> cpu;
      std::chrono::nanoseconds totalWall{0};
      std::chrono::nanoseconds longestWall{0};
      // CPU time in the game's callbacks and in the web engine's calls made
      // from these tasks: in all, and the most in one task.
      std::chrono::nanoseconds gameCpu{0};
      std::chrono::nanoseconds longestGameCpu{0};
      std::chrono::nanoseconds webCpu{0};
      std::chrono::nanoseconds longestWebCpu{0};

      // One more task of the kind.
      void add(std::chrono::nanoseconds ownCpu, std::chrono::nanoseconds wall,
               std::chrono::nanoseconds game, std::chrono::nanoseconds web);
      // Another record's tasks joined to these.
      void join(const KindFigures& other);
    };
    struct Kind : KindFigures {
      std::string name;
      Phase phase = Phase::Launch;
    };
    // Launch kinds first, then play; in each, the most CPU in one task first.
    std::vector<Kind> kinds;
    // The other event loop's stretches by phase (index: Phase), the web
    // engine's one-time start calls made in them left out of their CPU time.
    struct Stretches {
      std::size_t count = 0;
      std::chrono::nanoseconds longest{0};
      std::chrono::nanoseconds longestCpu{0};
      std::chrono::nanoseconds totalCpu{0};
    };
    Stretches stretches[2];
    // The web engine's one-time start calls (OutsideCall with a name), in
    // the order they ended, wherever they ran.
    struct StartCall {
      std::string name;
      Phase phase = Phase::Launch;
      std::chrono::nanoseconds cpu{0};
      std::chrono::nanoseconds wall{0};
    };
    std::vector<StartCall> startCalls;
  };
  void setRecordsMainTaskDurations(bool on);
  bool recordsMainTaskDurations() const;
  MainTaskStats mainTaskStats() const;
  // Clears the figures; the phase goes back to Launch.
  void resetMainTaskStats();

  // The game's launch ends when it hears the SDK's init success: tasks that
  // start later count as play (resetMainTaskStats() goes back to the
  // launch). Any thread.
  void markLaunchEnded();
  Phase phase() const;

  // Times code the main thread runs that is not the SDK's own, from
  // construction to destruction, while durations are recorded: a call into
  // the game (its callbacks) or into the web engine. The time counts apart
  // from the main-queue task (or other event loop's stretch) that made the
  // call, and is left out of that task's own time. A web engine call given
  // a name is one of its one-time start calls, also listed by name. Only
  // the outermost of nested calls counts. Cheap while not recording.
  class OutsideCall {
   public:
    explicit OutsideCall(OutsideCode code, const char* startCallName = nullptr);
    ~OutsideCall();
    OutsideCall(const OutsideCall&) = delete;
    OutsideCall& operator=(const OutsideCall&) = delete;

   private:
    OutsideCode code_;
    const char* startCallName_;
    bool counted_ = false;
    bool outermost_ = false;
    std::chrono::nanoseconds cpuStarted_{0};
    std::chrono::steady_clock::time_point started_;
  };

  // --- another event loop on the main thread -------------------------------
  // A function the main thread calls each time it drains the main queue and,
  // while one is set, every few milliseconds while it waits for work
  // (runMainLoop(), settle(), pumpUntil(), advance()): one turn of a
  // library's own event loop that must run on this thread (GLib for the web
  // engine). It returns true when it handled something. Empty: none. Set on
  // the main thread.
  void setMainThreadPump(std::function<bool()> pump);

  // --- main thread -------------------------------------------------------
  // The thread that calls this becomes the main thread (the first thread to
  // touch the scheduler is main by default).
  void adoptCurrentThreadAsMain();
  bool isMainThread() const;
  // Real-clock programs: runs the main loop until stopMainLoop().
  void runMainLoop();
  void stopMainLoop();

  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

 private:
  Scheduler();
  ~Scheduler();
  friend struct SchedulerAccess;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// dispatch_queue_t: main (serial, main thread), global (concurrent pool
// that grows while its workers block) and serial queues.
class DispatchQueue {
 public:
  static DispatchQueue& main();
  static DispatchQueue& global();
  static std::shared_ptr<DispatchQueue> makeSerial(std::string label);

  virtual ~DispatchQueue() = default;
  virtual void async(Task task) = 0;
  // The same, naming the kind of task for the main queue's statistics (a
  // request's reply by its path, a screen's work): recorded only while
  // durations are recorded; other queues ignore it.
  void async(Task task, std::string_view kind) { asyncOfKind(std::move(task), kind); }
  // Runs `task` on this queue `delay` seconds from now (scheduler clock).
  void after(Seconds delay, Task task);
  virtual const std::string& label() const = 0;

 protected:
  virtual void asyncOfKind(Task task, std::string_view /*kind*/) { async(std::move(task)); }
};

bool isMainThread();

// dispatch_semaphore_t.
class DispatchSemaphore {
 public:
  explicit DispatchSemaphore(long value = 0);
  void signal();
  void wait();
  // Waits at most `realLimit` of real time; false on time-out.
  bool waitFor(std::chrono::milliseconds realLimit);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  long value_;
};

// dispatch_source_t of the timer kind: first tick at resume (plus
// `startDelay`), then every `interval`. No handler starts after cancel().
// A tick that comes while the previous handler is still queued or running
// is coalesced. The handler runs on the target queue. A resumed source lives
// until cancel(), even without outside references (as in the phone platform).
class DispatchTimerSource : public std::enable_shared_from_this<DispatchTimerSource> {
 public:
  static std::shared_ptr<DispatchTimerSource> make(DispatchQueue& target);
  virtual ~DispatchTimerSource() = default;
  virtual void setTimer(Seconds startDelay, Seconds interval) = 0;
  virtual void setHandler(Task handler) = 0;
  virtual void resume() = 0;
  virtual void cancel() = 0;
  virtual bool isCancelled() const = 0;
};

// NSTimer on the main run loop. A repeating timer is rescheduled from its
// scheduled fire date; missed periods fire once (no catching up).
// invalidate() works from inside the timer's own callback. The callback runs
// on the main thread; a scheduled timer lives until it is invalidated (a
// one-shot timer: until it has fired).
class RunLoopTimer : public std::enable_shared_from_this<RunLoopTimer> {
 public:
  using Fire = std::function<void(RunLoopTimer&)>;
  static std::shared_ptr<RunLoopTimer> scheduled(Seconds interval, bool repeats, Value userInfo,
                                                 Fire fire);
  virtual ~RunLoopTimer() = default;
  virtual void invalidate() = 0;
  virtual bool isValid() const = 0;
  virtual const Value& userInfo() const = 0;
  virtual Seconds fireDate() const = 0;  // uptime of the next fire
};

// performSelector:afterDelay: - a one-shot run-loop timer.
std::shared_ptr<RunLoopTimer> performAfterDelay(Seconds delay, Task task);

// dispatch_once / thread-safe one-time creation.
using OnceFlag = std::once_flag;
template <typename F>
void once(OnceFlag& flag, F&& f) {
  std::call_once(flag, std::forward<F>(f));
}

}  // namespace platform
