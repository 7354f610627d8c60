// Writes a Value as JSON text in one pass (json::write is its public face).
// Private to platform/foundation.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/foundation/text_buffer.h"
#include "platform/foundation/value.h"

namespace platform::json {

// Deeper documents are refused: values are freed and printed recursively.
inline constexpr std::size_t kMaxDepth = 512;

class Writer {
 public:
  // Appends to `out`.
  Writer(TextBuffer& out, bool pretty) : out_(out), pretty_(pretty) {}

  // Appends the value's text; false (the text is then incomplete) for values
  // JSON cannot hold: bytes, dates, reals that are not finite, nesting deeper
  // than kMaxDepth.
  bool write(const Value& value);
  bool write(const Dictionary& dictionary) { return writeDictionary(dictionary, 0); }

 private:
  bool writeValue(const Value& value, std::size_t depth);
  bool writeArray(const Array& array, std::size_t depth);
  bool writeDictionary(const Dictionary& dictionary, std::size_t depth);
  void separate(bool& first, std::size_t level);
  void close(char bracket, std::size_t level);
  void newLine(std::size_t level);
  void writeInteger(long long number);
  bool writeReal(double number);
  static char* writeShortDecimal(char* at, double number);
  // A string, then `after` (at most kMaxAfter bytes: a key's ": ").
  void writeString(std::string_view text, std::string_view after = "");
  bool writePlainString(std::string_view text, std::string_view after);
  void writeEscapedString(std::string_view text);
  void writeEscape(unsigned char c);
  void writeIllFormedString(std::string_view text);

  static constexpr std::size_t kMaxAfter = 4;

  void put(char c) { out_.append(c); }
  void put(std::string_view text) { out_.append(text); }

  TextBuffer& out_;
  bool pretty_;
};

}  // namespace platform::json
