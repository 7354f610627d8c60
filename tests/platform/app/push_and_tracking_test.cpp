// Notification authorisation, the tracking prompt and the identifiers.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "platform/app/advertising_identifier.h"
#include "platform/app/application.h"
#include "platform/app/tracking_manager.h"
#include "platform/app/user_notification_center.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/sandbox.h"

namespace {

using platform::NotificationAuthorizationScript;
using platform::TrackingAnswer;
using platform::TrackingAuthorizationStatus;
using platform::TrackingManager;
using platform::UserNotificationCenter;
using Status = TrackingAuthorizationStatus;

// Tests drive time through the shared scheduler instead of sleeping: a callback scripted with a
// 2.0 second delay must stay pending after advance(1.9) and run after a further advance(0.1), as
// the first test checks.
void advance(double dt) {
  platform::Scheduler::shared().advance(dt);
}

// One row per scripted answer: what the completion should report as granted, and whether it should
// carry an error. Only the Error answer sets error.
struct AuthorisationRow {
  NotificationAuthorizationScript::Answer answer;
  bool granted;
  bool error;
};

TEST(UserNotificationCenterTest, AnswersAsScriptedOffTheMainThread) {
  auto& center = UserNotificationCenter::current();
  for (const auto row :
       {AuthorisationRow{NotificationAuthorizationScript::Answer::Granted, true, false},
        AuthorisationRow{NotificationAuthorizationScript::Answer::Refused, false, false},
        AuthorisationRow{NotificationAuthorizationScript::Answer::Error, false, true}}) {
    // The 2.0 second delay is straddled by the advances below, so the completion must neither run
    // early nor fail to run once the full delay has passed.
    center.setAuthorizationScript({row.answer, {}, 2.0});
    // The completion is expected to run off the main thread, so everything it writes is guarded by
    // this mutex and read only under it.
    std::mutex mutex;
    std::optional<bool> granted;
    bool hadError = false;
    // Starts true so that EXPECT_FALSE(onMain) also fails if the completion never sets it.
    bool onMain = true;
    center.requestAuthorization(7, [&](bool g, std::optional<platform::AppError> e) {
      std::lock_guard lock(mutex);
      granted = g;
      hadError = e.has_value();
      onMain = platform::isMainThread();
    });
    // 1.9 is just short of the 2.0 delay, so granted must still be empty here.
    advance(1.9);
    {
      std::lock_guard lock(mutex);
      EXPECT_FALSE(granted);
    }
    advance(0.1);
    std::lock_guard lock(mutex);
    EXPECT_EQ(granted, row.granted);
    EXPECT_EQ(hadError, row.error);
    EXPECT_FALSE(onMain);
  }
  // Each request records its options value, so three rows leave 7 three times, in request order.
  EXPECT_EQ(center.requestedOptions(), (std::vector<unsigned>{7, 7, 7}));
}

TEST(UserNotificationCenterTest, SettingsFollowTheAnswer) {
  auto& center = UserNotificationCenter::current();
  // Starts at -1 so that a settings callback that never ran cannot pass either expectation below.
  std::atomic<long long> status{-1};
  center.getNotificationSettings([&](const platform::Dictionary& s) {
    status = s.get("authorizationStatus")->integerValue();
  });
  advance(0);
  EXPECT_EQ(status, 0);
  // One request, with an empty completion, is enough for the status read next to change from 0 to
  // 2. settingsRequests counts both reads.
  center.requestAuthorization(7, {});
  advance(0);
  center.getNotificationSettings([&](const platform::Dictionary& s) {
    status = s.get("authorizationStatus")->integerValue();
  });
  advance(0);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(center.settingsRequests(), 2);
}

TEST(UserNotificationCenterTest, NoDelegateNoPresentation) {
  bool presented = false;
  // No delegate is set, so the handler must not be called even after the queued work runs.
  UserNotificationCenter::current().presentNotification({}, [&](unsigned) { presented = true; });
  advance(0);
  EXPECT_FALSE(presented);
}

// Collects the answers of the tracking prompt (any thread).
class Answers {
 public:
  // Every call returns a new completion that appends to the same list, so the answers to several
  // requests end up in one ordered list. offMain_ is ANDed, so a single call on the main thread
  // clears it for good.
  TrackingManager::Completion collector() {
    return [this](Status s) {
      std::lock_guard lock(mutex_);
      list_.push_back(static_cast<int>(s));
      offMain_ = offMain_ && !platform::isMainThread();
    };
  }
  std::vector<int> list() const {
    std::lock_guard lock(mutex_);
    return list_;
  }
  bool allOffMain() const {
    std::lock_guard lock(mutex_);
    return offMain_;
  }

