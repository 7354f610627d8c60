/*
 * Checks that logLine and logf write to stderr with the scheduler's wall time, in local time to
 * the millisecond, ahead of the text. LogBatch holds lines until the outermost batch ends.
 * LogCapture records lines from every thread while it exists. stringf follows printf formatting.
 * The fixture pins TZ to UTC so the expected timestamps hold.
 */
#include "platform/foundation/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/dispatch.h"

namespace platform {
namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // tzset makes the C library read the new TZ value before local times are computed.
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

TEST_F(LogTest, LineCarriesTheSchedulersWallTime) {
  // The manual clock starts at 2026-01-01 00:00:00 UTC.
  ::testing::internal::CaptureStderr();
  logLine("first");
  Scheduler::shared().advance(1.25);
  logf("value %d of %s", 7, "ten");
  // The day-long jump moves the date to 2026-01-02. The extra 0.4 ms stays below the millisecond
  // shown, so the time remains .250.
  Scheduler::shared().jumpWall(86400 + 0.0004);
  logLine("next day");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "2026-01-01 00:00:00.000 first\n"
            "2026-01-01 00:00:01.250 value 7 of ten\n"
            "2026-01-02 00:00:01.250 next day\n");
}

TEST_F(LogTest, TheLocalTimeFollowsTheTimeZone) {
  ::testing::internal::CaptureStderr();
  logLine("in UTC");
  // In POSIX TZ syntax "CST-8" means eight hours ahead of UTC, so the same instant prints as
  // 08:00.
  setenv("TZ", "CST-8", 1);
  tzset();
  logLine("eight hours east");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "2026-01-01 00:00:00.000 in UTC\n"
            "2026-01-01 08:00:00.000 eight hours east\n");
}

// A batch's lines reach the console together when the outermost batch ends,
// after a line another thread logged meanwhile; captures see them at once.
TEST_F(LogTest, ABatchWritesItsLinesTogetherWhenItEnds) {
  ::testing::internal::CaptureStderr();
  LogCapture capture;
  {
    LogBatch batch;
    logLine("first of the batch");
    // This thread's line is written to stderr at once, so it appears first, before the lines the
    // batch holds.
    std::thread([] { logLine("another thread's"); }).join();
    {
      // Ending a nested batch writes nothing, because only the outermost batch releases the held
      // lines.
      LogBatch inner;
      logf("second of the %s", "batch");
    }
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"first of the batch", "another thread's",
                                                         "second of the batch"}));
    Scheduler::shared().advance(0.5);
    // The timestamp is taken when the line is logged (0.500), not when the batch writes it out.
    logLine("third of the batch");
  }
  logLine("after the batch");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "2026-01-01 00:00:00.000 another thread's\n"
            "2026-01-01 00:00:00.000 first of the batch\n"
            "2026-01-01 00:00:00.000 second of the batch\n"
            "2026-01-01 00:00:00.500 third of the batch\n"
            "2026-01-01 00:00:00.500 after the batch\n");
}

TEST_F(LogTest, CaptureRecordsLinesFromEveryThreadWhileAlive) {
  logLine("before");
  // Only lines logged after the capture is made are recorded, so "before" is absent.
  LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) logf("worker %d line %d", t, i);
    });
  }
  for (auto& thread : threads) thread.join();
  {
    // The nested capture sees only its own line, while the outer capture records it too.
    LogCapture nested;
    logLine("inner");
    EXPECT_EQ(nested.lines(), (std::vector<std::string>{"inner"}));
  }
  // 4 threads times 50 lines give 200 lines containing "worker ", 50 of them from thread 3.
  EXPECT_EQ(capture.count("worker "), 200u);
  EXPECT_EQ(capture.count("worker 3 line"), 50u);
  EXPECT_TRUE(capture.contains("inner"));
  EXPECT_FALSE(capture.contains("before"));
  EXPECT_EQ(capture.lines().back(), "inner");

  capture.clear();
  EXPECT_TRUE(capture.lines().empty());
  logLine("after clear");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"after clear"}));
}

TEST(Stringf, FollowsPrintf) {
  // %.0f rounds to the nearest whole number, and a large value keeps all of its integer digits.
  EXPECT_EQ(stringf("%.0f", 1.6), "2");  // rounds, not truncates
  EXPECT_EQ(stringf("%.0f", 1767225600.4), "1767225600");
  EXPECT_EQ(stringf("%lf", 0.5), "0.500000");
  EXPECT_EQ(stringf("%s=%d&%s", "a", -3, ""), "a=-3&");
  EXPECT_EQ(stringf("%%"), "%");
  EXPECT_EQ(stringf("%s", ""), "");
  // Around the longest text formatted in one pass (255 bytes), and far past it.
  for (const std::size_t length : {253u, 254u, 255u, 256u, 5000u}) {
    const std::string text(length, 'x');
    EXPECT_EQ(stringf("<%s>", text.c_str()), "<" + text + ">") << length;
  }
}

}  // namespace
}  // namespace platform
