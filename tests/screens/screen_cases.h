// Registers the harness case of every screen (each folder's cases).
#pragma once

namespace test_support {

void registerAllScreenCases();

}  // namespace test_support
