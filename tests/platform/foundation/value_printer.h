// Lets GoogleTest print values in failure messages.
#pragma once

#include <ostream>

#include "platform/foundation/value.h"

namespace platform {

inline void PrintTo(const Value& value, std::ostream* os) {
  *os << value.description();
}

}  // namespace platform
