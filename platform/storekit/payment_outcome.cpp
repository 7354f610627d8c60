/*
 * Converts the scripted outcome names to PaymentOutcome values and back, and tells which kinds end
 * purchased.
 */
#include "platform/storekit/payment_outcome.h"

#include <charconv>

namespace platform::storekit {

namespace {

constexpr std::string_view kFailPrefix = "fail:";

std::optional<long> parseCode(std::string_view text) {
  long code = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, code);
  // Rejects an empty code, an overflowing one and trailing text: "fail:" and "fail:5x" give
  // nullopt. A leading minus is read, so "fail:-1" parses.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return code;
}

}  // namespace

std::optional<PaymentOutcome> PaymentOutcome::parse(std::string_view text) {
  if (text == "approve") return approve();
  if (text == "cancel") return cancel();
  if (text == "defer") return defer();
  if (text == "no-receipt") return noReceipt();
  if (text == "receipt-later") return receiptLater();
  // substr clamps to the text's length, so short inputs such as "fa" simply fail to match.
  if (text.substr(0, kFailPrefix.size()) == kFailPrefix) {
    if (auto code = parseCode(text.substr(kFailPrefix.size()))) return fail(*code);
  }
  return std::nullopt;
}

std::string PaymentOutcome::name() const {
  switch (kind) {
    case Kind::Approve:
      return "approve";
    case Kind::Cancel:
      return "cancel";
    case Kind::Fail:
      // Round-trips with parse: fail(5) gives "fail:5".
      return std::string(kFailPrefix) + std::to_string(errorCode);
    case Kind::Defer:
      return "defer";
    case Kind::NoReceipt:
      return "no-receipt";
    case Kind::ReceiptLater:
      return "receipt-later";
  }
  // Reached only for a kind value outside the enum's named ones.
  return "approve";
}

bool PaymentOutcome::purchases() const {
  // Defer is not a purchase yet; it becomes one only once it is answered later.
  return kind == Kind::Approve || kind == Kind::NoReceipt || kind == Kind::ReceiptLater;
}

}  // namespace platform::storekit
