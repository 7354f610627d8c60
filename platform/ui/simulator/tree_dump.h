// Text dumps of view trees, for tests to compare against expected text. One
// line per view, indented two spaces per level:
//   UILabel 'tipLabel' (16,80,343,20) text="Hello" color=(249,249,249) font=system 14
// Shown: class, outlet name, frame, then only what differs from the
// defaults: hidden, alpha, background, corner radius, border, clipping
// ("clips", or "clips=off" for the scroll views that clip by default),
// touches, tag; texts (secure text as bullets), colours, fonts, titles,
// images, enabled/selected, first responder, progress, scroll offset; a
// window's level and key state; the controller whose root view it is. Text in
// a right-to-left paragraph adds "rtl" and the alignment it is drawn with
// ("rtl align=right" for natural alignment).
// Main thread only.
#pragma once

#include <string>

namespace platform::ui {

class View;

struct DumpOptions {
  bool includeHidden = true;         // hidden views with their subtrees
  bool includePrivateParts = false;  // a button's title label ...
};

std::string dumpView(const View& view, const DumpOptions& options = {});
// Every window, back to front.
std::string dumpWindows(const DumpOptions& options = {});

}  // namespace platform::ui
