// Base64 with the standard alphabet and "=" padding (RFC 4648 section 4).
// The decoder is strict where OpenSSL's EVP_DecodeBlock is lax: it refuses
// white space, characters outside the alphabet, a length that is not a
// multiple of four, padding anywhere but at the end, and pad bits that are
// not zero (so every accepted text is the one the encoder would write).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/crypto/crypto.h"

namespace platform::crypto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xff;

constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}

constexpr auto kDecode = makeDecodeTable();

std::uint8_t sextet(char c) {
  return kDecode[static_cast<unsigned char>(c)];
}

}  // namespace

namespace {

// Two output characters for each 12-bit half of a group: one load and one
// store where the plain table takes two of each.
constexpr std::array<std::array<char, 2>, 4096> makePairTable() {
  std::array<std::array<char, 2>, 4096> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = {kAlphabet[i >> 6], kAlphabet[i & 0x3f]};
  }
  return table;
}
constexpr auto kPairs = makePairTable();

// Appends the Base64 text of `data` to `out`, sized once, with no test in
// the loop.
void appendBase64(std::string& out, std::span<const std::uint8_t> data) {
  const std::size_t start = out.size();
  out.resize(start + 4 * ((data.size() + 2) / 3));
  // Kept in a local: a store through a char pointer could change the
  // string's own fields, so reading them in the loop would reload them.
  char* at = out.data() + start;
  const std::uint8_t* in = data.data();
  const std::size_t whole = data.size() / 3 * 3;
  for (std::size_t i = 0; i < whole; i += 3) {
    const std::uint32_t group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    std::memcpy(at, kPairs[group >> 12].data(), 2);
    std::memcpy(at + 2, kPairs[group & 0xfff].data(), 2);
    at += 4;
  }
  const std::size_t rest = data.size() - whole;
  if (rest > 0) {
    const std::uint32_t group = (in[whole] << 16) | (rest == 2 ? in[whole + 1] << 8 : 0);
    at[0] = kAlphabet[group >> 18];
    at[1] = kAlphabet[(group >> 12) & 0x3f];
    at[2] = rest == 2 ? kAlphabet[(group >> 6) & 0x3f] : '=';
    at[3] = '=';
  }
}

// The pair table as 16-bit words, first character in the low byte: the
// shape in which four pairs make one 64-bit store on a little-endian host.
constexpr std::array<std::uint16_t, 4096> makePairWords() {
  std::array<std::uint16_t, 4096> words{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    words[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(kPairs[i][0]) |
                                          (static_cast<unsigned char>(kPairs[i][1]) << 8));
  }
  return words;
}
constexpr auto kPairWords = makePairWords();

// Writes Base64 with every "+" written "%2B" into a string, growing it when
// the text has more "+" than room was made for.
class EscapingWriter {
 public:
  // `plain`: the length of the Base64 text without escapes.
  EscapingWriter(std::string& out, std::size_t plain) : out_(out), start_(out.size()) {
    out_.resize(start_ + roomFor(plain));
    at_ = out_.data() + start_;
    end_ = out_.data() + out_.size();
  }

  // Where the next character goes, and the end of the room; a caller that
  // writes there itself moves on with moveTo(). The room past the next
  // character always holds what is left to write plus kSpare bytes.
  char* at() const { return at_; }
  const char* end() const { return end_; }
  void moveTo(char* at) { at_ = at; }
  // Restores that room for `left` more characters.
  void keepRoomFor(std::size_t left) { ensureRoom(left + kSpare); }

  // Eight characters (the first in the low byte) with `left` more to come
  // after them. The common case is one store.
  void put8(std::uint64_t characters, std::size_t left) {
    if (!hasPlus(characters)) {
      std::memcpy(at_, &characters, 8);
      at_ += 8;
      return;
    }
    char text[8];
    std::memcpy(text, &characters, 8);
    putEscaped(text, 8, left);
  }

  // Characters with `left` more to come after them, "+" written "%2B".
  void putEscaped(const char* text, std::size_t count, std::size_t left) {
    ensureRoom(3 * count + left + kSpare);
    for (std::size_t i = 0; i < count; ++i) {
      if (text[i] == '+') {
        std::memcpy(at_, "%2B", 3);
        at_ += 3;
      } else {
        *at_++ = text[i];
      }
    }
  }

  void finish() { out_.resize(static_cast<std::size_t>(at_ - out_.data())); }

  // Room kept beyond what is left to write: stores of whole words and
  // blocks run past the characters they write.
  static constexpr std::size_t kSpare = 48;

  // The room made for a text of `plain` characters. A "+" is one character
  // in 64 on average: room for twice that, and for a block's stores past
  // its end.
  static constexpr std::size_t roomFor(std::size_t plain) {
    return plain + plain / 16 + 2 * kSpare;
  }

 private:
  static bool hasPlus(std::uint64_t characters) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const std::uint64_t zeroIfPlus = characters ^ (kOnes * '+');
    return ((zeroIfPlus - kOnes) & ~zeroIfPlus & kHighs) != 0;
  }

  void ensureRoom(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - at_) >= bytes) return;
    const std::size_t used = static_cast<std::size_t>(at_ - out_.data());
    out_.resize(std::max(2 * out_.size(), used + bytes));
    at_ = out_.data() + used;
    end_ = out_.data() + out_.size();
  }

  std::string& out_;
  std::size_t start_;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace

