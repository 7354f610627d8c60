// The registered user centre in the screen harness.
#pragma once

#include "platform/foundation/value.h"

namespace test_support {

void registerUserCenterScreenCases();

// The "data" of the gateway's reply the registered centre's case shows
// (banner, account, points, seven tiles).
platform::Dictionary userCentreReplyData();

}  // namespace test_support
