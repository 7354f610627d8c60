// The harness case of the web page screen.
#pragma once

namespace test_support {

void registerWebPageScreenCases();

}  // namespace test_support
