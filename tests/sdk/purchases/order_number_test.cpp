// The order number <-> payment user name mapping, and the stored fallback.
#include "sdk/purchases/order_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// One table row: an order number and the payment user name expected for it, where an empty
// optional means handleOrderNoToUUIDString refuses the number.
struct Case {
  const char* name;
  std::string orderNo;
  std::optional<std::string> userName;  // nothing: the number cannot be carried
};

TEST(OrderNumber, EveryNumberThatCanBeCarriedComesBackUnchanged) {
  // A 22-character number is cut 8-4-4-4 with dashes, and its last two characters lead a final
  // group zero-filled to 12. Any other length, and a 22-character number that already holds a
  // dash, pass through unchanged.
  const Case cases[] = {
      {"22 characters: the UUID shape", "1234567890123456789012",
       "12345678-9012-3456-7890-120000000000"},
      {"21 characters: as it is", "123456789012345678901", "123456789012345678901"},
      {"23 characters: as it is", "12345678901234567890123", "12345678901234567890123"},
      {"longer: as it is", "123456789012345678901234567890", "123456789012345678901234567890"},
      {"short: as it is", "12345", "12345"},
      {"one character", "7", "7"},
      {"22 characters with a dash: as it is", "12345678-9012345678901", "12345678-9012345678901"},
      {"already in the UUID shape: cannot be carried", "12345678-9012-3456-7890-123456789012",
       std::nullopt},
      {"empty: cannot be carried", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto userName = sdk::handleOrderNoToUUIDString(c.orderNo);
    EXPECT_EQ(userName, c.userName);
    // A refused number has no user name to read back, so the round trip is skipped.
    if (!userName) continue;
    EXPECT_EQ(sdk::orderNoFromUUIDString(*userName, false, ""), c.orderNo);
    // Passing true with a product id changes nothing here, because the user name is not empty.
    EXPECT_EQ(sdk::orderNoFromUUIDString(*userName, true, "com.velmora.gold100"), c.orderNo);
  }
}

// Reading a UUID-shaped name keeps its first 22 characters once the dashes are dropped. So
// "…-7890-123400000000" reads as "…7890" + "12", and the zero fill and the trailing "34" are lost.
TEST(OrderNumber, UserNamesOfEarlierRunsReadAsTheyAlwaysDid) {
  const struct {
    const char* userName;
    const char* orderNo;
  } cases[] = {
      {"12345678-9012-3456-7890-120000000000", "1234567890123456789012"},
      // An earlier run's 21- and 24-character numbers, padded and cut.
      {"12345678-9012-3456-7890-100000000000", "1234567890123456789010"},
      {"12345678-9012-3456-7890-123400000000", "1234567890123456789012"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userName);
    EXPECT_EQ(sdk::orderNoFromUUIDString(std::string(c.userName), false, ""), c.orderNo);
    EXPECT_EQ(sdk::orderNoFromUUIDString(std::string(c.userName), true, "com.velmora.gold100"),
              c.orderNo);
  }
}

TEST(OrderNumber, CarriedShortNumberWinsOverTheStoredOneWhichOnlyFillsAnEmptyName) {
  // The stored number belongs to the latest order of the product.
  sdk::storeEncryptedOrderNo("com.velmora.gold100", "98765");
  // A non-empty name is returned as it is, even when it differs from the stored number.
  EXPECT_EQ(sdk::orderNoFromUUIDString(std::string("12345"), true, "com.velmora.gold100"), "12345");
  EXPECT_EQ(sdk::orderNoFromUUIDString(std::string("98765"), true, "com.velmora.gold100"), "98765");
  // With the flag set, an empty or missing name falls back to the stored number. A product with
  // nothing stored gives no number.
  EXPECT_EQ(sdk::orderNoFromUUIDString(std::string(""), true, "com.velmora.gold100"), "98765");
  EXPECT_EQ(sdk::orderNoFromUUIDString(std::nullopt, true, "com.velmora.gold100"), "98765");
  EXPECT_EQ(sdk::orderNoFromUUIDString(std::string(""), true, "com.velmora.other"), std::nullopt);
  // Without the flag there is no fallback: an empty name comes back empty and a missing one stays
  // missing.
  EXPECT_EQ(sdk::orderNoFromUUIDString(std::string(""), false, "com.velmora.gold100"), "");
  EXPECT_EQ(sdk::orderNoFromUUIDString(std::nullopt, false, ""), std::nullopt);
}

}  // namespace
