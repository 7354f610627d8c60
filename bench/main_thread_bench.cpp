// The main-thread budget and the start-up of a whole session, as a game would
// see them: runs the headless demo (the host test app's tour of every button
// and flow against the local account service) several times, each in a fresh
// process and sandbox, and reports per run and as a median:
//  - the longest single task on the main queue (a frame is 16 ms),
//    timed by the scheduler (`demo --stats`), with the most CPU time one task
//    used (what a busy machine's preemptions cannot stretch) and the blocks
//    the scheduler names for both, and at the end every task of any run that
//    used more than 2 ms of CPU time (from the demo's list of the tasks
//    with the most CPU time);
//  - the longest stretch of the web engine's (GLib's) loop that the
//    scheduler ran on the main thread between tasks: no task, but it holds
//    the main thread as one does;
//  - the SDK's start-up, initSDK to its init success, beyond the 0.2 s the
//    SDK always waits (goal: 15 ms);
//  - process start (the fork) to init success, with the web engine (the
//    SDK's launch starts WebKitGTK) and without it (`demo_without_web`), on
//    one X display given to both runs (an Xvfb the bench starts when none is
//    set: a player's machine has a display): the engine may cost the game's
//    launch at most 50 ms;
//  - the peak resident set (the web engine aside), from the
//    kernel's accounting of the child: of `demo_without_web`, the same
//    program and tour without the web engine in the process (WebKitGTK and
//    GTK linked but never started, web pages on the placeholder pages), run after each
//    demo run; the demo's own (with WebKit's and GTK's libraries, their
//    start and pages in the process; the web and network processes are
//    never counted) is printed beside it.
//
//  - the SDK's own memory: the peak anonymous memory of demo_without_web
//    against a separate dev_service, without the tour's pictures (goal:
//    30 MB; see reportSdkMemory()).
//
//   main_thread_bench [--runs N] [--demo PATH] [--demo-without-web PATH]
//   main_thread_bench --memory-only [--runs N]   (the last figure alone)
//   main_thread_bench --no-memory [...]          (all but the last figure)
//
//  - the main-queue tasks by kind (see main_task_kinds.h): per kind, the
//    median over the runs of its longest task's own CPU time and the most in
//    any run, for play and for launch, the game's callbacks and the web
//    engine's calls beside; the web engine's start calls and loop stretches
//    apart. Every figure carries the load average; a set with a run above
//    load 2 is marked "*".
//
// For numbers, build in Release without sanitizers; exits 1 when a run fails.
#include <poll.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/main_task_kinds.h"
#include "platform/web/virtual_display.h"

#ifndef DEMO_PROGRAM
#define DEMO_PROGRAM "demo"
#endif
#ifndef DEV_SERVICE_PROGRAM
#define DEV_SERVICE_PROGRAM "dev_service"
#endif
#ifndef DEMO_WITHOUT_WEB_PROGRAM
#define DEMO_WITHOUT_WEB_PROGRAM "demo_without_web"
#endif

