// Entering the background and terminating wait for the writes queued on the
// I/O queue, so that user defaults are on disk before the app may be
// suspended or ended; terminating tells the delegate and observers once.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/foundation/io_queue.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/user_defaults.h"

namespace {

using platform::Application;
using platform::Dictionary;
using platform::IoQueue;
using platform::Value;

// Holds the I/O queue (a slow disk) until the named notification is posted,
// so that the write queued before is still pending when the app starts the
// transition (bounded in real time).
class HoldUntil {
 public:
  explicit HoldUntil(const char* notification) {
    platform::NotificationCenter::defaultCenter().addObserver(
        this, notification, [this](const platform::Notification&) { open(); });
    IoQueue::shared().post([this] {
      std::unique_lock lock(mutex_);
      cv_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
    });
  }
  ~HoldUntil() {
    open();
    IoQueue::shared().flush();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
  }

 private:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

class Recorder : public platform::ApplicationDelegate {
 public:
  bool didFinishLaunching(const Dictionary&) override { return true; }
  void willTerminate() override { calls.push_back("willTerminate"); }
  std::vector<std::string> calls;
};

class IoFlushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::shared().resetForTesting();
    Application::shared().setDelegate(delegate);
    Application::shared().finishLaunching();
    Application::shared().becomeActive();
  }
  void TearDown() override { Application::shared().resetForTesting(); }

  // What the file on disk holds, read without the defaults object.
  static std::optional<Value> onDisk(const platform::UserDefaults& defaults) {
    return platform::plist::readFile(defaults.filePath());
  }

  std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
  platform::UserDefaults defaults{platform::Sandbox::preferencesDirectory() / "flush.plist"};
};

TEST_F(IoFlushTest, EnteringTheBackgroundWaitsForQueuedWrites) {
  {
    HoldUntil slowDisk(platform::kApplicationDidEnterBackgroundNotification);
    defaults.setObject("k", Value("v"));
    Application::shared().enterBackground();
    EXPECT_EQ(onDisk(defaults), Value(Dictionary{{"k", Value("v")}}))
        << "on disk when enterBackground returns";
  }
  EXPECT_EQ(IoQueue::shared().pendingCount(), 0u);
}

TEST_F(IoFlushTest, TerminatingTellsTheDelegateOnceAndWaitsForQueuedWrites) {
  std::vector<std::string> posted;
  platform::NotificationCenter::Token token =
      platform::NotificationCenter::defaultCenter().addObserver(
          platform::kApplicationWillTerminateNotification,
          [&](const platform::Notification& n) { posted.push_back(n.name); });
  {
    HoldUntil slowDisk(platform::kApplicationWillTerminateNotification);
    defaults.setObject("k", Value("last"));
    Application::shared().terminate();
    EXPECT_EQ(onDisk(defaults), Value(Dictionary{{"k", Value("last")}}));
  }
  Application::shared().terminate();
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"willTerminate"});
  EXPECT_EQ(posted, std::vector<std::string>{"UIApplicationWillTerminateNotification"});
  token.reset();
}

}  // namespace
