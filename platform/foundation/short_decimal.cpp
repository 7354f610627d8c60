#include "platform/foundation/short_decimal.h"

#include <bit>
#include <cmath>

namespace platform {

std::optional<ShortDecimal> shortDecimalOf(double magnitude) {
  static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  static constexpr double kMaxDigits = 1e15;  // below: at most 15 digits
  if (!(magnitude >= 1e-6) || !(magnitude < kMaxDigits)) return std::nullopt;
  for (int k = 0; k < 7; ++k) {
    const double power = kPowers[k];
    const double scaled = magnitude * power;
    if (scaled >= kMaxDigits) return std::nullopt;
    const auto whole = static_cast<std::uint64_t>(scaled);
    // The scaled real is whole, and the decimal whole / 10^k reads back as
    // the real (a division of two exact reals rounds as reading would).
    if (static_cast<double>(whole) != scaled || static_cast<double>(whole) / power != magnitude) {
      continue;
    }
    ShortDecimal decimal;
    decimal.digits = whole;
    decimal.exponent = -k;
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
    decimal.clearOfBoundary = distance < halfGap - down / 20;
    while (decimal.digits % 10 == 0) {
      decimal.digits /= 10;
      ++decimal.exponent;
    }
    return decimal;
  }
  return std::nullopt;
}

}  // namespace platform
