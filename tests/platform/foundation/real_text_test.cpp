// A real's texts: its description is its shortest round-trip text as
// std::to_chars writes it; in JSON it is the text nlohmann's writer gives
// (Grisu2 digits, its own layout), which the account service has always
// received. Both are checked against those references over reals that take
// the quick path for short decimals and reals that do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/foundation/short_decimal.h"
#include "platform/foundation/value.h"

namespace platform {
namespace {

// std::to_chars's shortest form; its exponents already have two digits.
std::string reference(double d) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
  return std::string(buffer, result.ptr);
}

std::string jsonReference(double d) {
  char buffer[64];
  return std::string(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, d));
}

void expectSame(double d) {
  ASSERT_EQ(Value(d).description(), reference(d)) << "bits " << std::hexfloat << d;
  ASSERT_EQ(json::write(Value(d)), jsonReference(d)) << "bits " << std::hexfloat << d;
}

TEST(RealTextTest, ShortDecimalsReadAsStdToChars) {
  const double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
  for (long long m = 1; m < 3000; ++m) {
    for (double p : powers) {
      expectSame(static_cast<double>(m) / p);
      expectSame(-static_cast<double>(m) / p);
      expectSame(static_cast<double>(m) * p);
    }
    expectSame(static_cast<double>(m) / 8.0);
    expectSame(static_cast<double>(m) / 3.0);  // not a short decimal
  }
}

TEST(RealTextTest, EdgesOfTheQuickPathReadAsStdToChars) {
  const std::vector<double> table = {0.0,
                                     -0.0,
                                     1.0,
                                     0.1,
                                     0.2,
                                     0.3,
                                     0.7,
                                     1e-6,
                                     1e-7,
                                     1.5e-6,
                                     0.001,
                                     0.0001,
                                     0.00012,
                                     1e6,
                                     1e7,
                                     123456.0,
                                     1e14,
                                     1e15,
                                     1e16,
                                     999999999999999.0,
                                     99999999999999.9,
                                     0.999999,
                                     123456789012.345,
                                     12345678901234.5,  // fifteen digits, the point last
                                     1234567890123.45,
                                     0.012345,
                                     4503599627370496.5,
                                     9007199254740993.0,
                                     1e21,
                                     1e22,
                                     1e100,
                                     1e-100,
                                     2.5e-5,
                                     12345678.9,
                                     0.1 + 0.2,
                                     1.0 / 3.0,
                                     100.0 / 3.0,
                                     std::numeric_limits<double>::min(),
                                     std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::denorm_min(),
                                     std::numeric_limits<double>::epsilon()};
  for (double d : table) {
    expectSame(d);
    expectSame(-d);
  }
}

TEST(RealTextTest, RandomRealsReadAsStdToChars) {
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  for (int i = 0; i < 200000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Short decimals at every scale, and arbitrary bit patterns.
    const double decimal =
        static_cast<double>(state % 100000000) / std::pow(10.0, static_cast<int>(state >> 60) % 9);
    expectSame(decimal);
    double bits = 0;
    std::memcpy(&bits, &state, sizeof bits);
    if (std::isfinite(bits)) expectSame(bits);
  }
}

// Reals whose description and JSON text differ, so that the two layouts
// of the digits found once are both checked: ".0" on whole numbers, and
// where std::to_chars and nlohmann switch to exponents at different places.
// Each is written in both orders, as the digits are kept after the first.
TEST(RealTextTest, RealsWhoseTwoTextsDiffer) {
  const std::vector<double> table = {1.0,
                                     100.0,
                                     123456.0,
                                     1e6,
                                     7e7,
                                     5e9,
                                     1e10,
                                     2e14,
                                     1e14,
                                     12345e9,
                                     99999999999999.0,
                                     123456789012.0,
                                     0.0001};
  for (double d : table) {
    ASSERT_NE(reference(d), jsonReference(d)) << "not a case of two layouts: " << d;
    expectSame(d);
    expectSame(-d);
    const double other = d * 3;  // not seen before: JSON first, then the description
    ASSERT_EQ(json::write(Value(other)), jsonReference(other)) << other;
    ASSERT_EQ(Value(other).description(), reference(other)) << other;
  }
  EXPECT_EQ(Value(1.0).description(), "1");
  EXPECT_EQ(json::write(Value(1.0)), "1.0");
  EXPECT_EQ(Value(-100.0).description(), "-100");
  EXPECT_EQ(json::write(Value(-100.0)), "-100.0");
}

