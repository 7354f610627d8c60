// The image extension's own fetcher: real requests through the URL session
// to an in-process server on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/url_session.h"
#include "platform/ui/views/image_view.h"
#include "platform/widgets/web_image.h"
#include "test_images.h"
#include "tests/support/local_http_server.h"

namespace platform::widgets {
namespace {

// The fixture runs an in-process HTTP server with three routes: a 6x4 PNG named @2x, the same PNG
// sent with status 404, and a route that blocks until TearDown releases it. Setting the fetcher to
// nullptr makes the shared manager fetch through the URL session, and clearing the cache forces a
// real request.
class WebImageSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/head@2x.png", [](const httplib::Request&, httplib::Response& response) {
      const Bytes png = testing::pngBytes(6, 4, 10, 20, 30);
      response.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    server_.Get("/missing.png", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      // The body is a valid PNG, so only the status can make this fetch fail.
      const Bytes png = testing::pngBytes(6, 4, 10, 20, 30);
      response.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    server_.Get("/stalled.png", [this](const httplib::Request&, httplib::Response& response) {
      // Set before blocking, so the test knows the request reached the server and is now in
      // flight.
      arrived_ = true;
      std::unique_lock lock(mutex_);
      // The handler thread waits here until TearDown sets release_ under the mutex.
      released_.wait(lock, [this] { return release_; });
      response.set_content("late", "image/png");
    });
    ASSERT_TRUE(local_.start());
    WebImageManager::shared().setFetcher(nullptr);
    WebImageManager::shared().clearCache();
  }
  void TearDown() override {
    {
      std::lock_guard lock(mutex_);
      // The stalled handler is released before stop(), so its blocked thread can return while the
      // server shuts down.
      release_ = true;
    }
    released_.notify_all();
    local_.stop();
  }
  std::string url(const std::string& path) const { return local_.url(path); }

  test_support::LocalHttpServer local_;
  // This reference into local_ depends on being declared after local_, so local_ already exists
  // when it is bound.
  httplib::Server& server_ = local_.server();
  std::shared_ptr<ui::Image> placeholder = ui::Image::solidColor({1, 1}, ui::Color::gray());
  // Atomic because the server thread writes it and the test thread polls it.
  std::atomic<bool> arrived_{false};
  std::mutex mutex_;
  std::condition_variable released_;
  // Guarded by mutex_; it is the condition released_ waits on.
  bool release_ = false;
};

TEST_F(WebImageSessionTest, DownloadsThroughTheURLSession) {
  auto view = ui::ImageView::make();
  setImageWithURL(*view, url("/head@2x.png"), placeholder);
  ASSERT_TRUE(Scheduler::shared().pumpUntil([&] { return view->image() != placeholder; }));
  // The file is 6x4 pixels and its name has @2x, so the image is 3x2 points.
  EXPECT_EQ(view->image()->size(), (ui::Size{3, 2}));
}

TEST_F(WebImageSessionTest, AnErrorStatusKeepsThePlaceholder) {
  auto view = ui::ImageView::make();
  const std::size_t fetchesBefore = WebImageManager::shared().fetchCount();
  setImageWithURL(*view, url("/missing.png"), placeholder);
  ASSERT_TRUE(
      Scheduler::shared().pumpUntil([] { return URLSession::shared().tasksInFlight() == 0; }));
  // The completion for a finished task runs on the main queue, so it is drained before the view
  // and cache are checked.
  Scheduler::shared().drainMain();
  // The failed attempt still counts as exactly one fetch.
  EXPECT_EQ(WebImageManager::shared().fetchCount(), fetchesBefore + 1);
  EXPECT_EQ(view->image(), placeholder);
  // The 404 response is not cached, even though its body decodes.
  EXPECT_EQ(WebImageManager::shared().cachedImage(url("/missing.png")), nullptr);
}

// The shared session would let a stalled download run for days: the image
// fetch ends by its own bound.
TEST_F(WebImageSessionTest, AStalledDownloadEndsAtTheFetchsOwnBound) {
  auto view = ui::ImageView::make();
  setImageWithURL(*view, url("/stalled.png"), placeholder);
  ASSERT_TRUE(Scheduler::shared().pumpUntil([this] { return arrived_.load(); }));
  // (The clock moves without waiting for the transfer in flight to settle.)
  Scheduler::shared().skip(WebImageManager::kFetchResourceTimeout - 1);
  Scheduler::shared().drainMain();
  EXPECT_EQ(URLSession::shared().tasksInFlight(), 1u);
  // The last tick reaches the bound, so the task ends without any response from the server.
  Scheduler::shared().skip(1);
  ASSERT_TRUE(
      Scheduler::shared().pumpUntil([] { return URLSession::shared().tasksInFlight() == 0; }));
  Scheduler::shared().drainMain();
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_EQ(WebImageManager::shared().cachedImage(url("/stalled.png")), nullptr);
}

}  // namespace
}  // namespace platform::widgets
