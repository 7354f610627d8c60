/*
 * Validates a binary property list without decoding it. checkBinary first confirms the signature,
 * then a Checker reads the 32-byte trailer, bounds every offset-table entry and walks the object
 * graph depth-first from the top object. Each object keeps a Memo, so a shared object is examined
 * once, but its estimated expanded weight is added at every reference to it; that is how a small
 * file that reuses objects is caught before it expands. The steps must run in that order: the
 * trailer fills in the sizes and counts the later steps read, and the offset-table pass guarantees
 * that every object offset lies in the object area before any marker byte is read there. The first
 * problem found ends the walk and is returned as a sentence.
 */
#include "platform/foundation/binary_plist_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace platform::plist {

namespace {

// The first eight bytes of every accepted list; looksBinary compares them byte for byte.
constexpr std::array<std::uint8_t, 8> kSignature{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
// The trailer takes the last 32 bytes: the offset and reference sizes at bytes 6 and 7, then three
// big-endian 8-byte numbers (object count, top object, offset-table offset) at bytes 8, 16 and 24.
constexpr std::size_t kTrailerSize = 32;
// What one decoded object costs beyond its bytes (a value and a library node).
constexpr std::uint64_t kObjectCost = 96;

// Offsets, references and UIDs take as many bytes as their largest value
// needs (the library writes 3-byte offsets past 64 KiB, for example).
bool isNumberSize(std::uint64_t size) {
  return size >= 1 && size <= 8;
}

// Saturating addition: weights stop at UINT64_MAX instead of wrapping round, so a huge sum still
// exceeds the expansion limit.
std::uint64_t addCapped(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::string hexByte(std::uint8_t byte) {
  // "0x%02x" needs five bytes with its terminator, so eight leave room.
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", byte);
  return text;
}

// Walks the object graph of one binary list. Objects live in
// [signature end, offset table); every reachable object must lie there whole.
class Checker {
 public:
  // The expansion limit is computed once from the input's size, so every weight comparison uses
  // the same bound.
  Checker(std::span<const std::uint8_t> data, const BinaryCheckLimits& limits)
      : data_(data), limits_(limits), expansionLimit_(expansionLimit(data.size(), limits)) {}

  std::optional<std::string> run() {
    if (auto error = readTrailer()) return error;
    if (auto error = checkOffsetTable()) return error;
    // One Memo per object, indexed by object number. It must be sized before the walk, and it is
    // never resized during it, so Memo references held across the recursion stay valid.
    objects_.assign(objectCount_, Memo{});
    if (auto error = visit(topObject_, 0)) return error;
    return std::nullopt;
  }

 private:
  // Open marks an object on the current path from the top object, so meeting it again there means
  // a cycle.
  enum class State : std::uint8_t { Unseen, Open, Done };
  struct Memo {
    std::uint64_t weight = 0;  // estimated bytes of the expanded subtree
    std::uint16_t height = 0;  // nesting levels below this object
    State state = State::Unseen;
    bool keyChecked = false;
  };
  // Where an object's contents start and how many units (bytes, UTF-16
  // units, references or entries) it holds.
  struct Extent {
    std::size_t start = 0;
    std::uint64_t count = 0;
  };

  std::uint64_t readNumber(std::size_t at, std::size_t size) const {
    std::uint64_t value = 0;
    // Big-endian: the bytes 0x01 0x02 read as 0x0102 = 258. Callers must already know that at +
    // size lies inside data_.
    for (std::size_t i = 0; i < size; ++i) value = (value << 8) | data_[at + i];
    return value;
  }

  static std::string objectError(std::uint64_t index, const std::string& what) {
    return "object " + std::to_string(index) + ": " + what;
  }

  std::optional<std::string> readTrailer() {
    if (data_.size() < kSignature.size() + kTrailerSize) {
      return std::string("too short to hold a trailer");
    }
    const std::size_t trailer = data_.size() - kTrailerSize;
    offsetSize_ = data_[trailer + 6];
    refSize_ = data_[trailer + 7];
    objectCount_ = readNumber(trailer + 8, 8);
    topObject_ = readNumber(trailer + 16, 8);
    tableOffset_ = readNumber(trailer + 24, 8);
    if (!isNumberSize(offsetSize_)) {
      return "trailer: offset size " + std::to_string(offsetSize_) + " is not between 1 and 8";
    }
    if (!isNumberSize(refSize_)) {
      return "trailer: reference size " + std::to_string(refSize_) + " is not between 1 and 8";
    }
    if (objectCount_ == 0) return std::string("trailer: no objects");
    if (topObject_ >= objectCount_) {
      return "trailer: top object " + std::to_string(topObject_) + " out of range (" +
             std::to_string(objectCount_) + " objects)";
    }
    // The division keeps objectCount_ * offsetSize_ from overflowing. For example, with 100 bytes
    // between the table and the trailer and 2-byte offsets, at most 50 entries fit.
    if (tableOffset_ < kSignature.size() || tableOffset_ > trailer ||
        objectCount_ > (trailer - tableOffset_) / offsetSize_) {
      return "trailer: offset table of " + std::to_string(objectCount_) + " entries at " +
             std::to_string(tableOffset_) + " does not fit before the trailer";
    }
    return std::nullopt;
  }

  std::uint64_t offsetOf(std::uint64_t index) const {
    // Valid only for index < objectCount_, whose entries readTrailer has fitted before the
    // trailer.
    return readNumber(static_cast<std::size_t>(tableOffset_ + index * offsetSize_), offsetSize_);
  }

  std::optional<std::string> checkOffsetTable() const {
    for (std::uint64_t i = 0; i < objectCount_; ++i) {
      const std::uint64_t offset = offsetOf(i);
      // Every entry is checked, reachable or not. Later steps can then read data_[offsetOf(i)]
      // without a bound check, because no offset points into the signature or at or past the
      // table.
      if (offset < kSignature.size() || offset >= tableOffset_) {
        return "offset table: object " + std::to_string(i) + " at " + std::to_string(offset) +
               " lies outside the object area";
      }
    }
    return std::nullopt;
  }

  // True when `units` items of `unitSize` bytes starting at `start` end
  // inside the object area.
  bool fits(std::size_t start, std::uint64_t units, std::uint64_t unitSize) const {
    // Dividing rather than multiplying units * unitSize keeps a huge count from wrapping round to
    // a small product.
    if (start > tableOffset_) return false;
    return units <= (tableOffset_ - start) / unitSize;
  }

  // The count of a variable-length object: the marker's low nibble, or when
  // that is 0xf, the integer object that follows the marker.
  std::optional<std::string> extentOf(std::uint64_t index, std::size_t at, Extent& extent) const {
    const std::uint8_t low = data_[at] & 0x0f;
    // Counts 0 to 14 sit in the marker itself: 0x53 is an ASCII string of three bytes that starts
    // right after the marker.
    if (low != 0x0f) {
      extent = {at + 1, low};
      return std::nullopt;
    }
    // The length must be an integer object with marker 0x10 to 0x13, that is 1, 2, 4 or 8 bytes; a
    // 16-byte integer is refused as a length.
    if (at + 1 >= tableOffset_ || (data_[at + 1] & 0xf0) != 0x10 || (data_[at + 1] & 0x0f) > 3) {
      return objectError(index, "length is not an integer of 1, 2, 4 or 8 bytes");
    }
    const std::size_t size = std::size_t{1} << (data_[at + 1] & 0x0f);
    if (!fits(at + 2, size, 1)) return objectError(index, "length runs past the object area");
    // Example: marker 0x5f followed by 0x11 means a 2-byte length read from at+2 and at+3, and the
    // string's bytes start at at+4.
    extent = {at + 2 + size, readNumber(at + 2, size)};
    return std::nullopt;
  }

  std::optional<std::string> checkRef(std::uint64_t index, std::uint64_t ref) const {
    if (ref >= objectCount_) {
      return objectError(index, "reference to object " + std::to_string(ref) + " out of range (" +
                                    std::to_string(objectCount_) + " objects)");
    }
    return std::nullopt;
  }

  // A dictionary key: an ASCII or UTF-16 string without U+0000. Adds its
  // cost to `weight`.
  std::optional<std::string> checkKey(std::uint64_t owner, std::uint64_t ref,
                                      std::uint64_t& weight) {
    if (auto error = checkRef(owner, ref)) return error;
    const auto at = static_cast<std::size_t>(offsetOf(ref));
    const std::uint8_t kind = data_[at] >> 4;
    if (kind != 0x5 && kind != 0x6) return objectError(owner, "dictionary key is not a string");
    Extent extent;
    if (auto error = extentOf(ref, at, extent)) return error;
    const std::uint64_t unit = kind == 0x6 ? 2 : 1;
    if (!fits(extent.start, extent.count, unit)) {
      return objectError(ref, "string runs past the object area");
    }
    // A key is charged its cost at every occurrence, like a shared value, even though its contents
    // are scanned only once.
    weight = addCapped(weight, kObjectCost + extent.count * unit);
    Memo& memo = objects_[ref];
    // keyChecked makes the U+0000 and ASCII scans run once per string object, however many
    // dictionaries share it.
    if (memo.keyChecked) return std::nullopt;
    for (std::uint64_t i = 0; i < extent.count; ++i) {
      const std::size_t pos = extent.start + static_cast<std::size_t>(i * unit);
      // In a UTF-16 key only a zero pair is U+0000; a single zero byte is just half of another
      // code unit.
      const bool nul = unit == 2 ? (data_[pos] == 0 && data_[pos + 1] == 0) : data_[pos] == 0;
      if (nul) return objectError(ref, "dictionary key contains U+0000");
    }
    if (kind == 0x5) {
      if (auto error = checkAscii(ref, extent)) return error;
    }
    memo.keyChecked = true;
    return std::nullopt;
  }

  std::optional<std::string> tooDeep(std::uint64_t index) const {
    return objectError(index, "nested deeper than " + std::to_string(limits_.maxDepth) + " levels");
  }

  std::optional<std::string> visit(std::uint64_t index, std::size_t depth) {
    // Refusing before recursing is what bounds the checker's own stack to about maxDepth nested
    // visit calls.
    if (depth > limits_.maxDepth) return tooDeep(index);
    Memo& memo = objects_[index];
    if (memo.state == State::Open) return objectError(index, "reference cycle");
    if (memo.state == State::Done) {
      // A finished object is not walked again, but its stored height still counts against the
      // depth where it is met now: height 10 met at depth 505 gives 515, over the default 512.
      return depth + memo.height > limits_.maxDepth ? tooDeep(index) : std::nullopt;
    }
    memo.state = State::Open;
    // Every object starts at kObjectCost; containers then add their children's weights, and blobs
    // add their bytes.
    std::uint64_t weight = kObjectCost;
    std::size_t height = 0;
    if (auto error = visitContents(index, depth, weight, height)) return error;
    if (weight > expansionLimit_) return tooLarge();
    Memo& done = objects_[index];
    done.weight = weight;
    // Heights are stored capped at UINT16_MAX.
    done.height = static_cast<std::uint16_t>(std::min<std::size_t>(height, UINT16_MAX));
    done.state = State::Done;
    return std::nullopt;
  }

  // Checks the object's marker and size and visits its children, adding
  // their cost to `weight` and their depth to `height`.
  std::optional<std::string> visitContents(std::uint64_t index, std::size_t depth,
                                           std::uint64_t& weight, std::size_t& height) {
    const auto at = static_cast<std::size_t>(offsetOf(index));
    const std::uint8_t marker = data_[at];
    const std::uint8_t low = marker & 0x0f;
    const auto fixed = [&](std::uint64_t size) -> std::optional<std::string> {
      if (!fits(at + 1, size, 1)) return objectError(index, "runs past the object area");
      return std::nullopt;
    };
    // The high nibble of the marker selects the type, and the low nibble carries a size or a
    // count. Markers not listed here fall through to the error below.
    switch (marker >> 4) {
      case 0x0:  // false, true
        if (marker == 0x08 || marker == 0x09) return std::nullopt;
        break;
      case 0x1:  // integer of 1, 2, 4, 8 or 16 bytes
        // A low nibble of 0 to 4 gives 1, 2, 4, 8 or 16 bytes after the marker.
        if (low <= 4) return fixed(std::uint64_t{1} << low);
        break;
      case 0x2:  // real of 4 or 8 bytes
        if (low == 2 || low == 3) return fixed(std::uint64_t{1} << low);
        break;
      case 0x3:  // date
        if (marker == 0x33) return fixed(8);
        break;
      case 0x8:  // UID of 1 to 8 bytes
        // Low nibble n means n+1 bytes, so 0x80 to 0x87 pass and 0x88 to 0x8f (9 to 16 bytes) are
        // refused.
        if (isNumberSize(low + 1u)) return fixed(low + 1u);
        break;
      case 0x4:  // data
      case 0x5:  // ASCII string
      case 0x6:  // UTF-16 string
        return visitBlob(index, at, weight);
      case 0xa:  // array
        return visitArray(index, at, depth, weight, height);
      case 0xd:  // dictionary
        return visitDictionary(index, at, depth, weight, height);
      default:
        break;
    }
    return objectError(index, "marker " + hexByte(marker) + " is not supported");
  }

  std::optional<std::string> visitBlob(std::uint64_t index, std::size_t at,
                                       std::uint64_t& weight) const {
    Extent extent;
    if (auto error = extentOf(index, at, extent)) return error;
    // A UTF-16 count is in 2-byte code units, so a count of 5 covers 10 bytes; data and ASCII
    // counts are in bytes.
    const std::uint64_t unit = (data_[at] >> 4) == 0x6 ? 2 : 1;
    if (!fits(extent.start, extent.count, unit)) {
      return objectError(index, "contents run past the object area");
    }
    // Blob bytes are weighed so that a large shared string costs its full size at each reference.
    weight = addCapped(weight, extent.count * unit);
    if ((data_[at] >> 4) == 0x5) return checkAscii(index, extent);
    return std::nullopt;
  }

  // An ASCII string holds only bytes below 0x80. Any other byte has no
  // meaning the list states, and read as it is it would not be text at all.
  std::optional<std::string> checkAscii(std::uint64_t index, const Extent& extent) const {
    for (std::uint64_t i = 0; i < extent.count; ++i) {
      const std::uint8_t byte = data_[extent.start + static_cast<std::size_t>(i)];
      if (byte >= 0x80) return objectError(index, "ASCII string holds byte " + hexByte(byte));
    }
    return std::nullopt;
  }

  std::optional<std::string> visitChild(std::uint64_t index, std::uint64_t ref, std::size_t depth,
                                        std::uint64_t& weight, std::size_t& height) {
    if (auto error = checkRef(index, ref)) return error;
    if (auto error = visit(ref, depth + 1)) return error;
    const Memo& child = objects_[ref];
    // The child's full weight is added at each reference, even when the child was already Done. An
    // array pointing 1000 times at one 1 KiB string weighs about 96 + 1000 × (96 + 1024) bytes.
    weight = addCapped(weight, child.weight);
    // A container's height is one more than that of its deepest child.
    height = std::max<std::size_t>(height, std::size_t{child.height} + 1);
    // Checking after each child stops a huge container as soon as its sum crosses the limit,
    // rather than after all its children.
    if (weight > expansionLimit_) return tooLarge();
    return std::nullopt;
  }

  std::optional<std::string> visitArray(std::uint64_t index, std::size_t at, std::size_t depth,
                                        std::uint64_t& weight, std::size_t& height) {
    Extent extent;
    if (auto error = extentOf(index, at, extent)) return error;
    if (!fits(extent.start, extent.count, refSize_)) {
      return objectError(index,
                         std::to_string(extent.count) + " references run past the object area");
    }
    for (std::uint64_t i = 0; i < extent.count; ++i) {
      // The offset cannot overflow, because fits has already proved that all count × refSize bytes
      // lie inside the object area.
      const std::uint64_t ref = readNumber(extent.start + i * refSize_, refSize_);
      if (auto error = visitChild(index, ref, depth, weight, height)) return error;
    }
    return std::nullopt;
  }

  std::optional<std::string> visitDictionary(std::uint64_t index, std::size_t at, std::size_t depth,
                                             std::uint64_t& weight, std::size_t& height) {
    Extent extent;
    if (auto error = extentOf(index, at, extent)) return error;
    // All count key references come first, then count value references. The UINT64_MAX / 2 test
    // keeps count * 2 from wrapping before fits sees it.
    if (extent.count > UINT64_MAX / 2 || !fits(extent.start, extent.count * 2, refSize_)) {
      return objectError(index, std::to_string(extent.count) + " entries run past the object area");
    }
    const std::size_t values = extent.start + static_cast<std::size_t>(extent.count * refSize_);
    for (std::uint64_t i = 0; i < extent.count; ++i) {
      const std::uint64_t key = readNumber(extent.start + i * refSize_, refSize_);
      // Keys are checked but not visited, so they add no height and take no part in cycle
      // detection.
      if (auto error = checkKey(index, key, weight)) return error;
      const std::uint64_t value = readNumber(values + i * refSize_, refSize_);
      if (auto error = visitChild(index, value, depth, weight, height)) return error;
    }
    return std::nullopt;
  }

  static std::uint64_t expansionLimit(std::size_t size, const BinaryCheckLimits& limits) {
    // A factor of zero is treated as 1 for the overflow test, which avoids dividing by zero; the
    // product saturates at UINT64_MAX.
    const std::uint64_t scaled =
        size > UINT64_MAX / std::max<std::uint64_t>(limits.expansionFactor, 1)
            ? UINT64_MAX
            : size * limits.expansionFactor;
    // With the defaults: a 1 MiB input may expand to 64 MiB; a 10 KiB input gets 640 KiB, raised
    // to the 4 MiB floor; an 8 MiB input gets 512 MiB, cut to 256 MiB.
    return std::min(limits.maxExpandedBytes, std::max(limits.expansionFloor, scaled));
  }

  std::string tooLarge() const {
    return "the expanded tree would exceed " + std::to_string(expansionLimit_) + " bytes";
  }

  std::span<const std::uint8_t> data_;
  BinaryCheckLimits limits_;
  std::uint64_t expansionLimit_;
  std::uint64_t offsetSize_ = 0;
  std::uint64_t refSize_ = 0;
  std::uint64_t objectCount_ = 0;
  std::uint64_t topObject_ = 0;
  std::uint64_t tableOffset_ = 0;
  std::vector<Memo> objects_;
};

}  // namespace

bool looksBinary(std::span<const std::uint8_t> data) {
  // Shorter input is refused without reading past its end.
  return data.size() >= kSignature.size() &&
         std::equal(kSignature.begin(), kSignature.end(), data.begin());
}

std::optional<std::string> checkBinary(std::span<const std::uint8_t> data,
                                       const BinaryCheckLimits& limits) {
  if (!looksBinary(data)) return std::string("no \"bplist00\" signature");
  return Checker(data, limits).run();
}

}  // namespace platform::plist
