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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Whether the bytes of a word are all plain (see kPlain), tested at once.
template <typename Word>
bool plainBytes(Word word) {
  constexpr Word kOnes = static_cast<Word>(0x0101010101010101ULL);
  constexpr Word kHighs = static_cast<Word>(0x8080808080808080ULL);
  // A byte below n sets its high bit in (word - n) & ~word (exact for n <= 0x80).
  const auto below = [](Word w, Word n) -> Word { return (w - kOnes * n) & ~w & kHighs; };
  const Word special = below(word, 0x20) | (word & kHighs) | below(word ^ (kOnes * '"'), 1) |
                       below(word ^ (kOnes * '\\'), 1);
  return special == 0;
}

template <typename Word>
bool plainWordAt(const char* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return plainBytes(word);
}

// Whether the sixteen bytes at `at` are all plain.
bool plainBlock(const char* at) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // Compared as signed bytes, those from 0x80 up are negative: one
  // comparison finds them together with the control characters.
  const __m128i special = _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
  return _mm_movemask_epi8(special) == 0;
#else
  return plainWordAt<std::uint64_t>(at) && plainWordAt<std::uint64_t>(at + 8);
#endif
}

// Writes a string of at most sixteen bytes quoted at `to`, when they are all
// plain, with one load and one store: sixteen bytes are read from `from` and
// written from `to` + 1, then the closing quote. False, with the bytes at
// `to` left unspecified, when any is not plain.
bool copyShortPlainQuoted(char* to, const char* from, std::size_t n) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i special = _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
  const auto inText = static_cast<unsigned>((std::uint32_t{1} << n) - 1);
  if ((static_cast<unsigned>(_mm_movemask_epi8(special)) & inText) != 0) return false;
  *to = '"';
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 1), bytes);
#else
  char block[16] = {};
  std::memcpy(block, from, n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!kPlain[static_cast<unsigned char>(block[i])]) return false;
  }
  *to = '"';
  std::memcpy(to + 1, block, 16);
#endif
  to[n + 1] = '"';
  return true;
}

// Whether sixteen bytes can be read from a string's data(): its storage
// holds capacity() bytes and the terminating NUL, so a capacity of fifteen
// or more makes sixteen (every string of libstdc++ has the fifteen of its
// own short-string buffer).
bool sixteenReadable(const std::string& text) {
  return text.capacity() >= 15;
}

// Copies `n` plain bytes (checked beforehand) with fixed-size copies that
// may overlap.
template <std::size_t Size>
void copyOverlapping(char* to, const char* from, std::size_t n) {
  std::memcpy(to, from, Size);
  std::memcpy(to + n - Size, from + n - Size, Size);
}

// A line break followed by indents, and a comma before it: a member's
// separator is copied from here in one fixed-size piece.
constexpr std::size_t kQuickIndent = 32;  // sixteen levels
constexpr char kBreak[] = ",\n                                ";
static_assert(sizeof kBreak == 2 + kQuickIndent + 1);

// What follows a key, padded to the four bytes copied.
constexpr char kKeyEnd[4] = {':', ' ', '\0', '\0'};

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
  const std::size_t level = depth + 1;
  const bool quick = pretty_ && 2 * level <= kQuickIndent;
  for (const auto& [key, element] : dictionary) {
    if (quick && writeQuickMember(first, level, key, element)) continue;
    writeMemberStart(first, level, key);
    if (!writeValue(element, level)) return false;
  }
  close('}', depth);
  return true;
}

