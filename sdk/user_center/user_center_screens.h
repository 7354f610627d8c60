// The user-centre screens' registration: one call per screen, which registers its
// interface and its maker under its name (screen_names.h); the wiring calls
// this once before the SDK starts.
#pragma once

namespace sdk {

void registerUserCenterScreens();

}  // namespace sdk
