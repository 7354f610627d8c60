// The web page screen's registration: its interface
// "UserCenterMoreViewController" (built in code) with the screen registry and
// its maker with SdkScreens (type, the address as `moreInfo`, the event
// block).
#pragma once

namespace sdk {

void registerUserCenterMoreScreen();

}  // namespace sdk
