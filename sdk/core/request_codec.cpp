#include "sdk/core/request_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/crypto/crypto.h"
#include "platform/foundation/short_decimal.h"
#include "platform/foundation/text_buffer.h"
#include "sdk/core/data_cipher.h"
#include "sdk/core/dictionary_json.h"
#include "sdk/core/text_codec.h"

namespace sdk::request_codec {

namespace {

// Working buffers kept per thread are let go after an unusually large
// request, so that a thread does not hold on to its memory.
constexpr std::size_t kKeptBytes = 256 * 1024;

// A parameter of the sign text: its key and its value's text, read in place
// where the dictionary holds them.
struct SignPiece {
  std::string_view key;
  std::string_view text;
};

// Where a piece goes in the sort: its key's first eight bytes as one
// big-endian number, zeros past the key's end (they decide almost every
// comparison without reading the key), and the piece's index. Small, so
// that sorting moves little.
struct SignPlace {
  std::uint64_t prefix = 0;
  std::uint32_t index = 0;
};

// The first eight bytes of a key, read with at most two loads.
std::uint64_t prefixOf(std::string_view key) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
  const std::size_t n = key.size();
  if constexpr (std::endian::native != std::endian::little) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) prefix = (prefix << 8) | (i < n ? bytes[i] : 0u);
    return prefix;
  }
  // Little-endian: byte i lands in bits 8i..8i+7, then one swap puts the
  // first byte on top. Shorter keys take two loads that overlap.
  std::uint64_t word = 0;
  if (n >= 8) {
    std::memcpy(&word, bytes, 8);
  } else if (n >= 4) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, bytes, 4);
    std::memcpy(&high, bytes + n - 4, 4);
    word = low | (static_cast<std::uint64_t>(high) << (8 * (n - 4)));
  } else if (n > 0) {
    word = bytes[0] | (static_cast<std::uint64_t>(bytes[n / 2]) << (8 * (n / 2))) |
           (static_cast<std::uint64_t>(bytes[n - 1]) << (8 * (n - 1)));
  }
  return __builtin_bswap64(word);
}

// Sorts the places by their prefixes, least significant byte first, one
// stable counting pass per byte in which the prefixes differ (a handful for
// keys that share a stem, as most do). Linear in the number of keys. The
// counts of all those bytes are taken in one read of the places, each byte
// with its own table, so that a count rarely waits for the one before it.
void radixSortByPrefix(std::vector<SignPlace>& places, std::vector<SignPlace>& spare) {
  const std::size_t n = places.size();
  std::uint64_t differing = 0;
  for (const SignPlace& place : places) differing |= place.prefix ^ places.front().prefix;
  std::array<unsigned, 8> shifts{};
  std::size_t passes = 0;
  for (unsigned shift = 0; shift < 64; shift += 8) {
    if (((differing >> shift) & 0xff) != 0) shifts[passes++] = shift;
  }
  std::array<std::array<std::uint32_t, 256>, 8> counts;
  for (std::size_t pass = 0; pass < passes; ++pass) counts[pass].fill(0);
  for (const SignPlace& place : places) {
    for (std::size_t pass = 0; pass < passes; ++pass) {
      ++counts[pass][(place.prefix >> shifts[pass]) & 0xff];
    }
  }
  spare.resize(n);
  SignPlace* from = places.data();
  SignPlace* to = spare.data();
  for (std::size_t pass = 0; pass < passes; ++pass) {
    std::array<std::uint32_t, 256>& starts = counts[pass];
    std::uint32_t total = 0;
    for (std::uint32_t& start : starts) total += std::exchange(start, total);
    const unsigned shift = shifts[pass];
    for (std::size_t i = 0; i < n; ++i) to[starts[(from[i].prefix >> shift) & 0xff]++] = from[i];
    std::swap(from, to);
  }
  if (from != places.data()) places.swap(spare);
}

// From this many keys a radix sort beats a comparison sort.
constexpr std::size_t kRadixSortFrom = 64;

// Puts the places in the order of their keys' bytes (as unsigned values).
void sortPlaces(std::vector<SignPlace>& places, std::vector<SignPlace>& spare,
                const std::vector<SignPiece>& pieces) {
  const auto byPrefix = [](const SignPlace& a, const SignPlace& b) { return a.prefix < b.prefix; };
  if (!std::is_sorted(places.begin(), places.end(), byPrefix)) {
    if (places.size() >= kRadixSortFrom) {
      radixSortByPrefix(places, spare);
    } else {
      std::sort(places.begin(), places.end(), byPrefix);
    }
  }
  // Keys that share their first eight bytes are next to each other now:
  // each such run is ordered by the whole keys.
  const auto byKey = [&pieces](const SignPlace& a, const SignPlace& b) {
    return pieces[a.index].key < pieces[b.index].key;
  };
  for (auto run = places.begin(); run != places.end();) {
    auto end = run + 1;
    while (end != places.end() && end->prefix == run->prefix) ++end;
    if (end - run > 1) std::sort(run, end, byKey);
    run = end;
  }
}

