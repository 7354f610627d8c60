// The small helpers every SDK screen is built with, shared by the account
// screens and the user centres: the translated text, the plain label, the
// side pins, the branding switch and the notch-phone test. Main thread only
// (the text lookup may come from any thread).
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/graphics/color.h"
#include "platform/ui/graphics/geometry.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace sdk {

// The text of `key` in the player's language (LocalizedLanguage).
std::string tr(std::string_view key);

// A label in the system font (bold when asked) of `size`, `color`, `lines`.
platform::ui::Ref<platform::ui::Label> makeLabel(double size, platform::ui::Color color,
                                                 int lines = 1, bool bold = false);
// Sets `text` on `label` in the largest bold system font, in whole sizes from
// `largest` down to `smallest`, that keeps it on one line of `width` (the
// smallest when none does): a title or line that must stay on one line
// shrinks for a long translation instead of being cut.
void setBoldTextFittingWidth(platform::ui::Label& label, const std::string& text, double width,
                             double largest, double smallest);
// item.leading = to.leading + inset, item.trailing = to.trailing - inset.
void pinSides(platform::ui::View& item, platform::ui::View& to, double inset);

// True when the style list ("ColorStyle.plist", read afresh) holds
// "isBrandingHide" true: the screens then show no logos or maker's name.
bool brandingHidden();

// The sides of the phones with a sensor housing ("notch phones") stand in
// this ratio: the integer part of 100 x one side / the other is 216.
inline constexpr int kNotchRatio = 216;
// True when the integer part of `side` / `otherSide` x 100 is kNotchRatio
// (false for a side of zero or less).
bool hasNotchRatio(double side, double otherSide);
// A phone whose screen, long side by short side, has the notch ratio (the
// order of the two sides does not matter).
bool isNotchPhone(double width, double height, bool phone);
// The same phone held upright: its height by its width has the ratio.
bool isUprightNotchPhone(double width, double height, bool phone);
// Both tests on the main screen's bounds and the current device's idiom.
bool isNotchPhone();
bool isUprightNotchPhone();

}  // namespace sdk
