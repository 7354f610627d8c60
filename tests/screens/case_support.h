// What the screen cases of the SDK's own screens share: the shipped
// resources, a clean overlay window for every showing, the text tables'
// language, and the overlay's way of showing a screen.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/navigation/view_controller.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/ui/orvels_window.h"
#include "tests/support/screen_harness.h"

namespace test_support {

// The source tree's resources folder (SDK_SOURCE_DIR, else the working
// folder's).
std::filesystem::path shippedResources();

// Points the main bundle at the shipped resources when SDK_SOURCE_DIR is set.
void useShippedResources();

// The overlay window, made after a permanent hidden window: the overlay keeps
// the first window it meets as the game's, and every showing has a game
// window of its own, so it first meets one made here and every showing holds
// the same windows whichever showing came first in the process.
sdk::OrvelsWindow& overlayFor(ScreenStage& stage);

// Takes down what an earlier showing left: its stack, and every window but
// this showing's game window and the overlay.
void clearEarlierShowings(ScreenStage& stage);

// The start of every overlay showing: the shipped resources, no earlier
// showing, every orientation allowed.
void prepareOverlayShowing(ScreenStage& stage);

// The logged-in e-mail account the centre and password screens show
// (100234, aster@example.com).
std::shared_ptr<sdk::CurUserModel> emailAccount();

// A guest's session, as a guest login leaves it (7007).
std::shared_ptr<sdk::CurUserModel> guestAccount();

// Sets the SDK's text tables to `language`.
void useTextTables(const std::string& language);

using Present =
    std::function<void(ScreenStage&, const std::shared_ptr<platform::ui::ViewController>&)>;

// Shows `controller` as the root of the overlay's stack, drawn once faded in.
void presentInOverlay(ScreenStage& stage,
                      const std::shared_ptr<platform::ui::ViewController>& controller);

// Shows it as presentInOverlay does, then runs `then` (typing, tapping,
// waiting for replies).
Present presentInOverlayThen(Present then);

// A screen made by `screenName` from the registry, shown in the overlay in the
// text tables' language and dismissed by "actionOnCloseBtn:". No preparation.
ScreenCase overlayCase(std::string controllerClass, std::string screenName);

}  // namespace test_support