std::string base64Encode(const Bytes& data) {
  std::string text;
  appendBase64(text, data);
  return text;
}

#if defined(__x86_64__)
// For each place of a "+" in sixteen characters (16: none), the shuffle that
// picks the characters after it and fills the rest with zeros.
struct AfterPlusShuffles {
  alignas(16) std::int8_t rows[17][16];
};
constexpr AfterPlusShuffles makeAfterPlusShuffles() {
  AfterPlusShuffles shuffles{};
  for (int plus = 0; plus <= 16; ++plus) {
    for (int i = 0; i < 16; ++i) {
      const int from = plus + 1 + i;
      shuffles.rows[plus][i] = static_cast<std::int8_t>(from < 16 ? from : 0x80);
    }
  }
  return shuffles;
}
constexpr AfterPlusShuffles kAfterPlus = makeAfterPlusShuffles();

// A block of sixteen characters goes in with at most one "+" (all but about
// one in forty) without a branch on it: the block, then "%2B" over the "+"
// and the characters after it moved two places on (with no "+", both land
// past the block's end). Other blocks, and any block when the room runs
// short, go a character at a time. `left`: the characters after the block.
// The position is kept in the caller's locals so that it stays in a
// register.
__attribute__((target("ssse3"))) inline void putBlock(EscapingWriter& writer, char*& at,
                                                      const char*& end, __m128i characters,
                                                      unsigned plusSigns, std::size_t left) {
  // A block writes at most 16 + 3 + 16 bytes from where it starts.
  constexpr std::size_t kBlockReach = 35;
  if ((plusSigns & (plusSigns - 1)) != 0 ||
      static_cast<std::size_t>(end - at) < left + kBlockReach + EscapingWriter::kSpare) {
    char text[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text), characters);
    writer.moveTo(at);
    writer.putEscaped(text, 16, left);
    at = writer.at();
    end = writer.end();
    return;
  }
  const unsigned plus = static_cast<unsigned>(__builtin_ctz(plusSigns | 0x10000u));
  const __m128i after = _mm_shuffle_epi8(
      characters, _mm_load_si128(reinterpret_cast<const __m128i*>(kAfterPlus.rows[plus])));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), characters);
  std::memcpy(at + plus, "%2B", 3);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at + plus + 3), after);
  at += plusSigns != 0 ? 18 : 16;
}

// What each range of six-bit indices adds to make its character, picked by
// the range's number: 0-25, 26-51, 52-61, 62 and 63 add 'A', 'a' - 26,
// '0' - 52, '+' - 62 and '/' - 63.
inline __m128i characterOffsets() {
  return _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                       '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
}

// Twelve bytes at a time make sixteen characters with SSSE3 (every x86-64
// processor of the last fifteen years has it; the others take the word loop
// below): the bytes are spread so that each 32-bit lane holds one group, the
// four 6-bit indices are moved into place by two multiplications, and each
// index becomes its character by adding the offset of its range, found with
// one byte shuffle. Returns the bytes consumed.
__attribute__((target("ssse3"))) std::size_t encodeBlocksSsse3(EscapingWriter& writer,
                                                               const std::uint8_t* in,
                                                               std::size_t size, std::size_t left) {
  const __m128i spread = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m128i offsets = characterOffsets();
  char* at = writer.at();
  const char* end = writer.end();
  std::size_t i = 0;
  // Sixteen bytes are read for the twelve used.
  for (; size - i >= 16; i += 12) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i lanes = _mm_shuffle_epi8(bytes, spread);
    const __m128i high = _mm_mulhi_epu16(_mm_and_si128(lanes, _mm_set1_epi32(0x0fc0fc00)),
                                         _mm_set1_epi32(0x04000040));
    const __m128i low = _mm_mullo_epi16(_mm_and_si128(lanes, _mm_set1_epi32(0x003f03f0)),
                                        _mm_set1_epi32(0x01000010));
    const __m128i indices = _mm_or_si128(high, low);
    // 0-51 give 0, 52-63 give 1-12; then 0-25 are told apart as 13.
    __m128i range = _mm_subs_epu8(indices, _mm_set1_epi8(51));
    const __m128i upper = _mm_cmpgt_epi8(_mm_set1_epi8(26), indices);
    range = _mm_or_si128(range, _mm_and_si128(upper, _mm_set1_epi8(13)));
    const __m128i characters = _mm_add_epi8(indices, _mm_shuffle_epi8(offsets, range));
    left -= 16;
    const auto plusSigns =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(characters, _mm_set1_epi8('+'))));
    putBlock(writer, at, end, characters, plusSigns, left);
  }
  writer.moveTo(at);
  writer.keepRoomFor(left);
  return i;
}

