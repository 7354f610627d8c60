#include "sdk/core/config/product_parame.h"

#include "platform/foundation/log.h"

namespace sdk {

namespace {

// "%@" of an argument: "(null)" when absent.
std::string textOf(const ProductParame::Argument& argument) {
  return platform::describe(argument);
}

// A price the game gave and the rule keeps: a number object, or a text whose
// leading integer part is not 0 ("1.99" yes, "0.99" and "" no).
bool keepsGivenPrice(const ProductParame::Argument& price) {
  if (!price) return false;
  if (price->isNumber()) return true;
  const std::string* text = price->asString();
  return text != nullptr && !text->empty() && price->integerValue() != 0;
}

}  // namespace

std::string ProductParame::priceFor(const Argument& price, std::uint32_t amount,
                                    const Argument& totalFee) {
  if (keepsGivenPrice(price)) return textOf(price);
  if (amount <= 1) return textOf(totalFee);
  const double total = totalFee ? totalFee->doubleValue() : 0.0;
  return platform::stringf("%.2f", total / static_cast<double>(amount));
}

std::shared_ptr<ProductParame> ProductParame::parameterWithName(
    const Argument& name, const Argument& price, std::uint32_t amount, const Argument& totalFee,
    const Argument& productOrderNo, const Argument& callBackUrl, const Argument& extrasParams) {
  auto param = std::make_shared<ProductParame>();
  param->subject = textOf(name);
  param->product_order_no = textOf(productOrderNo);
  param->callback_url = textOf(callBackUrl);
  param->extras_params = textOf(extrasParams);
  param->total_fee = textOf(totalFee);
  param->amount = amount;
  param->price = priceFor(price, amount, totalFee);
  return param;
}

}  // namespace sdk
