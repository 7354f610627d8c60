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
// encrypted where it lies, the sign text's pieces and text, its lists and
// the reals' answers) for its next request while the buffer is at most
// this large: a request of up to about 400 KB of JSON then allocates only
// its body. A larger buffer is let go after its request (at most eight
// such buffers, 4 MB, stay with a thread, and only after requests that
// large), so that a thread does not hold on to an unusually large
// request's memory; such a request takes each buffer once at about its
// final size.
constexpr std::size_t kKeptBytes = 512 * 1024;

// Lets a list go when it holds more than kKeptBytes.
template <typename T>
void releaseLargeList(std::vector<T>& list) {
  if (list.capacity() * sizeof(T) > kKeptBytes) std::vector<T>().swap(list);
}

// Where a piece goes in the sort: its key's first eight bytes as one
// big-endian number, zeros past the key's end (they decide most
// comparisons without reading the key), the piece's index and its key's
// size (2^32 - 1 standing for any larger one). Small, so that sorting moves
// little. The radix sort puts a rank of the key's first sixteen bytes, of
// the same order, in the prefix's place.
struct SignPlace {
  std::uint64_t prefix = 0;
  std::uint32_t index = 0;
  std::uint32_t keySize = 0;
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

// A key's first sixteen bytes, as two big-endian numbers (zeros past the
// key's end): the place's prefix and the key's tail. The bits in which a
// set of keys' heads differ are gathered while they are read.
using KeyTails = std::vector<std::uint64_t>;

struct HeadBits {
  std::uint64_t prefixAny = 0;
  std::uint64_t prefixAll = ~std::uint64_t{0};
  std::uint64_t tailAny = 0;
  std::uint64_t tailAll = ~std::uint64_t{0};
  std::uint64_t lastPrefix = 0;
  bool ascending = true;  // the prefixes came in order (ties aside)

  void add(std::uint64_t prefix, std::uint64_t tail) {
    prefixAny |= prefix;
    prefixAll &= prefix;
    tailAny |= tail;
    tailAll &= tail;
    ascending &= prefix >= lastPrefix;
    lastPrefix = prefix;
  }
  std::uint64_t prefixDiffering() const { return prefixAny ^ prefixAll; }
  std::uint64_t tailDiffering() const { return tailAny ^ tailAll; }
};

// The radix sort's digits: each pass orders by `bits` bits of the rank,
// the least significant first, so a table of counts has at most
// 2^kMaxDigitBits entries (small enough to stay in the first-level cache
// with the places streaming through).
constexpr unsigned kMaxDigitBits = 11;
constexpr std::size_t kMaxPasses = (64 + kMaxDigitBits - 1) / kMaxDigitBits;
using DigitCounts =
    std::array<std::array<std::uint32_t, std::size_t{1} << kMaxDigitBits>, kMaxPasses>;

// How a rank is made of a head's differing bytes, the least significant
// first: for each, the word it is in (0 the prefix, 1 the tail), its shift
// there and where its differing bits go in the rank.
struct RankLayout {
  std::size_t bytes = 0;
  std::array<unsigned, 16> words{};
  std::array<unsigned, 16> shifts{};
  std::array<unsigned, 16> rankShifts{};
  unsigned bits = 0;
};

// Replaces each place's prefix with its rank, the bits in which the heads
// differ put side by side, and counts the rank's digits of every pass in
// the same read. `Bytes` is the number of differing bytes (so that the loop
// over them unrolls), or 0 for any number; `WithTails` whether any of them
// lie in the tails. The layout is a copy, so that its values stay in
// registers while the counts are written.
template <std::size_t Bytes, bool WithTails>
void rankAndCount(std::vector<SignPlace>& places, const KeyTails& tails, const HeadBits& heads,
                  const RankLayout layout, std::size_t passes, unsigned digitBits,
                  DigitCounts& counts) {
  const std::uint64_t digitMask = (std::uint64_t{1} << digitBits) - 1;
  const std::uint64_t prefixDiffering = heads.prefixDiffering();
  const std::uint64_t tailDiffering = heads.tailDiffering();
  const std::size_t bytes = Bytes == 0 ? layout.bytes : Bytes;
  for (SignPlace& place : places) {
    const std::uint64_t prefix = place.prefix & prefixDiffering;
    const std::uint64_t tail = WithTails ? tails[place.index] & tailDiffering : 0;
    std::uint64_t rank = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      const std::uint64_t word = layout.words[i] != 0 ? tail : prefix;
      rank |= ((word >> layout.shifts[i]) & 0xff) << layout.rankShifts[i];
    }
    place.prefix = rank;
    ++counts[0][rank & digitMask];
    for (std::size_t pass = 1; pass < passes; ++pass) {
      ++counts[pass][(rank >> (pass * digitBits)) & digitMask];
    }
  }
}

