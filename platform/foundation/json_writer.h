// Writes a Value as JSON text in one pass (json::write is its public face).
// Private to platform/foundation.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/foundation/short_decimal.h"
#include "platform/foundation/text_buffer.h"
#include "platform/foundation/value.h"

namespace platform::json {

// Deeper documents are refused: values are freed and printed recursively.
inline constexpr std::size_t kMaxDepth = 512;

class Writer {
 public:
  // Appends to `out`.
  Writer(TextBuffer& out, bool pretty)
      : out_(out), pretty_(pretty), keyEnd_(pretty ? 2 : 1), numbers_(ShortDecimalRun::current()) {}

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
  void writeMemberStart(bool& first, std::size_t level, std::string_view key);
  bool writeQuickMember(bool& first, std::size_t level, const std::string& key, const Value& value);
  void close(char bracket, std::size_t level);
  void newLine(std::size_t level);
  void writeInteger(long long number);
  bool writeReal(double number);
  // A number's text at `at`, with kIntegerTextRoom or kRealRoom bytes of
  // room (a real must be finite); returns the end.
  char* integerText(char* at, long long number) const;
  static char* realText(char* at, double number);
  static char* writeShortDecimal(char* at, double number);
  // A string, then the first `after` bytes of a key's ": " (none for a value).
  void writeString(std::string_view text, std::size_t after = 0);
  bool writePlainString(std::string_view text, std::size_t after);
  static bool copyPlainQuoted(char* to, std::string_view text);
  // copyPlainQuoted(), with one sixteen-byte load and store for a short
  // string; up to sixteen bytes past the quoted text may be written.
  static bool copyQuoted(char* to, const std::string& text);
  void writeEscapedString(std::string_view text);
  void writeEscape(unsigned char c);
  void writeIllFormedString(std::string_view text);

  // What a quoted plain string takes at most besides its bytes: its quotes
  // and what is copied after it (": " in a four-byte copy).
  static constexpr std::size_t kQuotedRoom = 2 + 4;
  // The room a real's text is written in.
  static constexpr std::size_t kRealRoom = 64;

  void put(char c) { out_.append(c); }
  void put(std::string_view text) { out_.append(text); }

  TextBuffer& out_;
  bool pretty_;
  std::size_t keyEnd_;  // the bytes of ": " after a key: ":" when compact
  // The thread's run of numbers' texts, if any: an integer recorded there
  // (by a request's sign text) is copied rather than written again.
  ShortDecimalRun* numbers_;
};

}  // namespace platform::json
