// Ratios of the SDK to its floor, measured in interleaved rounds: each round
// times a batch of the SDK's calls and then a batch of the floor's, so both
// sides of one ratio see the same stretch of a busy machine's load. After the
// usual table the reporter prints, per figure, the median of the per-round
// ratios and their spread (10th to 90th percentile, and the extremes), the
// median time per call of each side, and the goal; the machine's load
// average at the start and end of the run goes beside them.
//
// A benchmark runs its rounds with runRounds() on a figure of the reporter's
// RoundLog; each iteration of Google Benchmark's loop is one round, so
// `->Iterations(N)` fixes the rounds of a repetition and every repetition
// adds its rounds to the same figure. Figures that are shares rather than
// ratios (a part of a time against the whole) are added with addShare().
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace bench {

enum class Clock {
  Wall,       // steady clock: work that hands over to other threads
  ThreadCpu,  // the calling thread's CPU clock: work that stays on it
};

inline double secondsNow(Clock clock) {
  if (clock == Clock::Wall) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One figure's rounds.
struct RoundFigure {
  std::string name;
  double goal = 0;  // the median must stay at or below it; 0: shown only
  Clock clock = Clock::Wall;
  bool share = false;            // a fraction, printed in per cent
  std::vector<double> measured;  // seconds per call in each round (ratios)
  std::vector<double> baseline;
  std::vector<double> values;  // each round's ratio or share

  void addRound(double measuredSeconds, double baselineSeconds) {
    if (measuredSeconds <= 0 || baselineSeconds <= 0) return;
    measured.push_back(measuredSeconds);
    baseline.push_back(baselineSeconds);
    values.push_back(measuredSeconds / baselineSeconds);
  }
  void addShare(double part, double whole) {
    if (whole <= 0) return;
    measured.push_back(part);
    baseline.push_back(whole);
    values.push_back(part / whole);
  }
};

// The figures of one program, in the order they were declared. Stable
// addresses: benchmarks keep a reference to their figure.
class RoundLog {
 public:
  RoundFigure& ratio(std::string name, double goal, Clock clock) {
    return figures_.emplace_back(RoundFigure{std::move(name), goal, clock, false, {}, {}, {}});
  }
  RoundFigure& share(std::string name, double goal, Clock clock) {
    return figures_.emplace_back(RoundFigure{std::move(name), goal, clock, true, {}, {}, {}});
  }
  const std::deque<RoundFigure>& figures() const { return figures_; }

 private:
  std::deque<RoundFigure> figures_;
};

// The value at fraction `at` (0 to 1) of the sorted values, interpolated.
inline double quantile(std::vector<double> values, double at) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double place = at * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(place);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  const double fraction = place - static_cast<double>(below);
  return values[below] + fraction * (values[above] - values[below]);
}

// How many calls make a side of a round last about `target` seconds, from a
// few calls of the slower side (which also warm both up).
template <typename Measured, typename Baseline>
std::size_t batchFor(double target, Clock clock, Measured& measured, Baseline& baseline) {
  double slowest = 0;
  for (int i = 0; i < 3; ++i) {
    const double start = secondsNow(clock);
    measured();
    const double middle = secondsNow(clock);
    baseline();
    const double end = secondsNow(clock);
    slowest = std::max({slowest, middle - start, end - middle});
  }
  if (slowest <= 0) return 1;
  return std::clamp<std::size_t>(static_cast<std::size_t>(target / slowest), 1, 100000);
}

// Runs the benchmark's rounds: `batch` calls of `measured`, then `batch` of
// `baseline`, each timed on `figure`'s clock; one round per iteration. A
// `batch` of 0 is worked out for sides of about a millisecond.
template <typename Measured, typename Baseline>
void runRounds(benchmark::State& state, RoundFigure& figure, Measured measured, Baseline baseline,
               std::size_t batch = 0) {
  if (batch == 0) batch = batchFor(1e-3, figure.clock, measured, baseline);
  for (auto _ : state) {
    const double start = secondsNow(figure.clock);
    for (std::size_t i = 0; i < batch; ++i) measured();
    const double middle = secondsNow(figure.clock);
    for (std::size_t i = 0; i < batch; ++i) baseline();
    const double end = secondsNow(figure.clock);
    figure.addRound((middle - start) / static_cast<double>(batch),
                    (end - middle) / static_cast<double>(batch));
  }
  state.counters["batch"] = static_cast<double>(batch);
}

inline std::string loadAverage() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) != 3) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(const RoundLog& log) : log_(log), loadAtStart_(loadAverage()) {}

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nper-round figures (interleaved rounds; median, 10th-90th percentile, extremes)\n");
    std::printf("%-46s %6s %11s %11s %8s %15s %15s %9s\n", "figure", "rounds", "measured",
                "baseline", "median", "p10-p90", "min-max", "goal");
    for (const RoundFigure& figure : log_.figures()) print(figure);
    std::printf("load average (1, 5, 15 min): %s at the start, %s at the end\n",
                loadAtStart_.c_str(), loadAverage().c_str());
    std::fflush(stdout);
  }

 private:
  static std::string timeText(double seconds) {
    char text[32];
    if (seconds >= 1e-3) {
      std::snprintf(text, sizeof text, "%.3fms", seconds * 1e3);
    } else {
      std::snprintf(text, sizeof text, "%.2fus", seconds * 1e6);
    }
    return text;
  }
  static std::string valueText(const RoundFigure& figure, double value) {
    char text[32];
    if (figure.share) {
      std::snprintf(text, sizeof text, "%.1f%%", value * 100);
    } else {
      std::snprintf(text, sizeof text, "%.2fx", value);
    }
    return text;
  }

  static void print(const RoundFigure& figure) {
    const std::string name = figure.name + (figure.clock == Clock::ThreadCpu ? " (cpu)" : "");
    if (figure.values.empty()) {
      std::printf("%-46s %6s (not measured)\n", name.c_str(), "0");
      return;
    }
    const double median = quantile(figure.values, 0.5);
    const std::string spread = valueText(figure, quantile(figure.values, 0.1)) + "-" +
                               valueText(figure, quantile(figure.values, 0.9));
    const std::string extremes = valueText(figure, quantile(figure.values, 0)) + "-" +
                                 valueText(figure, quantile(figure.values, 1));
    std::printf("%-46s %6zu %11s %11s %8s %15s %15s ", name.c_str(), figure.values.size(),
                timeText(quantile(figure.measured, 0.5)).c_str(),
                timeText(quantile(figure.baseline, 0.5)).c_str(), valueText(figure, median).c_str(),
                spread.c_str(), extremes.c_str());
    if (figure.goal > 0) {
      std::printf("<=%s %s\n", valueText(figure, figure.goal).c_str(),
                  median <= figure.goal ? "met" : "MISSED");
    } else {
      std::printf("(no goal)\n");
    }
  }

  const RoundLog& log_;
  std::string loadAtStart_;
};

}  // namespace bench
