// Input for the desktop shell's tests: SDL events pushed onto SDL's queue as
// a player's mouse and keyboard would make them, and frames until the X
// server has done what they asked.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/render/desktop_shell.h"
#include "platform/ui/graphics/geometry.h"

namespace platform::render::testing {

inline void push(SDL_Event event) {
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// A left-button press and release at `p` (window points).
inline void pushClick(platform::ui::Point p) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = static_cast<int>(p.x);
  e.button.y = static_cast<int>(p.y);
  push(e);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  push(e);
}

inline void pushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
  push(e);
}

inline void pushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  push(e);
}

// The X server resizes the window on its own time, and SDL stops waiting for
// it after a tenth of a second (keeping the old size) while the shell asks
// again every frame: frames until the window has `size`, within a bound.
inline bool stepUntilWindowSize(DesktopShell& shell, platform::ui::Size size) {
  for (int frame = 0; frame < 100; ++frame) {
    if (shell.windowSize() == size) return true;
    if (!shell.step(0)) return false;
  }
  return shell.windowSize() == size;
}

}  // namespace platform::render::testing
