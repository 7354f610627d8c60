// A game may end at any moment: at each point of the table a game (a child
// process, sdk_exit_point_game) returns from main (one row calls exit(0)
// inside a callback) without settling or terminating anything first. It
// must end with status 0, without a sanitizer report, its own part of the
// exit (static objects, exit handlers) over within 3 s of leaving.
// A purchase row starts the game once more over the same sandbox and checks
// that the receipt the first start left is credited once.
//
// The "Held" rows run one kind of the SDK's background work from a
// global-queue block held until the process's static objects are destroyed,
// so that the work certainly runs after everything exit destroys is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "dev_service/dev_service.h"
#include "platform/storekit/store_configuration.h"
#include "tests/host_app/child_process.h"
#include "tests/support/test_bundle.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kRunLimit = 50s;  // a whole session under the sanitizers
// From leaving main until exit has destroyed the static objects and run the
// exit handlers made since main began: the program's part of the exit.
constexpr auto kExitLimit = 3s;
// From leaving main to the process's end: the sanitizers' leak check at the
// very end scans the whole heap, seconds on a loaded machine.
constexpr auto kExitWithLeakCheckLimit = 30s;
constexpr const char* kPostTicket = "v2/user/postAppstoreTicket";

enum class Purchase { None, MaybePaid, Paid };

struct ExitPoint {
  const char* name;
  Purchase purchase = Purchase::None;
};

void PrintTo(const ExitPoint& point, std::ostream* out) {
  *out << point.name;
}

struct GameRun {
  bool ended = false;  // it exited (not by a signal, nor at the time limit)
  int exitCode = -1;
  int signal = 0;  // when a signal ended it
  std::string log;
  std::optional<std::chrono::milliseconds> exitTook;  // from "leaving" to "statics-gone"
  std::optional<std::chrono::milliseconds> endTook;   // from "leaving" to the process's end
};

class ExitPointsTest : public ::testing::TestWithParam<ExitPoint> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.start());
    const test_support::TestBundle bundle;
    bundle.copyShippedMainBundle();
    bundle.mergeInfo({{"GATEWAY_BASE_URL", service.origin() + "/"}});
    bundle.mergeStyle({{"mainurl", service.baseUrl()}});
    fs::copy_file(test_support::sourceDir() / "tests" / "fixtures" / "storekit" /
                      platform::storekit::StoreConfiguration::kResourceName,
                  bundle.root() / platform::storekit::StoreConfiguration::kResourceName,
                  fs::copy_options::overwrite_existing);
    bundleRoot = bundle.root();
  }
  void TearDown() override { service.stop(); }

  GameRun runGame(const std::string& point) {
    const auto started = Clock::now();
    const host_app_test::ProgramRun program = host_app_test::runProgram(
        {EXIT_POINT_GAME, platform::Sandbox::directory().string(), bundleRoot.string(), point},
        kRunLimit);
    // The clock is the system's monotonic one, the game's marks' clock.
    const auto end = std::chrono::duration_cast<std::chrono::milliseconds>(
        (started + program.took).time_since_epoch());
    GameRun run;
    run.ended = program.finished && program.signal == 0;
    run.exitCode = program.exitCode;
    run.signal = program.signal;
    run.log = program.finished ? program.output : "killed at the time limit\n" + program.output;
    const auto left = markTime(run.log, "leaving");
    const auto gone = markTime(run.log, "statics-gone");
    if (left && gone) run.exitTook = *gone - *left;
    // The time a held row's work took is the work's, not the exit's.
    const auto workBegan = markTime(run.log, "held-work-began");
    const auto workEnded = markTime(run.log, "held-work-ended");
    if (run.exitTook && workBegan && workEnded) *run.exitTook -= *workEnded - *workBegan;
    if (left) run.endTook = end - *left;
    return run;
  }

  // The monotonic time of the game's line "exit-point: <what> <ms>".
  static std::optional<std::chrono::milliseconds> markTime(const std::string& log,
                                                           const std::string& what) {
    const std::string marker = "exit-point: " + what + " ";
    const auto at = log.find(marker);
    if (at == std::string::npos) return std::nullopt;
    return std::chrono::milliseconds(std::stoll(log.substr(at + marker.size())));
  }

  static void expectCleanEnd(const GameRun& run) {
    ASSERT_TRUE(run.ended) << "ended by signal " << run.signal << "\n" << run.log;
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.log.find("Sanitizer"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("runtime error"), std::string::npos) << run.log;
    ASSERT_TRUE(run.endTook.has_value()) << "it never left main\n" << run.log;
    ASSERT_TRUE(run.exitTook.has_value()) << "its static objects were not destroyed\n" << run.log;
    ::testing::Test::RecordProperty("exit_ms", static_cast<int>(run.exitTook->count()));
    ::testing::Test::RecordProperty("end_ms", static_cast<int>(run.endTook->count()));
    EXPECT_LE(*run.exitTook, kExitLimit) << run.log;
    EXPECT_LE(*run.endTook, kExitWithLeakCheckLimit) << run.log;
  }

  // Credited receipt uploads, by transaction id.
  std::map<std::string, std::size_t> creditsByTransaction() const {
    std::map<std::string, std::size_t> credits;
    for (const auto& entry : service.journalFor(kPostTicket)) {
      if (entry.replyBody.find("\"credited\":true") == std::string::npos) continue;
      ++credits[entry.text("transactionId").value_or("")];
    }
    return credits;
  }

  dev_service::DevService service;
  fs::path bundleRoot;
};

