// A purchase whose process is killed at each step of its life: a launch of
// the app (a separate process over the same sandbox and keychain files)
// buys a product and kills itself at the named step; this process is the
// next launch. However the first one ended, no receipt is lost, the account
// service credits each store transaction once, and the game hears each
// purchase at most once (a kill between finishing the transaction and
// posting the success loses only the game's callback).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/crypto/crypto.h"
#include "platform/storekit/app_store_receipt.h"
#include "purchase_flow_fixture.h"
#include "purchase_steps.h"
#include "sdk/purchases/receipt_history_store.h"
#include "tests/host_app/child_process.h"

namespace purchase_flow_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kLaunchLimit = 100s;  // a launch takes seconds, even under the sanitizers

struct KillCase {
  const char* step;
  // The receipt upload fails in the killed launch (the connection drops).
  bool uploadsFail = false;
  // How many times the game hears purchaseDone in the killed launch and in the next.
  std::size_t heardBefore = 0;
  std::size_t heardAfter = 0;
  // Whether the store took the payment.
  bool paid = true;
};

void PrintTo(const KillCase& c, std::ostream* out) {
  *out << c.step << (c.uploadsFail ? " (uploads fail)" : "");
}

std::string caseName(const ::testing::TestParamInfo<KillCase>& info) {
  return std::string(info.param.step) + (info.param.uploadsFail ? "WhileUploadsFail" : "");
}

// How a launch ended.
struct LaunchEnd {
  bool killed = false;
  std::string log;    // its output
  std::string heard;  // what its game heard, one line each
};

class PurchaseKillTest : public PurchaseFlowTest, public ::testing::WithParamInterface<KillCase> {
 protected:
  // Runs the killed launch to its end.
  LaunchEnd runKilledLaunch(const std::string& step) {
    const fs::path heardFile = platform::Sandbox::directory() / "killed-launch-heard.txt";
    const host_app_test::ProgramRun run =
        host_app_test::runProgram({KILLED_LAUNCH_PROGRAM, platform::Sandbox::directory().string(),
                                   service.baseUrl(), step, heardFile.string()},
                                  kLaunchLimit);
    LaunchEnd end;
    end.killed = run.finished && run.signal == SIGKILL;
    end.log = run.finished ? run.output : "timed out; " + run.output;
    end.heard = readFile(heardFile);
    return end;
  }

  static std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::size_t countLines(const std::string& text, const std::string& prefix) {
    std::size_t n = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  // Receipt uploads the service credited, by transaction id.
  // Whether the upload's ticket (a Base64 receipt) lists its transaction, or
  // for a restored transaction its original one.
  static bool ticketListsItsTransaction(const dev_service::JournalEntry& upload) {
    const auto receipt = platform::crypto::base64Decode(upload.text("ticket").value_or(""));
    const auto listed = receipt ? sk::AppStoreReceipt::purchases(*receipt) : std::nullopt;
    if (!listed) return false;
    for (const char* key : {"transactionId", "origin_transaction_id"}) {
      const std::string id = upload.text(key).value_or("");
      if (id.empty()) continue;
      for (const auto& purchase : *listed) {
        if (purchase.transactionIdentifier == id) return true;
      }
    }
    return false;
  }

  std::map<std::string, std::size_t> creditsByTransaction() const {
    std::map<std::string, std::size_t> credits;
    for (const auto& entry : service.journalFor(kPostTicket)) {
      if (entry.replyBody.find("\"credited\":true") == std::string::npos) continue;
      EXPECT_TRUE(ticketListsItsTransaction(entry))
          << "credited upload of " << entry.text("transactionId").value_or("");
      ++credits[entry.text("transactionId").value_or("")];
    }
    return credits;
  }
};

TEST_P(PurchaseKillTest, NextLaunchFinishesWithoutLosingOrDoublingAnything) {
  const KillCase& c = GetParam();
  if (c.uploadsFail) {
    service.scriptFault(kPostTicket,
                        dev_service::Fault{dev_service::FaultKind::CloseConnection, 1000});
  }
  const LaunchEnd end = runKilledLaunch(c.step);
  ASSERT_TRUE(end.killed) << "the launch did not end at the step:\n" << end.log;
  EXPECT_EQ(countLines(end.heard, "purchaseDone"), c.heardBefore) << end.heard;
  EXPECT_EQ(countLines(end.heard, "purchaseFail"), 0u) << end.heard;

  // The next launch: its init success is the trigger.
  service.clearFaults();
  ASSERT_NO_FATAL_FAILURE(launchWithFlow());
  ASSERT_TRUE(waitFor([&] {
    return queue().transactions().empty() && flow().history().transactionHistory().empty() &&
           game->heard.count("purchaseDone") >= c.heardAfter;
  })) << "the next launch did not settle the purchase";
  platform::Scheduler::shared().settle();

  EXPECT_EQ(game->heard.count("purchaseDone"), c.heardAfter);
  EXPECT_EQ(game->heard.count("purchaseFail"), 0u);
  EXPECT_TRUE(queue().transactions().empty());
  EXPECT_TRUE(flow().history().transactionHistory().empty());
  EXPECT_TRUE(sdk::ReceiptHistoryStore().read().records.empty());

  // Every payment the store took is credited once, under its server order.
  const auto purchases = store().purchases();
  ASSERT_EQ(purchases.size(), c.paid ? 1u : 0u);
  const auto credits = creditsByTransaction();
  ASSERT_EQ(credits.size(), purchases.size());
  for (const auto& purchase : purchases) {
    EXPECT_EQ(credits.count(purchase.transactionIdentifier), 1u);
    EXPECT_EQ(credits.at(purchase.transactionIdentifier), 1u);
  }
  if (c.paid) {
    const auto orders = service.journalFor(kCreateOrder);
    ASSERT_EQ(orders.size(), 1u);
    for (const auto& ticket : service.journalFor(kPostTicket)) {
      const std::string orderNo = ticket.text("orderNo").value_or("");
      EXPECT_EQ(orderNo.size(), 22u);
      EXPECT_NE(orders[0].replyBody.find("\"" + orderNo + "\""), std::string::npos);
      EXPECT_GT(ticket.param("ticket")->text.size(), 8u * 1024);
    }
  } else {
    EXPECT_EQ(service.requestCount(kPostTicket), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, PurchaseKillTest,
    ::testing::Values(
        // The order exists, the store never saw a payment: nothing to credit.
        KillCase{"OrderCreated", false, 0, 0, false},
        // Paid, nothing saved: the store delivers the transaction again.
        KillCase{"PaymentApproved", false, 0, 1},
        // Saved, not finished: uploaded from the history and delivered again;
        // the second upload of the same transaction is not credited again.
        KillCase{"HistoryWritten", false, 0, 1},
        // Finished, not posted: the receipt is uploaded; the game's callback is lost.
        KillCase{"TransactionFinished", false, 0, 0}, KillCase{"SuccessPosted", false, 1, 0},
        KillCase{"UploadSent", false, 1, 0},
        // Credited, not yet removed from the history: sent again, credited once.
        KillCase{"UploadAnswered", false, 1, 0},
        // The service could not be reached, then the app was killed.
        KillCase{"UploadAnswered", true, 1, 0}),
    caseName);

}  // namespace
}  // namespace purchase_flow_test
