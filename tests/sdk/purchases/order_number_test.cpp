// The order number <-> payment user name mapping, and the stored fallback.
#include "sdk/purchases/order_number.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* orderNo;
  const char* userName;
  const char* back;  // what the user name gives back (no stored number)
};

TEST(OrderNumber, RoundTripTable) {
  const Case cases[] = {
      // 22 characters: exact.
      {"1234567890123456789012", "12345678-9012-3456-7890-120000000000", "1234567890123456789012"},
      // 21 characters: a "0" comes back appended.
      {"123456789012345678901", "12345678-9012-3456-7890-100000000000", "1234567890123456789010"},
      // Longer: cut to 22.
      {"123456789012345678901234", "12345678-9012-3456-7890-123400000000",
       "1234567890123456789012"},
      // Too short for the cut: the number as it is.
      {"12345", "12345", "12345"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orderNo);
    EXPECT_EQ(sdk::handleOrderNoToUUIDString(c.orderNo), c.userName);
    EXPECT_EQ(sdk::orderNoFromUUIDString(std::string(c.userName), false, ""), c.back);
  }
}

TEST(OrderNumber, ShortNamesFallBackToTheStoredNumber) {
  sdk::storeEncryptedOrderNo("com.velmora.gold100", "98765");
  EXPECT_EQ(sdk::orderNoFromUUIDString(std::string("98765"), true, "com.velmora.gold100"), "98765");
  EXPECT_EQ(sdk::orderNoFromUUIDString(std::string(""), true, "com.velmora.gold100"), "98765");
  EXPECT_EQ(sdk::orderNoFromUUIDString(std::string(""), true, "com.velmora.other"), std::nullopt);
  EXPECT_EQ(sdk::orderNoFromUUIDString(std::nullopt, false, ""), std::nullopt);
}

}  // namespace
