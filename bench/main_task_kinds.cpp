/*
 * Gathers the main-queue figures that `demo --stats` prints over several runs and judges them
 * against the goals per phase. addRun parses one run's "  kind", "  loop" and "  start" lines into
 * maps keyed by phase (and name for kinds and start calls), noting the run's number and its load
 * pair. report prints the loads per run, the launch table, the start calls, the play table and the
 * goals' outcome. It uses reportPhase for each phase and loadOf to tag every figure with the load
 * range of its runs. Every addRun call must come before report, since runs are numbered from 0 in
 * call order and those numbers index loads_.
 */
#include "bench/main_task_kinds.h"

#include <algorithm>
#include <cstdio>

namespace bench {
namespace {

// The vector is taken by value so sorting leaves the caller's intact; for an even count it
// averages the middle pair, e.g. {1, 3, 5, 7} gives mid 2 and (3 + 5) / 2 = 4; empty gives 0.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double most(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The lines of `text` that start with `prefix`, without it.
std::vector<std::string> linesAfter(std::string_view text, std::string_view prefix) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    // find returns npos when no newline is left, and min clamps it so a last line without '\n' is
    // still taken; at then passes the end and the loop stops.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (line.substr(0, prefix.size()) == prefix) lines.emplace_back(line.substr(prefix.size()));
    at = end + 1;
  }
  return lines;
}

}  // namespace

void MainTaskKinds::addRun(std::string_view output, double loadBefore, double loadAfter) {
  // The number is taken before the increment, so the first run is 0, matching its slot in loads_
  // pushed next.
  const int run = runs_++;
  loads_.emplace_back(loadBefore, loadAfter);
  for (const std::string& line : linesAfter(output, "  kind ")) {
    char phase[16] = {};
    std::size_t tasks = 0;
    double mostCpu = 0, medianCpu = 0, gameCpu = 0, webCpu = 0, wall = 0;
    int nameAt = 0;
    // %n is not counted in sscanf's result, so nameAt stays 0 when scanning stops before it; such
    // a line, having no kind name, is skipped.
    if (std::sscanf(line.c_str(), "%15s %zu %lf %lf %lf %lf %lf %n", phase, &tasks, &mostCpu,
                    &medianCpu, &gameCpu, &webCpu, &wall, &nameAt) < 7 ||
        nameAt == 0) {
      continue;
    }
    // operator[] creates the entry on first sight; each matching line adds one mostCpu and one
    // runs entry.
    Kind& kind = kinds_[{phase, line.substr(static_cast<std::size_t>(nameAt))}];
    kind.mostCpu.push_back(mostCpu);
    // These three keep the largest value over all runs, not one value per run.
    kind.mostGameCpu = std::max(kind.mostGameCpu, gameCpu);
    kind.mostWebCpu = std::max(kind.mostWebCpu, webCpu);
    kind.mostWall = std::max(kind.mostWall, wall);
    kind.tasks += tasks;
    kind.runs.push_back(run);
  }
  for (const std::string& line : linesAfter(output, "  loop ")) {
    char phase[16] = {};
    std::size_t count = 0;
    double longest = 0, mostCpu = 0;
    // The words between the numbers must match exactly, or the line is dropped.
    if (std::sscanf(line.c_str(), "%15s %zu stretches, the longest %lf ms, the most CPU %lf", phase,
                    &count, &longest, &mostCpu) == 4) {
      stretches_[phase].longest.push_back(longest);
      stretches_[phase].mostCpu.push_back(mostCpu);
    }
  }
  for (const std::string& line : linesAfter(output, "  start ")) {
    char phase[16] = {};
    double cpu = 0, wall = 0;
    int nameAt = 0;
    if (std::sscanf(line.c_str(), "%15s %lf %lf %n", phase, &cpu, &wall, &nameAt) < 3 ||
        nameAt == 0) {
      continue;
    }
    StartCall& call = startCalls_[{phase, line.substr(static_cast<std::size_t>(nameAt))}];
    call.cpu.push_back(cpu);
    call.wall.push_back(wall);
  }
}

