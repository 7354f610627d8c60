// The texts check of the screen harness: each screen laid out with the real
// fonts (the Pango measurer) in every shipped language, on both phones, in
// both orientations, and every visible label (button titles included) asked
// whether its whole text shows. Nothing is drawn and nothing compared with a
// golden, unless SCREEN_TEXT_PNGS names the case (a comma-separated list of
// controller classes, or "all"): then each showing is also drawn into
// <build>/artifacts/screens/<ControllerClass>-<table>-<W>x<H>.png, the
// table being the language table's code ("en", "zh", "zh-Hant", "ar" ...).
#pragma once

#include <string>
#include <vector>

#include "tests/support/screen_harness.h"

namespace test_support {

// The thirteen shipped languages as a player's system names them, one per
// language table ("en", "zh-Hans-CN", "zh-Hant-TW", "th" ... "ja").
const std::vector<std::string>& shippedLanguages();

// The visible labels of the shown windows whose text does not show whole,
// each named by its outlet (or its button's outlet) and what is wrong:
//   - a label of n lines (n > 1) whose text needs more than n lines at its
//     width;
//   - a one-line label narrower than its text;
//   - text taller than the label by more than kTextHeightSlack points;
//   - text that reaches past its superview's bounds or a clipping
//     ancestor's by more than kTextEdgeSlack points.
// Labels in `allowed` outlets (and their subtrees) are left out. Measures
// with the installed measurer.
std::vector<std::string> textsCut(const std::vector<std::string>& allowed);

inline constexpr double kTextHeightSlack = 3;
inline constexpr double kTextEdgeSlack = 1;

// The check above for one case in every shipped language, on both phones,
// in both orientations (GoogleTest failures naming case, language, size and
// outlet). Draws the PNGs when SCREEN_TEXT_PNGS names the case.
void runScreenTextsCheck(const ScreenCase& screenCase);

}  // namespace test_support