template <bool WithTails>
void rankAndCount(std::vector<SignPlace>& places, const KeyTails& tails, const HeadBits& heads,
                  const RankLayout& layout, std::size_t passes, unsigned digitBits,
                  DigitCounts& counts) {
  switch (layout.bytes) {
    case 1:
      return rankAndCount<1, WithTails>(places, tails, heads, layout, passes, digitBits, counts);
    case 2:
      return rankAndCount<2, WithTails>(places, tails, heads, layout, passes, digitBits, counts);
    case 3:
      return rankAndCount<3, WithTails>(places, tails, heads, layout, passes, digitBits, counts);
    case 4:
      return rankAndCount<4, WithTails>(places, tails, heads, layout, passes, digitBits, counts);
    case 5:
      return rankAndCount<5, WithTails>(places, tails, heads, layout, passes, digitBits, counts);
    case 6:
      return rankAndCount<6, WithTails>(places, tails, heads, layout, passes, digitBits, counts);
    default:
      return rankAndCount<0, WithTails>(places, tails, heads, layout, passes, digitBits, counts);
  }
}

// Where each differing byte's bits go in the rank, the tail's bytes the
// least significant. Only as many bytes as make 64 bits of rank: those
// after them (in the key) are left to the comparison of equal ranks.
RankLayout rankLayout(const HeadBits& heads) {
  RankLayout layout;
  const std::uint64_t differing[2] = {heads.prefixDiffering(), heads.tailDiffering()};
  std::array<unsigned, 16> widths{};
  std::size_t count = 0;
  for (unsigned word = 0; word < 2; ++word) {  // the key's order: prefix, then tail
    for (int shift = 56; shift >= 0; shift -= 8) {
      const unsigned bits = (differing[word] >> shift) & 0xff;
      if (bits == 0) continue;
      layout.words[count] = word;
      layout.shifts[count] = static_cast<unsigned>(shift);
      widths[count] = static_cast<unsigned>(std::bit_width(bits));
      ++count;
    }
  }
  // Keep the key's first bytes that fit in 64 bits, then number them from
  // the least significant.
  std::size_t kept = 0;
  unsigned total = 0;
  while (kept < count && total + widths[kept] <= 64) total += widths[kept++];
  layout.bytes = kept;
  std::reverse(layout.words.begin(), layout.words.begin() + kept);
  std::reverse(layout.shifts.begin(), layout.shifts.begin() + kept);
  std::reverse(widths.begin(), widths.begin() + kept);
  for (std::size_t i = 0; i < kept; ++i) {
    layout.rankShifts[i] = layout.bits;
    layout.bits += widths[i];
  }
  return layout;
}

