// The binding screen of the user centre and the guest user centre in the
// screen harness.
#pragma once

namespace test_support {

void registerGuestBindingScreenCases();

}  // namespace test_support
