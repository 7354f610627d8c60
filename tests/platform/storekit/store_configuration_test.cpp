// Reading the store's products and settings; prices and outcome names.
#include <gtest/gtest.h>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "tests/platform/storekit/store_test_support.h"

namespace storekit_test {
namespace {

// The fixture must load with no problems, and its four products must come back in the order the
// file lists them.
TEST(StoreConfiguration, TheFixtureListsItsProductsAndSettings) {
  const auto config = fixtureConfiguration();
  EXPECT_TRUE(config.problems.empty());
  ASSERT_EQ(config.products.size(), 4u);
  const struct {
    const char* id;
    const char* price;
    const char* currency;
    SKProductType type;
  } expected[] = {
      {kGold, "0.99", "USD", SKProductType::Consumable},
      {"com.velmora.gold500", "480", "JPY", SKProductType::Consumable},
      {kNoAds, "2.99", "GBP", SKProductType::NonConsumable},
      {kVip, "6", "EUR", SKProductType::AutoRenewable},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    // Labels any failure inside the loop with the product identifier.
    SCOPED_TRACE(expected[i].id);
    const SKProduct& product = config.products[i];
    EXPECT_EQ(product.productIdentifier(), expected[i].id);
    EXPECT_EQ(product.price().description(), expected[i].price);
    EXPECT_EQ(product.priceLocale().currencyCode(), expected[i].currency);
    EXPECT_EQ(product.type(), expected[i].type);
    EXPECT_FALSE(product.localizedTitle().empty());
  }
  EXPECT_EQ(config.products[2].priceLocale().currencySymbol(), "£");
  // The description format is: identifier, price, currency code, then the quoted title.
  EXPECT_EQ(config.products[0].description(),
            "<SKProduct: com.velmora.gold100 0.99 USD \"100 Gold\">");
  EXPECT_TRUE(config.canMakePayments);
  EXPECT_EQ(config.paymentDelay, 1.0);
  EXPECT_EQ(config.receiptBaseSize, 4096u);
  EXPECT_EQ(config.defaultOutcome, PaymentOutcome::approve());
}

// Builds a minimal valid entry with an identifier and a decimal-string price, and no Type.
Dictionary goodProduct(const char* id) {
  return Dictionary{{"ProductIdentifier", id}, {"Price", "1.99"}};
}

// Each bad entry sits between two good ones, at index 1, and problem messages number entries from
// zero. The duplicate case reuses "first", so its second occurrence is skipped. In every case
// exactly the two good products survive, one problem is reported, and one log line is written.
TEST(StoreConfiguration, BadEntriesAreReportedAndSkippedTheRestIsKept) {
  const struct {
    const char* name;
    Value bad;
    const char* problem;
  } cases[] = {
      {"not a dictionary", Value("gold"), "product 1 is not a dictionary; skipped"},
      {"no identifier", Value(Dictionary{{"Price", "1"}}), "product 1 has no ProductIdentifier"},
      {"duplicate", Value(goodProduct("first")), "product 1 (first) is listed twice"},
      {"price as number", Value(Dictionary{{"ProductIdentifier", "x"}, {"Price", 0.99}}),
       "product 1 (x): Price must be a decimal string"},
      {"price with exponent", Value(Dictionary{{"ProductIdentifier", "x"}, {"Price", "1e3"}}),
       "product 1 (x): Price must be a decimal string"},
      {"unknown type",
       Value(Dictionary{{"ProductIdentifier", "x"}, {"Price", "1"}, {"Type", "Gift"}}),
       "product 1 (x): unknown Type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case, so the count covers only that case.
    LogCapture log;
    const auto config = StoreConfiguration::fromValue(
        Dictionary{{"Products", Array{goodProduct("first"), c.bad, goodProduct("last")}}});
    ASSERT_EQ(config.products.size(), 2u);
    EXPECT_EQ(config.products[0].productIdentifier(), "first");
    EXPECT_EQ(config.products[1].productIdentifier(), "last");
    ASSERT_EQ(config.problems.size(), 1u);
    EXPECT_NE(config.problems[0].find(c.problem), std::string::npos) << config.problems[0];
    EXPECT_EQ(log.count("StoreKit configuration: "), 1u);
  }
}

// Five problems are expected: four from the bad settings and one from "fail:x". Each bad setting
// keeps its default, while the three valid scripted outcomes are kept in their order.
TEST(StoreConfiguration, BadSettingsAreReportedAndKeepTheirDefaults) {
  const auto config = StoreConfiguration::fromValue(Dictionary{
      {"CanMakePayments", "yes"},
      {"PaymentDelay", -1},
      {"ReceiptBaseSize", "big"},
      {"DefaultOutcome", "explode"},
      {"ScriptedOutcomes", Array{"cancel", "fail:x", "fail:5", "defer"}},
  });
  EXPECT_EQ(config.problems.size(), 5u);
  EXPECT_TRUE(config.canMakePayments);
  EXPECT_EQ(config.paymentDelay, 1.0);
  EXPECT_EQ(config.receiptBaseSize, 4096u);
  EXPECT_EQ(config.defaultOutcome, PaymentOutcome::approve());
  EXPECT_EQ(config.scriptedOutcomes,
            (std::vector<PaymentOutcome>{PaymentOutcome::cancel(), PaymentOutcome::fail(5),
                                         PaymentOutcome::defer()}));
}

// A missing file and a truncated property list give the same single problem and no products.
TEST(StoreConfiguration, AMissingOrUnreadableFileGivesNoProducts) {
  const auto dir = Sandbox::directory() / "config-test";
  FileManager::createDirectory(dir);
  FileManager::writeAtomically(dir / "broken.plist", toBytes("<plist><dict>"));
  for (const char* name : {"missing.plist", "broken.plist"}) {
    SCOPED_TRACE(name);
    const auto config = StoreConfiguration::load(dir / name);
    EXPECT_TRUE(config.products.empty());
    ASSERT_EQ(config.problems.size(), 1u);
    EXPECT_NE(config.problems[0].find("missing or not a property list"), std::string::npos);
  }
  // A root that is an array rather than a dictionary is also reported once.
  EXPECT_EQ(StoreConfiguration::fromValue(Value(Array{})).problems.size(), 1u);
}

// Scripted outcomes are handed out first, in order. Once they run out, every later call returns
// the default, here cancel.
TEST(StoreConfiguration, TheScriptFromTheFileIsUsedBeforeTheDefault) {
  auto config = StoreConfiguration::fromValue(Dictionary{
      {"DefaultOutcome", "cancel"}, {"ScriptedOutcomes", Array{"no-receipt", "receipt-later"}}});
  StoreSimulator store(Sandbox::directory() / "script-test", std::move(config));
  EXPECT_EQ(store.takePaymentOutcome(), PaymentOutcome::noReceipt());
  EXPECT_EQ(store.takePaymentOutcome(), PaymentOutcome::receiptLater());
  EXPECT_EQ(store.takePaymentOutcome(), PaymentOutcome::cancel());
  EXPECT_EQ(store.takePaymentOutcome(), PaymentOutcome::cancel());
}

// Digits are kept exactly. Printing drops leading zeros and trailing fractional zeros, so "6.00"
// gives "6" and "007" gives "7", and negative zero prints as "0". Exponents, empty text, a lone
// point or sign, spaces, commas and a second point are all rejected.
TEST(DecimalNumber, KeepsExactDigitsAndPrintsThemAsThePlatformDoes) {
  const struct {
    const char* text;
    const char* printed;  // nullptr: rejected
  } cases[] = {
      {"0.99", "0.99"}, {"6.00", "6"},      {"0.50", "0.5"},    {"007", "7"},     {".5", "0.5"},
      {"12.", "12"},    {"-0.0", "0"},      {"-1.25", "-1.25"}, {"1e3", nullptr}, {"", nullptr},
      {".", nullptr},   {"1.2.3", nullptr}, {" 1", nullptr},    {"1,5", nullptr}, {"-", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto number = DecimalNumber::fromString(c.text);
    // Uses ASSERT so description() is never read from an empty optional.
    ASSERT_EQ(number.has_value(), c.printed != nullptr);
    if (number) {
      EXPECT_EQ(number->description(), c.printed);
    }
  }
  EXPECT_DOUBLE_EQ(DecimalNumber::fromString("0.99")->doubleValue(), 0.99);
}

// Every outcome's name must parse back to that same outcome, including fail codes of zero and
// below. Parsing is case-sensitive, and "fail" needs a whole-number code after the colon.
TEST(PaymentOutcome, NamesReadBackAndOthersAreRefused) {
  for (const auto& outcome :
       {PaymentOutcome::approve(), PaymentOutcome::cancel(), PaymentOutcome::fail(0),
        PaymentOutcome::fail(-7), PaymentOutcome::defer(), PaymentOutcome::noReceipt(),
        PaymentOutcome::receiptLater()}) {
    EXPECT_EQ(PaymentOutcome::parse(outcome.name()), outcome) << outcome.name();
  }
  for (const char* bad : {"", "Approve", "fail", "fail:", "fail:2x", "later"}) {
    EXPECT_FALSE(PaymentOutcome::parse(bad)) << bad;
  }
}

}  // namespace
}  // namespace storekit_test
