// The pop-up notice on the WebKitGTK engine: a page WebKit stops by its own
// policy (a download, a type it cannot show, a restricted port) or that the
// service answers with an error status is a failed load, so the close button
// shows and the wait box goes at once; a page that never answers or stalls
// after its commit shows it after 15 s of the clock; a page that loads never
// does. A download is never written anywhere under the player's home folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "notice_fixture.h"
#include "webkit_test_support.h"

namespace sdk::notice_test {
namespace {

namespace fs = std::filesystem;

class PopUpRealEngineTest : public NoticeScreenTest {
 protected:
  void SetUp() override {
    // Every folder WebKit could write a download to lies in this home, made
    // here before the engine or any of its threads starts (one test case per
    // process).
    std::string pattern = (fs::temp_directory_path() / "sdk-home-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    home = pattern;
    ::setenv("HOME", home.c_str(), 1);
    for (const char* name : {"XDG_DOWNLOAD_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      ::unsetenv(name);
    }
    ASSERT_EQ(webkit_test::startEngine(), "");
    NoticeScreenTest::SetUp();
    ASSERT_FALSE(odd.origin().empty());
  }

  void TearDown() override {
    NoticeScreenTest::TearDown();
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }

  static bool waitBoxShown(const PopUpViewController& screen) {
    const ActivityView* box = screen.showTipView();
    return box && box->bakgouView() && box->bakgouView()->superview();
  }

  std::string home;
  webkit_test::OddPages odd;
};

// When the player gets the close button.
enum class WayOut {
  AtOnce,    // as soon as the reply is in, before the clock moves
  BackStop,  // not at 14 s, at 15 s of the (manual) clock
  Never,     // the page loads: not even at 20 s
};

struct PopUpPage {
  const char* name;
  std::string path;  // on the odd pages; a full address when it starts with "http"
  WayOut wayOut;
};

TEST_F(PopUpRealEngineTest, APageWebKitStopsShowsTheCloseButtonAndDownloadsNothing) {
  const std::vector<std::string> before = webkit_test::filesBelow(home);
  const PopUpPage cases[] = {
      {"a download", "/download?invisible-background", WayOut::AtOnce},
      {"a type WebKit cannot show", "/unshowable?invisible-background", WayOut::AtOnce},
      {"a restricted port", "http://127.0.0.1:1/pages?invisible-background", WayOut::AtOnce},
      {"404", "/missing?invisible-background", WayOut::AtOnce},
      {"500 with a page", "/broken?invisible-background", WayOut::AtOnce},
      {"500 empty", "/broken-empty?invisible-background", WayOut::AtOnce},
      {"never answers", "/silent?invisible-background", WayOut::BackStop},
      {"commits, then stalls", "/stalls?invisible-background", WayOut::BackStop},
      {"a normal page", "/landing?invisible-background", WayOut::Never},
  };
  auto& scheduler = platform::Scheduler::shared();
  // A stalled load holds a scheduler activity, which advance() would wait
  // for in real time: the clock moves without waiting.
  const auto moveClock = [&](double seconds) {
    scheduler.skip(seconds);
    sim.runUntilIdle();
  };
  for (const PopUpPage& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string address = c.path.rfind("http", 0) == 0 ? c.path : odd.origin() + c.path;
    const std::string path = c.path.substr(0, c.path.find('?'));
    ViewTools::sharedInstance().showGameNotice(address, {});
    sim.runUntilIdle();
    const double opened = scheduler.uptime();
    auto screen = std::dynamic_pointer_cast<PopUpViewController>(shownRoot());
    ASSERT_NE(screen, nullptr);
    switch (c.wayOut) {
      case WayOut::AtOnce:
        ASSERT_TRUE(webkit_test::pumpUntil([&] {
          sim.runUntilIdle();
          return !screen->closeBtn->isHidden();
        })) << "the player is left on the dimmed overlay";
        EXPECT_EQ(scheduler.uptime(), opened) << "before the clock moves";
        EXPECT_FALSE(waitBoxShown(*screen));
        EXPECT_NE(screen->webView->title(), "Error") << "the service's error page is not shown";
        break;
      case WayOut::BackStop:
        ASSERT_TRUE(webkit_test::pumpUntil([&] {
          sim.runUntilIdle();
          return odd.hits(path) >= 1 && (path != "/stalls" || !screen->webView->URL().empty());
        })) << "the request reaches the server (and the stalling page commits)";
        moveClock(PopUpViewController::kBackStopSeconds - 1);
        EXPECT_TRUE(screen->closeBtn->isHidden()) << "at 14 s";
        EXPECT_TRUE(waitBoxShown(*screen));
        moveClock(1);
        EXPECT_FALSE(screen->closeBtn->isHidden()) << "at 15 s";
        EXPECT_FALSE(waitBoxShown(*screen));
        break;
      case WayOut::Never:
        ASSERT_TRUE(webkit_test::pumpUntil([&] {
          sim.runUntilIdle();
          return !screen->webView->isLoading() && !waitBoxShown(*screen);
        }));
        moveClock(20);
        EXPECT_TRUE(screen->closeBtn->isHidden()) << "at 20 s";
        EXPECT_EQ(screen->webView->title(), "Odd");
        break;
    }
    EXPECT_FALSE(alertShown()) << "a failed start shows no alert";
    screen->action("actionOnCloseBtn:")(nullptr);
    EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
    sim.runUntilIdle();
  }
  EXPECT_EQ(odd.hits("/download"), 1);
  platform::Scheduler::shared().settle();
  EXPECT_EQ(webkit_test::filesBelow(home), before) << "nothing is written to the home folder";
}

}  // namespace
}  // namespace sdk::notice_test
