// The send-code countdowns on the manual clock: the texts from "60s" to
// "1s" with the end right after the last tick, the default count, restarts,
// idle cancels, observers that go away; and, with real threads, a cancel
// racing the tick on the global queue never lets a tick follow the end.
#include "sdk/ui/time_count_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"

namespace sdk {
namespace {

using platform::NotificationCenter;
using platform::Scheduler;

// Marker pushed into the same vector as the tick texts, so one ordered list shows whether the end
// came after the last tick. The angle brackets keep it apart from any "Ns" text.
constexpr const char* kEnd = "<end>";

// Records one type's notifications in delivery order: tick texts, then kEnd.
class Recorder {
 public:
  // Subscribes to both names of the one type and keeps the returned tokens for as long as the
  // Recorder lives. Every test compares `events` as a whole, so order and duplicates both count.
  explicit Recorder(std::int64_t type) {
    auto& center = NotificationCenter::defaultCenter();
    // Each tick must arrive on the main thread with an empty userInfo and its text as the object.
    // A non-string object is recorded as "<not text>", so the fault shows up in the vector
    // comparison instead of as a crash.
    tick_ = center.addObserver(TimeCountManager::tickNotificationName(type),
                               [this](const platform::Notification& note) {
                                 EXPECT_TRUE(platform::isMainThread());
                                 EXPECT_TRUE(note.userInfo.empty());
                                 const std::string* text = note.object.asString();
                                 events.push_back(text ? *text : "<not text>");
                               });
    // An end carries no object. It is recorded only as kEnd, so a second end, or a tick after it,
    // breaks the expected order.
    end_ = center.addObserver(TimeCountManager::endNotificationName(type),
                              [this](const platform::Notification& note) {
                                EXPECT_TRUE(platform::isMainThread());
                                EXPECT_TRUE(note.object.isNull());
                                events.push_back(kEnd);
                              });
  }
  std::vector<std::string> events;

 private:
  NotificationCenter::Token tick_;
  NotificationCenter::Token end_;
};

// Builds the expected texts in falling order. For example, from=3 gives "3s", "2s", "1s", and
// from=0 or less gives an empty vector.
std::vector<std::string> countdownTexts(int from) {
  std::vector<std::string> texts;
  for (int left = from; left >= 1; --left) texts.push_back(std::to_string(left) + "s");
  return texts;
}

class TimeCountManagerTest : public ::testing::Test {
 protected:
  // Both are process-wide singletons, so slot state and the manual clock carry from one test to
  // the next. Each test therefore waits for its countdown to finish, or cancels it.
  Scheduler& clock = Scheduler::shared();
  TimeCountManager& manager = TimeCountManager::shareManager();
};

TEST_F(TimeCountManagerTest, NotificationNamesPerType) {
  EXPECT_EQ(TimeCountManager::tickNotificationName(0), "TimeCountResetPasswordIngKey");
  EXPECT_EQ(TimeCountManager::endNotificationName(0), "TimeCountResetPasswordEndKey");
  EXPECT_EQ(TimeCountManager::tickNotificationName(1), "TimeCountBindAccountIngKey");
  EXPECT_EQ(TimeCountManager::endNotificationName(1), "TimeCountBindAccountEndKey");
  EXPECT_EQ(TimeCountManager::tickNotificationName(2), "TimeCountBindRegisterIngKey");
  EXPECT_EQ(TimeCountManager::endNotificationName(2), "TimeCountBindRegisterEndKey");
  EXPECT_EQ(TimeCountManager::tickNotificationName(3), "TimeCountRegisterIngKey");
  EXPECT_EQ(TimeCountManager::endNotificationName(3), "TimeCountRegisterEndKey");
}

// Worked timeline: "60s" is posted at the start, then one text per second, so "2s" falls at 58 s
// and "1s" at 59 s. The end follows the last tick with no extra second.
TEST_F(TimeCountManagerTest, SixtySecondsTickFromSixtyToOneThenEnd) {
  for (std::int64_t type = 0; type <= 3; ++type) {
    SCOPED_TRACE(type);
    Recorder recorder(type);
    // ASSERT because false means the type has no slot, and the rest of the loop body would then be
    // meaningless.
    ASSERT_TRUE(manager.showCountdownSecond(60, type));
    EXPECT_TRUE(manager.timeIsCounting(type));
    // Here no time passes, so only the text posted at the start may show up.
    clock.settle();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"60s"});  // at once
    // After 58.5 s the ticks at 1..58 s have run, giving 59 texts, "60s" to "2s". That is every
    // expected text but the last.
    clock.advance(58.5);
    const auto texts = countdownTexts(60);
    EXPECT_EQ(recorder.events, std::vector<std::string>(texts.begin(), texts.end() - 1));
    EXPECT_TRUE(manager.timeIsCounting(type));
    clock.advance(0.5);  // 59 s after the start: "1s", then the end at once
    auto expected = countdownTexts(60);
    expected.push_back(kEnd);
    EXPECT_EQ(recorder.events, expected);
    EXPECT_FALSE(manager.timeIsCounting(type));
    // Five more seconds must add nothing, because no timer is left behind after the end.
    clock.advance(5);
    EXPECT_EQ(recorder.events, expected);
  }
}

