// The order models (the game's VirnelOrderInfo, the flow's ProductParame and
// its price rule) and the receipt record's dictionary form.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "sdk/core/config/product_parame.h"
#include "sdk/include/virnel_order_info.h"
#include "sdk/purchases/orvels_iap_transaction.h"

namespace {

using platform::Value;
using sdk::OrvelsIAPTransaction;
using sdk::ProductParame;

// Each row gives a price argument, a unit count, a total argument and the text expected from the
// price rule. For example, price "0" with 4 units over total "30" gives 30 / 4 = "7.50", with two
// decimals. A text price with a whole part, such as "1.99", is kept as given. A number price is
// kept as its text, even 0. An absent price and total give "(null)" for one unit and "0.00" for
// two.
TEST(ProductParame, PriceRule) {
  const struct {
    const char* name;
    // Rows pass either a Value or std::nullopt here, so a case can leave the price or the total
    // absent.
    ProductParame::Argument price;
    std::uint32_t amount;
    ProductParame::Argument total;
    std::string expected;
  } cases[] = {
      {"no price, one unit: the total", Value("0"), 1, Value("30"), "30"},
      {"no price, four units: total / amount", Value("0"), 4, Value("30"), "7.50"},
      {"a price with a whole part stays", Value("1.99"), 1, Value("30"), "1.99"},
      {"a price below 1, two units: computed", Value("0.99"), 2, Value("1.98"), "0.99"},
      {"a price below 1, one unit: the total", Value("0.99"), 1, Value("0.99"), "0.99"},
      {"a number price stays, even 0", Value(0), 3, Value("30"), "0"},
      {"a number price stays as its text", Value(2.5), 1, Value("30"), "2.5"},
      {"an empty price, one unit: the total", Value(""), 1, Value("12"), "12"},
      {"an absent price and total, one unit", std::nullopt, 1, std::nullopt, "(null)"},
      {"an absent total, two units", std::nullopt, 2, std::nullopt, "0.00"},
      {"zero units count as one: the total, no division by zero", Value("0"), 0, Value("30"), "30"},
  };
  // Each row is checked through priceFor and again through the price field that parameterWithName
  // fills in, so the factory must follow the same rule. SCOPED_TRACE names the row that failed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProductParame::priceFor(c.price, c.amount, c.total), c.expected);
    EXPECT_EQ(
        ProductParame::parameterWithName(Value("n"), c.price, c.amount, c.total, {}, {}, {})->price,
        c.expected);
  }
}

// The factory stores each argument as text: the number 30 becomes "30" and an absent callback URL
// becomes "(null)". Price "0" with 2 units over total 30 gives 30 / 2 = "15.00". productId stays
// unset because none of these arguments fills it.
TEST(ProductParame, FactoryTakesTheTextFormOfEachArgument) {
  const auto param = ProductParame::parameterWithName(Value("Gems"), Value("0"), 2, Value(30),
                                                      Value("G-1"), std::nullopt, Value("x=1"));
  EXPECT_EQ(param->subject, "Gems");
  EXPECT_EQ(param->total_fee, "30");
  EXPECT_EQ(param->product_order_no, "G-1");
  EXPECT_EQ(param->callback_url, "(null)");
  EXPECT_EQ(param->extras_params, "x=1");
  EXPECT_EQ(param->amount, 2u);
  EXPECT_EQ(param->price, "15.00");
  EXPECT_FALSE(param->productId.has_value());
  EXPECT_EQ(param->desc, "描述");
}

// A default ProductParame has placeholder texts and no callback URL. effectiveQuantity turns
// amount 0 into one unit and passes every other amount through unchanged. This matches the price
// table's zero-units row, which gives the total instead of dividing by zero.
TEST(ProductParame, InitialValuesAndEffectiveQuantity) {
  ProductParame param;
  EXPECT_EQ(param.product_order_no, "''");
  EXPECT_EQ(param.subject, "商品单价");
  EXPECT_EQ(param.extras_params, "''");
  EXPECT_FALSE(param.callback_url.has_value());
  for (auto [amount, units] : {std::pair{0u, 1u}, {1u, 1u}, {2u, 2u}, {7u, 7u}}) {
    param.amount = amount;
    EXPECT_EQ(param.effectiveQuantity(), units) << amount;
  }
}

