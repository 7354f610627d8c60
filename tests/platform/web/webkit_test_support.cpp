/*
 * Gives the WebKitGTK suites their shared helpers, and runs a local HTTP server of odd pages for
 * them. The engine and event loop are reached through thin wrappers. Snapshot helpers read raw
 * pixel rows by stride. OddPages owns a heap-held Server whose cpp-httplib handlers count each
 * request path under one mutex. The same mutex guards a stop flag, which two routes wait on to
 * hold replies back. The destructor raises that flag before stopping and joining the listening
 * thread.
 */
#include "webkit_test_support.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/crypto/crypto.h"
#include "platform/foundation/dispatch.h"
#include "platform/web/webkit_engine.h"

namespace webkit_test {

std::string startEngine() {
  return platform::web::WebKitEngine::start();
}

bool pumpUntil(const std::function<bool()>& done) {
  return platform::Scheduler::shared().pumpUntil(done, std::chrono::seconds(15));
}

std::string taskCentrePath() {
  const std::string uid = "1001";
  const std::string ts = "1700000000";
  const std::string code = "P001";
  // The token is the MD5 hex of "userId=" + uid + "&ts=" + ts + "&" + code, so changing any of the
  // three values changes the signature with it.
  return "/account/v1/public/user-center/redirect?productCode=" + code + "&ts=" + ts +
         "&userID=" + uid +
         "&token=" + platform::crypto::md5Hex("userId=" + uid + "&ts=" + ts + "&" + code) +
         "&redirectType=reward";
}

namespace {

std::uint32_t pixelAt(const platform::web::WebSnapshot& picture, int x, int y) {
  std::uint32_t pixel = 0;
  // Takes 4 bytes per pixel at row offset y * stride. memcpy avoids an unaligned 32-bit read; the
  // value comes out in the machine's byte order.
  std::memcpy(&pixel, picture.pixels.data() + static_cast<std::size_t>(y) * picture.stride + x * 4,
              4);
  return pixel;
}

}  // namespace

std::size_t distinctColours(const platform::web::WebSnapshot& picture) {
  std::set<std::uint32_t> colours;
  // Samples only every third row and column, so a 375 x 667 picture gives 125 x 223 samples, and a
  // colour drawn only between samples is not counted.
  for (int y = 0; y < picture.height; y += 3) {
    for (int x = 0; x < picture.width; x += 3) colours.insert(pixelAt(picture, x, y));
  }
  return colours.size();
}

int alphaAt(const platform::web::WebSnapshot& picture, int x, int y) {
  // The top byte of the 32-bit value as read by pixelAt.
  return static_cast<int>(pixelAt(picture, x, y) >> 24);
}

struct OddPages::Server {
  httplib::Server http;
  std::thread thread;
  int port = -1;
  // Guards both hits and stopped; handler threads and the test thread touch them concurrently.
  mutable std::mutex mutex;
  std::map<std::string, int> hits;
  std::condition_variable stopping;
  bool stopped = false;

