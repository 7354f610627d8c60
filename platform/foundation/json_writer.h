// Writes a Value as JSON text in one pass (json::write is its public face).
// Private to platform/foundation.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace platform::json {

// Deeper documents are refused: values are freed and printed recursively.
inline constexpr std::size_t kMaxDepth = 512;

class Writer {
 public:
  explicit Writer(bool pretty) : pretty_(pretty) {}

  // Appends the value's text; false (the text is then incomplete) for values
  // JSON cannot hold: bytes, dates, reals that are not finite, nesting deeper
  // than kMaxDepth.
  bool write(const Value& value);
  bool write(const Dictionary& dictionary) { return writeDictionary(dictionary, 0); }
  std::string take() {
    out_.resize(size_);
    size_ = 0;
    return std::move(out_);
  }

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
  void writeString(std::string_view text);
  void writeEscape(unsigned char c);
  void writeIllFormedString(std::string_view text);

  // The text is written into out_ up to size_; out_ grows by doubling, so
  // each small write is a bounds check and a copy.
  char* room(std::size_t bytes) {
    if (out_.size() - size_ < bytes) grow(bytes);
    return out_.data() + size_;
  }
  void grow(std::size_t bytes);
  void put(char c) {
    *room(1) = c;
    size_ += 1;
  }
  void put(std::string_view text) {
    std::memcpy(room(text.size()), text.data(), text.size());
    size_ += text.size();
  }

  bool pretty_;
  std::string out_;
  std::size_t size_ = 0;
};

}  // namespace platform::json
