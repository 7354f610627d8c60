// Scaffolding for the purchase flow's tests: the SDK started the way a game
// starts it, against the local account service, with the real purchase flow
// installed and the store simulator selling the fixture products (receipts
// over 8 KiB). The game records every buy, restore and look-up answer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/storekit/sk_payment_queue.h"
#include "platform/storekit/store_simulator.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/include/qel_product_info_callback.h"
#include "sdk/include/virnel_buy_callback.h"
#include "sdk/include/virnel_restore_callback.h"
#include "sdk/purchases/iap_purchase_flow.h"
#include "sdk/purchases/iap_tool.h"
#include "sdk/purchases/receipt_history_store.h"
#include "tests/sdk/core/manager_fixture.h"

namespace purchase_flow_test {

namespace sk = platform::storekit;

inline constexpr const char* kGold = "com.velmora.gold100";
inline constexpr const char* kNoAds = "com.velmora.noads";
inline constexpr const char* kVip = "com.velmora.vip.monthly";
inline constexpr const char* kUnknown = "com.velmora.unknown";
// Service endpoints, used to read the service's request journal and to script faults per endpoint.
inline constexpr const char* kCreateOrder = "v2/auth/createOrder";
inline constexpr const char* kPostTicket = "v2/user/postAppstoreTicket";

// Expected alert and failure texts come from the SDK's own localization lookup rather than from
// literal strings.
inline std::string text(std::string_view key) {
  return sdk::OrvelsNetErrorInterface::localized(key);
}

// The game: every answer of the purchase, restore and look-up callbacks.
class PurchaseGame : public manager_test::Game,
                     public sdk::VirnelBuyCallback,
                     public sdk::VirnelRestoreCallback,
                     public sdk::QelProductInfoCallback {
 public:
  void purchaseDoneProductId(const std::string& productId, const std::string& orderNo) override {
    heard.add("purchaseDone " + productId + " " + orderNo);
  }
  void purchaseFail() override { heard.add("purchaseFail"); }
  void restoreSuccess(const std::vector<std::string>& productIds) override {
    heard.add("restoreSuccess " + joined(productIds));
  }
  void restoreFail(const std::string& reason) override { heard.add("restoreFail " + reason); }
  // Each product is recorded as "id=price" with extras_params appended directly. A product with no
  // id records an empty id.
  void findProductInfoSuccess(
      const std::vector<std::shared_ptr<sdk::VirnelOrderInfo>>& products) override {
    std::vector<std::string> ids;
    for (const auto& product : products) {
      ids.push_back(product->productId.value_or("") + "=" + product->price +
                    product->extras_params);
    }
    heard.add("findProductInfoSuccess " + joined(ids));
  }
  void findProductInfoFail(const std::string& reason) override {
    heard.add("findProductInfoFail " + reason);
  }

 private:
  // Takes a copy and sorts it, so the recorded line does not depend on the order of the callback's
  // list. For example, {"b","a"} becomes "a,b".
  static std::string joined(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
  }
};

// Hears the store drop a finished transaction, and reads the stored receipt
// history at that moment.
class FinishWatcher : public sk::SKPaymentTransactionObserver {
 public:
  // Only removals matter: a transaction leaves the queue once it is finished.
  void updatedTransactions(sk::SKPaymentQueue&, const sk::SKPaymentTransactions&) override {}
  // The history is read once per call, at the moment of removal. For each removed transaction the
  // watcher notes whether a stored record already carries its transactionIdentifier. The happy
  // path expects {true}.
  void removedTransactions(sk::SKPaymentQueue&,
                           const sk::SKPaymentTransactions& transactions) override {
    const auto stored = sdk::ReceiptHistoryStore().read();
    for (const auto& transaction : transactions) {
      bool saved = false;
      for (const auto& record : stored.records) {
        saved = saved || platform::describe(record.get("transactionIdentifier")) ==
                             transaction->transactionIdentifier();
      }
      savedWhenFinished.push_back(saved);
    }
  }
  std::vector<bool> savedWhenFinished;
};

class HostDelegate : public platform::ApplicationDelegate {
 public:
  explicit HostDelegate(std::shared_ptr<PurchaseGame> game) : game_(std::move(game)) {}
  // At launch it registers the game as the login and buy callback, then starts SDK init, which
  // ends in the game hearing qgSDKInitDone.
  bool didFinishLaunching(const platform::Dictionary&) override {
    sdk::VirnelLoginKit::setFunctionLoginCallback(game_);
    sdk::VirnelLoginKit::setFunctionBuyCallback(game_);
    sdk::VirnelLoginKit::initSDKWithProductCode(manager_test::kProductCode, game_);
    return true;
  }

 private:
  std::shared_ptr<PurchaseGame> game_;
};

class PurchaseFlowTest : public manager_test::ManagerServiceTest {
 protected:
  PurchaseFlowTest() = default;
  // The service is started by the test itself (a test that forks an earlier
  // launch must not have started any thread before).
  explicit PurchaseFlowTest(bool startServiceInSetUp)
      : ManagerServiceTest(dev_service::ServiceOptions{}, startServiceInSetUp) {}

