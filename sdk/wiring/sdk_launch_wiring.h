// The one place that puts the SDK together: the hand-overs of every layer
// above the core (the coordinator, the overlay window, alerts, later the
// purchase flow and the screens' own pieces) and the registration of each
// screen folder. VirnelLoginKit::prepareForLaunch() runs it; the game calls
// that before platform::ApplicationMain.
#pragma once

#include "sdk/core/hand_overs/hand_overs.h"

namespace sdk {

// Every implementation the SDK's layers give the core.
HandOverSet sdkHandOvers();
// Registers the screens of every screen folder with the coordinator.
void registerSdkScreens();
// Real web pages come with the SDK: starts WebKitGTK (without waiting for
// it; platform/web/webkit_engine.h; its one-time calls on the main thread
// after the SDK's init success or at the first page, whichever is first)
// unless the program has chosen the web views' engine itself before launch
// (WebView::useEngine; the unit tests' scriptable pages are chosen with an
// empty factory).
void startWebEngine();

}  // namespace sdk
