// WebKitGTK behind the web views: real HTML, CSS and scripts, drawn off
// screen and shown as a picture in the view's frame.
//
// WebKitEngine::begin() readies GTK on the main thread (on an Xvfb display
// it starts itself when DISPLAY is unset), runs GLib's loop inside the
// scheduler's main loop, and makes every web view made afterwards load real
// pages (WebView::useEngine); the SDK's launch wiring calls it. Each web view then owns a
// WebKitWebView in a GtkOffscreenWindow of its frame's size, in one ephemeral web context kept warm
// for the process (nothing written under the home folder), with software rendering. All web views
// share one web process, which start() launches (with WebKit's first page, made there and never
// shown), so that no view pays for a process or WebKit's first-time set-up in the task that shows
// it; a page for the next view is made ahead in short main-queue tasks.
//
// What WebKit reports reaches the web view's delegates and observers as the
// web view's contract says: navigation decisions (new-window requests go
// through the same policy and never open a window), provisional and
// committed failures (a load that stays provisional for the request time-out
// fails as timed out; a stop by WebKit's policy is a failure with its reason,
// -999 only when the app cancelled the load or a newer one replaced it), script panels of every
// kind through the UI delegate, script messages for the names registered in the view's user content
// controller. Select menus, file choosers, context menus, printing and
// permission requests are refused. Responses are answered by the engine: an
// attachment or a type WebKit cannot show is refused, any other goes to the
// navigation delegate's response policy (a refused main-frame response fails
// the load with its status), and a download WebKit
// starts anyway is cancelled before it has a file: nothing is downloaded. Loads, snapshots and
// script calls hold a scheduler activity, so Scheduler::settle() waits for them.
//
// A player's taps, text and keys (WebView::tap, typeText, pressKey) reach the
// page as GDK button and key events on the WebKitWebView, which is given the
// focus first; a fresh drawing follows each.
#pragma once

#include <string>

namespace platform::web {

class WebKitEngine {
 public:
  // Main thread, before the program starts any thread (it sets DISPLAY,
  // the session-bus address and Mesa's cache folder, and forks Xvfb when
  // no display is set): starts the engine without waiting for it. Every
  // web view made from now on is a WebKit view; the start goes on in turns
  // of the main loop (Xvfb's readiness, then, once proceed() or a page asks
  // for it, GTK, the first web view, the web process's first question), and
  // a view's load waits for its end. Empty when the start began (the first
  // call decides; later calls give the same answer), else why it cannot.
  static std::string begin();
  // Lets the start's one-time calls on the main thread (GTK's start, the
  // first web view, its first load) begin: the program calls it once its
  // launch is over, so they do not hold the launch up. A load or script
  // call of a web view asks for them as well.
  static void proceed();
  // begin() and proceed(), then turns GLib's loop until the engine runs or
  // has failed:
  // empty when it runs, else why not.
  static std::string start();
  // The engine has started and runs.
  static bool isRunning();
  // begin() has been called and the start has not ended yet.
  static bool isStarting();
};

}  // namespace platform::web