namespace {

// A task above this much CPU time is listed at the end. The goals of the
// main queue are per kind of task (main_task_kinds.h), and the memory goal
// is the SDK's own anonymous memory (reportSdkMemory()): the session-wide
// longest task, the loop's stretches and the resident set are printed
// without a goal of their own.
constexpr double kListedTaskCpuMs = 2.0;
constexpr double kStartupGoalMs = 15.0;
constexpr double kEngineLaunchCostGoalMs = 50.0;

struct Run {
  std::optional<double> longestTaskMs;
  std::optional<double> longestCpuMs;
  std::string longestTaskName;
  std::string longestCpuName;
  std::optional<double> longestPumpMs;
  std::optional<double> longestPumpCpuMs;
  std::optional<double> startupMs;
  std::optional<double> processToInitMs;  // process start to init success
  // The demo's list of the tasks with the most CPU time: (CPU ms, block).
  std::vector<std::pair<double, std::string>> mostCpu;
  double peakRssMb = 0;
  int exitCode = -1;
  std::string output;
};

// Runs the demo with `--headless --stats`, collecting its output (stdout and
// stderr together) and its resource use.
Run runDemo(const std::string& program) {
  Run run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  const std::string started =
      std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count());
  const pid_t child = fork();
  if (child == 0) {
    setenv("DEMO_STARTED_AT_NS", started.c_str(), 1);
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    unsetenv("SDK_SANDBOX_DIR");  // a fresh sandbox of its own, removed at the end
    setenv("SDK_KEYCHAIN_STORE", "files", 1);
    execl(program.c_str(), program.c_str(), "--headless", "--stats", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (child > 0 && wait4(child, &status, 0, &usage) == child) {
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes
  }
  // The number after `label` in the demo's stats lines (after `then` too,
  // when given, on the same line).
  const auto figure = [&](std::string_view label,
                          std::string_view then = {}) -> std::optional<double> {
    std::size_t at = run.output.find(label);
    if (at == std::string::npos) return std::nullopt;
    at += label.size();
    if (!then.empty()) {
      const std::size_t next = run.output.find(then, at);
      if (next == std::string::npos || next > run.output.find('\n', at)) return std::nullopt;
      at = next + then.size();
    }
    const char* text = run.output.c_str() + at;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text) return std::nullopt;
    return value;
  };
  run.longestTaskMs = figure("longest main-queue task: ");
  run.longestCpuMs = figure("most CPU time in one main-queue task: ");
  // The rest of the line after `label`.
  const auto line = [&](std::string_view label) -> std::string {
    const std::size_t at = run.output.find(label);
    if (at == std::string::npos) return "";
    const std::size_t from = at + label.size();
    return run.output.substr(from, run.output.find('\n', from) - from);
  };
  run.longestTaskName = line("the longest task was queued as ");
  run.longestCpuName = line("that task was queued as ");
  run.startupMs = figure("SDK start-up: ");
  run.processToInitMs = figure("process start to init success: ");
  run.longestPumpMs = figure("longest stretch of the web engine's loop between tasks: ");
  run.longestPumpCpuMs = figure("the web engine's loop between tasks: ", " (CPU ");
  // "    CPU-ms real-ms  block" lines after the list's heading.
  const std::size_t list = run.output.find("the main-queue tasks with the most CPU time");
  if (list != std::string::npos) {
    std::size_t at = run.output.find('\n', list);
    while (at != std::string::npos && run.output.compare(at + 1, 4, "    ") == 0) {
      const std::size_t end = run.output.find('\n', at + 1);
      const std::string entry = run.output.substr(at + 1, end - at - 1);
      char* after = nullptr;
      const double cpu = std::strtod(entry.c_str(), &after);
      std::strtod(after, &after);  // the real time
      while (*after == ' ') ++after;
      if (after != entry.c_str()) run.mostCpu.emplace_back(cpu, after);
      at = end;
    }
  }
  return run;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// One figure of every run, reported as a median and a worst.
struct Figure {
  const char* what;
  double goal;  // 0: none
  const char* unit;
  std::vector<double> values;
};

// The load average (1 minute) now.
double loadNow() {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  return load[0];
}

// The lowest and highest load average seen around the runs.
struct LoadRange {
  double low = 1e9;
  double high = 0;
  void take(double load) {
    low = std::min(low, load);
    high = std::max(high, load);
  }
  std::string text() const {
    char line[64];
    std::snprintf(line, sizeof line, "load %.1f-%.1f%s", high > 0 ? low : 0, high,
                  high > bench::MainTaskKinds::kLoadMark ? " *" : "");
    return line;
  }
};

void report(const Figure& figure, const LoadRange& load) {
  if (figure.values.empty()) return;
  std::vector<double> values = figure.values;
  const double middle = median(values);
  const double worst = *std::max_element(values.begin(), values.end());
  std::printf("%-46s median %8.2f %s   worst %8.2f %s", figure.what, middle, figure.unit, worst,
              figure.unit);
  if (figure.goal > 0) {
    std::printf("   goal <= %5.1f %s   %s", figure.goal, figure.unit,
                middle <= figure.goal ? "met" : "NOT MET");
  }
  std::printf("   (%s)\n", load.text().c_str());
}

bool failed(int index, const char* program, const Run& run) {
  if (run.exitCode == 0 && run.longestTaskMs && run.startupMs) return false;
  std::fprintf(stderr, "run %d of %s: the demo failed (exit %d); its output:\n%s\n", index, program,
               run.exitCode, run.output.c_str());
  return true;
}

// ---- the SDK's own memory -----------------------------------------------------
//
// The peak of the process's anonymous memory (RssAnon: heap, stacks, arenas;
// not the libraries and fonts mapped from files, which are shared and clean)
// of demo_without_web (no web engine), played against a dev_service in a
// process of its own (`--service`) and without the tour's pictures (`--shots
// ""`: no screen is drawn into a surface to be written), so that what is
// left is the SDK's share with the host test app's and the platform's. The
// child's /proc status is read every 2 ms while it runs.

constexpr double kSdkAnonGoalMb = 30.0;
constexpr const char* kFixedCode = "246810";

// The field's value in kB from /proc/<pid>/status (0 when it cannot be read).
long statusKb(pid_t pid, const char* field) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  FILE* file = std::fopen(path, "r");
  if (!file) return 0;
  char line[256];
  long value = 0;
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, file)) {
    if (std::strncmp(line, field, length) == 0) {
      value = std::atol(line + length);
      break;
    }
  }
  std::fclose(file);
  return value;
}