// The common member (pretty, a shallow indent, a plain key, a value that is
// a plain string, a number, a flag or null) written in room taken once: the
// separator as one fixed-size copy, the quoted key and ": ", the value.
// False, with nothing written, for any other member (and for a real that
// is not finite, which the caller then refuses).
bool Writer::writeQuickMember(bool& first, std::size_t level, const std::string& key,
                              const Value& value) {
  const Value::Type type = value.type();
  const std::string* text = value.asString();
  if (type > Value::Type::String) return false;  // bytes, dates, containers
  // Room for the separator, the key and its quotes and ": ", and the value:
  // a plain string with its quotes, or any scalar's text (a real's takes
  // the most room).
  // A short key's or string's sixteen-byte store reaches at most sixteen
  // bytes past its room.
  constexpr std::size_t kShortReach = 16;
  const std::size_t valueRoom = text ? text->size() + kQuotedRoom : kRealRoom;
  char* const start =
      out_.room(2 + kQuickIndent + key.size() + kQuotedRoom + valueRoom + kShortReach);
  const std::size_t comma = first ? 0 : 1;
  std::memcpy(start, kBreak + 1 - comma, 2 + kQuickIndent);
  char* at = start + comma + 1 + 2 * level;
  if (!copyQuoted(at, key)) return false;
  std::memcpy(at + key.size() + 2, kKeyEnd, 4);
  at += key.size() + 4;
  switch (type) {
    case Value::Type::Null:
      std::memcpy(at, "null", 4);
      at += 4;
      break;
    case Value::Type::Bool:
      if (*value.asBool()) {
        std::memcpy(at, "true", 4);
        at += 4;
      } else {
        std::memcpy(at, "false", 5);
        at += 5;
      }
      break;
    case Value::Type::Integer:
      at = integerText(at, *value.asInteger());
      break;
    case Value::Type::Real:
      if (!std::isfinite(*value.asReal())) return false;
      at = realText(at, *value.asReal());
      break;
    default:
      if (!copyQuoted(at, *text)) return false;
      at += text->size() + 2;
      break;
  }
  first = false;
  out_.commitTo(at);
  return true;
}

// Before each member: a comma after the previous one, and when pretty a line
// break and the member's indent.
void Writer::separate(bool& first, std::size_t level) {
  const std::size_t comma = first ? 0 : 1;
  first = false;
  const std::size_t indent = 2 * level;
  if (!pretty_ || indent > kQuickIndent) {
    if (comma != 0) put(',');
    if (pretty_) newLine(level);
    return;
  }
  // A fixed-size copy: without the comma it ends on the text's final NUL.
  char* at = out_.room(2 + kQuickIndent);
  std::memcpy(at, kBreak + 1 - comma, 2 + kQuickIndent);
  out_.commit(comma + 1 + indent);
}

// A dictionary member's separator, key and ": ". The common case (pretty,
// a shallow indent, a plain key) goes into room taken once: the separator
// as one fixed-size copy, then the quoted key.
void Writer::writeMemberStart(bool& first, std::size_t level, std::string_view key) {
  const std::size_t indent = 2 * level;
  if (!pretty_ || indent > kQuickIndent) {
    separate(first, level);
    writeString(key, keyEnd_);
    return;
  }
  const std::size_t comma = first ? 0 : 1;
  first = false;
  const std::size_t separator = comma + 1 + indent;
  char* at = out_.room(2 + kQuickIndent + key.size() + kQuotedRoom);
  std::memcpy(at, kBreak + 1 - comma, 2 + kQuickIndent);
  if (!copyPlainQuoted(at + separator, key)) {
    out_.commit(separator);
    writeString(key, keyEnd_);
    return;
  }
  std::memcpy(at + separator + key.size() + 2, kKeyEnd, 4);
  out_.commit(separator + key.size() + 2 + keyEnd_);
}

void Writer::close(char bracket, std::size_t level) {
  if (pretty_) newLine(level);
  put(bracket);
}

void Writer::newLine(std::size_t level) {
  const std::size_t indent = 2 * level;
  char* at = out_.room(1 + std::max(indent, kQuickIndent));
  if (indent <= kQuickIndent) {
    std::memcpy(at, kBreak + 1, 1 + kQuickIndent);
  } else {
    *at = '\n';
    std::memset(at + 1, ' ', indent);
  }
  out_.commit(1 + indent);
}

void Writer::writeInteger(long long number) {
  out_.commitTo(integerText(out_.room(kIntegerTextRoom), number));
}

bool Writer::writeReal(double number) {
  if (!std::isfinite(number)) return false;
  out_.commitTo(realText(out_.room(kRealRoom), number));
  return true;
}

// From the thread's run of numbers when it holds the integer's text.
char* Writer::integerText(char* at, long long number) const {
  return numbers_ ? numbers_->writeInteger(at, number) : platform::writeInteger(at, number);
}

char* Writer::realText(char* at, double number) {
  char* end = writeShortDecimal(at, number);
  return end != nullptr ? end : nlohmann::detail::to_chars(at, at + kRealRoom, number);
}

