#include "platform/foundation/short_decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// The texts of 00 to 99, two characters each, the first in the low byte.
constexpr std::array<std::uint16_t, 100> makeDigitPairs() {
  std::array<std::uint16_t, 100> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[i] = static_cast<std::uint16_t>(('0' + i / 10) | (('0' + i % 10) << 8));
  }
  return pairs;
}
constexpr auto kDigitPairs = makeDigitPairs();

// The eight digits of `value` (below 10^8) with leading zeros, the first in
// the low byte: two halves of four digits worked out side by side.
[[gnu::always_inline]] inline std::uint64_t eightDigits(std::uint32_t value) {
  const std::uint32_t high = value / 10000;
  const std::uint32_t low = value % 10000;
  return std::uint64_t{kDigitPairs[high / 100]} | (std::uint64_t{kDigitPairs[high % 100]} << 16) |
         (std::uint64_t{kDigitPairs[low / 100]} << 32) |
         (std::uint64_t{kDigitPairs[low % 100]} << 48);
}

void storeWord(char* at, std::uint64_t word) {
  if constexpr (std::endian::native != std::endian::little) word = __builtin_bswap64(word);
  std::memcpy(at, &word, 8);
}

// Where an integer's text is stored: at `at` and, when `copy` is not null,
// at `copy` too (so that a caller can keep a copy without reading the text
// back: a read right after the stores would wait for them).
template <bool WithCopy>
struct IntegerSink {
  char* at;
  char* copy;

  [[gnu::always_inline]] void store(std::uint64_t word) const {
    storeWord(at, word);
    if constexpr (WithCopy) storeWord(copy, word);
  }
  [[gnu::always_inline]] void advance(std::size_t bytes) {
    at += bytes;
    if constexpr (WithCopy) copy += bytes;
  }
  // Eight digits without their leading zeros (one "0" for zero).
  [[gnu::always_inline]] void leading(std::uint32_t value) {
    const std::uint64_t digits = eightDigits(value);
    // A leading "0" is a zero byte here; the top byte always counts.
    const std::uint64_t nonZero = (digits ^ 0x3030303030303030ULL) | (std::uint64_t{1} << 56);
    const int zeros = __builtin_ctzll(nonZero) / 8;
    store(digits >> (8 * zeros));
    advance(static_cast<std::size_t>(8 - zeros));
  }
};

template <bool WithCopy>
[[gnu::always_inline]] inline char* writeIntegerTo(IntegerSink<WithCopy> sink, long long number) {
  std::uint64_t value = static_cast<std::uint64_t>(number);
  if (number < 0) {
    sink.store('-');
    sink.advance(1);
    value = 0 - value;
  }
  constexpr std::uint64_t kEight = 100000000;
  if (value < kEight) {
    sink.leading(static_cast<std::uint32_t>(value));
    return sink.at;
  }
  const std::uint64_t upper = value / kEight;
  const auto last = static_cast<std::uint32_t>(value % kEight);
  if (upper < kEight) {
    sink.leading(static_cast<std::uint32_t>(upper));
  } else {
    sink.leading(static_cast<std::uint32_t>(upper / kEight));
    sink.store(eightDigits(static_cast<std::uint32_t>(upper % kEight)));
    sink.advance(8);
  }
  sink.store(eightDigits(last));
  return sink.at + 8;
}

// Whether the decimal whole / power lies well inside the rounding interval
// of `magnitude` (see ShortDecimal::clearOfBoundary). `magnitude * power`
// rounds to `whole`, so their difference is small, has few bits and comes
// out of a fused multiply-add exactly: the distance is the same at every
// scale, with one rounding in the division.
bool liesClearOfBoundary(double magnitude, double power, std::uint64_t whole) {
  const double error = std::fma(magnitude, power, -static_cast<double>(whole));
  const double distance = std::fabs(error) / power;
  // The gaps to the neighbouring reals: a unit in the last place, and half
  // that below a power of two.
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  constexpr std::uint64_t kExponentBits = std::uint64_t{0x7ff} << 52;
  const double unit = std::bit_cast<double>((bits & kExponentBits) - (std::uint64_t{52} << 52));
  const double up = unit;
  const double down = (bits & ((std::uint64_t{1} << 52) - 1)) == 0 ? unit / 2 : unit;
  const double halfGap = (error < 0 ? up : down) / 2;  // the decimal lies above when error < 0
  return distance < halfGap - down / 20;
}

// A decimal found at some scale: whole * 10^exponent.
struct FoundDecimal {
  std::uint64_t whole = 0;
  int exponent = 0;
  bool clearOfBoundary = false;
};

constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};

// The decimal whole / 10^k, trailing zeros and all, when it reads back as
// `magnitude`.
std::optional<FoundDecimal> decimalAt(double magnitude, int k) {
  const double power = kPowers[k];
  const double scaled = magnitude * power;
  const auto whole = static_cast<std::uint64_t>(scaled);
  // The scaled real is whole, and the decimal whole / 10^k reads back as the
  // real (a division of two exact reals rounds as reading would).
  if (static_cast<double>(whole) != scaled || static_cast<double>(whole) / power != magnitude) {
    return std::nullopt;
  }
  FoundDecimal decimal;
  decimal.whole = whole;
  decimal.exponent = -k;
  decimal.clearOfBoundary = liesClearOfBoundary(magnitude, power, whole);
  return decimal;
}

