// Presenting a screen against a game frame's budget: the SDK may take 2 ms of
// a 16 ms frame. Each benchmark shows one screen of the screen harness the
// way its harness case does (the same prepared state, the same way of
// showing it), with the real Pango text measurer, in English and in Chinese
// (the CJK fall-back fonts), on a 4.7-inch phone in portrait:
//  - the login screen, nobody logged in before;
//  - the registered user centre, with its gateway reply and pictures.
// Timed: making the controller (its twin trees), showing it and everything
// the main queue runs until it is idle (layout, text measurement, the user
// centre's reply and pictures, which are fetched and decoded on the global
// queue as the URL session would). Not timed: the stage (simulator, game
// window) and its preparation, and taking it down. Each showing runs twice:
// "again", with the texts measured before, and "new_texts", with the
// measurer's cache cleared before each showing.
//
// The figure against the budget is the CPU time of the main thread: wall
// time also counts waiting for the background queues (the request codec)
// and a busy machine's preemptions. "longest_task_ms" is the longest task
// the main queue ran while the screen was being shown (the scheduler's task
// timing).
//
// For numbers, build in Release without sanitizers:
//   screen_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "account_screen_cases.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/io_queue.h"
#include "platform/foundation/sandbox.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/widgets/web_image.h"
#include "screen_bench_support.h"
#include "tests/support/screen_harness.h"
#include "user_center_screen_cases.h"

#ifndef SDK_SOURCE_TREE
#define SDK_SOURCE_TREE "."
#endif

namespace {

namespace ui = platform::ui;
using bench_support::harnessFailed;
using bench_support::screenCase;
using bench_support::Texts;
using test_support::ScreenCase;
using test_support::ScreenStage;

// The harness's picture fetcher answers at once on the main thread, so the
// pictures would be decoded there; the URL session answers on its own
// thread and the decoding happens there. This runs the case's fetcher on the
// global queue, as the URL session would.
struct OffMainFetcher {
  platform::widgets::WebImageManager::Fetcher inner;
  void operator()(const std::string& url,
                  std::function<void(std::optional<platform::Bytes>)> done) const {
    platform::DispatchQueue::global().async(
        [inner = inner, url, done = std::move(done)]() mutable { inner(url, std::move(done)); });
  }
};

void fetchPicturesOffMain() {
  auto& images = platform::widgets::WebImageManager::shared();
  if (images.fetcher().target_type() == typeid(OffMainFetcher)) return;
  images.setFetcher(OffMainFetcher{images.fetcher()});
}

void presentScreen(benchmark::State& state, const std::string& controllerClass,
                   const std::string& language, Texts texts) {
  const ScreenCase& c = screenCase(controllerClass);
  auto measurer = std::make_shared<ui::PangoTextMeasurer>();
  ui::TextMeasurer::install(measurer);
  auto& scheduler = platform::Scheduler::shared();
  scheduler.setRecordsMainTaskDurations(true);
  double longestTaskMs = 0;  // summed over the iterations
  for (auto _ : state) {
    state.PauseTiming();
    if (texts == Texts::New) measurer->clearCache();
    {
      ScreenStage stage(ui::SimulatedDevice::iPhone8(), ui::InterfaceOrientation::Portrait,
                        language);
      if (c.prepare) c.prepare(stage);
      if (c.useLanguage) c.useLanguage(stage.language());
      fetchPicturesOffMain();
      stage.sim().runUntilIdle();
      scheduler.resetMainTaskStats();
      state.ResumeTiming();

      std::shared_ptr<ui::ViewController> controller = c.make(stage);
      if (c.present) {
        c.present(stage, controller);
      } else {
        stage.game().window()->setRootViewController(controller);
      }
      stage.sim().runUntilIdle();

      state.PauseTiming();
      longestTaskMs += static_cast<double>(scheduler.mainTaskStats().longest.count()) / 1e6;
      controller.reset();
    }
    state.ResumeTiming();
  }
  scheduler.setRecordsMainTaskDurations(false);
  ui::TextMeasurer::install(nullptr);
  if (harnessFailed()) state.SkipWithError("the harness case reported a failure");
  state.counters["longest_task_ms"] =
      benchmark::Counter(longestTaskMs, benchmark::Counter::kAvgIterations);
}

struct Showing {
  const char* name;
  const char* controllerClass;
  const char* language;
};

const Showing kShowings[] = {
    {"login/en", "LoginViewController", "en"},
    {"login/zh", "LoginViewController", "zh-Hans-CN"},
    {"user_centre/en", "AccountUserCenterViewController", "en"},
    {"user_centre/zh", "AccountUserCenterViewController", "zh-Hans-CN"},
};

struct TextsVariant {
  const char* name;
  Texts texts;
};

const TextsVariant kTexts[] = {{"again", Texts::MeasuredBefore}, {"new_texts", Texts::New}};

std::vector<std::pair<Showing, TextsVariant>> allShowings() {
  std::vector<std::pair<Showing, TextsVariant>> all;
  for (const Showing& showing : kShowings) {
    for (const TextsVariant& variant : kTexts) all.emplace_back(showing, variant);
  }
  return all;
}

std::string benchmarkName(const Showing& showing, const TextsVariant& variant) {
  return std::string("present/") + showing.name + "/" + variant.name;
}

}  // namespace

int main(int argc, char** argv) {
  bench_support::BenchStage stage;
  std::vector<std::string> names;
  for (const auto& [showing, variant] : allShowings()) {
    names.push_back(benchmarkName(showing, variant));
    benchmark::RegisterBenchmark(names.back().c_str(), [showing = showing, variant = variant](
                                                           benchmark::State& state) {
      presentScreen(state, showing.controllerClass, showing.language, variant.texts);
    })->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench_support::BudgetReporter reporter("showing (main-thread cpu)", names);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