// Sorts the places by their keys' first sixteen bytes with a radix sort,
// linear in the number of keys. Only the bits in which those bytes differ
// count (a handful for keys after a stem, as most are): every byte holds
// the bits all keys share, so its differing bits alone order it. Put side
// by side, those bits make each place's rank (up to 64 of them), which then
// stands in its prefix: equal ranks are equal heads, or heads equal in the
// bytes the rank holds. The sort takes one pass per eleven bits of rank at
// most.
void radixSortByHead(std::vector<SignPlace>& places, std::vector<SignPlace>& spare,
                     const KeyTails& tails, const HeadBits& heads) {
  const RankLayout layout = rankLayout(heads);
  if (layout.bits == 0) return;
  const std::size_t passes = (layout.bits + kMaxDigitBits - 1) / kMaxDigitBits;
  const auto digitBits = static_cast<unsigned>((layout.bits + passes - 1) / passes);
  const std::size_t digits = std::size_t{1} << digitBits;
  DigitCounts counts;
  for (std::size_t pass = 0; pass < passes; ++pass) std::fill_n(counts[pass].begin(), digits, 0);
  if (heads.tailDiffering() != 0) {
    rankAndCount<true>(places, tails, heads, layout, passes, digitBits, counts);
  } else {
    rankAndCount<false>(places, tails, heads, layout, passes, digitBits, counts);
  }
  // One stable counting pass per digit.
  const std::size_t n = places.size();
  spare.resize(n);
  SignPlace* from = places.data();
  SignPlace* to = spare.data();
  const std::uint64_t digitMask = digits - 1;
  for (std::size_t pass = 0; pass < passes; ++pass) {
    auto& starts = counts[pass];
    std::uint32_t total = 0;
    for (std::size_t digit = 0; digit < digits; ++digit) {
      total += std::exchange(starts[digit], total);
    }
    const unsigned shift = static_cast<unsigned>(pass) * digitBits;
    for (std::size_t i = 0; i < n; ++i) {
      to[starts[(from[i].prefix >> shift) & digitMask]++] = from[i];
    }
    std::swap(from, to);
  }
  if (from != places.data()) places.swap(spare);
}

// From this many keys a radix sort beats a comparison sort.
constexpr std::size_t kRadixSortFrom = 64;

// Puts the places in the order of their keys' bytes (as unsigned values).
// Keys longer than sixteen bytes that share their first sixteen are
// compared as a whole, read from the dictionary.
void sortPlaces(std::vector<SignPlace>& places, std::vector<SignPlace>& spare,
                const KeyTails& tails, const HeadBits& heads, const platform::Dictionary& dic) {
  const auto byPrefix = [](const SignPlace& a, const SignPlace& b) { return a.prefix < b.prefix; };
  if (!heads.ascending) {
    if (places.size() >= kRadixSortFrom) {
      radixSortByHead(places, spare, tails, heads);
    } else {
      std::sort(places.begin(), places.end(), byPrefix);
    }
  }
  // Keys that share their prefixes (or ranks) are next to each other now:
  // each such run is ordered by the tails, then by size or, for keys of
  // more than sixteen bytes, by the whole keys. Most often there is none,
  // which one pass without branches tells.
  bool shared = false;
  for (std::size_t i = 1; i < places.size(); ++i) {
    shared |= places[i].prefix == places[i - 1].prefix;
  }
  if (!shared) return;
  constexpr std::uint32_t kKnownBytes = 16;
  const auto byKey = [&tails, &dic](const SignPlace& a, const SignPlace& b) {
    if (tails[a.index] != tails[b.index]) return tails[a.index] < tails[b.index];
    if (a.keySize <= kKnownBytes && b.keySize <= kKnownBytes) return a.keySize < b.keySize;
    return std::string_view((dic.begin() + a.index)->first) <
           std::string_view((dic.begin() + b.index)->first);
  };
  for (auto run = places.begin(); run != places.end();) {
    auto end = run + 1;
    while (end != places.end() && end->prefix == run->prefix) ++end;
    if (end - run > 1) std::sort(run, end, byKey);
    run = end;
  }
}

