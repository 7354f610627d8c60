// The texts of numbers that requests carry most. Reals that are short
// decimals (prices, halves, eighths: at most 15 significant digits, at most
// six after the point) are found without the general shortest-digits
// algorithms; integers are written eight digits at a time.
//
// Any two decimals of up to 15 significant digits read back as different
// reals, so when such a decimal reads back as the real its digits are the
// real's shortest round-trip digits, and the only ones of that length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

struct ShortDecimal {
  // The decimal digits as text, without trailing zeros: `count` of them
  // (one to fifteen), the rest of the sixteen bytes unspecified.
  char digits[16] = {};
  int count = 0;
  int exponent = 0;  // the real is digits * 10^exponent
  // The decimal lies well inside the real's rounding interval (not within
  // a twentieth of a unit in the last place of either end), so algorithms
  // that narrow the interval slightly (Grisu2) find it too.
  bool clearOfBoundary = false;
};

// The short decimal that reads back as `magnitude` (positive and finite),
// if there is one. The answers for the last few hundred reals asked about
// are kept per thread, so a real written twice (a request's sign text and
// its JSON text) is looked at once.
std::optional<ShortDecimal> shortDecimalOf(double magnitude);

// An integer's text as std::to_chars writes it, at `at` with at least
// kIntegerTextRoom bytes of room (whole words are stored, past the text's
// end too). Returns the end.
inline constexpr std::size_t kIntegerTextRoom = 24;
char* writeInteger(char* at, long long number);

// The most a real's text takes ("-2.2250738585072014e-308" is 24 bytes).
inline constexpr std::size_t kRealTextRoom = 32;

// A real's description, written at `at` (kRealTextRoom bytes of room): its
// shortest round-trip text laid out as std::to_chars lays it out (fixed or
// scientific, whichever is shorter, fixed on a tie; exponents of at least
// two digits); "nan", "inf" or "-inf" for the others. Returns the end.
char* writeShortestReal(char* at, double number);

}  // namespace platform