std::optional<FoundDecimal> findShortDecimal(double magnitude) {
  static constexpr double kMaxDigits = 1e15;  // below: at most 15 digits
  if (!(magnitude >= 1e-6) || !(magnitude < kMaxDigits)) return std::nullopt;
  // Most short decimals below 10^9 show at the finest scale at once: a
  // decimal found at any scale is the only one of up to fifteen digits that
  // reads back as the real, so it is the one the coarser scales would find.
  const bool finestFirst = magnitude < kMaxDigits / kPowers[6];
  if (finestFirst) {
    if (auto decimal = decimalAt(magnitude, 6)) return decimal;
  }
  for (int k = 0; k < (finestFirst ? 6 : 7); ++k) {
    if (magnitude * kPowers[k] >= kMaxDigits) return std::nullopt;
    if (auto decimal = decimalAt(magnitude, k)) return decimal;
  }
  return std::nullopt;
}

// The answers kept per thread: a small table indexed by a hash of the
// real's bits, each slot holding the last real that fell into it. A slot
// of zeros is the right answer for +0.0 (no short decimal), so the table
// needs no setting up.
using KeptAnswer = ShortDecimalRun::Answer;

constexpr int kKeptAnswerBits = 8;
constexpr std::size_t kKeptAnswers = std::size_t{1} << kKeptAnswerBits;

KeptAnswer& keptAnswerFor(std::uint64_t bits) {
  thread_local KeptAnswer kept[kKeptAnswers];
  return kept[(bits * 0x9e3779b97f4a7c15ULL) >> (64 - kKeptAnswerBits)];
}

// A decimal's digits, without leading and trailing zeros, laid out in
// registers: `whole` (not zero, at most fifteen digits) as sixteen digits
// with leading zeros, the first in the low byte, then shifted down past the
// leading ones.
void setDigits(ShortDecimal& decimal, std::uint64_t whole, int exponent) {
  constexpr std::uint64_t kEight = 100000000;
  using Digits = unsigned __int128;
  const Digits text = Digits{eightDigits(static_cast<std::uint32_t>(whole / kEight))} |
                      (Digits{eightDigits(static_cast<std::uint32_t>(whole % kEight))} << 64);
  const Digits zeros = Digits{0x3030303030303030ULL} | (Digits{0x3030303030303030ULL} << 64);
  const Digits nonZero = text ^ zeros;  // a zero byte for each "0"
  const auto low = static_cast<std::uint64_t>(nonZero);
  const auto high = static_cast<std::uint64_t>(nonZero >> 64);
  const int leading = (low != 0 ? __builtin_ctzll(low) : 64 + __builtin_ctzll(high)) / 8;
  const int trailing = (high != 0 ? __builtin_clzll(high) : 64 + __builtin_clzll(low)) / 8;
  const Digits digits = text >> (8 * leading);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(decimal.digits, &digits, sizeof decimal.digits);
  } else {
    for (std::size_t i = 0; i < sizeof decimal.digits; ++i) {
      decimal.digits[i] = static_cast<char>(digits >> (8 * i));
    }
  }
  decimal.count = 16 - leading - trailing;
  decimal.exponent = exponent + trailing;
}

// Finds the answer for a real where it is kept: built elsewhere and copied
// there, its fields' stores of several sizes would make the copy's wide
// reads wait for them.
void findAnswer(KeptAnswer& answer, double magnitude, std::uint64_t bits) {
  answer.bits = bits;
  const auto decimal = findShortDecimal(magnitude);
  answer.found = decimal.has_value();
  if (!decimal) return;
  setDigits(answer.decimal, decimal->whole, decimal->exponent);
  answer.decimal.clearOfBoundary = decimal->clearOfBoundary;
}

// The run shortDecimalOf records into or replays from on this thread.
ShortDecimalRun*& currentRun() {
  thread_local ShortDecimalRun* run = nullptr;
  return run;
}

// The answer for a real from the thread's table, found when it is not there.
const KeptAnswer& keptAnswer(double magnitude, std::uint64_t bits) {
  KeptAnswer& kept = keptAnswerFor(bits);
  if (kept.bits != bits) findAnswer(kept, magnitude, bits);
  return kept;
}

const ShortDecimal* decimalOf(const KeptAnswer& kept) {
  return kept.found ? &kept.decimal : nullptr;
}

}  // namespace

ShortDecimalRun::Scope::Scope(ShortDecimalRun& run, Mode mode)
    : outer_(std::exchange(currentRun(), &run)) {
  run.mode_ = mode;
  run.next_ = 0;
  run.nextInteger_ = 0;
  if (mode == Mode::Record) {
    run.answers_.clear();
    run.integers_.clear();
  }
}

