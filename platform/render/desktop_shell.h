// The desktop shell: runs a simulator in a desktop window (SDL2), sized like
// the device profile's screen, drawn by the renderer every frame.
//
// Input:
//  - mouse: a press and release without moving is a tap; a press, move and
//    release is a drag (with the release speed as end velocity); the wheel
//    scrolls the scroll view under the pointer;
//  - keyboard: text input (input-method composition included) is typed into
//    the first responder; Return and Backspace are the keyboard's keys;
//    Escape ends editing;
//  - web pages: a tap on a web view with a page engine also reaches the page
//    (press and release at that point) and gives it the keyboard: until a tap
//    lands elsewhere (or Escape), text, Backspace, Return, Tab and the arrow
//    keys go to the page instead of the first responder;
//  - keys: F9 (or Ctrl+Right) rotates the device clockwise, Ctrl+Left
//    anticlockwise; F12 (or Ctrl+S) saves a screenshot PNG; F2 sends the app
//    to the background and back; F3 posts the status-bar-frame notification;
//    F6 and F7 post the script messages "handleEvent" and "qyxCloseScreen"
//    from the front web view, F8 fails its running load.
// Time: step() moves the scheduler's manual clock by the given seconds, or,
// on the real clock, runs what has fallen due. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/ui/graphics/geometry.h"

namespace platform::ui {
class Simulator;
}

namespace platform::render {

struct DesktopShellOptions {
  double windowScale = 1;  // window pixels per point
  std::filesystem::path screenshotDirectory = ".";
  bool deviceChrome = true;
  std::string title = "Simulator";
};

class DesktopShell {
 public:
  explicit DesktopShell(ui::Simulator& simulator, DesktopShellOptions options = {});
  ~DesktopShell();
  DesktopShell(const DesktopShell&) = delete;
  DesktopShell& operator=(const DesktopShell&) = delete;

  // Opens the window; false (see error()) when there is no display.
  bool open();
  bool isOpen() const;
  const std::string& error() const { return error_; }

  // Runs in real time until the window closes or stop() is called.
  void run();
  void stop() { running_ = false; }
  // One frame: handles the waiting input, moves time by `seconds`, draws.
  // False once the window has been closed.
  bool step(double seconds);

  // Saves what the window shows as a PNG in the screenshot directory
  // ("screenshot-1.png", ...); the path, or empty on failure.
  std::filesystem::path saveScreenshot();
  const std::vector<std::filesystem::path>& screenshots() const { return screenshots_; }
  // The window's size in pixels.
  ui::Size windowSize() const;

 private:
  struct Impl;
  void tapAt(ui::Point screenPoint);
  ui::Simulator& simulator_;
  DesktopShellOptions options_;
  Renderer renderer_;
  std::unique_ptr<Impl> impl_;
  std::string error_;
  bool running_ = false;
  std::vector<std::filesystem::path> screenshots_;
};

}  // namespace platform::render
