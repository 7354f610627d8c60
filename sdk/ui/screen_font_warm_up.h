// Prepares the fonts of the SDK's screens ahead of their first showing.
//
// The first text measured in a font finds its fall-back fonts (fontconfig)
// and opens the font files, in the main-queue task that shows the screen.
// Once the app has launched, the installed text measurer is asked to warm up
// the screens' fonts instead (TextMeasurer::warmUp: the Pango measurer does
// it on a global-queue thread).
#pragma once

#include <vector>

#include "platform/ui/text/font.h"

namespace sdk::screen_fonts {

// The fonts the screens set on their labels, buttons and fields: the system
// font in the sizes and weights the screens use, and the Chinese family of
// the localized styles.
std::vector<platform::ui::Font> screenFonts();

// Hands screenFonts() to the installed text measurer in the next main-queue
// task (by then the app has installed its measurer). Main thread.
void warmUpAfterLaunch();

}  // namespace sdk::screen_fonts
