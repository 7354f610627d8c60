// The game's order as the purchase flow receives it: each field of
// VirnelOrderInfo lands in its ProductParame field, the price rule settles
// the unit price, and an order without a product id still starts (its id
// reads "(null)", which the store does not sell).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sdk/core/config/product_parame.h"
#include "sdk/include/virnel_order_info.h"

namespace sdk {
namespace {

struct MappingCase {
  const char* what;
  std::optional<std::string> productId;
  std::string price;
  std::uint32_t quantity;
  std::string total;
  const char* expectedId;
  const char* expectedPrice;
};

class OrderMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(OrderMappingTest, FieldsLandWhereThePurchaseFlowReadsThem) {
  const MappingCase& c = GetParam();
  VirnelOrderInfo order;
  order.productId = c.productId;
  order.product_order_no = "G-77";
  order.subject = "Gems";
  order.price = c.price;
  order.quantity = c.quantity;
  order.total = c.total;
  order.callback_url = "https://game.example.test/cb";
  order.extras_params = "k=v";
  const auto param = productParameFor(order);
  EXPECT_EQ(param->productId, std::optional<std::string>(c.expectedId)) << c.what;
  EXPECT_EQ(param->subject, "Gems");
  EXPECT_EQ(param->product_order_no, "G-77");
  EXPECT_EQ(param->amount, c.quantity);
  EXPECT_EQ(param->total_fee, c.total);
  EXPECT_EQ(param->price, c.expectedPrice) << c.what;
  EXPECT_EQ(param->callback_url, std::optional<std::string>("https://game.example.test/cb"));
  EXPECT_EQ(param->extras_params, "k=v");
}

INSTANTIATE_TEST_SUITE_P(
    Table, OrderMappingTest,
    ::testing::Values(MappingCase{"unit price given", "gems.100", "6", 1, "6", "gems.100", "6"},
                      MappingCase{"price from the total", "gems.100", "0", 1, "6.99", "gems.100",
                                  "6.99"},
                      MappingCase{"price per unit", "gems.100", "0", 3, "10", "gems.100", "3.33"},
                      MappingCase{"no product id", std::nullopt, "1", 1, "1", "(null)", "1"}));

}  // namespace
}  // namespace sdk