 private:
  // Mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::vector<int> list_;
  bool offMain_ = true;
};

TEST(TrackingManagerTest, ScriptedAnswersInOrderWithTheirDelays) {
  auto& tracking = TrackingManager::shared();
  tracking.setAnswers(
      {{Status::NotDetermined, 0}, {Status::NotDetermined, 0.5}, {Status::Denied, 1}});
  Answers answers;
  tracking.requestTrackingAuthorization(answers.collector());
  tracking.requestTrackingAuthorization(answers.collector());
  tracking.requestTrackingAuthorization(answers.collector());
  advance(0);
  EXPECT_EQ(answers.list(), std::vector<int>{0});
  advance(0.5);
  EXPECT_EQ(answers.list(), (std::vector<int>{0, 0}));
  // An answer of NotDetermined leaves the stored status undetermined, so the next request prompts
  // again.
  EXPECT_EQ(tracking.trackingAuthorizationStatus(), Status::NotDetermined);
  advance(0.5);
  EXPECT_EQ(answers.list(), (std::vector<int>{0, 0, 2}));
  EXPECT_TRUE(answers.allOffMain());
  // Settled: the same status at once, no prompt.
  tracking.requestTrackingAuthorization(answers.collector());
  advance(0);
  EXPECT_EQ(answers.list().back(), 2);
  // The count includes the fourth request, although it was answered from the settled status.
  EXPECT_EQ(tracking.requests(), 4);
  EXPECT_EQ(tracking.trackingAuthorizationStatus(), Status::Denied);
}

TEST(TrackingManagerTest, DefaultAnswerIsConsent) {
  Answers answers;
  TrackingManager::shared().requestTrackingAuthorization(answers.collector());
  advance(0);
  // With no script set, the answer is Authorized, which casts to 3.
  EXPECT_EQ(answers.list(), std::vector<int>{3});
  EXPECT_EQ(TrackingManager::shared().trackingAuthorizationStatus(), Status::Authorized);
}

TEST(TrackingManagerTest, InactiveAppGetsUndeterminedWithoutUsingTheScript) {
  auto& tracking = TrackingManager::shared();
  // With this flag on, a request made while the app is not active answers NotDetermined (0) and
  // leaves the script untouched, so one entry is still left. After becomeActive, the next request
  // uses that entry and reports Authorized (3).
  tracking.setAnswerZeroWhenNotActive(true);
  tracking.setAnswers({{Status::Authorized, 0}});
  Answers answers;
  tracking.requestTrackingAuthorization(answers.collector());  // launched apps start inactive
  advance(0);
  EXPECT_EQ(answers.list(), std::vector<int>{0});
  EXPECT_EQ(tracking.scriptedAnswersLeft(), 1u);
  platform::Application::shared().becomeActive();
  tracking.requestTrackingAuthorization(answers.collector());
  advance(0);
  EXPECT_EQ(answers.list(), (std::vector<int>{0, 3}));
}

TEST(TrackingManagerTest, PromptCanResignAndReactivateTheApp) {
  auto& app = platform::Application::shared();
  app.becomeActive();
  std::vector<std::string> names;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      "", [&](const platform::Notification& n) { names.push_back(n.name); });
  auto& tracking = TrackingManager::shared();
  // The request moves the app to Inactive at once. Its answer, due after 2 seconds, makes it
  // Active again, and the observer sees exactly the resign and then the become-active
  // notification.
  tracking.setPromptResignsActive(true);
  tracking.setAnswers({{Status::Authorized, 2}});
  tracking.requestTrackingAuthorization({});
  EXPECT_EQ(app.applicationState(), platform::Application::State::Inactive);
  advance(2);
  EXPECT_EQ(app.applicationState(), platform::Application::State::Active);
  EXPECT_EQ(names, (std::vector<std::string>{platform::kApplicationWillResignActiveNotification,
                                             platform::kApplicationDidBecomeActiveNotification}));
}

// The zero identifier is returned both before any status is set and while Denied. Only Authorized
// gives a 36-character value, which stays the same across reads until setAuthorizedValue replaces
// it.
TEST(IdentifierTest, AdvertisingIdentifierIsZeroUnlessAuthorised) {
  auto& tracking = TrackingManager::shared();
  EXPECT_EQ(platform::AdvertisingIdentifier::uuidString(),
            platform::AdvertisingIdentifier::kZeroIdentifier);
  tracking.setStatus(Status::Denied);
  EXPECT_EQ(platform::AdvertisingIdentifier::uuidString(),
            platform::AdvertisingIdentifier::kZeroIdentifier);
  tracking.setStatus(Status::Authorized);
  const auto first = platform::AdvertisingIdentifier::uuidString();
  EXPECT_NE(first, platform::AdvertisingIdentifier::kZeroIdentifier);
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(platform::AdvertisingIdentifier::uuidString(), first);
  platform::AdvertisingIdentifier::setAuthorizedValue("11111111-2222-3333-4444-555555555555");
  EXPECT_EQ(platform::AdvertisingIdentifier::uuidString(), "11111111-2222-3333-4444-555555555555");
}

TEST(IdentifierTest, VendorIdentifierIsKeptInTheSandbox) {
  const auto first = platform::identifierForVendor();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 36u);
  EXPECT_EQ(platform::identifierForVendor(), first);
  // The identifier is kept in this sandbox file, and the file's text equals the returned string.
  const auto file = platform::Sandbox::directory() / "identifier_for_vendor";
  EXPECT_EQ(platform::FileManager::stringWithContentsOfFile(file), first);

  // A damaged file is replaced, not trusted.
  ASSERT_TRUE(platform::FileManager::writeAtomically(file, platform::toBytes("garbage")));
  // After the file is overwritten with text that is not an identifier, a new 36-character one is
  // made instead of the file's contents being returned.
  const auto second = platform::identifierForVendor();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->size(), 36u);

  // With availability turned off, the function returns no value instead of a stored or new
  // identifier.
  platform::setIdentifierForVendorAvailable(false);
  EXPECT_EQ(platform::identifierForVendor(), std::nullopt);
}

TEST(IdentifierTest, RandomUuidsAreVersionFour) {
  const auto a = platform::randomUUIDString();
  const auto b = platform::randomUUIDString();
  EXPECT_NE(a, b);
  // Index 14 is the first character of the third group in the 8-4-4-4-12 layout, which holds the
  // version digit. Index 19 starts the fourth group, whose variant character must be 8, 9, A or B;
  // only upper case is accepted.
  EXPECT_EQ(a[14], '4');
  EXPECT_NE(std::string("89AB").find(a[19]), std::string::npos);
}

}  // namespace
