// WebKitGTK behind the web views: real HTML, CSS and scripts, drawn off
// screen and shown as a picture in the view's frame.
//
// WebKitEngine::start() readies GTK on the main thread (on an Xvfb display
// it starts itself when DISPLAY is unset), runs GLib's loop inside the
// scheduler's main loop, and makes every web view made afterwards load real
// pages (WebView::useEngine). Each web view then owns a WebKitWebView in a
// GtkOffscreenWindow of its frame's size, in one ephemeral web context kept
// warm for the process (nothing written under the home folder), with
// software rendering. All web views share one web process, which start()
// launches (with WebKit's first page, made there and never shown), so that
// no view pays for a process or WebKit's first-time set-up in the task that
// shows it; a page for the next view is made ahead in short main-queue tasks.
//
// What WebKit reports reaches the web view's delegates and observers as the
// web view's contract says: navigation decisions (new-window requests go
// through the same policy and never open a window), provisional and
// committed failures (a load that stays provisional for the request time-out
// fails as timed out), script panels of every kind through the UI delegate,
// script messages for the names registered in the view's user content
// controller. Select menus, file choosers, context menus, printing and
// permission requests are refused. Loads, snapshots and script calls hold a
// scheduler activity, so Scheduler::settle() waits for them.
//
// A player's taps, text and keys (WebView::tap, typeText, pressKey) reach the
// page as GDK button and key events on the WebKitWebView, which is given the
// focus first; a fresh drawing follows each.
#pragma once

#include <string>

namespace platform::web {

class WebKitEngine {
 public:
  // Main thread. Empty when the engine runs (the first call decides; later
  // calls give the same answer), else why it cannot.
  static std::string start();
  static bool isRunning();
};

}  // namespace platform::web
