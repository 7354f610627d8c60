// The registered user centre in the screen harness.
#pragma once

namespace test_support {

void registerUserCenterScreenCases();

}  // namespace test_support
