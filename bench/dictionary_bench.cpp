// Building dictionaries with many keys: Dictionary::set and the JSON parser
// (which fills dictionaries through set) must grow linearly with the number
// of keys, so a reply or a stored record with tens of thousands of keys costs
// milliseconds, not seconds. Each benchmark fits its timings to O(N); the
// reported RMS shows how well linear growth explains them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/foundation/value.h"

namespace {

std::vector<std::string> makeKeys(std::size_t count) {
  std::vector<std::string> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) keys.push_back("player_field_" + std::to_string(i));
  return keys;
}

std::string makeJsonObject(std::size_t count) {
  std::string text = "{";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) text += ',';
    text += "\"player_field_" + std::to_string(i) + "\":" + std::to_string(i);
  }
  return text + "}";
}

void BM_DictionarySet(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string> keys = makeKeys(count);
  for (auto _ : state) {
    platform::Dictionary dictionary;
    for (std::size_t i = 0; i < count; ++i) dictionary.set(keys[i], platform::Value(1));
    benchmark::DoNotOptimize(dictionary.size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DictionarySet)
    ->RangeMultiplier(2)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_DictionaryLookup(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string> keys = makeKeys(count);
  platform::Dictionary dictionary;
  for (const auto& key : keys) dictionary.set(key, platform::Value(1));
  for (auto _ : state) {
    std::size_t found = 0;
    for (const auto& key : keys) found += dictionary.contains(key) ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DictionaryLookup)
    ->RangeMultiplier(2)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_JsonParseObject(benchmark::State& state) {
  const std::string text = makeJsonObject(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto result = platform::json::parse(text);
    if (!result.value) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JsonParseObject)
    ->RangeMultiplier(2)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
