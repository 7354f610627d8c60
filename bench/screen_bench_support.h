// What the programs that time screens through the screen harness's cases
// share: finding a case, the stage every run sets up (main thread, manual
// clock, a sandbox of its own) and the reporter that judges each benchmark's
// main-thread CPU time against a frame's budget.
#pragma once

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "account_screen_cases.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/io_queue.h"
#include "platform/foundation/sandbox.h"
#include "tests/support/screen_harness.h"
#include "user_center_screen_cases.h"

namespace bench_support {

// A frame's share for one main-queue task.
constexpr double kBudgetMs = 2.0;

// Whether the texts a screen shows were measured before (a second screen
// of the kind) or not (the first in this language; the fonts are open).
enum class Texts { MeasuredBefore, New };

inline const test_support::ScreenCase& screenCase(const std::string& name) {
  static const bool registered = [] {
    test_support::registerAccountScreenCases();
    test_support::registerUserCenterScreenCases();
    return true;
  }();
  (void)registered;
  const test_support::ScreenCase* found = test_support::findScreenCase(name);
  if (!found) {
    std::fprintf(stderr, "no harness case %s\n", name.c_str());
    std::abort();
  }
  return *found;
}

// A failure the harness code reported (outside any GoogleTest test).
inline bool harnessFailed() {
  return ::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed();
}

// As in the test programs: this thread is main, time runs on the manual
// clock, the main bundle is the repository's resources, a fresh sandbox, the
// keychain in the sandbox's files. The sandbox goes when the stage does.
class BenchStage {
 public:
  BenchStage() {
    setenv("SDK_SOURCE_DIR", SDK_SOURCE_TREE, /*overwrite=*/0);
    setenv("SDK_MAIN_BUNDLE", SDK_SOURCE_TREE "/resources", /*overwrite=*/0);
    setenv("SDK_KEYCHAIN_STORE", "files", /*overwrite=*/1);
    auto& scheduler = platform::Scheduler::shared();
    scheduler.adoptCurrentThreadAsMain();
    scheduler.useManualClock();
    std::string pattern = (std::filesystem::temp_directory_path() / "sdk-bench-XXXXXX").string();
    const char* dir = mkdtemp(pattern.data());
    sandbox_ = dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
    platform::Sandbox::setDirectory(sandbox_);
  }
  ~BenchStage() {
    platform::IoQueue::shared().flush();
    std::error_code ignored;
    std::filesystem::remove_all(sandbox_, ignored);
  }
  BenchStage(const BenchStage&) = delete;
  BenchStage& operator=(const BenchStage&) = delete;

 private:
  std::filesystem::path sandbox_;
};

// After the usual table: each named benchmark's main-thread CPU time (the
// median with repetitions, else the mean of its runs) against the budget.
class BudgetReporter : public benchmark::ConsoleReporter {
 public:
  BudgetReporter(std::string heading, std::vector<std::string> names)
      : heading_(std::move(heading)), names_(std::move(names)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      const double ms = run.GetAdjustedCPUTime() * toMs(run.time_unit);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[name] = ms;
      } else if (run.run_type == Run::RT_Iteration) {
        auto& [sum, count] = means_[name];
        sum += ms;
        count += 1;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %12s %8s\n", heading_.c_str(), "measured", "goal");
    for (const std::string& name : names_) {
      double ms = 0;
      if (auto it = medians_.find(name); it != medians_.end()) {
        ms = it->second;
      } else if (auto mean = means_.find(name); mean != means_.end() && mean->second.second > 0) {
        ms = mean->second.first / mean->second.second;
      } else {
        continue;
      }
      std::printf("%-40s %10.3fms <=%.0fms %s\n", name.c_str(), ms, kBudgetMs,
                  ms <= kBudgetMs ? "met" : "MISSED");
    }
    std::fflush(stdout);
  }

 private:
  static double toMs(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1e-6;
      case benchmark::kMicrosecond:
        return 1e-3;
      case benchmark::kMillisecond:
        return 1;
      default:
        return 1e3;
    }
  }
  std::string heading_;
  std::vector<std::string> names_;
  std::map<std::string, double> medians_;
  std::map<std::string, std::pair<double, int>> means_;
};

}  // namespace bench_support
