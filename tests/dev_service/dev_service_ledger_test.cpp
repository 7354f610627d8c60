// The purchase ledger: each purchase credited once, whichever of its
// transaction ids arrives (a restored transaction is its original purchase,
// a renewal the receipt lists is a new one), kept in the database across a
// restart - the second service a separate `dev_service` process on the same
// file - and shown, reply beside request, on the admin journal.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/foundation/sandbox.h"
#include "service_client.h"
#include "service_process.h"

namespace dev_service::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kTicketPath = "v2/user/postAppstoreTicket";
constexpr const char* kOrderNo = "1234567890123456789012";
constexpr const char* kFirst = "1000000000000001";
constexpr const char* kRenewal = "1000000000000002";
constexpr const char* kRestored = "1000000000000009";
constexpr const char* kRestoredAgain = "1000000000000010";

std::string base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(n >> shift) & 63];
  }
  if (i + 1 == bytes.size()) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    out += std::string{kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += std::string{kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63],
                       kAlphabet[(n >> 6) & 63], '='};
  }
  return out;
}

// A receipt (as the app sends it, Base64) that lists these purchases.
std::string receiptListing(std::initializer_list<const char*> transactionIds) {
  std::string receipt = "bundle_id com.velmora.game in_app";
  for (const char* id : transactionIds) receipt += std::string(" transaction_id ") + id;
  return base64(receipt + " signature ...");
}

nlohmann::json ticketParams(const std::string& ticket, const std::string& transactionId,
                            const std::string& origin = "") {
  auto params = deviceParams("DEV-L");
  params["ticket"] = ticket;
  params["orderNo"] = kOrderNo;
  params["transactionId"] = transactionId;
  if (!origin.empty()) params["origin_transaction_id"] = origin;
  return params;
}

// "credited" of an accepted upload; nothing when the upload was not accepted.
std::optional<bool> creditedIn(const Reply& reply) {
  const auto json = reply.json();
  if (!json || (*json)["result"] != true) return std::nullopt;
  return (*json)["data"]["credited"].get<bool>();
}

Reply upload(const ServiceProcess& service, const nlohmann::json& params) {
  auto body = encodeRequestBody(params.dump(), kDefaultSharedKey);
  httplib::Client client("127.0.0.1", service.port());
  client.set_read_timeout(5, 0);
  auto result = client.Post((std::string("/") + kTicketPath).c_str(), body.value_or(""),
                            "application/x-www-form-urlencoded");
  if (!result) return {};
  return {result->status, result->body};
}

std::string databasePath(const char* name) {
  return (platform::Sandbox::directory() / name).string();
}

TEST(PurchaseLedger, CreditsSurviveARestartOnTheSameDatabase) {
  const std::string path = databasePath("ledger.sqlite");
  {
    ServiceOptions options;
    options.databasePath = path;
    DevService first(options);
    ASSERT_TRUE(first.start());
    EXPECT_EQ(creditedIn(call(first, kTicketPath, ticketParams(receiptListing({kFirst}), kFirst))),
              true);
    first.stop();
  }
  ServiceProcess second;
  ASSERT_TRUE(second.start({"--db", path}));
  const struct {
    const char* name;
    nlohmann::json params;
    bool credited;
  } cases[] = {
      {"the purchase sent again", ticketParams(receiptListing({kFirst}), kFirst), false},
      {"its restored transaction", ticketParams(receiptListing({kFirst}), kRestored, kFirst),
       false},
      {"a renewal the receipt lists",
       ticketParams(receiptListing({kFirst, kRenewal}), kRenewal, kFirst), true},
      {"the renewal sent again", ticketParams(receiptListing({kFirst, kRenewal}), kRenewal, kFirst),
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(creditedIn(upload(second, c.params)), c.credited) << c.name;
  }
}

TEST(PurchaseLedger, APurchaseIsCreditedOnceWhicheverOfItsTransactionIdsArrivesFirst) {
  DevService service;
  ASSERT_TRUE(service.start());
  const std::string receipt = receiptListing({kFirst});
  // Restored first (on a new device), then the purchase's own upload.
  EXPECT_EQ(creditedIn(call(service, kTicketPath, ticketParams(receipt, kRestored, kFirst))), true);
  EXPECT_EQ(creditedIn(call(service, kTicketPath, ticketParams(receipt, kFirst))), false);
  EXPECT_EQ(creditedIn(call(service, kTicketPath, ticketParams(receipt, kRestoredAgain, kFirst))),
            false);
  // A receipt that cannot be read lists nothing: a transaction with an
  // original is then taken for a restored one.
  EXPECT_EQ(creditedIn(call(service, kTicketPath, ticketParams("UkVDRUlQVA==", kRenewal, kFirst))),
            false);
}

TEST(PurchaseLedger, AdminJournalShowsEachReplyBesideItsRequest) {
  DevService service;
  ASSERT_TRUE(service.start());
  const std::string ticket = receiptListing({kFirst});
  call(service, "v2/user/registerVisitor", deviceParams("DEV-J"));
  call(service, kTicketPath, ticketParams(ticket, kFirst));
  call(service, kTicketPath, ticketParams(ticket, kFirst));

  const auto shown = adminGet(service, "journal");
  ASSERT_EQ(shown.status, 200);
  const auto entries = *shown.json();
  ASSERT_EQ(entries.size(), 3u);
  // The account data's session token stays hidden.
  EXPECT_EQ(entries[0]["reply"]["result"], true);
  EXPECT_EQ(entries[0]["reply"]["data"]["authToken"], "<redacted>");
  const auto sent = nlohmann::json::parse(service.journal()[0].replyBody);
  EXPECT_NE(sent["data"]["authToken"], "<redacted>") << "the in-process journal keeps it";
  EXPECT_EQ(shown.body.find(sent["data"]["authToken"].get<std::string>()), std::string::npos);
  // The receipt and what was credited for it.
  EXPECT_EQ(entries[1]["params"]["ticket"], ticket);
  EXPECT_EQ(entries[1]["reply"]["data"]["transactionId"], kFirst);
  EXPECT_EQ(entries[1]["reply"]["data"]["credited"], true);
  EXPECT_EQ(entries[2]["reply"]["data"]["credited"], false);
}

}  // namespace
}  // namespace dev_service::testing
