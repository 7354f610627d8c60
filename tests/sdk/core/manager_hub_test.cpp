// The hub of "NOTIFICATION_SDK": the progress HUDs hidden first, the inner
// notification re-posted synchronously with the inner user info, then the
// follow-up of a completed purchase (AppsFlyer validation of the stored
// order, the guest-binding tip) - or none when the order is not stored.
#include <gtest/gtest.h>

#include "manager_fixture.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/apps_flyer.h"
#include "platform/services/call_log.h"

namespace manager_test {
namespace {

using platform::Dictionary;
using platform::Value;
using platform::services::AppsFlyerLib;
using platform::services::CallLog;
using Names = std::vector<std::string>;

// Records hand-over calls and re-posted inner notifications on one timeline, so the tests can
// check their relative order.
class Hub : public ManagerServiceTest {
 protected:
  void SetUp() override {
    ManagerServiceTest::SetUp();
    // Creating the manager first lets its hub observe the envelope before any test posts one.
    sdk::PelnorManager::defaultManager();
    // Only these three hand-over calls are recorded, with uploadHistoryTransaction shortened to
    // "upload".
    handOvers.calls.listener = [this](const test_support::HandOverCalls::Call& call) {
      if (call.name == "uploadHistoryTransaction") {
        timeline.push_back("upload");
      } else if (call.name == "hideAllHUDs" || call.name == "showGuestBindTipView") {
        timeline.push_back(call.name);
      }
    };
    // An empty name observes every notification; the envelope itself is filtered out so that only
    // re-posts are recorded. The token is kept in a member for the fixture's lifetime.
    everything = platform::NotificationCenter::defaultCenter().addObserver(
        "", [this](const platform::Notification& n) {
          if (n.name != sdk::kNotificationSdk) {
            timeline.push_back("posted " + n.name);
            innerInfo.push_back(n.userInfo);
          }
        });
  }

  static void envelope(const std::string& inner, const Dictionary& message) {
    platform::NotificationCenter::defaultCenter().post(
        sdk::kNotificationSdk, {},
        Dictionary{{sdk::kNotificationSdkKey, inner}, {sdk::kNotificationKeyMsg, message}});
  }

  // restored adds an original transaction id, which makes the hub look the stored order up under
  // the product id instead of the order number in KeyMsg.
  static Dictionary purchase(const char* orderNo, bool restored = false) {
    Dictionary message{{"KeyCode", "0"},
                       {"KeyMsg", orderNo},
                       {"SDKNotiDicKeyProductId", "velmora.pack1"},
                       {"KeyTransactionId", "tx-9"},
                       {"appStoreReceiptBase64EncodedString", "UkVDRUlQVA=="},
                       {"gameOrderNo", "G-5"}};
    if (restored) message.set("origintransactionId", "otx-1");
    return message;
  }
  // The stored order's totalFee becomes af_revenue and its price becomes af_price.
  static Dictionary storedOrder() {
    return {{"totalFee", "30"}, {"price", "29.99"}, {"quantity", 1}};
  }