// Each case lists how many ticks it expects. 0, -1 and -60 all fall back to the default of 60,
// while 1 and 3 count as given. 70 s is longer than the longest run, which lasts 59 s, so every
// case has ended before the checks.
TEST_F(TimeCountManagerTest, CountsBelowOneMeanSixty) {
  struct Case {
    std::int64_t seconds;
    std::size_t ticks;
  };
  for (const Case c : {Case{0, 60}, Case{-1, 60}, Case{-60, 60}, Case{1, 1}, Case{3, 3}}) {
    SCOPED_TRACE(c.seconds);
    Recorder recorder(TimeCountManager::kRegister);
    // The return value is not needed, because the events show the outcome. The kRegister slot is
    // reused in every case, which works only because the previous case has already ended.
    manager.showCountdownSecond(c.seconds, TimeCountManager::kRegister);
    clock.advance(70);
    // One entry per tick plus the single end. For example, seconds=3 gives "3s", "2s", "1s" and
    // then kEnd, which is 4 entries.
    ASSERT_EQ(recorder.events.size(), c.ticks + 1);
    EXPECT_EQ(recorder.events.front(), std::to_string(c.ticks) + "s");
    EXPECT_EQ(recorder.events.back(), kEnd);
  }
}

// With a count of 1, the first tick is also the last, so the end follows at once without moving
// the clock.
TEST_F(TimeCountManagerTest, OneSecondGivesOneTickThenTheEnd) {
  Recorder recorder(TimeCountManager::kResetPassword);
  manager.showCountdownSecond(1, TimeCountManager::kResetPassword);
  clock.settle();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"1s", kEnd}));
  EXPECT_FALSE(manager.timeIsCounting(TimeCountManager::kResetPassword));
}

TEST_F(TimeCountManagerTest, CancelMidRunEndsAtOnceWithNoLaterTick) {
  Recorder recorder(TimeCountManager::kBindRegister);
  manager.showCountdownSecond(60, TimeCountManager::kBindRegister);
  // Two seconds give "60s", "59s" and "58s". The cancel then posts the end, and the following 60 s
  // must add no tick.
  clock.advance(2);
  manager.cancelTimeCountWithType(TimeCountManager::kBindRegister);
  EXPECT_FALSE(manager.timeIsCounting(TimeCountManager::kBindRegister));
  clock.advance(60);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"60s", "59s", "58s", kEnd}));
}

