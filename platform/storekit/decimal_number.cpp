/*
 * Parses plain decimal text into a canonical digit string and converts it to double on demand. The
 * canonical text is both what description() returns and what equality compares, so "6.00" and "6"
 * are equal.
 */
#include "platform/storekit/decimal_number.h"

#include <cctype>
#include <charconv>

namespace platform::storekit {

namespace {

bool allDigits(std::string_view text) {
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

std::optional<DecimalNumber> DecimalNumber::fromString(std::string_view text) {
  bool negative = false;
  // Only one leading minus is taken; a second one, or a '+', reaches allDigits and fails.
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  const auto dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view fraction =
      dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  // allDigits is true for an empty piece, so ".5" and "5." pass, while "." and "-" fail the
  // both-empty check. A second dot lands in fraction and fails there.
  if (!allDigits(whole) || !allDigits(fraction) || (whole.empty() && fraction.empty())) {
    return std::nullopt;
  }
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  // Example: "-007.50" gives whole "7" and fraction "5", so "-7.5"; "-0.00" gives "0", and the
  // sign is dropped below.
  std::string canonical = whole.empty() ? "0" : std::string(whole);
  if (!fraction.empty()) canonical += "." + std::string(fraction);
  if (negative && canonical != "0") canonical.insert(0, "-");
  return DecimalNumber(std::move(canonical));
}

double DecimalNumber::doubleValue() const {
  // from_chars ignores the C locale's decimal separator.
  double value = 0;
  // A default-constructed number holds "0", so it converts to 0.0.
  std::from_chars(text_.data(), text_.data() + text_.size(), value);
  return value;
}

}  // namespace platform::storekit
