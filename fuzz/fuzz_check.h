// What every fuzz target shares: the input as text or bytes, and a check
// that stops the run with a message when a parser breaks one of its promises
// (libFuzzer saves the input that did it).
#pragma once

#include <cmath>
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

// Value equality in which a NaN equals a NaN (operator== follows IEEE: a
// NaN equals nothing, itself included).
inline bool sameValue(const platform::Value& a, const platform::Value& b) {
  if (a.type() != b.type()) return false;
  if (const double* x = a.asReal()) {
    const double* y = b.asReal();
    return (std::isnan(*x) && std::isnan(*y)) || *x == *y;
  }
  if (const platform::Array* x = a.asArray()) {
    const platform::Array* y = b.asArray();
    if (x->size() != y->size()) return false;
    for (std::size_t i = 0; i < x->size(); ++i) {
      if (!sameValue((*x)[i], (*y)[i])) return false;
    }
    return true;
  }
  if (const platform::Dictionary* x = a.asDictionary()) {
    const platform::Dictionary* y = b.asDictionary();
    if (x->size() != y->size()) return false;
    for (const auto& [key, value] : *x) {
      const platform::Value* other = y->get(key);
      if (!other || !sameValue(value, *other)) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace fuzz
