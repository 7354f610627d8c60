// The image extension's own fetcher: real requests through the URL session
// to an in-process server on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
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

class WebImageSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/head@2x.png", [](const httplib::Request&, httplib::Response& response) {
      const Bytes png = testing::pngBytes(6, 4, 10, 20, 30);
      response.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    server_.Get("/missing.png", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      const Bytes png = testing::pngBytes(6, 4, 10, 20, 30);
      response.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    ASSERT_TRUE(local_.start());
    WebImageManager::shared().setFetcher(nullptr);
    WebImageManager::shared().clearCache();
  }
  void TearDown() override { local_.stop(); }
  std::string url(const std::string& path) const { return local_.url(path); }

  test_support::LocalHttpServer local_;
  httplib::Server& server_ = local_.server();
  std::shared_ptr<ui::Image> placeholder = ui::Image::solidColor({1, 1}, ui::Color::gray());
};

TEST_F(WebImageSessionTest, DownloadsThroughTheURLSession) {
  auto view = ui::ImageView::make();
  setImageWithURL(*view, url("/head@2x.png"), placeholder);
  ASSERT_TRUE(Scheduler::shared().pumpUntil([&] { return view->image() != placeholder; }));
  EXPECT_EQ(view->image()->size(), (ui::Size{3, 2}));
}

TEST_F(WebImageSessionTest, AnErrorStatusKeepsThePlaceholder) {
  auto view = ui::ImageView::make();
  const std::size_t fetchesBefore = WebImageManager::shared().fetchCount();
  setImageWithURL(*view, url("/missing.png"), placeholder);
  ASSERT_TRUE(
      Scheduler::shared().pumpUntil([] { return URLSession::shared().tasksInFlight() == 0; }));
  Scheduler::shared().drainMain();
  EXPECT_EQ(WebImageManager::shared().fetchCount(), fetchesBefore + 1);
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_EQ(WebImageManager::shared().cachedImage(url("/missing.png")), nullptr);
}

}  // namespace
}  // namespace platform::widgets
