// The receipt upload against the scripted transport: what a request carries,
// each answer's reaction, the attempt rounds and the triggers.
#include "sdk/purchases/receipt_uploader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/security/keychain.h"
#include "purchase_test_support.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/purchases/receipt_history.h"
#include "tests/support/hand_over_scope.h"
#include "tests/support/recording_hand_overs.h"
#include "tests/support/scripted_transport.h"

namespace {

using platform::Value;
using purchases_test::record;
using sdk::OrvelsIAPTransaction;
using sdk::ReceiptHistory;
using test_support::ScriptedTransport;

constexpr const char* kPath = "v2/user/postAppstoreTicket";

class ReceiptUploaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    purchases_test::useScriptedService();
    sdk::OrvelsNetManager::sharedInstance().setTransport(transport);
    handOverScope.install(fakes);
    token = platform::NotificationCenter::defaultCenter().addObserver(
        sdk::kNotificationSdk,
        [this](const platform::Notification& note) { envelopes.push_back(note.userInfo); });
  }
  void TearDown() override {
    platform::Scheduler::shared().settle();
    sdk::OrvelsNetManager::sharedInstance().setTransport(nullptr);
    platform::security::Keychain::shared().resetForTesting();
  }

  // Sends and lets every attempt and answer run.
  template <typename Send>
  void sendAndSettle(Send send) {
    send();
    platform::Scheduler::shared().settle();
  }

  std::vector<std::string> savedOrderIds() const {
    std::vector<std::string> ids;
    for (const auto& each : history->transactionHistory()) {
      ids.push_back(each.get("buyUsrName")->description());
    }
    return ids;
  }
  std::string savedCount(std::size_t index = 0) const {
    return history->transactionHistory().at(index).get("Nz_TRANS_ACTION_RETRYCOUNT")->description();
  }
  std::vector<std::string> alertMessages() const {
    std::vector<std::string> messages;
    for (const auto& alert : fakes.alerts->alerts()) messages.push_back(alert.message);
    return messages;
  }

  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  test_support::RecordingHandOvers fakes;
  std::shared_ptr<ReceiptHistory> history = std::make_shared<ReceiptHistory>();
  std::shared_ptr<sdk::ReceiptUploader> uploader = sdk::ReceiptUploader::create(history);
  platform::NotificationCenter::Token token;
  std::vector<platform::Dictionary> envelopes;

  // Last: the hand-overs go before the fixture's other members.
  test_support::HandOverScope handOverScope;
};

// Two uploads run at once: a plain purchase and a renewal whose order id is also its origin
// transaction id, with a game order id set. The test checks which optional fields each request
// carries.
TEST_F(ReceiptUploaderTest, RequestCarriesTheReceiptOrderAndTransaction) {
  transport->script(kPath, {ScriptedTransport::accepted()});
  auto renewal = record("R-ORIG", "T2", 'r');
  renewal.origin_transactionId = "R-ORIG";
  renewal.gameOrderId = "G-1";
  sendAndSettle([&] {
    uploader->uploadTransactionMsgToServer(record("A", "T1"));
    uploader->uploadTransactionMsgToServer(renewal);
  });
  // The two uploads run in parallel: tell their requests apart by order id.
  std::map<std::string, platform::Dictionary> sent;
  for (const auto& request : transport->requests()) {
    platform::Dictionary param = purchases_test::requestParameters(request);
    sent[platform::describe(param.get("orderNo"))] = std::move(param);
  }
  ASSERT_EQ(sent.size(), 2u);
  const platform::Dictionary& first = sent["A"];
  EXPECT_TRUE(first.get("ticket")->description() == record("A", "T1").transctionReceipt);
  // The equality above proves the whole receipt is sent. This size check proves the test record's
  // receipt is larger than 8 KiB, so the request body is not a small one.
  EXPECT_GT(first.get("ticket")->description().size(), 8u * 1024);
  EXPECT_EQ(first.get("transactionId")->description(), "T1");
  // A plain purchase has no origin transaction, so the key is absent rather than empty.
  EXPECT_FALSE(first.contains("origin_transaction_id"));
  EXPECT_FALSE(first.contains("gameOrderId"));
  const platform::Dictionary& second = sent["R-ORIG"];
  EXPECT_EQ(second.get("transactionId")->description(), "T2");
  EXPECT_EQ(second.get("origin_transaction_id")->description(), "R-ORIG");
  // The game order id set on the renewal is never put into the request.
  EXPECT_FALSE(second.contains("gameOrderId"));
}