// `seen` gathers whatever this observer receives. Cancels, invalidations and a posted tick text,
// on idle slots and on types outside the four slots, must produce nothing here, not even an end.
TEST_F(TimeCountManagerTest, IdleSlotsAndOtherTypesPostNothing) {
  std::vector<std::string> seen;
  auto token = NotificationCenter::defaultCenter().addObserver(
      "", [&](const platform::Notification& note) { seen.push_back(note.name); });
  // -1, 4 and 100 lie outside the slot range 0..3. The others are slots with nothing counting at
  // this point.
  for (std::int64_t type : {-1, 0, 1, 2, 3, 4, 100}) {
    manager.cancelTimeCountWithType(type);
    manager.invalidateCountdown(type);
    manager.postTimeCountIngNotification(type, "5s");
  }
  clock.advance(2);
  EXPECT_TRUE(seen.empty());
}

// Types outside the slots are refused with false. They must also not borrow a slot or leave a
// scheduled timer behind.
TEST_F(TimeCountManagerTest, TypesOutsideTheSlotsAreNeverCounting) {
  for (std::int64_t type : {-1, 4, 100}) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(manager.showCountdownSecond(60, type));
    EXPECT_FALSE(manager.timeIsCounting(type));
  }
  EXPECT_FALSE(manager.timeIsCounting(0));  // nothing took slot 0 instead
  // An empty deadline list shows that the refused starts scheduled nothing at all.
  EXPECT_TRUE(Scheduler::shared().pendingDeadlines().empty());
}

// An outside caller's text is passed through unchanged, but only while the slot is counting. After
// the cancel, "41s" is dropped, and only the end appears.
TEST_F(TimeCountManagerTest, TickTextIsPostedOnlyWhileCounting) {
  Recorder recorder(TimeCountManager::kRegister);
  manager.showCountdownSecond(60, TimeCountManager::kRegister);
  clock.settle();
  manager.postTimeCountIngNotification(TimeCountManager::kRegister, "42s");
  clock.settle();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"60s", "42s"}));
  manager.cancelTimeCountWithType(TimeCountManager::kRegister);
  manager.postTimeCountIngNotification(TimeCountManager::kRegister, "41s");
  clock.settle();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"60s", "42s", kEnd}));
}

// The reset slot starts at 0 s with 3 and the register slot starts at 1 s with 2. Each recorder
// hears only its own type's names, so each list holds just its own texts and one end.
TEST_F(TimeCountManagerTest, SlotsCountIndependently) {
  Recorder reset(TimeCountManager::kResetPassword);
  Recorder registration(TimeCountManager::kRegister);
  manager.showCountdownSecond(3, TimeCountManager::kResetPassword);
  clock.advance(1);
  manager.showCountdownSecond(2, TimeCountManager::kRegister);
  clock.advance(10);
  EXPECT_EQ(reset.events, (std::vector<std::string>{"3s", "2s", "1s", kEnd}));
  EXPECT_EQ(registration.events, (std::vector<std::string>{"2s", "1s", kEnd}));
}

// A start on a counting slot replaces the countdown at once: the earlier one
// neither ticks again nor ends; the new one runs its full length.
TEST_F(TimeCountManagerTest, RestartWithinTheCountdownReplacesItSilently) {
  // After 10.5 s, the first run has posted 11 texts, "60s" to "50s". The restart must cancel that
  // timer and put a new one in its place, with no end posted for the replaced run.
  Recorder recorder(TimeCountManager::kResetPassword);
  manager.showCountdownSecond(60, TimeCountManager::kResetPassword);
  clock.advance(10.5);  // 60s .. 50s
  const auto first = manager.resetPwdTimer();
  manager.showCountdownSecond(60, TimeCountManager::kResetPassword);
  EXPECT_TRUE(first->isCancelled());
  EXPECT_NE(manager.resetPwdTimer(), first);
  clock.advance(70);
  const std::vector<std::string> full = countdownTexts(60);
  // The 11 texts of the interrupted run, followed by the full 60-text run of the new start and its
  // one end.
  std::vector<std::string> expected(full.begin(), full.begin() + 11);
  expected.insert(expected.end(), full.begin(), full.end());
  expected.push_back(kEnd);
  EXPECT_EQ(recorder.events, expected);
}

