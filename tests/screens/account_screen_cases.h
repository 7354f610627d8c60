// The harness cases of the account screens.
#pragma once

namespace test_support {

void registerAccountScreenCases();

}  // namespace test_support
