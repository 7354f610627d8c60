// Shared by the WebKitGTK suites (the web view's here, the web page screen's
// in tests/sdk/user_center): starting the engine, waiting for it in real
// time, the local service's signed task-centre address, and looking at drawn
// pages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// Pages the local service does not serve, on 127.0.0.1 (a port of its own):
//   /download     a text file sent as an attachment (a download)
//   /unshowable   a body of a type WebKit cannot show
//   /redirect     a redirect to /landing?qyxsdk=close
//   /landing      a plain page
//   /framed       a page whose frame loads /inner?qyxsdk=close
//   /inner        the frame's page
//   /missing      404 with a page
//   /broken       500 with a page
//   /broken-empty 500 with an empty body
//   /silent       never answers (until the server stops)
//   /stalls       sends a page's first 27 KB, then nothing more (until the
//                 server stops)
class OddPages {
 public:
  OddPages();
  ~OddPages();
  OddPages(const OddPages&) = delete;
  OddPages& operator=(const OddPages&) = delete;
  // "http://127.0.0.1:PORT"; empty when the server did not start.
  std::string origin() const;
  // How many times `path` was asked for.
  int hits(const std::string& path) const;

 private:
  struct Server;
  std::unique_ptr<Server> server_;
};

// The files below `folder` (relative paths), every level.
std::vector<std::string> filesBelow(const std::string& folder);

}  // namespace webkit_test
