// A decimal number kept as its exact digits (NSDecimalNumber as the store
// uses it for prices): "0.99" stays 0.99, never 0.98999...
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::storekit {

class DecimalNumber {
 public:
  // Plain decimal notation only: optional "-", digits, optional "." and
  // digits ("0.99", "12", "6.00", ".5"). Empty for anything else (exponents,
  // white space, several dots, no digit at all).
  static std::optional<DecimalNumber> fromString(std::string_view text);

  DecimalNumber() = default;  // zero

  // The text that "%@" prints: no leading zeros, no trailing zeros in the
  // fraction, no dot without fraction ("6.00" -> "6", "0.50" -> "0.5",
  // "-0" -> "0").
  const std::string& description() const { return text_; }
  double doubleValue() const;

  bool operator==(const DecimalNumber&) const = default;

 private:
  explicit DecimalNumber(std::string canonical) : text_(std::move(canonical)) {}
  std::string text_ = "0";
};

}  // namespace platform::storekit
