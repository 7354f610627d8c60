// The harness cases of the screens that show a web page: the page comes
// from the local service (one per process, on loopback) and loads in the
// WebKitGTK engine (started with the first showing; Xvfb when no display is
// set).
#pragma once

#include <memory>
#include <string>

#include "platform/ui/navigation/view_controller.h"
#include "tests/support/screen_harness.h"

namespace test_support {

// Starts the engine and the local service once; a failure when either
// cannot start.
void startRealWebPages();
// The local service's address: "http://127.0.0.1:<port>".
std::string localServiceOrigin();
// Waits until the screen's web view has loaded and drawn its page, then lets
// its progress bar or wait box go; false when it never did.
bool webPageShown(ScreenStage& stage, const std::shared_ptr<platform::ui::ViewController>& screen);

}  // namespace test_support