  Names timeline;
  std::vector<Dictionary> innerInfo;
  platform::NotificationCenter::Token everything;
};

// The re-post is synchronous: by the time post() returns, the inner notification has gone out
// after hideAllHUDs and before the upload, and it carries the message dictionary exactly.
TEST_F(Hub, RePostsTheInnerNotificationBeforeItsOwnFollowUp) {
  envelope(sdk::kConstInitSuccess, {{"KeyMsg", "Success"}, {"KeyCode", "0"}});
  EXPECT_EQ(timeline, (Names{"hideAllHUDs", "posted CONST_INIT_SUCCESS", "upload"}));
  EXPECT_EQ(innerInfo.at(0), (Dictionary{{"KeyMsg", "Success"}, {"KeyCode", "0"}}));
}

// Neither name triggers an upload or other follow-up; each envelope only hides the HUDs and
// re-posts.
TEST_F(Hub, OtherInnerNamesAreOnlyRePosted) {
  envelope(sdk::kConstIapSyncReceiptDone, {{"KeyCode", "0"}, {"KeyMsg", "ORD-1"}});
  envelope(sdk::kConstIapFail, {{"KeyCode", "1"}, {"KeyMsg", "cancelled"}});
  EXPECT_EQ(timeline, (Names{"hideAllHUDs", "posted CONST_IAP_SYNC_RECEIPT_DONE", "hideAllHUDs",
                             "posted CONST_IAP_FAIL"}));
}

TEST_F(Hub, EnvelopeWithoutUserInfoOnlyHidesTheHuds) {
  platform::NotificationCenter::defaultCenter().post(sdk::kNotificationSdk);
  // A damaged envelope: no name, or a message that is not a dictionary.
  platform::NotificationCenter::defaultCenter().post(sdk::kNotificationSdk, {},
                                                     Dictionary{{"other", 1}});
  // A named envelope whose message is text, not a dictionary, is still re-posted, with empty user
  // info, as innerInfo.at(0) shows.
  platform::NotificationCenter::defaultCenter().post(
      sdk::kNotificationSdk, {},
      Dictionary{{sdk::kNotificationSdkKey, "CONST_IAP_FAIL"}, {sdk::kNotificationKeyMsg, "x"}});
  EXPECT_EQ(timeline,
            (Names{"hideAllHUDs", "hideAllHUDs", "hideAllHUDs", "posted CONST_IAP_FAIL"}));
  EXPECT_EQ(innerInfo.at(0), Dictionary{});
}

TEST_F(Hub, CompletedPurchaseIsValidatedWithAppsFlyer) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObject("ORD-1", storedOrder());
  AppsFlyerLib::shared().setCurrencyCode("EUR");
  CallLog::shared().clear();
  platform::LogCapture log;
  // The stored order under "ORD-1" supplies the purchase values; the currency comes from
  // AppsFlyer's currency code, EUR here.
  envelope(sdk::kConstIapOk, purchase("ORD-1"));