// "load 1.2-3.4" over the runs given (all runs when empty), marked when one
// of them ran above kLoadMark.
std::string MainTaskKinds::loadOf(const std::vector<int>& runs) const {
  // low starts high so the first load lowers it.
  double low = 1e9, high = 0;
  const auto take = [&](int run) {
    const auto [before, after] = loads_[static_cast<std::size_t>(run)];
    low = std::min({low, before, after});
    high = std::max({high, before, after});
  };
  if (runs.empty()) {
    for (int run = 0; run < runs_; ++run) take(run);
  } else {
    for (int run : runs) take(run);
  }
  // With no runs seen, high is 0 and low still 1e9, which would print as "load 1000000000.0-0.0";
  // this makes it "load 0.0-0.0".
  if (high == 0 && low > high) low = 0;
  char text[64];
  // A set whose highest load is 2.3 prints "load 0.8-2.3 *", since 2.3 exceeds kLoadMark.
  std::snprintf(text, sizeof text, "load %.1f-%.1f%s", low, high, high > kLoadMark ? " *" : "");
  return text;
}

bool MainTaskKinds::reportPhase(const std::string& phase) const {
  const bool play = phase == "play";
  bool met = true;
  std::vector<std::pair<double, std::string>> order;
  for (const auto& [key, kind] : kinds_) {
    if (key.first == phase) order.emplace_back(most(kind.mostCpu), key.second);
  }
  // Pairs compare by CPU first, so the heaviest kind prints first; equal CPU falls back to name,
  // descending.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a > b; });
  std::printf(
      "\n%s: per kind, its own CPU time in its longest task of each run (ms; the game's "
      "callbacks and the web engine's calls left out, their most beside)\n",
      play ? "play (after the init success)" : "launch (until the init success)");
  std::printf("%8s %8s %8s %8s %8s %5s %6s  %-7s %-14s %s\n", "median", "most", "game cb",
              "web eng", "real", "runs", "tasks", "goal", "load", "kind");
  for (const auto& [ignored, name] : order) {
    const Kind& kind = kinds_.at({phase, name});
    const double middle = median(kind.mostCpu);
    const double worst = most(kind.mostCpu);
    // Play needs both limits: mostCpu {1.5, 2.5, 3.0} has median 2.5, so it is MISSED although its
    // worst, 3.0, is within 4.
    const bool ok = play ? middle <= kMedianGoalMs && worst <= kMostGoalMs : worst <= kMostGoalMs;
    // Every kind is still printed after a miss; a phase with no kinds returns true.
    met = met && ok;
    std::printf("%8.3f %8.3f %8.3f %8.3f %8.2f %5zu %6zu  %-7s %-14s %s\n", middle, worst,
                kind.mostGameCpu, kind.mostWebCpu, kind.mostWall, kind.mostCpu.size(), kind.tasks,
                ok ? "met" : "MISSED", loadOf(kind.runs).c_str(), name.c_str());
  }
  if (const auto it = stretches_.find(phase); it != stretches_.end()) {
    std::printf(
        "the web engine's (GLib's) loop stretches, not budgeted: longest median %.2f ms, most "
        "%.2f ms; their most CPU median %.2f ms, most %.2f ms (%s)\n",
        median(it->second.longest), most(it->second.longest), median(it->second.mostCpu),
        most(it->second.mostCpu), loadOf({}).c_str());
  }
  return met;
}

bool MainTaskKinds::report() const {
  std::printf(
      "\nmain-queue tasks by kind over %d runs of the demo (load average before and "
      "after each run; * a run above load %.0f)\n",
      runs_, kLoadMark);
  for (int run = 0; run < runs_; ++run) {
    std::printf("  run %d: load %.2f, then %.2f\n", run + 1,
                loads_[static_cast<std::size_t>(run)].first,
                loads_[static_cast<std::size_t>(run)].second);
  }
  // Both phases are reported before being combined, so the play table prints even when launch
  // misses.
  const bool launchMet = reportPhase("launch");
  if (!startCalls_.empty()) {
    std::printf(
        "\nthe web engine's one-time start calls, not budgeted (CPU ms median, most; real ms "
        "median, most; phase):\n");
  }
  for (const auto& [key, call] : startCalls_) {
    std::printf("%8.2f %8.2f %8.2f %8.2f  %-6s %s (%s)\n", median(call.cpu), most(call.cpu),
                median(call.wall), most(call.wall), key.first.c_str(), key.second.c_str(),
                loadOf({}).c_str());
  }
  const bool playMet = reportPhase("play");
  std::printf(
      "\ngoal, play: every kind's median <= %.0f ms and none above %.0f ms in any run: %s\n"
      "goal, launch: no task above %.0f ms in any run (the web engine's start calls apart): "
      "%s\n(%s)\n",
      kMedianGoalMs, kMostGoalMs, playMet ? "met" : "MISSED", kMostGoalMs,
      launchMet ? "met" : "MISSED", loadOf({}).c_str());
  return playMet && launchMet;
}

}  // namespace bench