TEST_P(ExitPointsTest, ReturningFromMainThereEndsCleanly) {
  const ExitPoint& point = GetParam();
  const GameRun run = runGame(point.name);
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd(run));
  if (point.purchase == Purchase::None) return;

  // The next start uploads what the first one left; each receipt is credited once.
  const GameRun next = runGame("NextStart");
  ASSERT_NO_FATAL_FAILURE(expectCleanEnd(next));
  const auto credits = creditsByTransaction();
  for (const auto& [transaction, count] : credits) {
    EXPECT_EQ(count, 1u) << "transaction " << transaction << " credited " << count << " times";
  }
  if (point.purchase == Purchase::Paid) {
    EXPECT_EQ(credits.size(), 1u) << "the paid receipt was not credited";
  }
}

std::string pointName(const ::testing::TestParamInfo<ExitPoint>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(EveryMoment, ExitPointsTest,
                         ::testing::Values(
                             // The session's moments.
                             ExitPoint{"AfterPrepareForLaunch"}, ExitPoint{"DuringInit"},
                             ExitPoint{"AtInitSuccess"}, ExitPoint{"InsideLoginCallback"},
                             ExitPoint{"AfterLoginCallback"}, ExitPoint{"ExitInsideLoginCallback"},
                             ExitPoint{"IconWarmUp"}, ExitPoint{"CountdownTicks"},
                             ExitPoint{"LoginScreenShown"}, ExitPoint{"DuringWebEngineStart"},
                             ExitPoint{"DuringOrderRequest", Purchase::MaybePaid},
                             ExitPoint{"InsidePurchaseDone", Purchase::Paid},
                             ExitPoint{"AfterPurchaseDone", Purchase::Paid},
                             ExitPoint{"DuringReceiptUpload", Purchase::Paid},
                             // Each kind of background work, run after static destruction.
                             ExitPoint{"HeldBannerDecode"}, ExitPoint{"HeldIconDecode"},
                             ExitPoint{"HeldTextTableCharacters"}, ExitPoint{"HeldFontWarmUp"},
                             ExitPoint{"HeldOnlineReport"}, ExitPoint{"HeldCountdown"},
                             ExitPoint{"HeldHeadImage"}, ExitPoint{"HeldWebImageFetch"},
                             ExitPoint{"HeldKeychainWrite"}, ExitPoint{"HeldProductsRequest"}),
                         pointName);

}  // namespace