  void count(const httplib::Request& request) {
    std::lock_guard lock(mutex);
    ++hits[request.path];
  }
  // Holds a reply back until the server stops.
  void waitForStop() {
    std::unique_lock lock(mutex);
    // The predicate makes a wake-up before stopped is set go back to waiting.
    stopping.wait(lock, [this] { return stopped; });
  }
};

namespace {

// 27 * 1024 = 27648 bytes, the exact length of the stalled page's start.
constexpr std::size_t kStalledPageSent = 27 * 1024;

// The first part of a page that never ends: a title and paragraphs.
std::string stalledPageStart() {
  std::string page = "<!DOCTYPE html><html><head><title>Stalls</title></head><body>";
  while (page.size() < kStalledPageSent) page += "<p>A notice that takes its time.</p>\n";
  // The loop overshoots by up to one paragraph; cutting back can split the last paragraph mid-tag,
  // which the stalled page tolerates.
  page.resize(kStalledPageSent);
  return page;
}

}  // namespace

OddPages::OddPages() : server_(std::make_unique<Server>()) {
  Server& s = *server_;
  // Captures s by reference; that stays valid because Server lives on the heap as long as
  // OddPages, which outlasts every handler.
  const auto html = [&s](const std::string& body) {
    return [&s, body](const httplib::Request& request, httplib::Response& response) {
      s.count(request);
      response.set_content(
          "<!DOCTYPE html><html><head><title>Odd</title></head><body>" + body + "</body></html>",
          "text/html; charset=utf-8");
    };
  };
  s.http.Get("/download", [&s](const httplib::Request& request, httplib::Response& response) {
    s.count(request);
    response.set_header("Content-Disposition", "attachment; filename=\"notes.txt\"");
    response.set_content("the notes of a download\n", "text/plain");
  });
  s.http.Get("/unshowable", [&s](const httplib::Request& request, httplib::Response& response) {
    s.count(request);
    response.set_content(std::string(64, '\x7f'), "application/x-velmora-archive");
  });
  s.http.Get("/redirect", [&s](const httplib::Request& request, httplib::Response& response) {
    s.count(request);
    response.set_redirect("/landing?qyxsdk=close");
  });
  s.http.Get("/landing", html("<p>Landed</p>"));
  s.http.Get("/framed", html("<p>Framed</p><iframe src=\"/inner?qyxsdk=close\"></iframe>"));
  s.http.Get("/inner", html("<p>Inner</p>"));
  const auto failing = [&s](int status, const std::string& body) {
    return [&s, status, body](const httplib::Request& request, httplib::Response& response) {
      s.count(request);
      response.status = status;
      // With an empty body no content is set, so /broken-empty answers 500 with nothing in it.
      if (!body.empty()) response.set_content(body, "text/html; charset=utf-8");
    };
  };
  const std::string errorPage =
      "<!DOCTYPE html><html><head><title>Error</title></head><body><h1>Something went "
      "wrong</h1></body></html>";
  s.http.Get("/missing", failing(404, errorPage));
  s.http.Get("/broken", failing(500, errorPage));
  s.http.Get("/broken-empty", failing(500, ""));
  s.http.Get("/silent", [&s](const httplib::Request& request, httplib::Response&) {
    s.count(request);
    s.waitForStop();
  });
  s.http.Get("/stalls", [&s](const httplib::Request& request, httplib::Response& response) {
    s.count(request);
    // The declared length is twice what is ever sent, so the client keeps waiting for 27648 more
    // bytes.
    response.set_content_provider(kStalledPageSent * 2, "text/html; charset=utf-8",
                                  [&s](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    if (offset == 0) {
                                      const std::string start = stalledPageStart();
                                      return sink.write(start.data(), start.size());
                                    }
                                    // The second call, at offset 27648, blocks until shutdown;
                                    // returning false then ends the response short.
                                    s.waitForStop();
                                    return false;
                                  });
  });
  // Gets -1 when no port could be bound; then no thread starts and origin() is empty.
  s.port = s.http.bind_to_any_port("127.0.0.1");
  if (s.port > 0) s.thread = std::thread([&s] { s.http.listen_after_bind(); });
}

OddPages::~OddPages() {
  {
    std::lock_guard lock(server_->mutex);
    // Set under the lock so a handler can't check the flag and then miss the notify.
    server_->stopped = true;
  }
  // Wakes /silent and /stalls handlers before stop(), so their threads can return and the join
  // below can finish.
  server_->stopping.notify_all();
  server_->http.stop();
  if (server_->thread.joinable()) server_->thread.join();
}

std::string OddPages::origin() const {
  return server_->port > 0 ? "http://127.0.0.1:" + std::to_string(server_->port) : "";
}

int OddPages::hits(const std::string& path) const {
  std::lock_guard lock(server_->mutex);
  const auto found = server_->hits.find(path);
  // cpp-httplib's request path leaves out the query, so "/inner?qyxsdk=close" counts under
  // "/inner".
  return found == server_->hits.end() ? 0 : found->second;
}

std::vector<std::string> filesBelow(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  // The error_code overloads keep the walk from throwing: a missing folder gives an empty list,
  // and the first error ends it.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_directory()) {
      files.push_back(std::filesystem::relative(it->path(), folder).string());
    }
  }
  return files;
}

}  // namespace webkit_test
