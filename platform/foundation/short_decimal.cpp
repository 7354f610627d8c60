#include "platform/foundation/short_decimal.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Whether the decimal whole / power lies well inside the rounding interval
// of `magnitude` (see ShortDecimal::clearOfBoundary).
bool liesClearOfBoundary(double magnitude, double power, std::uint64_t whole) {
  // How far the decimal lies from the real, in extended precision (off by
  // far less than the margin below).
  const long double error =
      static_cast<long double>(magnitude) * power - static_cast<long double>(whole);
  const double distance = static_cast<double>(std::fabs(error) / power);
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

// Drops the decimal's trailing zeros (at most fourteen: it has fifteen
// digits at most and is not zero) in four steps without a branch.
void dropTrailingZeros(ShortDecimal& decimal) {
  const auto drop = [&decimal](std::uint64_t power, int zeros) {
    const std::uint64_t quotient = decimal.digits / power;
    const bool divisible = quotient * power == decimal.digits;
    decimal.digits = divisible ? quotient : decimal.digits;
    decimal.exponent += divisible ? zeros : 0;
  };
  drop(100000000, 8);
  drop(10000, 4);
  drop(100, 2);
  drop(10, 1);
}

constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};

// The decimal whole / 10^k when it reads back as `magnitude`.
std::optional<ShortDecimal> decimalAt(double magnitude, int k, bool boundary) {
  const double power = kPowers[k];
  const double scaled = magnitude * power;
  const auto whole = static_cast<std::uint64_t>(scaled);
  // The scaled real is whole, and the decimal whole / 10^k reads back as the
  // real (a division of two exact reals rounds as reading would).
  if (static_cast<double>(whole) != scaled || static_cast<double>(whole) / power != magnitude) {
    return std::nullopt;
  }
  ShortDecimal decimal;
  decimal.digits = whole;
  decimal.exponent = -k;
  if (boundary) decimal.clearOfBoundary = liesClearOfBoundary(magnitude, power, whole);
  dropTrailingZeros(decimal);
  return decimal;
}

// The short decimal of shortDecimalOf; its clearOfBoundary is worked out
// only when `boundary` is set (it takes extended precision, and a real's
// description does not need it).
std::optional<ShortDecimal> findShortDecimal(double magnitude, bool boundary) {
  static constexpr double kMaxDigits = 1e15;  // below: at most 15 digits
  if (!(magnitude >= 1e-6) || !(magnitude < kMaxDigits)) return std::nullopt;
  // Without the boundary, most short decimals below 10^9 show at the
  // finest scale at once: a decimal found at any scale is the only one of
  // up to fifteen digits that reads back as the real, so it is the one the
  // coarser scales would find. (How clear of the boundary it lies is worked
  // out at the scale where it is first found, as it always has been.)
  if (!boundary && magnitude < kMaxDigits / kPowers[6]) {
    if (auto decimal = decimalAt(magnitude, 6, false)) return decimal;
  }
  for (int k = 0; k < 7; ++k) {
    if (magnitude * kPowers[k] >= kMaxDigits) return std::nullopt;
    if (auto decimal = decimalAt(magnitude, k, boundary)) return decimal;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ShortDecimal> shortDecimalOf(double magnitude) {
  return findShortDecimal(magnitude, true);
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
  const auto decimal = findShortDecimal(std::fabs(d), false);
  if (!decimal) return nullptr;
  const int exponent = decimal->exponent;
  char digits[32];
  const int count =
      static_cast<int>(std::to_chars(digits, digits + 20, decimal->digits).ptr - digits);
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

char* writeShortestReal(char* at, double number) {
  if (std::isnan(number)) return std::copy_n("nan", 3, at);
  if (std::isinf(number)) {
    return number < 0 ? std::copy_n("-inf", 4, at) : std::copy_n("inf", 3, at);
  }
  if (char* end = writeShortDecimalText(at, number)) return end;
  return std::to_chars(at, at + kRealTextRoom, number).ptr;
}

}  // namespace platform