// A short decimal (short_decimal.h) well inside its real's rounding
// interval: Grisu2 would find the same digits, so they are laid out the way
// nlohmann's to_chars lays out Grisu2's. Null for any other real.
//
// The two fixed layouts most reals take (a whole number with ".0", or a
// point among the digits) are written here with fixed-size copies; the
// others (leading zeros after the point, exponents) by nlohmann's layout.
// The caller's room is kRealRoom bytes.
char* Writer::writeShortDecimal(char* at, double number) {
  if (number == 0) return nullptr;
  const auto decimal = shortDecimalOf(std::fabs(number));
  if (!decimal || !decimal->clearOfBoundary) return nullptr;
  if (std::signbit(number)) *at++ = '-';
  constexpr int kMinExponent = -4;
  constexpr int kMaxExponent = std::numeric_limits<double>::digits10;
  char digits[32];
  std::memcpy(digits, decimal->digits, 16);
  const int length = decimal->count;
  const int point = length + decimal->exponent;  // digits before the point
  if (length <= point && point <= kMaxExponent) {
    // Whole: the digits, the exponent's zeros, ".0".
    std::memcpy(at, digits, 16);
    std::memset(at + length, '0', 16);
    std::memcpy(at + point, ".0", 2);
    return at + point + 2;
  }
  if (0 < point && point <= kMaxExponent) {
    std::memcpy(at, digits, 16);
    at[point] = '.';
    std::memcpy(at + point + 1, digits + point, 16);
    return at + length + 1;
  }
  std::memcpy(at, digits, 16);
  return nlohmann::detail::dtoa_impl::format_buffer(at, length, decimal->exponent, kMinExponent,
                                                    kMaxExponent);
}

void Writer::writeString(std::string_view text, std::size_t after) {
  if (writePlainString(text, after)) return;
  writeEscapedString(text);
  put(std::string_view(kKeyEnd, after));
}

// The common case: a string with nothing to escape and nothing beyond ASCII,
// its quotes and `after` written in room taken once. False, with nothing
// written, for any other string.
bool Writer::writePlainString(std::string_view text, std::size_t after) {
  char* const at = out_.room(text.size() + kQuotedRoom);
  if (!copyPlainQuoted(at, text)) return false;
  std::memcpy(at + text.size() + 2, kKeyEnd, 4);
  out_.commit(text.size() + 2 + after);
  return true;
}

bool Writer::copyQuoted(char* to, const std::string& text) {
  return text.size() <= 16 && sixteenReadable(text)
             ? copyShortPlainQuoted(to, text.data(), text.size())
             : copyPlainQuoted(to, text);
}

// Writes the string quoted at `to` (its size and two bytes) when it has
// nothing to escape and nothing beyond ASCII, checked and copied in word-
// and block-sized pieces; false otherwise, with the bytes at `to` left
// unspecified.
bool Writer::copyPlainQuoted(char* to, std::string_view text) {
  const std::size_t n = text.size();
  const char* from = text.data();
  *to++ = '"';
  if (n >= 16) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
      if (!plainBlock(from + i)) return false;
      std::memcpy(to + i, from + i, 16);
    }
    if (i < n) {
      if (!plainBlock(from + n - 16)) return false;
      std::memcpy(to + n - 16, from + n - 16, 16);
    }
  } else if (n >= 8) {
    if (!plainWordAt<std::uint64_t>(from) || !plainWordAt<std::uint64_t>(from + n - 8)) {
      return false;
    }
    copyOverlapping<8>(to, from, n);
  } else if (n >= 4) {
    if (!plainWordAt<std::uint32_t>(from) || !plainWordAt<std::uint32_t>(from + n - 4)) {
      return false;
    }
    copyOverlapping<4>(to, from, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      if (!kPlain[static_cast<unsigned char>(from[i])]) return false;
      to[i] = from[i];
    }
  }
  to[n] = '"';
  return true;
}

// Any string: escapes, UTF-8 checked sequence by sequence.
void Writer::writeEscapedString(std::string_view text) {
  const std::size_t start = out_.size();
  put('"');
  std::size_t run = 0;  // start of the bytes not yet copied
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.size() - i >= 8 && plainWordAt<std::uint64_t>(text.data() + i)) {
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
      out_.truncate(start);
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
