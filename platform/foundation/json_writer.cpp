// Writes JSON text straight from a Value, in one pass over the value and into
// one string. The text is the one nlohmann's dump() gives for the same data
// (the account service has always received that form): keys in insertion
// order, ": " and two-space indents when pretty, control characters as \b \t
// \n \f \r or \u00xx, everything else from U+0020 up as UTF-8, reals in their
// shortest round-trip form with ".0" on whole numbers.
#include "platform/foundation/json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/foundation/short_decimal.h"
#include "platform/foundation/utf8.h"

namespace platform::json {

namespace {

// Bytes written as they are without a second look: printable ASCII but for
// the quote and the backslash.
constexpr std::array<bool, 256> makePlainTable() {
  std::array<bool, 256> table{};
  for (int c = 0x20; c < 0x80; ++c) table[c] = c != '"' && c != '\\';
  return table;
}
constexpr auto kPlain = makePlainTable();

// Whether the eight bytes at `at` are all plain (see kPlain), tested at once.
bool plainWord(const char* at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  // A byte below n sets its high bit in (word - n) & ~word (exact for n <= 0x80).
  const auto below = [](std::uint64_t w, std::uint64_t n) { return (w - kOnes * n) & ~w & kHighs; };
  const std::uint64_t special = below(word, 0x20) | (word & kHighs) |
                                below(word ^ (kOnes * '"'), 1) | below(word ^ (kOnes * '\\'), 1);
  return special == 0;
}

}  // namespace

bool Writer::write(const Value& value) {
  return writeValue(value, 0);
}

bool Writer::writeValue(const Value& value, std::size_t depth) {
  if (depth > kMaxDepth) return false;
  switch (value.type()) {
    case Value::Type::Null:
      put("null");
      return true;
    case Value::Type::Bool:
      put(*value.asBool() ? "true" : "false");
      return true;
    case Value::Type::Integer:
      writeInteger(*value.asInteger());
      return true;
    case Value::Type::Real:
      return writeReal(*value.asReal());
    case Value::Type::String:
      writeString(*value.asString());
      return true;
    case Value::Type::Bytes:
    case Value::Type::Date:
      return false;
    case Value::Type::Array:
      return writeArray(*value.asArray(), depth);
    case Value::Type::Dictionary:
      return writeDictionary(*value.asDictionary(), depth);
  }
  return false;
}

bool Writer::writeArray(const Array& array, std::size_t depth) {
  if (array.empty()) {
    put("[]");
    return true;
  }
  put('[');
  bool first = true;
  for (const Value& element : array) {
    separate(first, depth + 1);
    if (!writeValue(element, depth + 1)) return false;
  }
  close(']', depth);
  return true;
}

bool Writer::writeDictionary(const Dictionary& dictionary, std::size_t depth) {
  if (dictionary.empty()) {
    put("{}");
    return true;
  }
  put('{');
  bool first = true;
  for (const auto& [key, element] : dictionary) {
    separate(first, depth + 1);
    writeString(key);
    put(pretty_ ? std::string_view(": ") : std::string_view(":"));
    if (!writeValue(element, depth + 1)) return false;
  }
  close('}', depth);
  return true;
}

// Before each member: a comma after the previous one, and when pretty a line
// break and the member's indent.
void Writer::separate(bool& first, std::size_t level) {
  if (!first) put(',');
  first = false;
  if (pretty_) newLine(level);
}

void Writer::close(char bracket, std::size_t level) {
  if (pretty_) newLine(level);
  put(bracket);
}

void Writer::newLine(std::size_t level) {
  char* at = room(1 + 2 * level);
  *at = '\n';
  std::memset(at + 1, ' ', 2 * level);
  size_ += 1 + 2 * level;
}

void Writer::grow(std::size_t bytes) {
  out_.resize(std::max(2 * out_.size(), size_ + bytes + 256));
}

void Writer::writeInteger(long long number) {
  char* at = room(24);
  size_ += static_cast<std::size_t>(std::to_chars(at, at + 24, number).ptr - at);
}

bool Writer::writeReal(double number) {
  if (!std::isfinite(number)) return false;
  char* at = room(64);
  char* end = writeShortDecimal(at, number);
  if (end == nullptr) end = nlohmann::detail::to_chars(at, at + 64, number);
  size_ += static_cast<std::size_t>(end - at);
  return true;
}

// A short decimal (short_decimal.h) well inside its real's rounding
// interval: Grisu2 would find the same digits, so they are laid out the way
// nlohmann's to_chars lays out Grisu2's. Null for any other real.
char* Writer::writeShortDecimal(char* at, double number) {
  if (number == 0) return nullptr;
  const auto decimal = shortDecimalOf(std::fabs(number));
  if (!decimal || !decimal->clearOfBoundary) return nullptr;
  if (std::signbit(number)) *at++ = '-';
  char* const digitsEnd = std::to_chars(at, at + 20, decimal->digits).ptr;
  const int length = static_cast<int>(digitsEnd - at);
  constexpr int kMinExponent = -4;
  constexpr int kMaxExponent = std::numeric_limits<double>::digits10;
  return nlohmann::detail::dtoa_impl::format_buffer(at, length, decimal->exponent, kMinExponent,
                                                    kMaxExponent);
}

void Writer::writeString(std::string_view text) {
  const std::size_t start = size_;
  put('"');
  std::size_t run = 0;  // start of the bytes not yet copied
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.size() - i >= 8 && plainWord(text.data() + i)) {
      i += 8;
      continue;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (kPlain[c]) {
      ++i;
      continue;
    }
    if (c < 0x80) {
      put(text.substr(run, i - run));
      writeEscape(c);
      run = ++i;
      continue;
    }
    const std::size_t length = utf8SequenceLength(text.substr(i));
    if (length == 0) {
      // Ill-formed UTF-8: the replacement rules are the reference writer's own.
      size_ = start;
      writeIllFormedString(text);
      return;
    }
    i += length;
  }
  put(text.substr(run));
  put('"');
}

void Writer::writeEscape(unsigned char c) {
  switch (c) {
    case '"':
      put("\\\"");
      return;
    case '\\':
      put("\\\\");
      return;
    case '\b':
      put("\\b");
      return;
    case '\t':
      put("\\t");
      return;
    case '\n':
      put("\\n");
      return;
    case '\f':
      put("\\f");
      return;
    case '\r':
      put("\\r");
      return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      put("\\u00");
      put(kHex[c >> 4]);
      put(kHex[c & 0x0f]);
    }
  }
}

// Rare: a string that is not UTF-8. nlohmann writes it with each ill-formed
// sequence replaced by U+FFFD, as before.
void Writer::writeIllFormedString(std::string_view text) {
  put(nlohmann::json(std::string(text))
          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace platform::json
