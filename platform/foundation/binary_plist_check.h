// A structural check of a binary property list ("bplist00"), run before the
// bytes reach the property-list library, which trusts them too far: a UTF-16
// dictionary key holding U+0000 aborts the process inside it, and shared or
// cyclic object references, huge counts or offsets past the end are only
// partly guarded there.
//
// The check walks the object graph from the top object without building
// anything: the trailer, every offset-table entry, each reachable object's
// marker, size and references, dictionary keys (strings without U+0000),
// ASCII strings (bytes below 0x80 only: the list is refused rather than a
// string read as something it does not say), the
// nesting depth and the size the tree would have once shared objects are
// expanded. Its own recursion is bounded by the depth limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform::plist {

struct BinaryCheckLimits {
  // Containers nested deeper than this are refused.
  std::size_t maxDepth = 512;
  // An estimate of the memory the expanded tree would take (a fixed cost per
  // object plus its bytes) may reach expansionFactor times the input's size,
  // or expansionFloor for small inputs, and never maxExpandedBytes. Beyond it
  // the list is refused, so that a small file whose objects share one another
  // cannot expand into millions of values.
  std::uint64_t expansionFloor = 4ull << 20;
  std::uint64_t expansionFactor = 64;
  std::uint64_t maxExpandedBytes = 256ull << 20;
};

// True when `data` starts with the binary property-list signature.
bool looksBinary(std::span<const std::uint8_t> data);

// Empty when `data` is a binary property list the library may safely read;
// otherwise a sentence saying what is wrong ("object 3: dictionary key
// contains U+0000").
std::optional<std::string> checkBinary(std::span<const std::uint8_t> data,
                                       const BinaryCheckLimits& limits = {});

}  // namespace platform::plist
