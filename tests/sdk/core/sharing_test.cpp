// Facebook sharing through the facade, on the recording sharing client: the
// hashtag rule, refused inputs (no dialog, no answer), the answer block
// chosen by the content, and the 202 retry in the browser.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/services/call_log.h"
#include "platform/services/facebook_share.h"
#include "sdk/core/session/data_tool.h"
#include "sdk/include/virnel_login_kit.h"
#include "sdk/include/virnel_share_image.h"

namespace sdk {
namespace {

namespace fb = platform::services;

// One answer received by a share completion: the label of the block that received it (as given to
// record), the status it was called with (-1 only until set; the tests see 0 for shared, 1 for
// failed, 2 for cancelled) and the result value.
struct Answer {
  std::string block;  // "photo" or "link"
  int status = -1;
  platform::Value result;
};

class SharingTest : public ::testing::Test {
 protected:
  // Clears the share controls and the call log, so last() and the call counts see only what the
  // current test does; RefusedInputsShowNoDialogAndNeverAnswer relies on last() starting out null.
  void SetUp() override {
    fb::FacebookShareControls::resetForTesting();
    fb::CallLog::shared().clear();
  }

  // Each answer is appended to answers together with the given label, which shows which completion
  // the SDK kept for which dialog; the lambda captures this, so it must not run after the fixture
  // is gone.
  VirnelLoginKit::ShareCompletion record(std::string block) {
    return [this, block](const platform::Value& result, int status) {
      answers.push_back({block, status, result});
    };
  }
  // A small solid image that is never null, so photo shares pass the input check and show a
  // dialog.
  static std::shared_ptr<const VirnelShareImage> photo() {
    return VirnelShareImage::solidColor({4, 4}, platform::ui::Color::red());
  }
  static std::shared_ptr<fb::FacebookShareDialog> last() {
    return fb::FacebookShareControls::lastShown();
  }

  std::vector<Answer> answers;
};

// Every tag form goes through all three share kinds, and the hashtag is read back from the dialog
// shown last: a bare tag gains a leading "#", a tag that already has one keeps it, a non-ASCII tag
// is prefixed the same way, and an empty or absent tag gives no hashtag.
TEST_F(SharingTest, HashtagRule) {
  struct Case {
    std::optional<std::string> tag;
    std::optional<std::string> hashtag;
  };
  const std::vector<Case> cases = {{"game", "#game"},
                                   {"#game", "#game"},
                                   {"", std::nullopt},
                                   {std::nullopt, std::nullopt},
                                   {"话题标签可为空", "#话题标签可为空"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag.value_or("<none>"));
    VirnelLoginKit::fbSharePhoto(photo(), "caption", c.tag, nullptr);
    EXPECT_EQ(last()->content().hashtag, c.hashtag);
    VirnelLoginKit::fbShareUrl("https://example.com", "quote", c.tag, nullptr);
    EXPECT_EQ(last()->content().hashtag, c.hashtag);
    VirnelLoginKit::fbShareUrlPhoto("https://example.com/a.png", std::nullopt, c.tag, nullptr);
    EXPECT_EQ(last()->content().hashtag, c.hashtag);
  }
}

TEST_F(SharingTest, ContentOfEachShare) {
  VirnelLoginKit::fbSharePhoto(photo(), "平台机制不允许预填写", "t", record("photo"));
  ASSERT_EQ(last()->content().photos.size(), 1u);
  EXPECT_TRUE(last()->content().photos[0].userGenerated);
  EXPECT_NE(last()->content().photos[0].image, nullptr);
  EXPECT_EQ(last()->content().photos[0].caption, "平台机制不允许预填写");
  EXPECT_EQ(last()->mode(), fb::FacebookShareDialogMode::Native);

  // An empty quote is dropped from the link content, and a link share carries no photos.
  VirnelLoginKit::fbShareUrl("https://example.com/x", "", "t", record("link"));
  EXPECT_EQ(last()->content().contentURL, "https://example.com/x");
  EXPECT_EQ(last()->content().quote, std::nullopt);  // an empty quote is left out
  EXPECT_TRUE(last()->content().photos.empty());
  EXPECT_EQ(fb::CallLog::shared().count("Facebook", "showShareDialog"), 2u);
}

TEST_F(SharingTest, RefusedInputsShowNoDialogAndNeverAnswer) {
  // Refused inputs: a null image, an ftp address, an empty address, an address with no scheme that
  // only contains "http" in its path, and no address at all.
  VirnelLoginKit::fbSharePhoto(nullptr, "c", "t", record("photo"));
  for (const char* address : {"ftp://example.com/a.png", "", "example.com/http.png"}) {
    VirnelLoginKit::fbShareUrlPhoto(std::string(address), "c", "t", record("photo"));
  }
  VirnelLoginKit::fbShareUrlPhoto(std::nullopt, "c", "t", record("photo"));
  // Runs work queued on main, so an answer deferred there would have arrived before the checks.
  platform::Scheduler::shared().settle();
  EXPECT_EQ(last(), nullptr);
  EXPECT_EQ(fb::CallLog::shared().count("Facebook", "showShareDialog"), 0u);
  EXPECT_TRUE(answers.empty());
}

TEST_F(SharingTest, AnswersGiveStatusesZeroOneTwo) {
  VirnelLoginKit::fbSharePhoto(photo(), "c", "t", record("photo"));
  last()->complete();
  VirnelLoginKit::fbSharePhoto(photo(), "c", "t", record("photo"));
  last()->fail(7, "no network");
  VirnelLoginKit::fbSharePhoto(photo(), "c", "t", record("photo"));
  last()->cancel();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].status, 0);
  EXPECT_TRUE(answers[0].result.isNull());
  EXPECT_EQ(answers[1].status, 1);
  // The failure result carries the code passed to fail, shown as "Code=7" in its description.
  EXPECT_NE(answers[1].result.description().find("Code=7"), std::string::npos);
  EXPECT_EQ(answers[2].status, 2);
  EXPECT_TRUE(answers[2].result.isNull());
}

