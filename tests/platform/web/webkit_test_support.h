// Shared by the WebKitGTK suites (the web view's here, the web page screen's
// in tests/sdk/user_center): starting the engine, waiting for it in real
// time, the local service's signed task-centre address, and looking at drawn
// pages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/web/web_view_engine.h"

namespace webkit_test {

// Starts the WebKitGTK engine (and Xvfb when no display is set); empty when
// it runs, else why not. The suites fail on an answer that is not empty.
std::string startEngine();

// Turns the main queue and GLib until `done` holds; false after 15 s of
// real time.
bool pumpUntil(const std::function<bool()>& done);

// "/account/v1/public/user-center/redirect?..." for player 1001, signed as
// the local service checks it.
std::string taskCentrePath();

// The number of different colours in a drawn page (a blank one has one).
std::size_t distinctColours(const platform::web::WebSnapshot& picture);
// The alpha (0-255) of one pixel.
int alphaAt(const platform::web::WebSnapshot& picture, int x, int y);

}  // namespace webkit_test
