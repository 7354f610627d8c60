// What is on disk at each step of a purchase, the store's files being
// written behind on the I/O queue: the store lists the purchased
// transaction on disk before the flow hears of it, the receipt record is in
// the stored history before the transaction is finished, and the game hears
// of the purchase only once the finished transaction is gone from the
// store's file too (so no later run can hand it over again).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/foundation/property_list.h"
#include "purchase_flow_fixture.h"
#include "purchase_steps.h"
#include "sdk/purchases/receipt_history_store.h"

namespace purchase_flow_test {
namespace {

struct OnDisk {
  std::size_t historyRecords = 0;
  std::string storeList;  // the states the store's file lists, joined
  std::size_t heardDone = 0;
  bool operator==(const OnDisk&) const = default;
};

void PrintTo(const OnDisk& d, std::ostream* out) {
  *out << "{history " << d.historyRecords << ", store \"" << d.storeList << "\", heard "
       << d.heardDone << "}";
}

std::map<sdk::PurchaseStep, OnDisk>* seen = nullptr;
std::shared_ptr<PurchaseGame>* watchedGame = nullptr;

std::string storedStates(const std::filesystem::path& archive) {
  auto value = platform::plist::readFile(archive);
  const platform::Value* list = value ? value->get("transactions") : nullptr;
  if (!list || !list->isArray()) return "(no file)";
  std::string states;
  for (const platform::Value& entry : *list->asArray()) {
    if (!states.empty()) states += ' ';
    states += platform::describe(entry.get("state"));
  }
  return states;
}

void recordStep(sdk::PurchaseStep step) {
  if (!seen || seen->count(step)) return;
  OnDisk now;
  now.historyRecords = sdk::ReceiptHistoryStore().read().records.size();
  now.storeList = storedStates(sk::SKPaymentQueue::defaultQueue()->archivePath());
  now.heardDone = (*watchedGame)->heard.count("purchaseDone");
  (*seen)[step] = now;
}

class PurchaseDiskOrderTest : public PurchaseFlowTest {
 protected:
  void TearDown() override {
    sdk::setPurchaseStepHookForTesting(nullptr);
    seen = nullptr;
    watchedGame = nullptr;
    PurchaseFlowTest::TearDown();
  }
  std::map<sdk::PurchaseStep, OnDisk> steps;
};

TEST_F(PurchaseDiskOrderTest, EachStepFindsWhatItReliesOnAlreadyOnDisk) {
  ASSERT_NO_FATAL_FAILURE(launchAndLogIn());
  seen = &steps;
  watchedGame = &purchaseGame;
  sdk::setPurchaseStepHookForTesting(&recordStep);
  ASSERT_NO_FATAL_FAILURE(buy(kGold));
  ASSERT_EQ(game->heard.count("purchaseDone"), 1u);

  const struct {
    sdk::PurchaseStep step;
    OnDisk expected;
  } table[] = {
      {sdk::PurchaseStep::PaymentApproved, {0, "purchased", 0}},
      {sdk::PurchaseStep::HistoryWritten, {1, "purchased", 0}},
      // Read when the flow asks the store to finish, before the store acts.
      {sdk::PurchaseStep::FinishRequested, {1, "purchased", 0}},
      {sdk::PurchaseStep::TransactionFinished, {1, "", 0}},
      {sdk::PurchaseStep::SuccessPosted, {1, "", 1}},
  };
  for (const auto& row : table) {
    ASSERT_TRUE(steps.count(row.step)) << static_cast<int>(row.step);
    EXPECT_EQ(steps[row.step], row.expected) << "step " << static_cast<int>(row.step);
  }
}

}  // namespace
}  // namespace purchase_flow_test