// Copies a piece without a call for each short one (most keys, values and
// whole pieces of a sign text are a few bytes long): two fixed-size copies
// that may overlap.
char* copyPiece(char* at, std::string_view piece) {
  const char* from = piece.data();
  const std::size_t n = piece.size();
  if (n > 16 && n <= 32) {
    std::memcpy(at, from, 16);
    std::memcpy(at + n - 16, from + n - 16, 16);
  } else if (n >= 8 && n <= 16) {
    std::memcpy(at, from, 8);
    std::memcpy(at + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(at, from, 4);
    std::memcpy(at + n - 4, from + n - 4, 4);
  } else if (n > 32) {
    std::memcpy(at, from, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) at[i] = from[i];
  }
  return at + n;
}

// A sign text's working lists and buffers, kept per thread between
// signatures.
struct SignScratch {
  std::vector<SignPlace> places;
  std::vector<SignPlace> spare;
  KeyTails tails;
  HeadBits heads;
  // "key=text&" of every entry, in the dictionary's order, and where each
  // starts (the last start is the end): the sign text, written in the keys'
  // order, then reads these few bytes per key from one block rather than
  // from all over the dictionary.
  platform::TextBuffer pieces;
  std::vector<std::size_t> starts;
  platform::TextBuffer text;

  void releaseLarge() {
    releaseLargeList(places);
    releaseLargeList(spare);
    releaseLargeList(tails);
    releaseLargeList(starts);
    pieces.releaseAbove(kKeptBytes);
    text.releaseAbove(kKeptBytes);
  }
};

// Room for a number's text: a real's or an integer's (at most 20 bytes).
constexpr std::size_t kNumberRoom = platform::kRealTextRoom;
static_assert(kNumberRoom >= platform::kIntegerTextRoom);

// From this many keys the working buffers' room is taken once, at about
// their final size, before they are written, rather than doubled as they
// grow.
constexpr std::size_t kSizedFrom = 1024;

// The reals' short decimals found for a request's sign text, handed on to
// its JSON text (kept for the thread's next request while they take at most
// kKeptBytes).
platform::ShortDecimalRun& realsRun() {
  thread_local platform::ShortDecimalRun run;
  return run;
}

// The room a dictionary's JSON text is given, found while its sign text's
// pieces are written (so that making its body, next on the same thread,
// takes no pass over the dictionary for it): each member's line is the
// piece's key and text and `  "": ,` and a line break, six bytes more, and
// a text in JSON takes a few bytes more than its description (a string's
// quotes, "true" for "1", a whole real's ".0"). Nested containers and
// escapes can take more: the buffer then grows.
struct JsonLengthHint {
  const platform::Dictionary* dic = nullptr;
  std::size_t keys = 0;
  std::size_t length = 0;
};

JsonLengthHint& jsonLengthHint() {
  thread_local JsonLengthHint hint;
  return hint;
}

constexpr std::size_t jsonLengthFromPieces(std::size_t piecesLength, std::size_t keys) {
  constexpr std::size_t kMoreBytesPerMember = 6 + 4;
  return 4 + piecesLength + kMoreBytesPerMember * keys;
}

// At least the length of the pieces' texts but for values of other types
// than strings and numbers (their descriptions may be longer: the buffer
// then grows), and the numbers of reals and integers.
struct PiecesBound {
  std::size_t length = 0;
  std::size_t reals = 0;
  std::size_t integers = 0;
};

using Entries = std::span<const platform::Dictionary::Entry>;

PiecesBound piecesBound(Entries entries) {
  PiecesBound bound;
  for (const auto& [key, value] : entries) {
    const std::string* text = value.asString();
    bound.length += key.size() + 2 + (text ? text->size() : kNumberRoom);
    bound.reals += value.isReal() ? 1 : 0;
    bound.integers += value.isInteger() ? 1 : 0;
  }
  return bound;
}

// Stores a word's bytes, the most significant first.
void storeBigEndian(char* at, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  std::memcpy(at, &word, 8);
}

// Room past a piece's end for the whole words a short key is written with.
constexpr std::size_t kKeySlack = 16;

// Where the pieces are written: the buffer's ends kept in locals while the
// dictionary is read (bytes written through a char pointer would otherwise
// make the buffer's fields be read again for every piece), committed at
// the end. For a dictionary of kSizedFrom keys or more, the first time the
// room runs short (a buffer kept from smaller requests, or none) the room
// for the pieces of every entry not yet written is taken at once, from a
// bound, with that of the reals' and integers' answers: the buffers are
// then not doubled as they grow, and a kept buffer that is large enough
// costs no pass over the dictionary.
class PieceCursor {
 public:
  PieceCursor(platform::TextBuffer& buffer, Entries entries, platform::ShortDecimalRun& numbers)
      : buffer_(buffer),
        entries_(entries),
        numbers_(numbers),
        sizeAtOnce_(entries.size() >= kSizedFrom) {
    refresh();
  }

  // At least `bytes` bytes of room at the cursor, before the piece of the
  // entry at `index` is written.
  char* room(std::size_t bytes, std::size_t index) {
    if (static_cast<std::size_t>(limit_ - at_) < bytes) grow(bytes, index);
    return at_;
  }
  void moveTo(char* at) { at_ = at; }
  std::size_t offset() const { return static_cast<std::size_t>(at_ - base_); }
  void commit() { buffer_.commitTo(at_); }

 private:
  void grow(std::size_t bytes, std::size_t index) {
    buffer_.commitTo(at_);
    if (std::exchange(sizeAtOnce_, false)) {
      const PiecesBound bound = piecesBound(entries_.subspan(index));
      buffer_.reserve(buffer_.size() + std::max(bound.length + kKeySlack, bytes));
      numbers_.reserve(numbers_.size() + bound.reals, numbers_.integerCount() + bound.integers);
    }
    buffer_.room(bytes);
    refresh();
  }
  void refresh() {
    at_ = buffer_.room(0);
    base_ = at_ - buffer_.size();
    limit_ = base_ + buffer_.capacity();
  }

  platform::TextBuffer& buffer_;
  Entries entries_;
  platform::ShortDecimalRun& numbers_;
  bool sizeAtOnce_;
  char* base_ = nullptr;
  char* at_ = nullptr;
  char* limit_ = nullptr;
};

// Writes one entry's piece "key=text&" into the pieces. A key of up to
// sixteen bytes is written from its first sixteen as read for the sort
// (`head` and `tail`), two stores that may reach kKeySlack bytes past its
// end. A value's text is its description: a string as it is, a number's
// shortest text, a flag as "1" or "0", any other value's description.
void writePiece(PieceCursor& pieces, std::size_t index, std::string_view key, std::uint64_t head,
                std::uint64_t tail, const platform::Value& value,
                platform::ShortDecimalRun& numbers) {
  using Type = platform::Value::Type;
  std::string described;
  std::string_view text;
  const Type type = value.type();
  if (type == Type::String) {
    text = *value.asString();
  } else if (type != Type::Integer && type != Type::Real && type != Type::Bool) {
    described = value.description();
    text = described;
  }
  char* at = pieces.room(key.size() + std::max(text.size(), kNumberRoom) + 2 + kKeySlack, index);
  if (key.size() <= 16) {
    storeBigEndian(at, head);
    storeBigEndian(at + 8, tail);
    at += key.size();
  } else {
    at = copyPiece(at, key);
  }
  *at++ = '=';
  switch (type) {
    case Type::Integer:
      at = numbers.writeInteger(at, *value.asInteger());
      break;
    case Type::Real:
      at = platform::writeShortestReal(at, *value.asReal());
      break;
    case Type::Bool:
      *at++ = *value.asBool() ? '1' : '0';
      break;
    default:
      at = copyPiece(at, text);
      break;
  }
  *at++ = '&';
  pieces.moveTo(at);
}

// Writes every entry's piece in the dictionary's order, and its place and
// its key's tail for the sort, gathering the bits in which the keys' heads
// differ.
void collectPieces(const platform::Dictionary& dic, SignScratch& scratch) {
  const std::size_t n = dic.size();
  scratch.places.resize(n);
  scratch.tails.resize(n);
  scratch.starts.resize(n + 1);
  scratch.pieces.clear();
  SignPlace* place = scratch.places.data();
  std::uint64_t* tail = scratch.tails.data();
  std::size_t* start = scratch.starts.data();
  std::uint32_t index = 0;
  HeadBits heads;
  platform::ShortDecimalRun& numbers = realsRun();
  PieceCursor pieces(scratch.pieces, Entries(std::to_address(dic.begin()), n), numbers);
  for (const auto& [key, value] : dic) {
    const std::uint64_t head = prefixOf(key);
    const std::uint64_t rest = key.size() > 8 ? prefixOf(std::string_view(key).substr(8)) : 0;
    *start++ = pieces.offset();
    writePiece(pieces, index, key, head, rest, value, numbers);
    *place++ = {head, index++,
                static_cast<std::uint32_t>(std::min<std::size_t>(key.size(), 0xffffffff))};
    *tail++ = rest;
    heads.add(head, rest);
  }
  *start = pieces.offset();
  pieces.commit();
  scratch.heads = heads;
  jsonLengthHint() = {&dic, n,
                      n >= kSizedFrom ? jsonLengthFromPieces(scratch.pieces.size(), n) : 0};
}

// "k1=v1&k2=v2...&<key>" in the sorted order, sized once.
std::string_view writeSignText(SignScratch& scratch, std::string_view sharedKey) {
  const std::size_t length = scratch.pieces.size() + sharedKey.size();
  scratch.text.clear();
  char* const start = scratch.text.room(length);
  char* at = start;
  const char* pieces = scratch.pieces.data();
  const std::size_t* starts = scratch.starts.data();
  for (const SignPlace& place : scratch.places) {
    const std::size_t from = starts[place.index];
    at = copyPiece(at, std::string_view(pieces + from, starts[place.index + 1] - from));
  }
  copyPiece(at, sharedKey);
  scratch.text.commit(length);
  return scratch.text.view();
}

// AES's block: the padding adds one at most.
constexpr std::size_t kCipherBlock = 16;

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

// About the length of the dictionary's JSON text: as found with its sign
// text when that was the last one written on this thread, else estimated.
std::size_t jsonLength(const platform::Dictionary& dic) {
  const JsonLengthHint& hint = jsonLengthHint();
  if (hint.dic == &dic && hint.keys == dic.size()) return hint.length;
  return jsonLengthEstimate(dic);
}

// The dictionary's JSON text, encrypted where it was written in the
// thread's working buffer (kept for the next request up to kKeptBytes);
// nothing when the cipher fails. The bytes stay valid until the thread's
// next call.
class EncryptedJson {
 public:
  EncryptedJson(const platform::Dictionary& dic, std::string_view sharedKey) : json_(buffer()) {
    json_.clear();
    if (dic.size() >= kSizedFrom) json_.reserve(jsonLength(dic) + kCipherBlock);
    {
      const platform::ShortDecimalRun::Scope replaying(realsRun(),
                                                       platform::ShortDecimalRun::Mode::Replay);
      if (!appendJsonString(json_, dic)) json_.clear();
    }
    realsRun().releaseAbove(kKeptBytes);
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
  {
    realsRun().releaseAbove(kKeptBytes);  // a request's whose body was not made
    const platform::ShortDecimalRun::Scope recording(realsRun(),
                                                     platform::ShortDecimalRun::Mode::Record);
    collectPieces(dic, scratch);
  }
  sortPlaces(scratch.places, scratch.spare, scratch.tails, scratch.heads, dic);
  std::string signature = md5String(writeSignText(scratch, sharedKey));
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
