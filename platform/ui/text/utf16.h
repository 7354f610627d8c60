// Text ranges and lengths counted in UTF-16 code units, as the phone
// platform's strings count them (NSRange, -length). Texts are stored as UTF-8;
// these helpers convert at the edges. Invalid UTF-8 reads as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct Range16 {
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t location = 0;
  std::size_t length = 0;

  bool found() const { return location != npos; }
  std::size_t end() const { return location + length; }
  bool operator==(const Range16&) const = default;
};

// Number of UTF-16 code units of a UTF-8 text.
std::size_t utf16Length(std::string_view utf8);
std::u16string toUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view utf16);
// The code points of a UTF-8 text, one UTF-8 string each.
std::vector<std::string> splitCodePoints(std::string_view utf8);
std::vector<char32_t> decodeUtf8(std::string_view utf8);
std::string encodeUtf8(char32_t codePoint);

// rangeOfString: the first occurrence of `needle`; {npos, 0} when absent or
// when the needle is empty.
Range16 rangeOfString(std::string_view text, std::string_view needle);
// The text with the UTF-16 range replaced (the range is clamped to the text).
std::string replaceCharactersInRange(std::string_view text, Range16 range,
                                     std::string_view replacement);
std::string substringWithRange(std::string_view text, Range16 range);
// stringByReplacingOccurrencesOfString:withString: - every occurrence.
std::string replaceOccurrences(std::string_view text, std::string_view target,
                               std::string_view replacement);
// Trims white space and newlines at both ends.
std::string trimWhitespace(std::string_view text);

}  // namespace platform::ui
