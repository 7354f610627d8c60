// The harness cases of the change-password and account-deletion screens and
// of the floating button.
#pragma once

namespace test_support {

void registerPasswordScreenCases();

}  // namespace test_support