// A default VirnelOrderInfo has no productId, one unit, and "0" for both price and total.
// infoWithProductId fills the product id, order number, subject and total from its four arguments.
TEST(VirnelOrderInfo, InitialValuesAndShortForm) {
  const sdk::VirnelOrderInfo plain;
  EXPECT_FALSE(plain.productId.has_value());
  EXPECT_EQ(plain.subject, "名称");
  EXPECT_EQ(plain.price, "0");
  EXPECT_EQ(plain.quantity, 1u);
  EXPECT_EQ(plain.total, "0");

  const auto info = sdk::VirnelOrderInfo::infoWithProductId("gems.100", "G-7", "Gems", "0.99");
  EXPECT_EQ(info->productId, "gems.100");
  EXPECT_EQ(info->product_order_no, "G-7");
  EXPECT_EQ(info->subject, "Gems");
  EXPECT_EQ(info->total, "0.99");
  EXPECT_EQ(info->desc, "描述");

  // setInfoWithParameter copies the values across. Changing info's subject afterwards leaves the
  // copy with "Gems", so the copy keeps no link to its source.
  sdk::VirnelOrderInfo copy;
  copy.setInfoWithParameter(*info);
  EXPECT_EQ(copy.productId, "gems.100");
  info->subject = "changed";
  EXPECT_EQ(copy.subject, "Gems");
}

// transactionDicInfo writes the record under its stored keys, with orderId going under
// "buyUsrName". Fields left unset come out as "" or "0", and the retry count defaults to "4". All
// eight keys appear even when empty, because the comparison is with the whole dictionary.
TEST(OrvelsIAPTransaction, DictionaryFormOfACompletedPurchase) {
  OrvelsIAPTransaction record;
  record.orderId = "1234567890123456789012";
  record.buyTimeStr = "787000000.500000";
  record.transactionIdentifier = "T-1";
  record.transctionReceipt = "UkVDRUlQVA==";
  const platform::Dictionary dic = record.transactionDicInfo();
  const platform::Dictionary expected{
      {"productId", ""},
      {"buyUsrName", "1234567890123456789012"},
      {"buyTime", "787000000.500000"},
      {"Nz_TRANS_ACTION_RETRYCOUNT", "4"},
      {"productNum", "0"},
      {"transactionIdentifier", "T-1"},
      {"transctionReceipt", "UkVDRUlQVA=="},
      {"transctonState", ""},
  };
  EXPECT_EQ(dic, expected);
}

// origin_transactionId and gameOrderId are written only when set: gameOrderId shows up only after
// it is given a value.
TEST(OrvelsIAPTransaction, OptionalKeysOnlyWhenPresent) {
  OrvelsIAPTransaction record;
  record.origin_transactionId = "O-1";
  EXPECT_EQ(record.transactionDicInfo().get("origin_transactionId")->description(), "O-1");
  EXPECT_FALSE(record.transactionDicInfo().contains("gameOrderId"));
  record.gameOrderId = "G-1";
  EXPECT_TRUE(record.transactionDicInfo().contains("gameOrderId"));
}

// transactionOfDic turns each value into text: 2 becomes "2", true becomes "1", and a dictionary
// becomes "". Keys that are absent keep their defaults, such as quanlity "0" and an unset
// gameOrderId.
TEST(OrvelsIAPTransaction, FromDictionaryKeepsInitialValuesForMissingKeys) {
  const auto record =
      OrvelsIAPTransaction::transactionOfDic({{"buyUsrName", "O-9"},
                                              {"Nz_TRANS_ACTION_RETRYCOUNT", 2},
                                              {"transactionIdentifier", true},
                                              {"origin_transactionId", "R-1"},
                                              {"transctionReceipt", platform::Dictionary{}}});
  EXPECT_EQ(record.orderId, "O-9");
  EXPECT_EQ(record.retryCount, "2");
  EXPECT_EQ(record.retryCountValue(), 2);
  EXPECT_EQ(record.transactionIdentifier, "1");
  EXPECT_EQ(record.transctionReceipt, "");
  EXPECT_EQ(record.quanlity, "0");
  EXPECT_EQ(record.origin_transactionId, "R-1");
  EXPECT_FALSE(record.gameOrderId.has_value());
  // A record read back from its own dictionary writes that same dictionary again, so the
  // dictionary form loses nothing the record holds.
  EXPECT_EQ(
      OrvelsIAPTransaction::transactionOfDic(record.transactionDicInfo()).transactionDicInfo(),
      record.transactionDicInfo());
}

}  // namespace
