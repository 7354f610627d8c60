// A console reporter that, after the usual table, prints each figure as the
// ratio of a measured benchmark to its baseline from the same run, beside the
// figure's goal. With --benchmark_repetitions the medians are compared.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct RatioGoal {
  std::string figure;    // what is compared, e.g. "codec, 1.5 KB payload"
  std::string measured;  // benchmark name (function name as registered)
  std::string baseline;  // benchmark name of the baseline
  double goal;           // the ratio must stay at or below this; 0: shown only
  // CPU time of the benchmarking thread instead of wall time: for work that
  // stays on one thread, where a busy machine's preemptions are noise.
  bool cpuTime = false;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<RatioGoal> goals) : goals_(std::move(goals)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name + nameArgs(run);
      const double perSecond = unitsPerSecond(run.time_unit);
      const Times times{run.GetAdjustedRealTime() / perSecond,
                        run.GetAdjustedCPUTime() / perSecond};
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[name] = times;
      } else if (run.run_type == Run::RT_Iteration) {
        auto& [sum, count] = means_[name];
        sum.real += times.real;
        sum.cpu += times.cpu;
        count += 1;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-50s %12s %12s %8s %8s\n", "figure", "measured", "baseline", "ratio", "goal");
    for (const RatioGoal& goal : goals_) {
      const double measured = secondsOf(goal.measured, goal.cpuTime);
      const double baseline = secondsOf(goal.baseline, goal.cpuTime);
      if (measured <= 0 || baseline <= 0) continue;
      const double ratio = measured / baseline;
      std::printf("%-50s %10.1fus %10.1fus %7.2fx ",
                  (goal.figure + (goal.cpuTime ? " (cpu)" : "")).c_str(), measured * 1e6,
                  baseline * 1e6, ratio);
      if (goal.goal > 0) {
        std::printf("<=%.1fx %s\n", goal.goal, ratio <= goal.goal ? "met" : "MISSED");
      } else {
        std::printf("(no goal)\n");
      }
    }
    std::fflush(stdout);
  }

 private:
  static std::string nameArgs(const Run& run) {
    return run.run_name.args.empty() ? std::string() : "/" + run.run_name.args;
  }
  static double unitsPerSecond(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1e9;
      case benchmark::kMicrosecond:
        return 1e6;
      case benchmark::kMillisecond:
        return 1e3;
      default:
        return 1;
    }
  }
  struct Times {
    double real = 0;
    double cpu = 0;
  };

  double secondsOf(const std::string& name, bool cpu) const {
    if (auto it = medians_.find(name); it != medians_.end())
      return cpu ? it->second.cpu : it->second.real;
    if (auto it = means_.find(name); it != means_.end() && it->second.second > 0) {
      const Times& sum = it->second.first;
      return (cpu ? sum.cpu : sum.real) / it->second.second;
    }
    return 0;
  }

  std::vector<RatioGoal> goals_;
  std::map<std::string, Times> medians_;
  std::map<std::string, std::pair<Times, int>> means_;
};

}  // namespace bench
