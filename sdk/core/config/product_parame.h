// ProductParame: the purchase flow's own copy of a game's order. The facade
// builds it from the game's VirnelOrderInfo with parameterWithName(), which
// also settles the unit price (the price rule below); the purchase flow
// reads it when it creates the server order and keeps the last one.
//
// A plain value; any thread may build one. The purchase flow holds it as a
// shared pointer to const, so it does not change once handed over.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "sdk/include/virnel_order_info.h"

namespace sdk {

class ProductParame {
 public:
  // One argument of the factory: a text, a number, or absent.
  using Argument = std::optional<platform::Value>;

  std::optional<std::string> productId;
  std::string product_order_no = "''";
  std::string subject = "商品单价";
  std::string desc = "描述";
  std::string price = "0";
  std::uint32_t amount = 1;
  std::string total_fee = "0";
  std::optional<std::string> callback_url;
  std::string extras_params = "''";

  // A parameter object whose texts are the text forms of the arguments (an
  // absent argument gives "(null)", a number its decimal text) and whose
  // price follows the price rule:
  //  - a number, or a non-empty text whose leading integer part is not 0,
  //    is kept as its text form;
  //  - otherwise, for one unit, the price is the text form of the total fee;
  //  - for more units, "%.2f" of the total fee divided by the amount.
  // An amount of 0 counts as one unit, as the order's quantity does.
  static std::shared_ptr<ProductParame> parameterWithName(
      const Argument& name, const Argument& price, std::uint32_t amount, const Argument& totalFee,
      const Argument& productOrderNo, const Argument& callBackUrl, const Argument& extrasParams);

  // The price rule on its own.
  static std::string priceFor(const Argument& price, std::uint32_t amount,
                              const Argument& totalFee);

  // The number of units the store is asked for: 1 when `amount` is below 2.
  std::uint32_t effectiveQuantity() const { return amount < 2 ? 1 : amount; }

  // Copies all nine properties from another parameter object.
  void setInfoWithParameter(const ProductParame& other) { *this = other; }
};

// The purchase parameters of the game's order (what IAPWithParameter hands
// the manager): name, price, quantity, total, order number, callback URL
// and extra parameters through parameterWithName(), and the product id's
// text ("(null)" when the order has none).
std::shared_ptr<ProductParame> productParameFor(const VirnelOrderInfo& info);

}  // namespace sdk
