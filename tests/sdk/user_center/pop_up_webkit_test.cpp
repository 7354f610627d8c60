// The pop-up notice on the WebKitGTK engine: a page WebKit stops by its own
// policy (a download, a type it cannot show, a restricted port) is a failed
// load, so the close button shows and the wait box goes; a download is never
// written anywhere under the player's home folder.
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

struct StoppedPage {
  const char* name;
  std::string path;  // on the odd pages; a full address when it starts with "http"
};

TEST_F(PopUpRealEngineTest, APageWebKitStopsShowsTheCloseButtonAndDownloadsNothing) {
  const std::vector<std::string> before = webkit_test::filesBelow(home);
  const StoppedPage cases[] = {
      {"a download", "/download?invisible-background"},
      {"a type WebKit cannot show", "/unshowable?invisible-background"},
      {"a restricted port", "http://127.0.0.1:1/pages?invisible-background"},
  };
  for (const StoppedPage& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string address = c.path.rfind("http", 0) == 0 ? c.path : odd.origin() + c.path;
    ViewTools::sharedInstance().showGameNotice(address, {});
    sim.runUntilIdle();
    auto screen = std::dynamic_pointer_cast<PopUpViewController>(shownRoot());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(webkit_test::pumpUntil([&] {
      sim.runUntilIdle();
      return !screen->closeBtn->isHidden();
    })) << "the player is left on the dimmed overlay";
    sim.advance(1.0);
    EXPECT_FALSE(waitBoxShown(*screen));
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
