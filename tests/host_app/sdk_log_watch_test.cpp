// Reading the SDK's log for the reports that have no callback.
#include "host_app/sdk_log_watch.h"

#include <gtest/gtest.h>

#include "host_app/log_report_watch.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"

namespace demo {
namespace {

constexpr const char* kOnline = "v2/auth/asyUonline";

TEST(SdkLogWatch, FindsAttemptsOfEitherKindByTheEndOfTheirUrl) {
  SdkLogWatch watch;
  platform::logLine("request body: 10 bytes, sign=abc");
  platform::logLine("1timePost：http://127.0.0.1:5000/v2/auth/setGameRoleInfo");
  platform::logLine("posturlrequest：http://127.0.0.1:5000/api/v2/auth/asyUonline");
  EXPECT_EQ(watch.attemptLine("v2/auth/setGameRoleInfo"), 1u);
  // The online URL has an extra api/ segment before v2/auth/asyUonline and still matches, since
  // only the end of the URL is compared.
  EXPECT_EQ(watch.attemptLine(kOnline), 2u);
  // Only a whole last path segment counts, and only on an attempt line.
  EXPECT_EQ(watch.attemptLine("auth/setGame"), std::nullopt);
  EXPECT_EQ(watch.attemptLine("Uonline"), std::nullopt);
  // Neither the demo's waiting line nor a timePost： line without the leading 1 counts as an
  // attempt, though both end with the autoLogin path.
  platform::logLine("demo: waiting for http://127.0.0.1:5000/v2/user/autoLogin");
  platform::logLine("timePost：http://127.0.0.1:5000/v2/user/autoLogin");
  EXPECT_EQ(watch.attemptLine("v2/user/autoLogin"), std::nullopt);
}

TEST(SdkLogWatch, SeesTransportFailuresFromAGivenLineOn) {
  SdkLogWatch watch;
  EXPECT_EQ(watch.lastTransportFailure(), std::nullopt);
  platform::logLine("OrvelsNetManager errorCode=-1004, errorDesc=Could not connect to the server.");
  platform::logLine("posturlrequest：http://127.0.0.1:5000/v2/auth/asyUonline");
  EXPECT_EQ(watch.transportFailureSince(1), std::nullopt);
  platform::logLine("Network data is empty");  // a reply came: not a transport failure
  EXPECT_EQ(watch.transportFailureSince(1), std::nullopt);
  platform::logLine("OrvelsNetManager errorCode=-1005, errorDesc=The network connection was lost.");
  EXPECT_EQ(watch.transportFailureSince(1),
            "OrvelsNetManager errorCode=-1005, errorDesc=The network connection was lost.");
  EXPECT_EQ(watch.lastTransportFailure(), watch.transportFailureSince(1));
}

class LogReportWatchTest : public ::testing::Test {
 protected:
  SdkLogWatch log;
  // The 1.0 is the quiet window in seconds: the online report counts as delivered only once that
  // much scheduler time has passed after its attempt line with no failure.
  LogReportWatch reports{log, 1.0};
};

TEST_F(LogReportWatchTest, TheOnlineReportCountsAfterAQuietReplyWindow) {
  EXPECT_FALSE(reports.poll().onlineDelivered);
  platform::logLine("1timePost：http://127.0.0.1:5000/v2/auth/setGameRoleInfo");
  platform::logLine("posturlrequest：http://127.0.0.1:5000/v2/auth/asyUonline");
  ReportProgress progress = reports.poll();
  EXPECT_TRUE(progress.roleSent);
  EXPECT_FALSE(progress.onlineDelivered);
  platform::Scheduler::shared().advance(0.9);
  EXPECT_FALSE(reports.poll().onlineDelivered);
  // 0.9 plus 0.1 makes the full 1.0 seconds, so this poll is the first to report delivery.
  platform::Scheduler::shared().advance(0.1);
  progress = reports.poll();
  EXPECT_TRUE(progress.onlineDelivered);
  EXPECT_EQ(progress.failure, std::nullopt);
}

// The -1004 line comes before the online attempt, so it is not the report's failure; only the
// -1001 line logged after the attempt is, and it also keeps onlineDelivered false.
TEST_F(LogReportWatchTest, AFailureAfterTheOnlineReportIsItsFailure) {
  platform::logLine("OrvelsNetManager errorCode=-1004, errorDesc=earlier, not counted");
  platform::logLine("posturlrequest：http://127.0.0.1:5000/v2/auth/asyUonline");
  EXPECT_EQ(reports.poll().failure, std::nullopt);
  platform::logLine("OrvelsNetManager errorCode=-1001, errorDesc=The request timed out.");
  const ReportProgress progress = reports.poll();
  EXPECT_FALSE(progress.onlineDelivered);
  ASSERT_TRUE(progress.failure.has_value());
  EXPECT_NE(progress.failure->find("errorCode=-1001"), std::string::npos) << *progress.failure;
}

}  // namespace
}  // namespace demo