// Copies a piece without a call for each short one (most keys and values of
// a sign text are a few bytes long): two fixed-size copies that may overlap.
char* copyPiece(char* at, std::string_view piece) {
  const char* from = piece.data();
  const std::size_t n = piece.size();
  if (n >= 8 && n <= 16) {
    std::memcpy(at, from, 8);
    std::memcpy(at + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(at, from, 4);
    std::memcpy(at + n - 4, from + n - 4, 4);
  } else if (n > 16) {
    std::memcpy(at, from, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) at[i] = from[i];
  }
  return at + n;
}

// A sign text's working lists and buffers, kept per thread between
// signatures. The pieces point into the dictionary signed, so they are
// cleared first thing each time.
struct SignScratch {
  std::vector<SignPiece> pieces;
  std::vector<SignPlace> places;
  std::vector<SignPlace> spare;
  platform::TextBuffer numbers;  // the texts of numbers, written in place
  platform::TextBuffer text;

  void releaseLarge() {
    const std::size_t lists = (pieces.capacity() * sizeof(SignPiece)) +
                              ((places.capacity() + spare.capacity()) * sizeof(SignPlace));
    if (lists + numbers.capacity() + text.capacity() > kKeptBytes) *this = SignScratch{};
  }
};

// Room for one number's text: a real's, or an integer's (at most 20 bytes).
constexpr std::size_t kNumberRoom = platform::kRealTextRoom;
static_assert(kNumberRoom >= 24);

// Fills the pieces with the dictionary's entries in its order. A value's
// text is its description: a string as it is (read in place); a number or
// a flag written into `numbers` (room taken once for all, so the texts never
// move); any other value's description made once and kept in `described`.
void collectPieces(const platform::Dictionary& dic, SignScratch& scratch,
                   std::vector<std::string>& described) {
  char* number = scratch.numbers.room(kNumberRoom * dic.size());
  for (const auto& [key, value] : dic) {
    std::string_view text;
    switch (value.type()) {
      case platform::Value::Type::String:
        text = *value.asString();
        break;
      case platform::Value::Type::Integer: {
        char* end = std::to_chars(number, number + kNumberRoom, *value.asInteger()).ptr;
        text = std::string_view(number, static_cast<std::size_t>(end - number));
        number = end;
        break;
      }
      case platform::Value::Type::Real: {
        char* end = platform::writeShortestReal(number, *value.asReal());
        text = std::string_view(number, static_cast<std::size_t>(end - number));
        number = end;
        break;
      }
      case platform::Value::Type::Bool:
        text = *value.asBool() ? "1" : "0";
        break;
      default:
        if (described.empty()) described.reserve(dic.size());
        text = described.emplace_back(value.description());
        break;
    }
    scratch.places.push_back({prefixOf(key), static_cast<std::uint32_t>(scratch.pieces.size())});
    scratch.pieces.push_back({key, text});
  }
}

// "k1=v1&k2=v2...&<key>" in the sorted order, sized once.
std::string_view writeSignText(SignScratch& scratch, std::string_view sharedKey) {
  std::size_t length = sharedKey.size();
  for (const SignPiece& piece : scratch.pieces) length += piece.key.size() + piece.text.size() + 2;
  scratch.text.clear();
  char* const start = scratch.text.room(length);
  char* at = start;
  for (const SignPlace& place : scratch.places) {
    const SignPiece& piece = scratch.pieces[place.index];
    at = copyPiece(at, piece.key);
    *at++ = '=';
    at = copyPiece(at, piece.text);
    *at++ = '&';
  }
  copyPiece(at, sharedKey);
  scratch.text.commit(length);
  return scratch.text.view();
}

// The dictionary's JSON text encrypted; nothing when the cipher fails.
std::optional<platform::Bytes> encryptedJson(const platform::Dictionary& dic,
                                             std::string_view sharedKey) {
  thread_local platform::TextBuffer json;
  json.clear();
  if (!appendJsonString(json, dic)) json.clear();
  auto cipher = platform::crypto::aes128EcbText(platform::crypto::Op::Encrypt,
                                                aesKeyBytes(sharedKey), json.view());
  json.releaseAbove(kKeptBytes);
  return cipher;
}

// The room the payload of `cipherBytes` usually takes: its Base64 text and
// a "%2B" for about one character in 64 (one in 32 to spare).
std::size_t payloadRoom(std::size_t cipherBytes) {
  const std::size_t base64 = 4 * ((cipherBytes + 2) / 3);
  return base64 + base64 / 16;
}

}  // namespace

std::optional<std::string> signatureOf(const platform::Dictionary& dic,
                                       std::string_view sharedKey) {
  if (dic.empty()) return std::nullopt;
  thread_local SignScratch scratch;
  scratch.pieces.clear();
  scratch.places.clear();
  std::vector<std::string> described;
  collectPieces(dic, scratch, described);
  sortPlaces(scratch.places, scratch.spare, scratch.pieces);
  std::string signature = md5String(writeSignText(scratch, sharedKey));
  scratch.pieces.clear();  // they point into `dic`
  scratch.releaseLarge();
  return signature;
}

void appendPayload(std::string& out, const platform::Dictionary& dic, std::string_view sharedKey) {
  const auto cipher = encryptedJson(dic, sharedKey);
  if (!cipher) return;
  out.reserve(out.size() + payloadRoom(cipher->size()));
  platform::crypto::appendBase64EscapingPlus(out, *cipher);
}

std::string bodyOf(const platform::Dictionary& dic, const std::optional<std::string>& signature,
                   std::string_view sharedKey) {
  static constexpr std::string_view kData = "data=";
  static constexpr std::string_view kSign = "&sign=";
  const std::string_view sign = signature ? std::string_view(*signature) : "(null)";
  const auto cipher = encryptedJson(dic, sharedKey);
  std::string body;
  body.reserve(kData.size() + (cipher ? payloadRoom(cipher->size()) : 0) + kSign.size() +
               sign.size());
  body += kData;
  if (cipher) platform::crypto::appendBase64EscapingPlus(body, *cipher);
  body += kSign;
  body += sign;
  return body;
}

}  // namespace sdk::request_codec