// Each dialog answers through the completion it was shown with: a later link share does not take
// over the pending photo share's block.
TEST_F(SharingTest, PhotoAnswerAfterALinkShareStillReachesThePhotoBlock) {
  VirnelLoginKit::fbSharePhoto(photo(), "c", "t", record("photo"));
  const auto photoDialog = last();
  VirnelLoginKit::fbShareUrl("https://example.com", "q", "t", record("link"));
  const auto linkDialog = last();
  photoDialog->complete();
  linkDialog->cancel();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].block, "photo");
  EXPECT_EQ(answers[1].block, "link");
  EXPECT_EQ(answers[1].status, 2);
}

// A 202 from the native dialog shows the same dialog again in browser mode and keeps the game
// waiting; a second 202 there is answered as status 1 with the show count still 2, so the browser
// retry happens once.
TEST_F(SharingTest, NativeFailure202IsRetriedOnceInTheBrowser) {
  VirnelLoginKit::fbSharePhoto(photo(), "c", "t", record("photo"));
  const auto dialog = last();
  dialog->fail(202);
  EXPECT_TRUE(answers.empty());  // the game hears nothing yet
  EXPECT_EQ(dialog->mode(), fb::FacebookShareDialogMode::Browser);
  EXPECT_EQ(dialog->showCount(), 2);
  dialog->fail(202);  // in the browser a 202 is a failure like any other
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 1);
  EXPECT_EQ(dialog->showCount(), 2);
}

TEST_F(SharingTest, ScriptedAnswersArriveOnTheMainQueue) {
  // The scripted answers are consumed in order: the first show fails with 202, the browser retry
  // completes, and nothing reaches the game until the scheduler settles the main queue.
  fb::FacebookShareControls::scriptAnswer(fb::FacebookShareControls::Answer::Fail, 202);
  fb::FacebookShareControls::scriptAnswer(fb::FacebookShareControls::Answer::Complete);
  VirnelLoginKit::fbSharePhoto(photo(), "c", "t", record("photo"));
  EXPECT_TRUE(answers.empty());
  platform::Scheduler::shared().settle();
  ASSERT_EQ(answers.size(), 1u);  // 202, browser retry, then shared
  EXPECT_EQ(answers[0].status, 0);
}

// The server and role ids only land in DataTool; no platform service is called.
TEST_F(SharingTest, ShareIdsAreOnlyStored) {
  VirnelLoginKit::setFBShareServerId("s1", "r1");
  EXPECT_EQ(DataTool::sharedInstance().haldenServerId(), "s1");
  EXPECT_EQ(DataTool::sharedInstance().haldenRoleId(), "r1");
  EXPECT_EQ(fb::CallLog::shared().calls().size(), 0u);
}

}  // namespace
}  // namespace sdk
