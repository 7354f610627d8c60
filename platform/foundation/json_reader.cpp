#include "platform/foundation/json_reader.h"

#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>
#include <utility>

#include "platform/foundation/json_writer.h"

namespace platform::json {

namespace {

// Whole numbers of up to 18 digits fit a long long whatever their sign;
// longer ones are left to the full parser (which makes reals of some).
constexpr std::size_t kMostPlainDigits = 18;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool inRange(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

// A recursive reader over the text; every method returns false where the
// text is malformed or beyond what it reads (the caller then gives up).
class PlainReader {
 public:
  explicit PlainReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  std::optional<Value> read() {
    Value value;
    skipSpace();
    if (!readValue(value, 0)) return std::nullopt;
    skipSpace();
    if (at_ != end_) return std::nullopt;
    return value;
  }

 private:
  void skipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool take(char expected) {
    if (at_ == end_ || *at_ != expected) return false;
    ++at_;
    return true;
  }

  // `depth`: the containers around the value, as the full parser counts them.
  bool readValue(Value& out, std::size_t depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        return readObject(out, depth);
      case '[':
        return readArray(out, depth);
      case '"': {
        std::string text;
        if (!readString(text)) return false;
        out = Value(std::move(text));
        return true;
      }
      case 't':
        return readWord("true", Value(true), out);
      case 'f':
        return readWord("false", Value(false), out);
      case 'n':
        return readWord("null", Value(), out);
      default:
        return readNumber(out);
    }
  }

  bool readWord(std::string_view word, Value value, Value& out) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() ||
        std::string_view(at_, word.size()) != word) {
      return false;
    }
    at_ += word.size();
    out = std::move(value);
    return true;
  }

  bool readObject(Value& out, std::size_t depth) {
    if (depth >= kMaxDepth) return false;
    ++at_;  // '{'
    Dictionary dictionary;
    skipSpace();
    if (!take('}')) {
      std::string key;
      for (;;) {
        skipSpace();
        if (at_ == end_ || *at_ != '"') return false;
        key.clear();
        if (!readString(key)) return false;
        skipSpace();
        if (!take(':')) return false;
        skipSpace();
        Value value;
        if (!readValue(value, depth + 1)) return false;
        dictionary.set(key, std::move(value));  // a repeated key: the last wins
        skipSpace();
        if (take('}')) break;
        if (!take(',')) return false;
      }
    }
    out = Value(std::move(dictionary));
    return true;
  }

  bool readArray(Value& out, std::size_t depth) {
    if (depth >= kMaxDepth) return false;
    ++at_;  // '['
    Array array;
    skipSpace();
    if (!take(']')) {
      for (;;) {
        skipSpace();
        Value value;
        if (!readValue(value, depth + 1)) return false;
        array.push_back(std::move(value));
        skipSpace();
        if (take(']')) break;
        if (!take(',')) return false;
      }
    }
    out = Value(std::move(array));
    return true;
  }

  // After the opening quote: plain bytes in runs, the short escapes, and
  // UTF-8 sequences checked as the full parser checks them. "\u" escapes
  // are left to the full parser.
  bool readString(std::string& out) {
    ++at_;  // '"'
    for (;;) {
      const char* run = at_;
      while (at_ != end_ && static_cast<unsigned char>(*at_) >= 0x20 &&
             static_cast<unsigned char>(*at_) < 0x80 && *at_ != '"' && *at_ != '\\') {
        ++at_;
      }
      out.append(run, at_);
      if (at_ == end_) return false;
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c == '\\') {
        if (!readEscape(out)) return false;
      } else if (c < 0x20 || !readUtf8(out)) {
        return false;
      }
    }
  }

  bool readEscape(std::string& out) {
    if (end_ - at_ < 2) return false;
    char plain;
    switch (at_[1]) {
      case '"':
        plain = '"';
        break;
      case '\\':
        plain = '\\';
        break;
      case '/':
        plain = '/';
        break;
      case 'b':
        plain = '\b';
        break;
      case 'f':
        plain = '\f';
        break;
      case 'n':
        plain = '\n';
        break;
      case 'r':
        plain = '\r';
        break;
      case 't':
        plain = '\t';
        break;
      default:
        return false;  // "\u" and anything malformed
    }
    out += plain;
    at_ += 2;
    return true;
  }

  // One well-formed UTF-8 sequence of two to four bytes (no overlong forms,
  // no surrogates, nothing beyond U+10FFFF).
  bool readUtf8(std::string& out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(at_);
    const std::size_t left = static_cast<std::size_t>(end_ - at_);
    const unsigned char lead = bytes[0];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (inRange(lead, 0xC2, 0xDF)) {
      length = 2;
    } else if (inRange(lead, 0xE0, 0xEF)) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (inRange(lead, 0xF0, 0xF4)) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (left < length || !inRange(bytes[1], low, high)) return false;
    for (std::size_t i = 2; i < length; ++i) {
      if (!inRange(bytes[i], 0x80, 0xBF)) return false;
    }
    out.append(at_, length);
    at_ += length;
    return true;
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?: whole numbers of up to 18
  // digits as integers, others with a fraction or an exponent as reals
  // (correctly rounded, as the full parser's strtod), the rest left to it.
  bool readNumber(Value& out) {
    const char* start = at_;
    if (at_ != end_ && *at_ == '-') ++at_;
    const char* digits = at_;
    if (at_ == end_ || !isDigit(*at_)) return false;
    if (*at_ == '0') {
      ++at_;
    } else {
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    const std::size_t wholeDigits = static_cast<std::size_t>(at_ - digits);
    bool real = false;
    if (at_ != end_ && *at_ == '.') {
      real = true;
      ++at_;
      if (at_ == end_ || !isDigit(*at_)) return false;
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      real = true;
      ++at_;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (at_ == end_ || !isDigit(*at_)) return false;
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    if (!real) {
      if (wholeDigits > kMostPlainDigits) return false;
      long long whole = 0;
      const auto [end, error] = std::from_chars(start, at_, whole);
      if (error != std::errc() || end != at_) return false;
      out = Value(whole);
      return true;
    }
    double number = 0;
    const auto [end, error] = std::from_chars(start, at_, number);
    if (error != std::errc() || end != at_) return false;  // out of range: left to strtod
    out = Value(number);
    return true;
  }

  const char* at_;
  const char* end_;
};

}  // namespace

std::optional<Value> readPlain(std::string_view text) {
  return PlainReader(text).read();
}

}  // namespace platform::json