ShortDecimalRun::Scope::~Scope() {
  currentRun() = outer_;
}

void ShortDecimalRun::reserve(std::size_t reals, std::size_t integers) {
  answers_.reserve(reals);
  integers_.reserve(integers);
}

void ShortDecimalRun::releaseAbove(std::size_t bytes) {
  if (answers_.capacity() * sizeof(Answer) > bytes) std::vector<Answer>().swap(answers_);
  if (integers_.capacity() * sizeof(IntegerText) > bytes) {
    std::vector<IntegerText>().swap(integers_);
  }
  next_ = 0;
  nextInteger_ = 0;
}

ShortDecimalRun* ShortDecimalRun::current() {
  return currentRun();
}

char* ShortDecimalRun::recordInteger(char* at, long long number) {
  IntegerText& kept = integers_.emplace_back();
  kept.value = number;
  char* const end = writeIntegerTo(IntegerSink<true>{at, kept.text}, number);
  kept.size = static_cast<std::uint8_t>(end - at);
  return end;
}

const ShortDecimal* shortDecimalOf(double magnitude) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  ShortDecimalRun* run = currentRun();
  if (run == nullptr) return decimalOf(keptAnswer(magnitude, bits));
  if (run->mode_ == ShortDecimalRun::Mode::Replay) {
    if (run->next_ < run->answers_.size() && run->answers_[run->next_].bits == bits) {
      return decimalOf(run->answers_[run->next_++]);
    }
    return decimalOf(keptAnswer(magnitude, bits));
  }
  // A run that has recorded as many reals as the table holds finds the
  // others' answers without it: they would only push out those of the
  // run's first reals, which a request made again finds there.
  if (run->answers_.size() >= kKeptAnswers) {
    KeptAnswer& answer = run->answers_.emplace_back();
    findAnswer(answer, magnitude, bits);
    return decimalOf(answer);
  }
  return decimalOf(run->answers_.emplace_back(keptAnswer(magnitude, bits)));
}

namespace {

// The shortest text of a real that is a short decimal, written as
// std::to_chars writes the shortest form: fixed or scientific, whichever is
// shorter, fixed on a tie. Null when the real is not one (the caller then
// uses std::to_chars).
//
// The digits (at most fifteen) are moved with 16-byte copies that may run
// past the text's end; the furthest reaches 32 bytes from `at` (a sign, a
// point after fourteen digits, then sixteen bytes), within kRealTextRoom.
char* writeShortDecimalText(char* at, double d) {
  // Zero has no short decimal; not asked about, as the JSON writer does not
  // ask (a run of answers then holds the same reals for both).
  if (d == 0) return nullptr;
  const auto decimal = shortDecimalOf(std::fabs(d));
  if (!decimal) return nullptr;
  const int exponent = decimal->exponent;
  char digits[32];
  std::memcpy(digits, decimal->digits, 16);
  const int count = decimal->count;
  const int scientificExponent = exponent + count - 1;
  const int scientificLength = count + (count > 1 ? 1 : 0) + 2 +
                               (scientificExponent >= 100 || scientificExponent <= -100 ? 3 : 2);
  const int point = count + exponent;  // digits before the point
  int fixedLength = 0;
  if (exponent >= 0) {
    fixedLength = point;
  } else if (point > 0) {
    fixedLength = count + 1;
  } else {
    fixedLength = 2 - exponent;
  }
  if (d < 0) *at++ = '-';
  if (fixedLength <= scientificLength) {
    if (exponent >= 0) {  // whole: the digits and up to a few zeros
      std::memcpy(at, digits, 16);
      std::memset(at + count, '0', 16);
      return at + point;
    }
    if (point > 0) {
      std::memcpy(at, digits, 16);
      at[point] = '.';
      std::memcpy(at + point + 1, digits + point, 16);
      return at + count + 1;
    }
    // "0." and the zeros before the digits (at most five: the decimal has
    // at most six places).
    std::memcpy(at, "0.000000", 8);
    std::memcpy(at + 2 - point, digits, 16);
    return at + fixedLength;
  }
  *at++ = digits[0];
  if (count > 1) {
    *at++ = '.';
    std::memcpy(at, digits + 1, 16);
    at += count - 1;
  }
  *at++ = 'e';
  *at++ = scientificExponent < 0 ? '-' : '+';
  const int shown = scientificExponent < 0 ? -scientificExponent : scientificExponent;
  if (shown < 10) *at++ = '0';
  return std::to_chars(at, at + 4, shown).ptr;
}

}  // namespace

char* writeInteger(char* at, long long number) {
  return writeIntegerTo(IntegerSink<false>{at, nullptr}, number);
}

char* writeShortestReal(char* at, double number) {
  if (std::isnan(number)) return std::copy_n("nan", 3, at);
  if (std::isinf(number)) {
    return number < 0 ? std::copy_n("-inf", 4, at) : std::copy_n("inf", 3, at);
  }
  if (char* end = writeShortDecimalText(at, number)) return end;
  return std::to_chars(at, at + kRealTextRoom, number).ptr;
}

}  // namespace platform
