// The one place the SDK is wired at load: wireSdk installs the hand-overs
// (hand_overs.h) and creates the manager, which observes the application's
// life cycle from then on. registerSdkLoad has the application's entry point
// run wireSdk as the load hook "PelnorManager", on the main thread before the
// launch; the host calls it before platform::ApplicationMain. There are no
// registrations made by static objects: a static library's unused object
// files, and the objects in them, are dropped by the linker.
#pragma once

#include "sdk/core/hand_overs/hand_overs.h"

namespace sdk {

// Installs `set` (null members: the core's own implementations) and creates
// the manager. Main thread.
void wireSdk(HandOverSet set = {});

// Registers wireSdk(set) as the load hook "PelnorManager".
void registerSdkLoad(HandOverSet set = {});

}  // namespace sdk