  // The guest tip comes up in a main-queue task of its own, after the game
  // heard of the purchase.
  EXPECT_EQ(timeline, (Names{"hideAllHUDs", "posted CONST_IAP_OK"}));
  platform::Scheduler::shared().drainMain();
  EXPECT_EQ(timeline, (Names{"hideAllHUDs", "posted CONST_IAP_OK", "showGuestBindTipView"}));
  const auto validation = CallLog::shared().last("AppsFlyer", "validateAndLogInAppPurchase");
  ASSERT_TRUE(validation);
  // af_order_id is the game's order number, qk_order_id is KeyMsg, and af_content_type is the
  // fixed "category_a".
  const Dictionary expectedValues{{"af_revenue", "30"},
                                  {"af_content_type", "category_a"},
                                  {"af_content_id", "velmora.pack1"},
                                  {"af_price", "29.99"},
                                  {"af_quantity", 1},
                                  {"af_currency", "EUR"},
                                  {"af_order_id", "G-5"},
                                  {"qk_order_id", "ORD-1"}};
  EXPECT_EQ(validation->args, Value(Dictionary{{"productIdentifier", "velmora.pack1"},
                                               {"price", "29.99"},
                                               {"currency", "EUR"},
                                               {"transactionId", "tx-9"},
                                               {"additionalParameters", expectedValues}}));
  // The stored entry is removed once the purchase has been handed to validation.
  EXPECT_FALSE(defaults.objectForKey("ORD-1"));
  EXPECT_TRUE(log.contains("receipts validated against production"));
  // The success of the validation is only logged in a later main-queue task, so the log check
  // comes after a second drain.
  platform::Scheduler::shared().drainMain();
  EXPECT_TRUE(log.contains("AppsFlyer purchase validated"));
  // A validated purchase sends no separate purchase event.
  EXPECT_EQ(CallLog::shared().count("AppsFlyer", "logEvent"), 0u);
}

// Status 21004, as an integer or as text, makes the hub log an af_purchase event in USD instead;
// 21002 logs only the failure.
TEST_F(Hub, ValidationFailureWithStatus21004LogsThePurchaseAnyway) {
  struct Case {
    Value status;
    std::size_t purchaseEvents;
  };
  for (const Case& c : {Case{Value(21004), 1u}, Case{Value("21004"), 1u}, Case{Value(21002), 0u}}) {
    SCOPED_TRACE(c.status.description());
    // Each purchase removes its stored entry, so it is stored again for every case.
    platform::UserDefaults::standard().setObject("ORD-2", storedOrder());
    AppsFlyerLib::shared().setValidationOutcome({false, Dictionary{{"status", c.status}}, {}});
    CallLog::shared().clear();
    platform::LogCapture log;
    envelope(sdk::kConstIapOk, purchase("ORD-2"));
    platform::Scheduler::shared().drainMain();
    EXPECT_TRUE(log.contains("AppsFlyer purchase validation failed"));
    EXPECT_EQ(log.contains("AF resubmits the purchase result (without validating)"),
              c.purchaseEvents == 1);
    EXPECT_EQ(CallLog::shared().count("AppsFlyer", "logEvent"), c.purchaseEvents);
    if (c.purchaseEvents == 1) {
      const auto event = CallLog::shared().last("AppsFlyer", "logEvent");
      EXPECT_EQ(platform::describe(event->args.get("name")), "af_purchase");
      EXPECT_EQ(platform::describe(event->args.get("values")->get("af_currency")), "USD");
    }
  }
}

TEST_F(Hub, PurchaseWithoutStoredOrderOnlyTellsTheGame) {
  // Puts the game's purchase callback on the shared timeline so its place after the re-post can be
  // checked.
  struct Buyer : sdk::VirnelBuyCallback {
    Names* timeline = nullptr;
    void purchaseDoneProductId(const std::string& productId, const std::string& orderNo) override {
      timeline->push_back("purchaseDone " + productId + " " + orderNo);
    }
    void purchaseFail() override {}
  };
  auto buyer = std::make_shared<Buyer>();
  buyer->timeline = &timeline;
  sdk::VirnelLoginKit::setFunctionBuyCallback(buyer);
  // A restored purchase looks its order up under the product id.
  platform::UserDefaults::standard().setObject("ORD-3", storedOrder());
  CallLog::shared().clear();
  // The restored lookup uses the product id, which holds nothing, so no validation runs; the game
  // is still told the product id and the KeyMsg order number.
  envelope(sdk::kConstIapOk, purchase("ORD-3", /*restored=*/true));
  EXPECT_EQ(timeline,
            (Names{"hideAllHUDs", "posted CONST_IAP_OK", "purchaseDone velmora.pack1 ORD-3"}));
  EXPECT_EQ(CallLog::shared().count("AppsFlyer", "validateAndLogInAppPurchase"), 0u);
  // The game's callback dropped the order's entry anyway.
  EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("ORD-3"));
}

// Once the entry sits under the product id, the restored purchase is validated once and the guest
// tip follows after the main queue drains.
TEST_F(Hub, RestoredPurchaseUsesTheEntryUnderTheProductId) {
  platform::UserDefaults::standard().setObject("velmora.pack1", storedOrder());
  CallLog::shared().clear();
  envelope(sdk::kConstIapOk, purchase("ORD-4", /*restored=*/true));
  EXPECT_EQ(CallLog::shared().count("AppsFlyer", "validateAndLogInAppPurchase"), 1u);
  platform::Scheduler::shared().drainMain();
  EXPECT_EQ(timeline.back(), "showGuestBindTipView");
}

}  // namespace
}  // namespace manager_test
