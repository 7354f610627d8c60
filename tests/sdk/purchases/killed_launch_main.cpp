// A launch of the app that ends abruptly: it logs a guest in, buys a
// product, and when the purchase reaches the named step it writes down what
// the game has heard so far and kills itself (SIGKILL: no clean-up, no
// queued write flushed), as a crash or the system would end it there.
//
//   sdk_purchases_killed_launch SANDBOX SERVICE_URL STEP HEARD_FILE
//
// SANDBOX is the app's sandbox, shared with the launch that follows;
// SERVICE_URL the account service ("mainurl"); STEP one of the names in
// purchase_steps.h; HEARD_FILE receives one line per callback the game
// heard. The process exits normally (1) only when the step was never
// reached or something before it failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/sandbox.h"
#include "purchase_flow_fixture.h"
#include "purchase_steps.h"

namespace purchase_flow_test {
namespace {

struct Launch {
  std::string serviceUrl;
  sdk::PurchaseStep killAt = sdk::PurchaseStep::OrderCreated;
  std::string heardFile;
  std::shared_ptr<PurchaseGame> game;
};

Launch& thisLaunch() {
  static Launch value;
  return value;
}

void writeHeard() {
  std::string text;
  if (thisLaunch().game) {
    for (const std::string& each : thisLaunch().game->heard.names()) text += each + "\n";
  }
  const int fd = open(thisLaunch().heardFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  (void)!write(fd, text.data(), text.size());
  close(fd);
}

void killAtTheNamedStep(sdk::PurchaseStep step) {
  if (step != thisLaunch().killAt) return;
  writeHeard();
  raise(SIGKILL);
}

class KilledLaunch : public PurchaseFlowTest {
 protected:
  KilledLaunch() : PurchaseFlowTest(false) {}
};

TEST_F(KilledLaunch, BuysUntilTheNamedStep) {
  installBundle(thisLaunch().serviceUrl);
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  thisLaunch().game = purchaseGame;
  sdk::setPurchaseStepHookForTesting(&killAtTheNamedStep);
  sdk::VirnelLoginKit::IAPWithParameter(order(kGold, "kill-order"));
  waitFor([&] { return !queue().transactions().empty(); });
  advance(store().paymentDelay());
  // Runs on (the clock included) until the step kills the process; comes
  // out of the loop only when the step never came.
  for (int second = 0; second < 60; ++second) {
    platform::Scheduler::shared().settle();
    advance(1);
  }
  writeHeard();
  FAIL() << "the purchase never reached the step";
}

}  // namespace
}  // namespace purchase_flow_test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const auto step = argc == 5 ? purchase_flow_test::stepNamed(argv[3]) : std::nullopt;
  if (!step) {
    std::fprintf(stderr, "usage: %s SANDBOX SERVICE_URL STEP HEARD_FILE\n", argv[0]);
    return 2;
  }
  auto& launch = purchase_flow_test::thisLaunch();
  launch.serviceUrl = argv[2];
  launch.killAt = *step;
  launch.heardFile = argv[4];
  setenv("SDK_KEYCHAIN_STORE", "files", /*overwrite=*/1);
  auto& scheduler = platform::Scheduler::shared();
  scheduler.adoptCurrentThreadAsMain();
  scheduler.useManualClock();
  platform::Sandbox::setDirectory(argv[1]);
  return RUN_ALL_TESTS();
}
