// The image extension's own fetcher: real requests through the URL session
// to an in-process server on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/url_session.h"
#include "platform/ui/image_view.h"
#include "platform/widgets/web_image.h"
#include "test_images.h"

namespace platform::widgets {
namespace {

class WebImageSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.set_keep_alive_max_count(1);
    server_.Get("/head@2x.png", [](const httplib::Request&, httplib::Response& response) {
      const Bytes png = testing::pngBytes(6, 4, 10, 20, 30);
      response.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    server_.Get("/missing.png", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      const Bytes png = testing::pngBytes(6, 4, 10, 20, 30);
      response.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    ASSERT_TRUE(server_.is_running());
    WebImageManager::shared().setFetcher(nullptr);
    WebImageManager::shared().clearCache();
  }
  void TearDown() override {
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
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