// The digits found are kept per thread in a small table where reals that
// share a slot replace each other: many reals written in one order as
// descriptions and in others as JSON texts still give their own texts.
TEST(RealTextTest, KeptDigitsNeverStandForAnotherReal) {
  std::vector<double> reals;
  for (int i = 1; i <= 3000; ++i) {
    reals.push_back(i / 8.0);
    reals.push_back(i / 100.0);
    reals.push_back(i / 3.0);  // no short decimal: that answer is kept too
  }
  for (double d : reals) ASSERT_EQ(Value(d).description(), reference(d)) << d;
  for (auto it = reals.rbegin(); it != reals.rend(); ++it) {
    ASSERT_EQ(json::write(Value(*it)), jsonReference(*it)) << *it;
  }
  for (std::size_t i = 0; i < reals.size(); i += 7) {
    ASSERT_EQ(json::write(Value(reals[i])), jsonReference(reals[i])) << reals[i];
    ASSERT_EQ(Value(reals[i]).description(), reference(reals[i])) << reals[i];
  }
}

// A run of answers recorded while the descriptions are written hands them
// to the JSON texts written next: every text is its own whether the JSON
// texts take the reals in the same order, in another, only some of them,
// others besides, or after zeros and values that have no short decimal,
// and a run used again records afresh.
TEST(RealTextTest, ARunOfAnswersGivesEveryRealItsOwnTexts) {
  std::vector<double> reals;
  for (int i = 1; i <= 2000; ++i) {
    reals.push_back(i / 8.0);
    reals.push_back(-i / 100.0);
    reals.push_back(i % 50 == 0 ? 0.0 : i / 3.0);
    reals.push_back(i % 70 == 0 ? -0.0 : i * 1e15);
  }
  const auto zeros = static_cast<std::size_t>(std::count(reals.begin(), reals.end(), 0.0));
  std::vector<double> reversed(reals.rbegin(), reals.rend());
  std::vector<double> everyThird;
  for (std::size_t i = 0; i < reals.size(); i += 3) everyThird.push_back(reals[i]);
  std::vector<double> withOthers;
  for (double d : reals) {
    withOthers.push_back(d);
    withOthers.push_back(d + 0.5);
  }
  const struct {
    const char* name;
    const std::vector<double>& replayed;
  } table[] = {
      {"same order", reals},
      {"reversed", reversed},
      {"every third", everyThird},
      {"others between", withOthers},
  };
  ShortDecimalRun run;
  for (const auto& row : table) {
    {
      const ShortDecimalRun::Scope recording(run, ShortDecimalRun::Mode::Record);
      for (double d : reals) ASSERT_EQ(Value(d).description(), reference(d)) << row.name << d;
    }
    EXPECT_EQ(run.size(), reals.size() - zeros) << row.name << ": zeros are not asked about";
    const ShortDecimalRun::Scope replaying(run, ShortDecimalRun::Mode::Replay);
    for (double d : row.replayed) {
      ASSERT_EQ(json::write(Value(d)), jsonReference(d)) << row.name << " " << d;
    }
  }
  // Recorded afresh over other reals.
  {
    const ShortDecimalRun::Scope recording(run, ShortDecimalRun::Mode::Record);
    for (double d : withOthers) ASSERT_EQ(Value(d).description(), reference(d)) << d;
  }
  const ShortDecimalRun::Scope replaying(run, ShortDecimalRun::Mode::Replay);
  for (double d : reals) ASSERT_EQ(json::write(Value(d)), jsonReference(d)) << d;
}

}  // namespace
}  // namespace platform