// The same with AVX2, twenty-four bytes (two groups of twelve, one in each
// half) to thirty-two characters at a time. A step without a "+" (three in
// five) is one store; the others go as two blocks of sixteen.
__attribute__((target("avx2"))) std::size_t encodeBlocksAvx2(EscapingWriter& writer,
                                                             const std::uint8_t* in,
                                                             std::size_t size, std::size_t left) {
  const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1, 0,
                                          2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m256i offsets = _mm256_broadcastsi128_si256(characterOffsets());
  // The plain store writes 32 bytes from where it starts.
  constexpr std::size_t kStepReach = 32;
  char* at = writer.at();
  const char* end = writer.end();
  std::size_t i = 0;
  // The second half reads sixteen bytes from twelve on.
  for (; size - i >= 28; i += 24) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 12));
    const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
    const __m256i lanes = _mm256_shuffle_epi8(bytes, spread);
    const __m256i high = _mm256_mulhi_epu16(_mm256_and_si256(lanes, _mm256_set1_epi32(0x0fc0fc00)),
                                            _mm256_set1_epi32(0x04000040));
    const __m256i low = _mm256_mullo_epi16(_mm256_and_si256(lanes, _mm256_set1_epi32(0x003f03f0)),
                                           _mm256_set1_epi32(0x01000010));
    const __m256i indices = _mm256_or_si256(high, low);
    __m256i range = _mm256_subs_epu8(indices, _mm256_set1_epi8(51));
    const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), indices);
    range = _mm256_or_si256(range, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
    const __m256i characters = _mm256_add_epi8(indices, _mm256_shuffle_epi8(offsets, range));
    left -= 32;
    const auto plusSigns = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(characters, _mm256_set1_epi8('+'))));
    if (plusSigns == 0 &&
        static_cast<std::size_t>(end - at) >= left + kStepReach + EscapingWriter::kSpare) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), characters);
      at += 32;
      continue;
    }
    putBlock(writer, at, end, _mm256_castsi256_si128(characters), plusSigns & 0xffff, left + 16);
    putBlock(writer, at, end, _mm256_extracti128_si256(characters, 1), plusSigns >> 16, left);
  }
  writer.moveTo(at);
  writer.keepRoomFor(left);
  return i;
}

bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

bool hasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

// Six bytes at a time make eight characters (four pair look-ups and one
// store), tested for "+" in the same word; the rare word with one is written
// a character at a time.
void appendBase64EscapingPlus(std::string& out, std::span<const std::uint8_t> data) {
  if constexpr (std::endian::native != std::endian::little) {
    std::string text;
    appendBase64(text, data);
    out.reserve(out.size() + text.size());
    for (char c : text) c == '+' ? out.append("%2B") : out.append(1, c);
    return;
  }
  const std::size_t plain = 4 * ((data.size() + 2) / 3);
  EscapingWriter writer(out, plain);
  const std::uint8_t* in = data.data();
  const std::size_t size = data.size();
  std::size_t left = plain;
  std::size_t i = 0;
#if defined(__x86_64__)
  if (hasAvx2()) {
    i = encodeBlocksAvx2(writer, in, size, left);
    left -= i / 3 * 4;
  }
  if (hasSsse3()) {
    const std::size_t done = encodeBlocksSsse3(writer, in + i, size - i, left);
    i += done;
    left -= done / 3 * 4;
  }
#endif
  // Eight bytes are read for the six used.
  for (; size - i >= 8; i += 6) {
    std::uint64_t word = 0;
    std::memcpy(&word, in + i, 8);
    word = __builtin_bswap64(word);  // the first byte on top
    const std::uint64_t characters = kPairWords[word >> 52] |
                                     (std::uint64_t{kPairWords[(word >> 40) & 0xfff]} << 16) |
                                     (std::uint64_t{kPairWords[(word >> 28) & 0xfff]} << 32) |
                                     (std::uint64_t{kPairWords[(word >> 16) & 0xfff]} << 48);
    left -= 8;
    writer.put8(characters, left);
  }
  // The last two to seven bytes.
  std::string tail;
  appendBase64(tail, data.subspan(i));
  writer.putEscaped(tail.data(), tail.size(), 0);
  writer.finish();
}

std::size_t base64EscapingPlusRoom(std::size_t bytes) {
  return EscapingWriter::roomFor(4 * ((bytes + 2) / 3));
}

std::optional<Bytes> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes out(text.size() / 4 * 3);
  std::size_t written = 0;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    // "=" may stand only in the last one or two places of the last group.
    std::size_t padding = 0;
    if (i + 4 == text.size() && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 4 - padding; ++j) {
      const std::uint8_t value = sextet(text[i + j]);
      if (value == kInvalid) return std::nullopt;
      group |= static_cast<std::uint32_t>(value) << (18 - 6 * j);
    }
    // The bits below the last whole byte must be zero.
    if ((padding == 2 && (group & 0xffff) != 0) || (padding == 1 && (group & 0xff) != 0)) {
      return std::nullopt;
    }
    out[written++] = static_cast<std::uint8_t>(group >> 16);
    if (padding < 2) out[written++] = static_cast<std::uint8_t>(group >> 8);
    if (padding < 1) out[written++] = static_cast<std::uint8_t>(group);
  }
  out.resize(written);
  return out;
}

}  // namespace platform::crypto