  // Before any launch, the store configuration is placed in the sandboxed app bundle under the
  // simulator's resource name, overwriting any copy already there. The fixture also collects the
  // userInfo of every kConstIapFail notification, and lastFailureCode and lastFailureMessage read
  // that collection.
  void SetUp() override {
    ManagerServiceTest::SetUp();
    const auto root = platform::Sandbox::directory() / "HostApp.app";
    std::filesystem::create_directories(root);
    std::filesystem::copy_file(fixtureStoreConfiguration(),
                               root / sk::StoreConfiguration::kResourceName,
                               std::filesystem::copy_options::overwrite_existing);
    token = platform::NotificationCenter::defaultCenter().addObserver(
        sdk::kConstIapFail,
        [this](const platform::Notification& note) { failures.push_back(note.userInfo); });
  }

  // SDK_SOURCE_DIR wins when it is set and non-empty. Otherwise the path is two levels up from
  // this header, which is tests/sdk/purchases, giving tests.
  static std::filesystem::path fixtureStoreConfiguration() {
    const char* root = std::getenv("SDK_SOURCE_DIR");
    const std::filesystem::path tests =
        root && *root ? std::filesystem::path(root) / "tests"
                      : std::filesystem::path(__FILE__).parent_path() / ".." / "..";
    return tests / "fixtures" / "storekit" / sk::StoreConfiguration::kResourceName;
  }

  // The SDK started with the real purchase flow, up to the first init success.
  void launchWithFlow() {
    purchaseGame = std::make_shared<PurchaseGame>();
    // game is the base fixture's pointer, which its helpers use; both point to the same object.
    game = purchaseGame;
    auto host = std::make_shared<HostDelegate>(purchaseGame);
    sdk::HandOverSet set = handOvers.set();
    // The real purchase flow replaces the default in the hand-over set, and it must be registered
    // before ApplicationMain so that init uses it.
    set.purchases = std::make_shared<sdk::IAPPurchaseFlow>();
    sdk::registerSdkLoad(set);
    platform::ApplicationMain(0, nullptr, [host] { return host; });
    advance(0.2);
    ASSERT_TRUE(waitFor([&] { return game->heard.count("qgSDKInitDone") >= 1; }));
    // Set only after init. A 9 KiB base keeps every receipt over the 8 KiB that the upload checks
    // expect.
    store().setReceiptBaseSize(9 * 1024);
  }
  void launchAndLogIn() {
    ASSERT_NO_FATAL_FAILURE(launchWithFlow());
    ASSERT_NO_FATAL_FAILURE(quickStart());
  }

  // These are looked up on each call, so after resetDefaultQueueForTesting or
  // resetSharedForTesting they reach the new instances.
  static sk::SKPaymentQueue& queue() { return *sk::SKPaymentQueue::defaultQueue(); }
  static sk::StoreSimulator& store() { return queue().store(); }
  static sdk::IAPTool& flow() { return *sdk::IAPTool::sharedManager(); }

  static sdk::VirnelOrderInfo order(const std::string& productId,
                                    const std::string& gameOrderNo = "game-order-1") {
    auto info = sdk::VirnelOrderInfo::infoWithProductId(productId, gameOrderNo, "Gold", "0.99");
    return *info;
  }

  // Buys: the order, the product request, the payment sheet (its delay),
  // until the game hears how it ended.
  void buy(const std::string& productId, const std::string& gameOrderNo = "game-order-1") {
    // An order failure answers before any payment exists, hence the first wait on either
    // condition. Advancing by the payment delay lets the simulated sheet resolve. settle then lets
    // uploads and disk writes finish before the caller checks.
    const std::size_t before = answers();
    sdk::VirnelLoginKit::IAPWithParameter(order(productId, gameOrderNo));
    waitFor([&] { return answers() > before || !queue().transactions().empty(); });
    advance(store().paymentDelay());
    ASSERT_TRUE(waitFor([&] { return answers() > before; })) << "the game heard nothing";
    platform::Scheduler::shared().settle();
  }
  std::size_t answers() const {
    return game->heard.count("purchaseDone") + game->heard.count("purchaseFail");
  }

  std::vector<std::string> alertMessages() const {
    std::vector<std::string> messages;
    for (const auto& alert : handOvers.alerts->alerts()) messages.push_back(alert.message);
    return messages;
  }
  // The HUD was shown and, after its last showing, hidden.
  bool hudHidden() const {
    // The search runs from the end for the last showHUD, then looks for hideAllHUDs among later
    // calls. For example, [showHUD, hideAllHUDs] gives true, while [hideAllHUDs, showHUD] or no
    // showHUD gives false.
    const auto names = handOvers.calls.names();
    const auto shown = std::find(names.rbegin(), names.rend(), "showHUD");
    if (shown == names.rend()) return false;
    return std::find(names.rbegin(), shown, "hideAllHUDs") != shown;
  }
  // Returns an empty string when no failure notification has been seen.
  std::string lastFailureCode() const {
    return failures.empty() ? "" : platform::describe(failures.back().get("KeyCode"));
  }
  std::string lastFailureMessage() const {
    return failures.empty() ? "" : platform::describe(failures.back().get("KeyMsg"));
  }

  std::shared_ptr<PurchaseGame> purchaseGame;
  std::vector<platform::Dictionary> failures;
  // Holds the observer registration made in SetUp.
  platform::NotificationCenter::Token token;
};

}  // namespace purchase_flow_test
