// The host test app's screens in the harness: the test screen as the game
// window's root (its animated background frozen on one frame), and the
// binding and advertising test screens presented over the game's screen.
#pragma once

namespace test_support {

void registerHostScreenCases();

}  // namespace test_support
