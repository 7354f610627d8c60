/*
 * Tests the notification centre: observers get each post synchronously, in registration order,
 * with the name, object and user info that were posted. Registrations are held by copyable tokens
 * or by an owner pointer, and the tests cover removal through either, changes made while a post is
 * running, and tokens that outlive their centre. Each fixture test logs deliveries as "who:name"
 * strings in `calls` and compares the whole log, so both order and count are checked.
 */
#include "platform/foundation/notification_center.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Each test uses its own centre, except where the default one is the point.
class NotificationCenterTest : public ::testing::Test {
 protected:
  // A fresh centre per test, so registrations never leak between tests.
  NotificationCenter center;
  // Delivery log in arrival order; each test compares it as a whole.
  std::vector<std::string> calls;

  // Captures `this`, so it is only registered on this fixture's own centre, which is destroyed
  // with the fixture.
  NotificationCenter::Handler recording(std::string who) {
    return [this, who](const Notification& n) { calls.push_back(who + ":" + n.name); };
  }
};

TEST_F(NotificationCenterTest, DeliversInRegistrationOrderWithObjectAndUserInfo) {
  auto first = center.addObserver("CONST_LOGIN", recording("first"));
  auto other = center.addObserver("CONST_LOGOUT", recording("other"));
  // An empty name observes every post: it gets CONST_LOGIN in its registration slot, between the
  // two named observers.
  auto all = center.addObserver("", recording("all"));
  Notification seen;
  auto last = center.addObserver("CONST_LOGIN", [&](const Notification& n) {
    seen = n;
    calls.push_back("last:" + n.name);
  });

  center.post("CONST_LOGIN", Value("59s"), Dictionary{{"bindType", 1}});

  // The CONST_LOGOUT observer is absent, and the empty-name observer sits between the named ones,
  // so order follows registration across both kinds.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"first:CONST_LOGIN", "all:CONST_LOGIN", "last:CONST_LOGIN"}));
  EXPECT_EQ(seen.name, "CONST_LOGIN");
  EXPECT_EQ(seen.object, Value("59s"));
  ASSERT_NE(seen.userInfo.get("bindType"), nullptr);
  EXPECT_EQ(*seen.userInfo.get("bindType"), Value(1));
}

TEST_F(NotificationCenterTest, NestedPostFinishesBeforeTheOuterObserverContinues) {
  auto hub = center.addObserver("NOTIFICATION_SDK", [&](const Notification&) {
    calls.push_back("hub-before");
    // The nested post runs all of its observers before returning, so "inner" lands between the
    // outer handler's two entries.
    center.post("CONST_INIT_SUCCESS");
    calls.push_back("hub-after");
  });
  auto inner = center.addObserver("CONST_INIT_SUCCESS", recording("inner"));
  center.post("NOTIFICATION_SDK");
  EXPECT_EQ(calls,
            (std::vector<std::string>{"hub-before", "inner:CONST_INIT_SUCCESS", "hub-after"}));
}

// What changes during a post: removed observers whose turn has not come are
// skipped, an observer may remove itself, added observers wait for the next post.
TEST_F(NotificationCenterTest, RemovalAndAdditionDuringDelivery) {
  NotificationCenter::Token second;
  NotificationCenter::Token self;
  NotificationCenter::Token added;
  auto first = center.addObserver("x", [&](const Notification& n) {
    calls.push_back("first:" + n.name);
    // Removes `second` before its turn in this post, so it is skipped at once.
    second.reset();
    // The guard adds only once; on the second post `added` is already set and no third observer
    // appears.
    if (!added) added = center.addObserver("x", recording("added"));
  });
  second = center.addObserver("x", recording("second"));
  self = center.addObserver("x", [&](const Notification& n) {
    calls.push_back("self:" + n.name);
    self.reset();  // drops this very handler while it runs
  });
  auto last = center.addObserver("x", recording("last"));

  center.post("x");
  // `added` is missing because an observer added mid-post waits for the next post.
  EXPECT_EQ(calls, (std::vector<std::string>{"first:x", "self:x", "last:x"}));
  calls.clear();
  center.post("x");
  // `second` and `self` stay gone; `added` runs last as the newest registration.
  EXPECT_EQ(calls, (std::vector<std::string>{"first:x", "last:x", "added:x"}));
}

TEST_F(NotificationCenterTest, RemovalByTokenAndByOwner) {
  int owner = 0;
  int otherOwner = 0;
  // The returned token is dropped; the owner pointer alone keeps this registration until it is
  // removed by owner.
  center.addObserver(&owner, "a", recording("owner"));
  center.addObserver(&owner, "b", recording("owner"));
  center.addObserver(&otherOwner, "a", recording("other"));
  auto token = center.addObserver("a", recording("token"));

  // Removes only the owner's "b" registration; its "a" one still delivers below.
  center.removeObserver(&owner, "b");
  center.post("b");
  EXPECT_TRUE(calls.empty());

  center.post("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"owner:a", "other:a", "token:a"}));
  calls.clear();

  center.removeObserver(&owner);
  auto copy = token;
  // Token copies share one registration, which ends only when the last copy is reset at 106.
  token.reset();  // a copy still holds the registration
  center.post("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"other:a", "token:a"}));
  calls.clear();

  copy.reset();
  // No registration has a null owner, so nothing changes.
  center.removeObserver(nullptr);  // harmless
  center.post("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"other:a"}));
}

TEST(NotificationCenter, TokenMayOutliveItsCentre) {
  NotificationCenter::Token token;
  {
    NotificationCenter center;
    token = center.addObserver("x", [](const Notification&) {});
  }
  // Resetting after the centre is destroyed must be a no-op.
  token.reset();  // nothing to remove from; must not crash
}

TEST(NotificationCenter, PostFromAnotherThreadRunsThereSynchronously) {
  // The shared default centre: it delivers on the posting thread, not on any main thread.
  auto& center = NotificationCenter::defaultCenter();
  std::thread::id deliveredOn;
  std::string token;
  auto observer = center.addObserver("FCMToken", [&](const Notification& n) {
    deliveredOn = std::this_thread::get_id();
    token = describe(n.userInfo.get("token"));
  });
  std::thread::id posterId;
  bool deliveredBeforeReturn = false;
  std::thread poster([&] {
    posterId = std::this_thread::get_id();
    center.post("FCMToken", Value(), Dictionary{{"token", "abc"}});
    // `deliveredOn` was set by the handler on this same thread, so reading it here needs no
    // locking.
    deliveredBeforeReturn = (deliveredOn == posterId);
  });
  poster.join();
  EXPECT_TRUE(deliveredBeforeReturn);
  EXPECT_EQ(token, "abc");
}

// Two threads post 500 times each while two others add and remove observers 200 times each, all at
// once.
TEST(NotificationCenter, ConcurrentPostsAndRegistrations) {
  NotificationCenter center;
  std::atomic<int> delivered{0};
  auto counter = center.addObserver("tick", [&](const Notification&) { ++delivered; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) center.post("tick");
    });
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        auto temporary = center.addObserver("tick", [](const Notification&) {});
        // The owner lives on this thread's stack and is removed by owner before it goes out of
        // scope.
        int owner = t;
        center.addObserver(&owner, "tick", [](const Notification&) {});
        center.removeObserver(&owner);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Exactly 4 × 500 = 2000: no tick is lost or counted twice while the registrations churn.
  EXPECT_EQ(delivered.load(), 4 * 500);
}

}  // namespace
}  // namespace platform