// Clearing the slot through its setter cancels the running timer and leaves the slot idle. Unlike
// cancelTimeCountWithType, it posts no end, so "60s" stays the only event.
TEST_F(TimeCountManagerTest, SlotSettersReplaceWithoutAnEnd) {
  Recorder recorder(TimeCountManager::kBindAccount);
  manager.showCountdownSecond(60, TimeCountManager::kBindAccount);
  clock.settle();
  const auto running = manager.bindTimer();
  ASSERT_NE(running, nullptr);
  manager.setBindTimer(nullptr);
  EXPECT_TRUE(running->isCancelled());
  EXPECT_FALSE(manager.timeIsCounting(TimeCountManager::kBindAccount));
  clock.advance(70);
  EXPECT_EQ(recorder.events, std::vector<std::string>{"60s"});
}

// A screen that observes through its own address and goes away mid-countdown
// (popped): the later ticks and the end reach nobody (AddressSanitizer
// reports any use of the freed screen).
TEST_F(TimeCountManagerTest, ObserverThatGoesAwayStopsReceiving) {
  // The screen registers with its own address as the owner key and removes everything under that
  // key when it is destroyed. `log` refers to the test's vector, which outlives the screen.
  struct Screen {
    explicit Screen(std::vector<std::string>& log) : log(log) {
      auto& center = NotificationCenter::defaultCenter();
      center.addObserver(this, TimeCountManager::tickNotificationName(0),
                         [this](const platform::Notification& note) {
                           this->log.push_back(*note.object.asString());
                         });
      center.addObserver(this, TimeCountManager::endNotificationName(0),
                         [this](const platform::Notification&) { this->log.push_back(kEnd); });
    }
    ~Screen() { NotificationCenter::defaultCenter().removeObserver(this); }
    std::vector<std::string>& log;
  };
  std::vector<std::string> log;
  auto screen = std::make_unique<Screen>(log);
  manager.showCountdownSecond(60, TimeCountManager::kResetPassword);
  // 1.5 s covers "60s" and "59s". Once the screen is destroyed, the later ticks and the end still
  // run, and the slot finishes idle, but nothing more reaches `log`.
  clock.advance(1.5);
  screen.reset();
  clock.advance(60);
  EXPECT_EQ(log, (std::vector<std::string>{"60s", "59s"}));
  EXPECT_FALSE(manager.timeIsCounting(TimeCountManager::kResetPassword));
}

// Real threads: the first tick runs on the global queue at once while the
// main thread cancels, or a due tick races a cancel. Whatever wins, each
// countdown ends exactly once and no tick comes after its end.
TEST_F(TimeCountManagerTest, CancelRacingTicksNeverLetsATickFollowTheEnd) {
  // One recorder serves all 300 rounds, and its events are cleared at the start of each. The count
  // cycles through 1, 2 and 3.
  Recorder recorder(TimeCountManager::kRegister);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    recorder.events.clear();
    const std::int64_t seconds = 1 + round % 3;
    manager.showCountdownSecond(seconds, TimeCountManager::kRegister);
    // On odd rounds, time jumps by one second without running anything. draining the main queue
    // then hands the due tick to the global queue, where it races the cancel. On even rounds, the
    // race is with the first tick.
    if (round % 2) {
      clock.skip(1.0);    // the next tick falls due ...
      clock.drainMain();  // ... is queued on the global queue
    }
    manager.cancelTimeCountWithType(TimeCountManager::kRegister);
    // settle returns false if work is still running after 5 s. A hung countdown then stops the
    // test instead of blocking it.
    ASSERT_TRUE(clock.settle(std::chrono::seconds(5)));
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.back(), kEnd);
    // Every entry before the last must be the expected falling text. For example, seconds=2 allows
    // "2s", "1s", kEnd, or an early cancel such as "2s", kEnd. A second kEnd, or a text after an
    // end, fails this check.
    for (std::size_t i = 0; i + 1 < recorder.events.size(); ++i)
      EXPECT_EQ(recorder.events[i], std::to_string(seconds - static_cast<std::int64_t>(i)) + "s");
  }
}

}  // namespace
}  // namespace sdk
