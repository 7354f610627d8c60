// Prepares the fonts, icons and text table of the SDK's screens ahead of
// their first showing.
//
// The first text measured in a font finds its fall-back fonts (fontconfig)
// and opens the font files, in the main-queue task that shows the screen.
// Once the app has launched, the installed text measurer is asked to warm up
// the screens' fonts instead (TextMeasurer::warmUp: the Pango measurer does
// it on a global-queue thread). Likewise a screen's first showing would
// find, read and decode its icons and read the text table on the main
// thread: a global-queue thread does it once the app has launched, and the
// screens find the icons in the bundle's image cache (orvelImgWithNamed).
// The table's characters are warmed up with the screens' fonts, so that a
// screen's first texts do not load their glyphs one by one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/text/font.h"

namespace sdk::screen_fonts {

// The fonts the screens set on their labels, buttons and fields: the system
// font in the sizes and weights the screens use, and the Chinese family of
// the localized styles.
std::vector<platform::ui::Font> screenFonts();

// The icons the screens name (as they write them) that every showing of the
// binding tip and the user centres asks for.
const std::vector<std::string_view>& screenIcons();

// Looks up and decodes screenIcons(). Any thread.
void decodeScreenIcons();

// Every character of the player's text table (its English texts and their
// translations) and of the few titles the screens show outside it, once
// each, as one UTF-8 text. Reads the table; any thread.
std::string screenCharacters();

// In the next main-queue task (by then the app has installed its text
// measurer) queues the reading of the text table on the global queue, which
// then hands screenCharacters() and screenFonts() to the measurer in one
// main-queue task (TextMeasurer::warmUpCharacters, then warmUp); a second
// later decodeScreenIcons() runs on the global queue. Main thread.
void warmUpAfterLaunch();

}  // namespace sdk::screen_fonts
