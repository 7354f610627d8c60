// An integer's text, written with whole-word stores, is the one
// std::to_chars writes: checked at every digit count, at the limits and over
// random values.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/short_decimal.h"

namespace platform {
namespace {

std::string reference(long long number) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
}

// The text, and that nothing is written past the room it may use.
std::string written(long long number) {
  char buffer[kIntegerTextRoom + 8];
  std::memset(buffer, '#', sizeof buffer);
  char* end = writeInteger(buffer, number);
  EXPECT_EQ(buffer[kIntegerTextRoom], '#') << number;
  return std::string(buffer, static_cast<std::size_t>(end - buffer));
}

TEST(IntegerTextTest, EveryDigitCountAndItsEdges) {
  std::vector<long long> table = {0,
                                  1,
                                  9,
                                  std::numeric_limits<long long>::max(),
                                  std::numeric_limits<long long>::min(),
                                  std::numeric_limits<long long>::min() + 1};
  long long power = 1;
  for (int digits = 1; digits <= 18; ++digits) {
    power *= 10;
    for (long long near : {power - 1, power, power + 1, power / 10 * 3 + 7}) table.push_back(near);
  }
  for (long long number : table) {
    EXPECT_EQ(written(number), reference(number));
    if (number != std::numeric_limits<long long>::min()) {
      EXPECT_EQ(written(-number), reference(-number));
    }
  }
}

TEST(IntegerTextTest, RandomValuesOfEverySize) {
  std::uint64_t state = 0x2545f4914f6cdd1dULL;
  for (int i = 0; i < 200000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Every width from one bit to sixty-four, either sign.
    const auto number = static_cast<long long>(state >> (state % 64));
    ASSERT_EQ(written(number), reference(number)) << number;
  }
}

// A run records integers' texts and hands them to a second pass: whatever
// order that pass asks in, and whichever integers it asks about, each gets
// its own text, and nothing is written past the room.
TEST(IntegerTextTest, ARunOfIntegersGivesEachItsOwnText) {
  std::vector<long long> numbers = {0,
                                    7,
                                    -7,
                                    12345678,
                                    -123456789,
                                    100000000,
                                    std::numeric_limits<long long>::max(),
                                    std::numeric_limits<long long>::min()};
  for (long long i = 0; i < 300; ++i) numbers.push_back(i * 1000003LL - 150);
  std::vector<long long> reversed(numbers.rbegin(), numbers.rend());
  std::vector<long long> withOthers;
  for (long long n : numbers) {
    withOthers.push_back(n);
    withOthers.push_back(n / 3 + 1);
  }
  const auto viaRun = [](ShortDecimalRun& run, long long number) {
    char buffer[kIntegerTextRoom + 8];
    std::memset(buffer, '#', sizeof buffer);
    char* end = run.writeInteger(buffer, number);
    EXPECT_EQ(buffer[kIntegerTextRoom], '#') << number;
    return std::string(buffer, static_cast<std::size_t>(end - buffer));
  };
  ShortDecimalRun run;
  for (const auto* replayed : {&numbers, &reversed, &withOthers}) {
    {
      const ShortDecimalRun::Scope recording(run, ShortDecimalRun::Mode::Record);
      EXPECT_EQ(ShortDecimalRun::current(), &run);
      for (long long n : numbers) ASSERT_EQ(viaRun(run, n), reference(n)) << n;
    }
    EXPECT_EQ(ShortDecimalRun::current(), nullptr);
    const ShortDecimalRun::Scope replaying(run, ShortDecimalRun::Mode::Replay);
    for (long long n : *replayed) ASSERT_EQ(viaRun(run, n), reference(n)) << n;
  }
}

}  // namespace
}  // namespace platform
