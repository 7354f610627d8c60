// What every fuzz target shares: the input as text or bytes, and a check
// that stops the run with a message when a parser breaks one of its promises
// (libFuzzer saves the input that did it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/value.h"

namespace fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline platform::Bytes asBytes(const std::uint8_t* data, std::size_t size) {
  return platform::Bytes(data, data + size);
}

// Aborts with `what` when `condition` is false.
inline void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
