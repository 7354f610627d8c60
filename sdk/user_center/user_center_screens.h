// The user-centre screens' registration: each screen's interface with the
// screen registry and its maker with SdkScreens, in one call made by the
// wiring before the SDK starts.
#pragma once

namespace sdk {

void registerUserCenterScreens();

}  // namespace sdk