// Each row starts from a history holding only the record being sent, scripts one reply and checks
// four things: whether the record is gone (in memory and as stored), how many alerts appeared, and
// how many upload attempts were logged.
TEST_F(ReceiptUploaderTest, EachAnswerTakesItsReaction) {
  const auto renewalOf = [](OrvelsIAPTransaction each) {
    each.origin_transactionId = "ORIG";
    return each;
  };
  const struct {
    const char* name;
    ScriptedTransport::Reply reply;
    bool renewal;
    bool removed;
    std::size_t alerts;
    std::size_t answers;  // upload answers logged (attempts)
  } cases[] = {
      {"accepted", ScriptedTransport::accepted(), false, true, 0, 1},
      {"UnDefinedError", ScriptedTransport::refusal(Value(1), "UnDefinedError"), false, true, 0, 1},
      {"the message is tested before the id",
       ScriptedTransport::refusal(Value(20003), "UnDefinedError"), false, true, 0, 1},
      {"20003: rejected, alert", ScriptedTransport::refusal(Value(20003), "bad receipt"), false,
       true, 1, 1},
      {"20003 as text", ScriptedTransport::refusal(Value("20003"), "bad receipt"), false, true, 1,
       1},
      {"20003 for a renewal: no alert", ScriptedTransport::refusal(Value(20003), "bad receipt"),
       true, true, 0, 1},
      {"transport failure: kept, count kept", ScriptedTransport::failure(), false, false, 0, 1},
      {"other refusal: four attempts, one alert", ScriptedTransport::refusal(Value(500), "busy"),
       false, false, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto each = record("A", "T1");
    if (c.renewal) each = renewalOf(each);
    // The history and uploader live across all rows, so records left by an earlier row (such as
    // the kept ones) are removed first.
    for (const auto& saved : history->transactionHistory()) {
      history->removeHistoryTransaction(OrvelsIAPTransaction::transactionOfDic(saved));
    }
    ASSERT_TRUE(history->paymentSuccessSaveTransaction(each));
    fakes.calls.clear();
    // Alerts pile up over the rows, so each row counts only the new ones.
    const std::size_t alertsBefore = fakes.alerts->alerts().size();
    transport->script(kPath, {c.reply});
    platform::LogCapture log;

    sendAndSettle([&] { uploader->uploadTransactionMsgToServer(each); });
    EXPECT_EQ(history->transactionHistory().empty(), c.removed);
    // A fresh ReceiptHistory reads what is stored, which shows the removal was persisted and not
    // only made in memory.
    EXPECT_EQ(ReceiptHistory().transactionHistory().empty(), c.removed) << "as stored";
    EXPECT_EQ(fakes.alerts->alerts().size() - alertsBefore, c.alerts);
    // One such log line is written per upload attempt, so this counts the attempts in the round.
    EXPECT_EQ(log.count("=====submitorderno(A)====="), c.answers);
  }
}

TEST_F(ReceiptUploaderTest, AcceptedReceiptPostsTheSyncNotice) {
  transport->script(kPath, {ScriptedTransport::accepted()});
  history->paymentSuccessSaveTransaction(record("A", "T1"));
  sendAndSettle([&] { uploader->uploadTransactionMsgToServer(record("A", "T1")); });
  ASSERT_EQ(envelopes.size(), 1u);
  EXPECT_EQ(envelopes[0].get(sdk::kNotificationSdkKey)->description(),
            sdk::kConstIapSyncReceiptDone);
  const platform::Dictionary expected{{"KeyMsg", "A"}, {"KeyCode", "0"}};
  EXPECT_EQ(*envelopes[0].get(sdk::kNotificationKeyMsg), Value(expected));
}

// A refusal other than 20003 is retried. The single scripted refusal answers every request, so all
// four attempts are refused and one alert follows the round.
TEST_F(ReceiptUploaderTest, FourRefusalsThenTheNextTriggerStartsANewRound) {
  transport->script(kPath, {ScriptedTransport::refusal(Value(500), "busy")});
  history->paymentSuccessSaveTransaction(record("A", "T1"));
  platform::LogCapture log;
  sendAndSettle([&] { uploader->uploadTransactionMsgToServer(record("A", "T1")); });
  for (int attempt = 1; attempt <= 4; ++attempt) {
    EXPECT_EQ(log.count("=====submitreceiptinfo(" + std::to_string(attempt) + "try)====="), 1u)
        << attempt;
  }
  EXPECT_EQ(transport->attempts(kPath), 4u);
  // After the four refusals the stored counter reads "0", both in memory and in storage. Together
  // with the "3" in the next test, it behaves as attempts left: 4 - 4 = 0.
  EXPECT_EQ(savedCount(), "0");
  EXPECT_EQ(
      ReceiptHistory().transactionHistory().at(0).get("Nz_TRANS_ACTION_RETRYCOUNT")->description(),
      "0");
  EXPECT_EQ(alertMessages(),
            (std::vector<std::string>{"upload receipt fail:\norderNo: A\nreason: busy"}));
  EXPECT_EQ(fakes.alerts->alerts().at(0).title, "Message");
  EXPECT_EQ(fakes.alerts->alerts().at(0).button, "OK");

  // A used-up record is not sent on its own.
  log.clear();
  // The record is read back from the history, so it carries the used-up counter.
  const auto usedUp = OrvelsIAPTransaction::transactionOfDic(history->transactionHistory().at(0));
  sendAndSettle([&] { uploader->uploadTransactionMsgToServer(usedUp); });
  EXPECT_TRUE(log.contains("trytimesout，delete(A)"));
  // The attempt count is unchanged, so no request left for the used-up record.
  EXPECT_EQ(transport->attempts(kPath), 4u);

  // The next trigger gives it a new round, starting at attempt 1.
  transport->script(kPath, {ScriptedTransport::accepted()});
  log.clear();
  // Unlike a direct upload, a trigger resends the used-up record. Its log restarts at attempt 1,
  // and the accepted reply clears the history.
  sendAndSettle([&] { uploader->beginUpdateHistoryTransaction(); });
  EXPECT_EQ(log.count("=====submitreceiptinfo(1try)====="), 1u);
  EXPECT_TRUE(history->transactionHistory().empty());
}

// The first attempt is refused and the second fails at the transport. The failure ends the round
// without an alert, and the counter stays where the refusal left it.
TEST_F(ReceiptUploaderTest, TransportFailureKeepsTheCountForTheNextTrigger) {
  transport->script(kPath,
                    {ScriptedTransport::refusal(Value(500), "busy"), ScriptedTransport::failure()});
  history->paymentSuccessSaveTransaction(record("A", "T1"));
  platform::LogCapture log;
  sendAndSettle([&] { uploader->uploadTransactionMsgToServer(record("A", "T1")); });
  EXPECT_EQ(log.count("=====submitreceiptinfo(2try)====="), 1u);
  EXPECT_EQ(log.count("=====submitreceiptinfo(3try)====="), 0u);
  // One refusal took one of the four attempts: 4 - 1 = 3 left, and the transport failure did not
  // take another.
  EXPECT_EQ(savedCount(), "3");
  EXPECT_TRUE(fakes.alerts->alerts().empty());

  transport->script(kPath, {ScriptedTransport::accepted()});
  log.clear();
  sendAndSettle([&] { uploader->beginUpdateHistoryTransaction(); });
  // The next round resumes where the failure stopped, at attempt 2 (4 - 3 + 1), not at attempt 1.
  EXPECT_EQ(log.count("=====submitreceiptinfo(2try)====="), 1u);
  EXPECT_TRUE(history->transactionHistory().empty());
}

// Three saved records, two of which share order id A. The accepted answer for A/T1 must remove
// only the record with that transaction id.
TEST_F(ReceiptUploaderTest, OneSuccessRemovesOnlyTheRecordOfItsTransaction) {
  transport->script(kPath, {ScriptedTransport::accepted()});
  history->paymentSuccessSaveTransaction(record("A", "T1", 'a'));
  history->paymentSuccessSaveTransaction(record("B", "T2", 'b'));
  // A renewal of A's subscription: same order id, another transaction.
  history->paymentSuccessSaveTransaction(record("A", "T3", 'c'));
  sendAndSettle([&] { uploader->uploadTransactionMsgToServer(record("A", "T1", 'a')); });
  // The remaining records keep their saved order: B, then the A renewal.
  EXPECT_EQ(savedOrderIds(), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(history->transactionHistory()[1].get("transactionIdentifier")->description(), "T3");
}

// Each row saves a record that lacks either the receipt or the order id. The upload must log the
// reason, drop the record and send no request at all.
TEST_F(ReceiptUploaderTest, RecordWithoutReceiptOrOrderIdLeavesWithoutARequest) {
  const struct {
    const char* name;
    std::string orderId;
    std::string receipt;
    const char* log;
  } cases[] = {
      {"no receipt", "A", "", "Contact us(error:No ticket transactionId=T1，iOS "},
      {"no order id", "", "UkVD", "Contact us(error:No orderId transactionId=T1，iOS "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrvelsIAPTransaction each = record(c.orderId, "T1");
    each.transctionReceipt = c.receipt;
    history->paymentSuccessSaveTransaction(each);
    platform::LogCapture log;
    sendAndSettle([&] { uploader->uploadTransactionMsgToServer(each); });
    EXPECT_TRUE(log.contains(c.log));
    EXPECT_TRUE(history->transactionHistory().empty());
    // Called without a path, attempts() counts requests to any endpoint.
    EXPECT_EQ(transport->attempts(), 0u);
  }
}

// A trigger walks the whole saved history: nothing when it is empty, one upload per record
// otherwise.
TEST_F(ReceiptUploaderTest, TriggerSendsEverySavedRecord) {
  transport->script(kPath, {ScriptedTransport::accepted()});
  sendAndSettle([&] { uploader->beginUpdateHistoryTransaction(); });
  EXPECT_EQ(transport->attempts(), 0u) << "an empty history sends nothing";

  history->paymentSuccessSaveTransaction(record("A", "T1", 'a'));
  history->paymentSuccessSaveTransaction(record("B", "T2", 'b'));
  sendAndSettle([&] { uploader->beginUpdateHistoryTransaction(); });
  EXPECT_EQ(transport->attempts(kPath), 2u);
  EXPECT_TRUE(history->transactionHistory().empty());
  // Both accepted uploads were removed from storage, not only from the shared history object.
  EXPECT_TRUE(ReceiptHistory().transactionHistory().empty());
}

// The history could not be read when the flow started; the next trigger
// reads it and sends what it holds, together with what arrived meanwhile.
TEST_F(ReceiptUploaderTest, TriggerReadsAHistoryThatWasUnreadableAtStart) {
  // A is stored while the keychain is unlocked.
  history->paymentSuccessSaveTransaction(record("A", "T1", 'a'));
  auto& keychain = platform::security::Keychain::shared();
  keychain.setLockedForTesting(true);
  auto later = std::make_shared<ReceiptHistory>();
  auto laterUploader = sdk::ReceiptUploader::create(later);
  // While locked, the new history cannot read the store and cannot persist B, so the save reports
  // false. B is still held by that history object.
  EXPECT_FALSE(later->paymentSuccessSaveTransaction(record("B", "T2", 'b')));
  keychain.setLockedForTesting(false);

  transport->script(kPath, {ScriptedTransport::failure()});
  // The failing transport keeps both records, so the stored count of 2 below shows that A was read
  // from storage and B was written on this trigger.
  sendAndSettle([&] { laterUploader->beginUpdateHistoryTransaction(); });
  std::vector<std::string> sent;
  for (const auto& request : transport->requests()) {
    sent.push_back(platform::describe(purchases_test::requestParameters(request).get("orderNo")));
  }
  // Each upload is tried twice by the client before it counts as failed.
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, (std::vector<std::string>{"A", "A", "B", "B"}));
  EXPECT_EQ(ReceiptHistory().transactionHistory().size(), 2u);
}

TEST_F(ReceiptUploaderTest, AnswerAfterTheUploaderIsGoneIsDropped) {
  // The accepted reply is held back one time unit, so it arrives only after the uploader is
  // released.
  transport->script(kPath, {ScriptedTransport::accepted(/*data=*/{}, /*delay=*/1.0)});
  history->paymentSuccessSaveTransaction(record("A", "T1"));
  uploader->uploadTransactionMsgToServer(record("A", "T1"));
  uploader.reset();
  // Moving the clock past the delay delivers the reply with no uploader left to handle it.
  platform::Scheduler::shared().advance(2.0);
  platform::Scheduler::shared().settle();
  // The record stays, because no code removed it on the late answer.
  EXPECT_EQ(history->transactionHistory().size(), 1u);
}

}  // namespace
