// What depends on the system having the tracking question (14.5 and later),
// read from the device profile's version and compared component by
// component: the tracking gate, the analytics consent default and the
// attribution client's wait for the answer.
#include <gtest/gtest.h>

#include "platform/app/device_profile.h"
#include "platform/app/tracking_manager.h"
#include "platform/services/call_log.h"
#include "sdk/core/events/event_forwarding.h"
#include "startup_fixture.h"

namespace startup_test {
namespace {

using platform::services::CallLog;
using sdk::EventForwarding;
using sdk::PelnorManager;

struct VersionCase {
  const char* version;
  bool asksTracking;  // 14.5 or later
};

void PrintTo(const VersionCase& c, std::ostream* out) {
  *out << '"' << c.version << '"';
}

// "14.10" read as one decimal number would be 14.1, below 14.5.
const VersionCase kVersions[] = {
    {"13.7", false},  {"14", false},   {"14.4", false}, {"14.4.2", false}, {"14.5", true},
    {"14.5.1", true}, {"14.10", true}, {"15.0", true},  {"16", true},      {"", false},
};

class SystemVersionTest : public StartupTest, public ::testing::WithParamInterface<VersionCase> {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    platform::DeviceProfile::setCurrent(platform::DeviceProfile::phone(GetParam().version));
    CallLog::shared().clear();
  }
  void TearDown() override { platform::DeviceProfile::resetCurrent(); }
};

TEST_P(SystemVersionTest, FirebaseConsentDefault) {
  EventForwarding::configFireBase();
  EXPECT_EQ(CallLog::shared().count("Firebase", "setUserProperty"),
            GetParam().asksTracking ? 1u : 0u);
  EXPECT_EQ(CallLog::shared().count("Firebase", "setAnalyticsCollectionEnabled"),
            GetParam().asksTracking ? 1u : 0u);
  EXPECT_EQ(CallLog::shared().count("Firebase", "configure"), 1u);
}

TEST_P(SystemVersionTest, AppsFlyerWaitsForTheTrackingAnswer) {
  EventForwarding::setAppsFlyerDevKey("dev", "id123", false, "EUR");
  const auto wait = CallLog::shared().last("AppsFlyer", "waitForATTUserAuthorization");
  EXPECT_EQ(wait.has_value(), GetParam().asksTracking);
  if (wait) {
    EXPECT_EQ(wait->args, platform::Value(60.0));
  }
  EXPECT_EQ(CallLog::shared().count("AppsFlyer", "setCurrencyCode"), 1u);
}

TEST_P(SystemVersionTest, TrackingGate) {
  bundle.info({});
  platform::TrackingManager::shared().setAnswers({{platform::TrackingAuthorizationStatus::Denied}});
  PelnorManager::load();
  platform::Application::shared().becomeActive();  // asks, or opens the gate at once
  advance(0);
  EXPECT_EQ(platform::TrackingManager::shared().requests(), GetParam().asksTracking ? 1 : 0);
  EXPECT_TRUE(PelnorManager::defaultManager().hasCallAtt());
}

INSTANTIATE_TEST_SUITE_P(Versions, SystemVersionTest, ::testing::ValuesIn(kVersions),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                           std::string name = info.param.version[0] ? info.param.version : "empty";
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return "v" + name;
                         });

}  // namespace
}  // namespace startup_test
