// A receipt survives the end of the process: an earlier launch (a real
// second process on the same sandbox and keychain files) buys while the
// account service is down and ends; the next launch's init success uploads
// the receipt and empties the history.
#include <gtest/gtest.h>

#include "purchase_flow_fixture.h"
#include "sdk/purchases/receipt_history_store.h"
#include "tests/support/earlier_launch.h"

namespace purchase_flow_test {
namespace {

class PurchaseDurabilityTest : public PurchaseFlowTest {
 protected:
  PurchaseDurabilityTest() : PurchaseFlowTest(false) {}
};

TEST_F(PurchaseDurabilityTest, ReceiptPaidWhileTheServiceIsDownIsUploadedAtTheNextStart) {
  const std::string earlier = test_support::runEarlierLaunch([this] {
    if (!service.start()) return std::string("no service");
    installBundle();
    launchAndLogIn();
    if (::testing::Test::HasFailure()) return std::string("no login");
    // The order is created; then the service goes away and the store approves.
    sdk::VirnelLoginKit::IAPWithParameter(order(kGold, "durable"));
    waitFor([&] { return !queue().transactions().empty(); });
    service.stop();
    advance(store().paymentDelay());
    waitFor([&] { return game->heard.count("purchaseDone") == 1; });
    platform::Scheduler::shared().settle();
    const bool kept = flow().history().transactionHistory().size() == 1;
    return kept && queue().transactions().empty() ? std::string("paid") : std::string("not paid");
  });
  ASSERT_EQ(earlier, "paid");

  const auto stored = sdk::ReceiptHistoryStore().read();
  ASSERT_EQ(stored.records.size(), 1u);  // the receipt outlived the process
  EXPECT_GT(platform::describe(stored.records[0].get("transctionReceipt")).size(), 8u * 1024);

  ASSERT_TRUE(service.start());
  installBundle();
  ASSERT_NO_FATAL_FAILURE(launchWithFlow());  // init success is the trigger
  ASSERT_TRUE(waitFor([&] { return service.requestCount(kPostTicket) >= 1; }));
  platform::Scheduler::shared().settle();
  EXPECT_TRUE(flow().history().transactionHistory().empty());
  EXPECT_TRUE(sdk::ReceiptHistoryStore().read().records.empty());
  EXPECT_EQ(game->heard.count("purchaseDone"), 0u);  // the game heard it in the earlier launch
  const auto ticket = service.journalFor(kPostTicket).at(0);
  EXPECT_EQ(ticket.text("orderNo").value_or("").size(), 22u);
}

}  // namespace
}  // namespace purchase_flow_test
