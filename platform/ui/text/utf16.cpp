/*
 * Converts between the stored UTF-8 text and the UTF-16 unit counts, indices and ranges the text
 * views work in. Every function reads through decodeOne, so a malformed byte always counts as one
 * U+FFFD and decoding resumes at the next byte. Searches and replacements run on bytes, and their
 * positions are turned into UTF-16 units by walking from the start of the text each time.
 */
#include "platform/ui/text/utf16.h"

#include <algorithm>

namespace platform::ui {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i`, advancing it; malformed input gives U+FFFD
// and consumes one byte.
char32_t decodeOne(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int extra = 0;
  char32_t cp = 0;
  // The lead's high bits give the number of continuation bytes and its low bits the top of the
  // code point. A stray continuation byte, or a lead of 0xF8 or above, falls through to the else.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++i;
    return kReplacement;
  }
  // The sequence needs bytes i+1 to i+extra, so a lead too near the end of the text is malformed.
  if (i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char c = byte(i + k);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, values above U+10FFFF (leads 0xF5 to 0xF7 pass the mask) and encoded
  // surrogates are all refused.
  const bool overlong =
      (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += extra + 1;
  return cp;
}

std::size_t units16(char32_t cp) {
  return cp >= 0x10000 ? 2 : 1;
}

// Byte offset in `s` of UTF-16 index `index` (clamped to the end). An index
// that falls inside a surrogate pair rounds up to the next code point.
std::size_t byteOffset(std::string_view s, std::size_t index) {
  std::size_t i = 0;
  std::size_t u = 0;
  // For "😀a" and index 1, the emoji adds 2 to u, so the loop stops at byte 4.
  while (i < s.size() && u < index) {
    u += units16(decodeOne(s, i));
  }
  return i;
}

bool isWhitespace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 ||
         c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::vector<char32_t> decodeUtf8(std::string_view utf8) {
  std::vector<char32_t> out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) out.push_back(decodeOne(utf8, i));
  return out;
}

std::string encodeUtf8(char32_t cp) {
  std::string out;
  // Anything that cannot be encoded is written as U+FFFD, so the output is always valid UTF-8.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::size_t utf16Length(std::string_view utf8) {
  std::size_t i = 0;
  std::size_t n = 0;
  while (i < utf8.size()) n += units16(decodeOne(utf8, i));
  return n;
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = decodeOne(utf8, i);
    // Supplementary code points become a pair. U+1F600 less 0x10000 is 0xF600; its top ten bits
    // give 0xD83D and its low ten bits 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string toUtf8(std::u16string_view utf16) {
  std::string out;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    out += encodeUtf8(c);
  }
  return out;
}

std::vector<std::string> splitCodePoints(std::string_view utf8) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t start = i;
    const char32_t cp = decodeOne(utf8, i);
    // A malformed byte yields the three-byte U+FFFD instead of the raw byte, so every piece is
    // valid UTF-8 on its own.
    out.push_back(cp == kReplacement ? encodeUtf8(cp) : std::string(utf8.substr(start, i - start)));
  }
  return out;
}

Range16 rangeOfString(std::string_view text, std::string_view needle) {
  if (needle.empty()) return {Range16::npos, 0};
  // The byte offset is then measured in UTF-16 units. In "é!" the needle "!" sits at byte 2, which
  // gives {1, 1}.
  const std::size_t at = text.find(needle);
  if (at == std::string_view::npos) return {Range16::npos, 0};
  return {utf16Length(text.substr(0, at)), utf16Length(needle)};
}

std::string replaceCharactersInRange(std::string_view text, Range16 range,
                                     std::string_view replacement) {
  const std::size_t begin = byteOffset(text, range.location);
  // byteOffset clamps to the end of the text, and max keeps end from falling before begin. A range
  // past the end therefore just appends the replacement.
  const std::size_t end = std::max(begin, byteOffset(text, range.location + range.length));
  std::string out(text.substr(0, begin));
  out += replacement;
  out += text.substr(end);
  return out;
}

std::string substringWithRange(std::string_view text, Range16 range) {
  const std::size_t begin = byteOffset(text, range.location);
  const std::size_t end = std::max(begin, byteOffset(text, range.location + range.length));
  return std::string(text.substr(begin, end - begin));
}

std::string replaceOccurrences(std::string_view text, std::string_view target,
                               std::string_view replacement) {
  // An empty target would match everywhere without advancing, so the text comes back unchanged.
  if (target.empty()) return std::string(text);
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t at = text.find(target, pos);
    if (at == std::string_view::npos) break;
    out += text.substr(pos, at - pos);
    out += replacement;
    // Matches never overlap: "aaa" with target "aa" gives one replacement and keeps the last "a".
    pos = at + target.size();
  }
  out += text.substr(pos);
  return out;
}

std::string trimWhitespace(std::string_view text) {
  // Decoding first lets multi-byte spaces be trimmed. Re-encoding turns any malformed bytes in the
  // kept part into U+FFFD.
  const auto cps = decodeUtf8(text);
  std::size_t first = 0;
  std::size_t last = cps.size();
  while (first < last && isWhitespace(cps[first])) ++first;
  while (last > first && isWhitespace(cps[last - 1])) --last;
  std::string out;
  for (std::size_t k = first; k < last; ++k) out += encodeUtf8(cps[k]);
  return out;
}

}  // namespace platform::ui
