// The product code every test initialises the SDK with.
#pragma once

namespace test_support {

inline constexpr const char* kProductCode = "20240101000000000000000000000042";

}  // namespace test_support
