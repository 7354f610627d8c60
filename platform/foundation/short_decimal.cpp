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

// The count of a decimal's digits (its text, `count` of them, at most
// fifteen, in sixteen readable bytes) without their trailing zeros: the
// decimal is not zero. One comparison of the whole text where SSE2 is.
int countWithoutTrailingZeros(const char* digits, int count) {
#if defined(__SSE2__)
  const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits));
  const auto zeros =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(text, _mm_set1_epi8('0'))));
  const unsigned others = ~zeros & ((1u << count) - 1);
  return 32 - __builtin_clz(others);
#else
  while (digits[count - 1] == '0') --count;
  return count;
#endif
}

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

KeptAnswer& keptAnswerFor(std::uint64_t bits) {
  thread_local KeptAnswer kept[std::size_t{1} << kKeptAnswerBits];
  return kept[(bits * 0x9e3779b97f4a7c15ULL) >> (64 - kKeptAnswerBits)];
}

KeptAnswer answerFor(double magnitude, std::uint64_t bits) {
  KeptAnswer answer;
  answer.bits = bits;
  const auto decimal = findShortDecimal(magnitude);
  if (!decimal) return answer;
  char text[kIntegerTextRoom] = {};
  const auto count = static_cast<int>(writeInteger(text, static_cast<long long>(decimal->whole)) -
                                      text);  // at most fifteen
  const int significant = countWithoutTrailingZeros(text, count);
  std::memcpy(answer.decimal.digits, text, sizeof answer.decimal.digits);
  answer.decimal.count = significant;
  answer.decimal.exponent = decimal->exponent + (count - significant);
  answer.decimal.clearOfBoundary = decimal->clearOfBoundary;
  answer.found = true;
  return answer;
}

// The run shortDecimalOf records into or replays from on this thread.
ShortDecimalRun*& currentRun() {
  thread_local ShortDecimalRun* run = nullptr;
  return run;
}

// The answer for a real from the thread's table, found when it is not there.
const KeptAnswer& keptAnswer(double magnitude, std::uint64_t bits) {
  KeptAnswer& kept = keptAnswerFor(bits);
  if (kept.bits != bits) kept = answerFor(magnitude, bits);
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
  if (mode == Mode::Record) run.answers_.clear();
}

ShortDecimalRun::Scope::~Scope() {
  currentRun() = outer_;
}

void ShortDecimalRun::reserve(std::size_t reals) {
  answers_.reserve(reals);
}

void ShortDecimalRun::releaseAbove(std::size_t bytes) {
  if (answers_.capacity() * sizeof(Answer) > bytes) std::vector<Answer>().swap(answers_);
  next_ = 0;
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
std::uint64_t eightDigits(std::uint32_t value) {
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

// Eight digits without their leading zeros (one "0" for zero).
char* writeLeadingDigits(char* at, std::uint32_t value) {
  const std::uint64_t digits = eightDigits(value);
  // A leading "0" is a zero byte here; the top byte always counts.
  const std::uint64_t nonZero = (digits ^ 0x3030303030303030ULL) | (std::uint64_t{1} << 56);
  const int zeros = __builtin_ctzll(nonZero) / 8;
  storeWord(at, digits >> (8 * zeros));
  return at + (8 - zeros);
}

}  // namespace

char* writeInteger(char* at, long long number) {
  std::uint64_t value = static_cast<std::uint64_t>(number);
  if (number < 0) {
    *at++ = '-';
    value = 0 - value;
  }
  constexpr std::uint64_t kEight = 100000000;
  if (value < kEight) return writeLeadingDigits(at, static_cast<std::uint32_t>(value));
  const std::uint64_t upper = value / kEight;
  const auto last = static_cast<std::uint32_t>(value % kEight);
  if (upper < kEight) {
    at = writeLeadingDigits(at, static_cast<std::uint32_t>(upper));
  } else {
    at = writeLeadingDigits(at, static_cast<std::uint32_t>(upper / kEight));
    storeWord(at, eightDigits(static_cast<std::uint32_t>(upper % kEight)));
    at += 8;
  }
  storeWord(at, eightDigits(last));
  return at + 8;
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
