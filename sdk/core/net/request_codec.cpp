#include "sdk/core/net/request_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "platform/crypto/crypto.h"
#include "platform/foundation/short_decimal.h"
#include "platform/foundation/text_buffer.h"
#include "sdk/core/session/data_cipher.h"
#include "sdk/core/support/dictionary_json.h"
#include "sdk/core/support/text_codec.h"

namespace sdk::request_codec {

namespace {

// A thread keeps each of its working buffers (the JSON text, which is
// encrypted where it lies, the sign text, the values' texts and the sign
// text's lists) for its next request while the buffer is at most this
// large: a request of up to about 400 KB of JSON then allocates only its
// body. A larger buffer is let go after its request (at most six such
// buffers, 3 MB, stay with a thread), so that a thread does not hold on to
// an unusually large request's memory; such a request takes each buffer
// once at about its final size.
constexpr std::size_t kKeptBytes = 512 * 1024;

// Lets a list go when it holds more than kKeptBytes.
template <typename T>
void releaseLargeList(std::vector<T>& list) {
  if (list.capacity() * sizeof(T) > kKeptBytes) std::vector<T>().swap(list);
}

// A parameter of the sign text: its key and its value's text, read in place
// where the dictionary holds them.
struct SignPiece {
  std::string_view key;
  std::string_view text;
};

// Where a piece goes in the sort: its key's first eight bytes as one
// big-endian number, zeros past the key's end (they decide almost every
// comparison without reading the key), the piece's index, its key's size
// (65535 standing for any larger one) and a rank the sort may use. Small,
// so that sorting moves little; a key of up to eight bytes is written from
// here too, without a look at the dictionary.
struct SignPlace {
  std::uint64_t prefix = 0;
  std::uint32_t index = 0;
  std::uint16_t keySize = 0;
  std::uint16_t rank = 0;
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

// The bytes a radix sort orders by: for pass p (least significant first)
// the byte `byteOf(place, p)`, whose values lie between lows[p] and
// highs[p].
struct RadixBytes {
  std::size_t passes = 0;
  std::array<unsigned, 8> lows{};
  std::array<unsigned, 8> highs{};
};

using ByteCounts = std::array<std::array<std::uint32_t, 256>, 8>;

// Clears the counts each pass uses.
void clearCounts(ByteCounts& counts, const RadixBytes& bytes) {
  for (std::size_t pass = 0; pass < bytes.passes; ++pass) {
    std::fill(counts[pass].begin() + bytes.lows[pass], counts[pass].begin() + bytes.highs[pass] + 1,
              0);
  }
}

// One stable counting pass per byte, from the counts of each byte's values.
// Each table is used only between the lowest and highest value of its byte.
template <typename ByteOf>
void scatterPasses(std::vector<SignPlace>& places, std::vector<SignPlace>& spare,
                   ByteCounts& counts, const RadixBytes& bytes, ByteOf byteOf) {
  const std::size_t n = places.size();
  spare.resize(n);
  SignPlace* from = places.data();
  SignPlace* to = spare.data();
  for (std::size_t pass = 0; pass < bytes.passes; ++pass) {
    std::array<std::uint32_t, 256>& starts = counts[pass];
    std::uint32_t total = 0;
    for (unsigned value = bytes.lows[pass]; value <= bytes.highs[pass]; ++value) {
      total += std::exchange(starts[value], total);
    }
    for (std::size_t i = 0; i < n; ++i) to[starts[byteOf(from[i], pass)]++] = from[i];
    std::swap(from, to);
  }
  if (from != places.data()) places.swap(spare);
}

// The passes over the prefixes' differing bytes. The counts of all of them
// are taken in one read of the places, each byte with its own table, so
// that a count rarely waits for the one before it.
void sortByBytes(std::vector<SignPlace>& places, std::vector<SignPlace>& spare,
                 const RadixBytes& bytes, const std::array<unsigned, 8>& shifts) {
  const auto byteOf = [&shifts](const SignPlace& place, std::size_t pass) {
    return static_cast<unsigned>(place.prefix >> shifts[pass]) & 0xff;
  };
  ByteCounts counts;
  clearCounts(counts, bytes);
  for (const SignPlace& place : places) {
    for (std::size_t pass = 0; pass < bytes.passes; ++pass) ++counts[pass][byteOf(place, pass)];
  }
  scatterPasses(places, spare, counts, bytes, byteOf);
}

// The passes over the ranks: each place's rank is made from its differing
// bytes (`Bytes` of them, so that the loop over them unrolls) and counted
// in the same read.
template <std::size_t Bytes>
void sortByRank(std::vector<SignPlace>& places, std::vector<SignPlace>& spare,
                std::uint64_t differing, const std::array<unsigned, 8>& shifts,
                const std::array<unsigned, 8>& rankShifts, unsigned rankBits) {
  RadixBytes bytes;
  bytes.passes = rankBits > 8 ? 2 : 1;
  const unsigned highest = (1u << rankBits) - 1;
  bytes.highs = {std::min(255u, highest), highest >> 8};
  ByteCounts counts;
  clearCounts(counts, bytes);
  counts[1][0] = 0;  // counted into with one pass too
  for (SignPlace& place : places) {
    const std::uint64_t bits = place.prefix & differing;
    unsigned rank = 0;
    // Past the differing bytes the shifts are zero: a byte that adds nothing
    // (not differing) or the first one again.
    for (std::size_t i = 0; i < Bytes; ++i) rank |= ((bits >> shifts[i]) & 0xff) << rankShifts[i];
    place.rank = static_cast<std::uint16_t>(rank);
    ++counts[0][rank & 0xff];
    ++counts[1][rank >> 8];  // all in its first count when there is one pass
  }
  scatterPasses(places, spare, counts, bytes, [](const SignPlace& place, std::size_t pass) {
    return static_cast<unsigned>(place.rank >> (8 * pass)) & 0xff;
  });
}

// Sorts the places by their prefixes with a radix sort, linear in the
// number of keys. Only the bytes in which the prefixes differ count (a
// handful for keys that share a stem, as most do), and in each only the
// bits that differ: every byte holds the bits all prefixes share, so its
// differing bits alone order it. When those bits, put side by side, make a
// number of up to sixteen bits (keys of a stem and up to three letters or
// digits), that number is the place's rank, and the sort takes one or two
// passes over it rather than one per byte.
void radixSortByPrefix(std::vector<SignPlace>& places, std::vector<SignPlace>& spare) {
  std::uint64_t anySet = 0;
  std::uint64_t allSet = ~std::uint64_t{0};
  for (const SignPlace& place : places) {
    anySet |= place.prefix;
    allSet &= place.prefix;
  }
  const std::uint64_t differing = anySet ^ allSet;
  RadixBytes prefixBytes;
  std::array<unsigned, 8> shifts{};
  std::array<unsigned, 8> rankShifts{};  // where each byte's differing bits go in the rank
  unsigned rankBits = 0;
  for (unsigned shift = 0; shift < 64; shift += 8) {
    const unsigned bits = (differing >> shift) & 0xff;
    if (bits == 0) continue;
    const std::size_t pass = prefixBytes.passes++;
    shifts[pass] = shift;
    prefixBytes.lows[pass] = (allSet >> shift) & 0xff;
    prefixBytes.highs[pass] = (anySet >> shift) & 0xff;
    rankShifts[pass] = rankBits;
    rankBits += static_cast<unsigned>(std::bit_width(bits));
  }
  const std::size_t rankPasses = rankBits > 8 ? 2 : 1;
  if (rankBits > 16 || rankPasses >= prefixBytes.passes) {
    sortByBytes(places, spare, prefixBytes, shifts);
    return;
  }
  // Two bytes or more (fewer passes than bytes), and at most sixteen.
  switch (prefixBytes.passes) {
    case 2:
      return sortByRank<2>(places, spare, differing, shifts, rankShifts, rankBits);
    case 3:
      return sortByRank<3>(places, spare, differing, shifts, rankShifts, rankBits);
    case 4:
      return sortByRank<4>(places, spare, differing, shifts, rankShifts, rankBits);
    default:
      return sortByRank<8>(places, spare, differing, shifts, rankShifts, rankBits);
  }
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
  // each such run is ordered by the whole keys. Most often there is none,
  // which one pass without branches tells.
  bool shared = false;
  for (std::size_t i = 1; i < places.size(); ++i) {
    shared |= places[i].prefix == places[i - 1].prefix;
  }
  if (!shared) return;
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
  platform::TextBuffer values;  // values' texts written or copied here
  platform::TextBuffer text;
  std::size_t pieceBytes = 0;  // the pieces' keys and texts with "=" and "&"

  void releaseLarge() {
    releaseLargeList(pieces);
    releaseLargeList(places);
    releaseLargeList(spare);
    values.releaseAbove(kKeptBytes);
    text.releaseAbove(kKeptBytes);
  }
};

// Room for one value's text in `values`: a real's, an integer's (at most
// 20 bytes) or a short string's.
constexpr std::size_t kValueRoom = platform::kRealTextRoom;
static_assert(kValueRoom >= platform::kIntegerTextRoom);
// Strings up to this size are copied next to the numbers' texts, so that
// the sign text, written in the keys' order, reads them from one small
// block rather than from all over the dictionary.
constexpr std::size_t kCopiedString = 16;
static_assert(kCopiedString <= kValueRoom);

// Fills the pieces with the dictionary's entries in its order. A value's
// text is its description: a string as it is (copied to `values` when
// short, otherwise read in place); a number written into `values` (room
// taken once for all, so the texts never move); a flag as "1" or "0"; any
// other value's description made once and kept in `described`.
void collectPieces(const platform::Dictionary& dic, SignScratch& scratch,
                   std::vector<std::string>& described) {
  char* number = scratch.values.room(kValueRoom * dic.size());
  scratch.places.resize(dic.size());
  scratch.pieces.resize(dic.size());
  SignPlace* place = scratch.places.data();
  SignPiece* piece = scratch.pieces.data();
  std::uint32_t index = 0;
  std::size_t pieceBytes = 0;
  for (const auto& [key, value] : dic) {
    std::string_view text;
    switch (value.type()) {
      case platform::Value::Type::String: {
        text = *value.asString();
        if (text.size() <= kCopiedString) {
          char* end = copyPiece(number, text);
          text = std::string_view(number, text.size());
          number = end;
        }
        break;
      }
      case platform::Value::Type::Integer: {
        char* end = platform::writeInteger(number, *value.asInteger());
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
    *place++ = {prefixOf(key), index++,
                static_cast<std::uint16_t>(std::min<std::size_t>(key.size(), 0xffff))};
    *piece++ = {key, text};
    pieceBytes += key.size() + text.size() + 2;
  }
  scratch.pieceBytes = pieceBytes;
}

// Writes a key of up to eight bytes from its place: its prefix holds all of
// it, followed by zeros that the next bytes written cover.
char* copyShortKey(char* at, const SignPlace& place) {
  std::uint64_t bytes = place.prefix;
  if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
  std::memcpy(at, &bytes, 8);
  return at + place.keySize;
}

// "k1=v1&k2=v2...&<key>" in the sorted order, sized once (with room for a
// short key's eight bytes at the end).
std::string_view writeSignText(SignScratch& scratch, std::string_view sharedKey) {
  const std::size_t length = scratch.pieceBytes + sharedKey.size();
  scratch.text.clear();
  char* const start = scratch.text.room(length + 8);
  char* at = start;
  for (const SignPlace& place : scratch.places) {
    const SignPiece& piece = scratch.pieces[place.index];
    at = place.keySize <= 8 ? copyShortKey(at, place) : copyPiece(at, piece.key);
    *at++ = '=';
    at = copyPiece(at, piece.text);
    *at++ = '&';
  }
  copyPiece(at, sharedKey);
  scratch.text.commit(length);
  return scratch.text.view();
}

// AES's block: the padding adds one at most.
constexpr std::size_t kCipherBlock = 16;

// From this many keys the JSON text's room is taken once, at about its
// final size, before it is written, rather than doubled as it grows.
constexpr std::size_t kSizedFrom = 1024;

// About the length of the dictionary's indented JSON text: each member's
// line is `  "key": value,` and a line break; strings are counted at their
// length with quotes (escapes make them longer), other values at a real's
// longest text (nested containers are longer: the buffer then grows).
std::size_t jsonLengthEstimate(const platform::Dictionary& dic) {
  constexpr std::size_t kMemberBytes = 8;
  std::size_t length = 4;
  for (const auto& [key, value] : dic) {
    const std::string* text = value.asString();
    length += key.size() + kMemberBytes + (text ? text->size() + 2 : platform::kRealTextRoom);
  }
  return length;
}

// The dictionary's JSON text, encrypted where it was written in the
// thread's working buffer (kept for the next request up to kKeptBytes);
// nothing when the cipher fails. The bytes stay valid until the thread's
// next call.
class EncryptedJson {
 public:
  EncryptedJson(const platform::Dictionary& dic, std::string_view sharedKey) : json_(buffer()) {
    json_.clear();
    if (dic.size() >= kSizedFrom) json_.reserve(jsonLengthEstimate(dic) + kCipherBlock);
    if (!appendJsonString(json_, dic)) json_.clear();
    const std::size_t length = json_.size();
    auto* bytes = reinterpret_cast<std::uint8_t*>(json_.room(kCipherBlock)) - length;
    if (const auto written = platform::crypto::aes128EcbEncryptInPlace(
            aesKeyBytes(sharedKey), {bytes, length + kCipherBlock}, length)) {
      cipher_ = std::span<const std::uint8_t>(bytes, *written);
    }
  }
  ~EncryptedJson() {
    json_.clear();
    json_.releaseAbove(kKeptBytes);
  }
  EncryptedJson(const EncryptedJson&) = delete;
  EncryptedJson& operator=(const EncryptedJson&) = delete;

  const std::optional<std::span<const std::uint8_t>>& cipher() const { return cipher_; }

 private:
  static platform::TextBuffer& buffer() {
    thread_local platform::TextBuffer json;
    return json;
  }

  platform::TextBuffer& json_;
  std::optional<std::span<const std::uint8_t>> cipher_;
};

}  // namespace

std::optional<std::string> signatureOf(const platform::Dictionary& dic,
                                       std::string_view sharedKey) {
  if (dic.empty()) return std::nullopt;
  thread_local SignScratch scratch;
  std::vector<std::string> described;
  collectPieces(dic, scratch, described);
  sortPlaces(scratch.places, scratch.spare, scratch.pieces);
  std::string signature = md5String(writeSignText(scratch, sharedKey));
  scratch.pieces.clear();  // they point into `dic`
  scratch.releaseLarge();
  return signature;
}

void appendPayload(std::string& out, const platform::Dictionary& dic, std::string_view sharedKey) {
  const EncryptedJson encrypted(dic, sharedKey);
  const auto& cipher = encrypted.cipher();
  if (!cipher) return;
  out.reserve(out.size() + platform::crypto::base64EscapingPlusRoom(cipher->size()));
  platform::crypto::appendBase64EscapingPlus(out, *cipher);
}

std::string bodyOf(const platform::Dictionary& dic, const std::optional<std::string>& signature,
                   std::string_view sharedKey) {
  static constexpr std::string_view kData = "data=";
  static constexpr std::string_view kSign = "&sign=";
  const std::string_view sign = signature ? std::string_view(*signature) : "(null)";
  const EncryptedJson encrypted(dic, sharedKey);
  const auto& cipher = encrypted.cipher();
  // The room the Base64 writer takes, so that the body is allocated once:
  // the text it leaves is shorter, and the signature fits after it.
  std::string body;
  body.reserve(kData.size() +
               (cipher ? platform::crypto::base64EscapingPlusRoom(cipher->size()) : 0) +
               kSign.size() + sign.size());
  body += kData;
  if (cipher) platform::crypto::appendBase64EscapingPlus(body, *cipher);
  body += kSign;
  body += sign;
  return body;
}

}  // namespace sdk::request_codec