// Starts the service; its base URL from the first line it prints.
std::optional<std::string> startService(const std::string& program, pid_t& pid, int& output) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execl(program.c_str(), program.c_str(), "--quiet", "--code", kFixedCode,
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  output = fds[0];
  std::string line;
  char c = 0;
  while (read(output, &c, 1) == 1 && c != '\n') line += c;
  if (line.rfind("http://127.0.0.1:", 0) != 0) return std::nullopt;
  return line;
}

struct MemoryRun {
  double peakAnonMb = 0;
  double fileAtPeakMb = 0;
  int exitCode = -1;
  std::string output;
};

MemoryRun runForMemory(const std::string& program, const std::string& serviceUrl) {
  MemoryRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    unsetenv("SDK_SANDBOX_DIR");
    setenv("SDK_KEYCHAIN_STORE", "files", 1);
    execl(program.c_str(), program.c_str(), "--headless", "--service", serviceUrl.c_str(), "--code",
          kFixedCode, "--shots", "", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  long peakAnon = 0;
  char buffer[4096];
  for (;;) {
    pollfd ready{fds[0], POLLIN, 0};
    if (poll(&ready, 1, 2) > 0) {
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      run.output.append(buffer, static_cast<std::size_t>(n));
    }
    const long anon = statusKb(child, "RssAnon:");
    if (anon > peakAnon) {
      peakAnon = anon;
      run.fileAtPeakMb = static_cast<double>(statusKb(child, "RssFile:")) / 1024.0;
    }
  }
  close(fds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) == child) {
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  run.peakAnonMb = static_cast<double>(peakAnon) / 1024.0;
  return run;
}

// Prints each run's peak and the median against the goal; false when a run
// failed.
bool reportSdkMemory(const std::string& program, const std::string& service, int runs) {
  pid_t servicePid = -1;
  int serviceOutput = -1;
  const auto url = startService(service, servicePid, serviceOutput);
  if (!url) {
    std::fprintf(stderr, "%s did not start\n", service.c_str());
    if (servicePid > 0) kill(servicePid, SIGTERM);
    return false;
  }
  std::printf("\nthe SDK's memory: %s against %s, no pictures\n", program.c_str(), url->c_str());
  std::printf("%-5s %16s %18s\n", "run", "peak anon (MB)", "file-backed then");
  std::vector<double> peaks;
  bool ok = true;
  for (int i = 1; i <= runs && ok; ++i) {
    const MemoryRun run = runForMemory(program, *url);
    if (run.exitCode != 0) {
      std::fprintf(stderr, "run %d of %s failed (exit %d); its output:\n%s\n", i, program.c_str(),
                   run.exitCode, run.output.c_str());
      ok = false;
      break;
    }
    std::printf("%-5d %16.1f %18.1f\n", i, run.peakAnonMb, run.fileAtPeakMb);
    std::fflush(stdout);
    peaks.push_back(run.peakAnonMb);
  }
  kill(servicePid, SIGTERM);
  waitpid(servicePid, nullptr, 0);
  close(serviceOutput);
  if (!peaks.empty()) {
    std::sort(peaks.begin(), peaks.end());
    const double middle = peaks[peaks.size() / 2];
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf(
        "peak anonymous memory, no web engine: median %.1f MB, worst %.1f MB   goal <= "
        "%.0f MB   %s   (load average %.2f)\n",
        middle, peaks.back(), kSdkAnonGoalMb, middle <= kSdkAnonGoalMb ? "met" : "NOT MET",
        load[0]);
  }
  return ok;
}

}  // namespace

