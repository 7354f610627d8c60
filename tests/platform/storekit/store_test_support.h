// Shared pieces of the store simulator's tests: the fixture bundle, a store
// over a directory of the test's own, and an observer that records what the
// payment queue reports.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/sandbox.h"
#include "platform/storekit/sk_payment_queue.h"
#include "platform/storekit/store_configuration.h"
#include "platform/storekit/store_simulator.h"

namespace storekit_test {

namespace fs = std::filesystem;
using namespace platform;
using namespace platform::storekit;

inline const char* kGold = "com.velmora.gold100";
inline const char* kNoAds = "com.velmora.noads";
inline const char* kVip = "com.velmora.vip.monthly";

inline fs::path fixtureBundle() {
  const char* root = std::getenv("SDK_SOURCE_DIR");
  const fs::path tests =
      root && *root ? fs::path(root) / "tests" : fs::path(__FILE__).parent_path() / ".." / "..";
  return tests / "fixtures" / "storekit";
}

inline StoreConfiguration fixtureConfiguration() {
  return StoreConfiguration::load(fixtureBundle() / StoreConfiguration::kResourceName);
}

// One report to an observer, in a compact form: "updated com.velmora.gold100:purchased".
struct Report {
  std::string text;
  bool onMain = false;
};

class RecordingObserver : public SKPaymentTransactionObserver {
 public:
  void updatedTransactions(SKPaymentQueue& /*queue*/,
                           const SKPaymentTransactions& transactions) override {
    std::string text = "updated";
    for (const auto& transaction : transactions) {
      text += " " + transaction->payment().productIdentifier() + ":" +
              std::string(transactionStateName(transaction->transactionState()));
      updated.push_back(transaction);
    }
    record(text);
  }
  void removedTransactions(SKPaymentQueue& /*queue*/,
                           const SKPaymentTransactions& transactions) override {
    record("removed " + std::to_string(transactions.size()));
  }
  void restoreCompletedTransactionsFailedWithError(SKPaymentQueue& /*queue*/,
                                                   const SKError& error) override {
    record("restore failed " + std::to_string(error.code));
  }
  void paymentQueueRestoreCompletedTransactionsFinished(SKPaymentQueue& /*queue*/) override {
    record("restore finished");
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> list;
    for (const auto& report : reports) list.push_back(report.text);
    return list;
  }

  std::vector<Report> reports;
  SKPaymentTransactions updated;  // every transaction reported, in order

 private:
  void record(std::string text) { reports.push_back({std::move(text), isMainThread()}); }
};

// Each test gets its own store directory, so the tests of one program may
// also run in one process.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Bundle::setMainBundlePath(fixtureBundle());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    directory_ = Sandbox::directory() / "storekit-tests" /
                 (std::string(info->test_suite_name()) + "." + info->name());
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
    start();
  }

  // A process start: a new store and queue over the same directory (what
  // the previous "run" left on disk is all they know).
  void start() {
    store_ = std::make_shared<StoreSimulator>(directory_, fixtureConfiguration());
    queue_ = SKPaymentQueue::make(store_);
  }
  void relaunch() {
    queue_.reset();
    store_.reset();
    start();
  }

  // Lets the queue report and the payment sheet close.
  void advance(Seconds seconds = 2) { Scheduler::shared().advance(seconds); }

  std::shared_ptr<SKPaymentTransaction> buy(const std::string& product, long quantity = 1,
                                            const std::string& userName = {}) {
    SKMutablePayment payment;
    payment.setProductIdentifier(product);
    payment.setQuantity(quantity);
    payment.setApplicationUsername(userName);
    const auto before = queue_->transactions().size();
    queue_->addPayment(payment);
    auto listed = queue_->transactions();
    EXPECT_EQ(listed.size(), before + 1);
    advance();
    return listed.back();
  }

  fs::path directory_;
  std::shared_ptr<StoreSimulator> store_;
  std::shared_ptr<SKPaymentQueue> queue_;
};

}  // namespace storekit_test