// An X display for both runs: DISPLAY when set, else an Xvfb started here
// (and ended with the bench).
bool giveDisplay(platform::web::VirtualDisplay& display) {
  const char* existing = std::getenv("DISPLAY");
  if (existing != nullptr && *existing != '\0') return true;
  if (!display.start()) return false;
  setenv("DISPLAY", display.display().c_str(), 1);
  return true;
}

int main(int argc, char** argv) {
  int runs = 5;
  std::string program = DEMO_PROGRAM;
  std::string withoutWeb = DEMO_WITHOUT_WEB_PROGRAM;
  std::string service = DEV_SERVICE_PROGRAM;
  bool memoryOnly = false;
  bool kindsOnly = false;  // --no-memory: without the SDK's memory runs at the end
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--memory-only") memoryOnly = true;
  }
  if (memoryOnly) {
    for (int i = 1; i + 1 < argc; ++i) {
      if (std::string_view(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    }
    return reportSdkMemory(withoutWeb, service, runs) ? 0 : 1;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool valued = i + 1 < argc;
    if (arg == "--runs" && valued) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--demo" && valued) {
      program = argv[++i];
    } else if (arg == "--demo-without-web" && valued) {
      withoutWeb = argv[++i];
    } else if (arg == "--no-memory") {
      kindsOnly = true;
    }
  }

  platform::web::VirtualDisplay display;
  if (!giveDisplay(display)) {
    std::fprintf(stderr, "main_thread_bench: no X display is set and Xvfb did not start\n");
    return 1;
  }
  Figure longest{"longest main-queue task", 0, "ms", {}};
  Figure longestCpu{"most CPU time in one task", 0, "ms", {}};
  Figure longestPump{"longest stretch of the web engine's loop", 0, "ms", {}};
  Figure longestPumpCpu{"most CPU time in one such stretch", 0, "ms", {}};
  Figure startup{"SDK start-up beyond the 0.2 s", kStartupGoalMs, "ms", {}};
  Figure launch{"process start to init success", 0, "ms", {}};
  Figure launchWithoutWeb{"the same without the web engine", 0, "ms", {}};
  Figure launchCost{"what the web engine adds to that", kEngineLaunchCostGoalMs, "ms", {}};
  Figure rssWithoutWeb{"peak RSS, the web engine aside", 0, "MB", {}};
  Figure rss{"peak RSS with the web engine in the process", 0, "MB", {}};
  Figure longestWithoutWeb{"without it: longest main-queue task", 0, "ms", {}};
  Figure longestCpuWithoutWeb{"without it: most CPU time in one task", 0, "ms", {}};
  std::map<std::string, int> longestNames;
  // Every task above the goal in any run: its block, how many such tasks
  // and the most CPU time one of them used.
  std::map<std::string, std::pair<int, double>> overGoal;
  bench::MainTaskKinds kinds;
  LoadRange load;
  std::printf("%-5s %13s %13s %14s %13s %10s %11s %6s\n", "", "longest task", "its CPU max",
              "loop stretch", "start-up", "peak RSS", "without web", "load");
  std::printf("%-5s %13s %13s %14s %13s %10s %11s\n", "run", "(ms)", "(ms)", "(ms, CPU ms)",
              "beyond 0.2 s", "(MB)", "(MB)");
  for (int i = 1; i <= runs; ++i) {
    const double loadBefore = loadNow();
    const Run run = runDemo(program);
    if (failed(i, program.c_str(), run)) return 1;
    const double loadAfter = loadNow();
    kinds.addRun(run.output, loadBefore, loadAfter);
    load.take(loadBefore);
    load.take(loadAfter);
    const Run bare = runDemo(withoutWeb);
    if (failed(i, withoutWeb.c_str(), bare)) return 1;
    load.take(loadNow());
    std::printf("%-5d %13.2f %13.2f %7.2f %6.2f %13.2f %10.1f %11.1f %6.2f\n", i,
                *run.longestTaskMs, run.longestCpuMs.value_or(0), run.longestPumpMs.value_or(0),
                run.longestPumpCpuMs.value_or(0), *run.startupMs, run.peakRssMb, bare.peakRssMb,
                loadAfter);
    std::fflush(stdout);
    longest.values.push_back(*run.longestTaskMs);
    if (run.longestCpuMs) longestCpu.values.push_back(*run.longestCpuMs);
    if (run.longestPumpMs) longestPump.values.push_back(*run.longestPumpMs);
    if (run.longestPumpCpuMs) longestPumpCpu.values.push_back(*run.longestPumpCpuMs);
    startup.values.push_back(*run.startupMs);
    if (run.processToInitMs && bare.processToInitMs) {
      launch.values.push_back(*run.processToInitMs);
      launchWithoutWeb.values.push_back(*bare.processToInitMs);
      launchCost.values.push_back(*run.processToInitMs - *bare.processToInitMs);
      std::printf("      process start to init success: %.1f ms, without the web engine %.1f ms\n",
                  *run.processToInitMs, *bare.processToInitMs);
    }
    rss.values.push_back(run.peakRssMb);
    rssWithoutWeb.values.push_back(bare.peakRssMb);
    longestWithoutWeb.values.push_back(*bare.longestTaskMs);
    if (bare.longestCpuMs) longestCpuWithoutWeb.values.push_back(*bare.longestCpuMs);
    ++longestNames["real time: " + run.longestTaskName];
    ++longestNames["CPU time:  " + run.longestCpuName];
    for (const auto& [cpu, name] : run.mostCpu) {
      if (cpu <= kListedTaskCpuMs) continue;
      auto& [count, most] = overGoal[name];
      ++count;
      most = std::max(most, cpu);
    }
  }
  std::printf("\n");
  for (const Figure* figure :
       {&longest, &longestCpu, &longestPump, &longestPumpCpu, &startup, &launch, &launchWithoutWeb,
        &launchCost, &rssWithoutWeb, &rss, &longestWithoutWeb, &longestCpuWithoutWeb}) {
    report(*figure, load);
  }
  std::printf("\nthe longest tasks (runs: the block queued):\n");
  for (const auto& [name, count] : longestNames) std::printf("%3d  %s\n", count, name.c_str());
  std::printf("\ntasks above %.1f ms of CPU in all runs (tasks, most ms: the block queued):\n",
              kListedTaskCpuMs);
  if (overGoal.empty()) std::printf("  none\n");
  for (const auto& [name, figures] : overGoal) {
    std::printf("%3d %6.2f  %s\n", figures.first, figures.second, name.c_str());
  }
  kinds.report();
  std::fflush(stdout);
  if (kindsOnly) return 0;
  return reportSdkMemory(withoutWeb, service, runs) ? 0 : 1;
}
