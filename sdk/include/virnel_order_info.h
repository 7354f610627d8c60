// VirnelOrderInfo: the order the game hands to the SDK for a purchase, and
// the form in which a product look-up answers (price text, title and
// description, with the currency symbol in `extras_params`).
//
// A plain value: the SDK copies it when the purchase starts, so the game may
// reuse or change its object afterwards. Any thread may build one; hand it
// to the SDK on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sdk {

class VirnelOrderInfo {
 public:
  // The store's product identifier; absent until the game sets it.
  std::optional<std::string> productId;
  // The game's own order number, sent with the server order.
  std::string product_order_no;
  // The product name for the server order.
  std::string subject = "名称";
  // A description; the purchase does not use it.
  std::string desc = "描述";
  // The unit price as text ("0": the SDK derives it from the total).
  std::string price = "0";
  // The number of units.
  std::uint32_t quantity = 1;
  // The total amount as text.
  std::string total = "0";
  // The game's callback URL for the server order.
  std::string callback_url;
  // The game's extra parameters for the server order.
  std::string extras_params;

  // An order with the product, the game's order number, the name and the
  // total set; everything else keeps its initial value.
  static std::shared_ptr<VirnelOrderInfo> infoWithProductId(std::string productId,
                                                            std::string orderNo,
                                                            std::string subject,
                                                            std::string total) {
    auto info = std::make_shared<VirnelOrderInfo>();
    info->productId = std::move(productId);
    info->product_order_no = std::move(orderNo);
    info->subject = std::move(subject);
    info->total = std::move(total);
    return info;
  }

  // Copies all nine properties from another order.
  void setInfoWithParameter(const VirnelOrderInfo& other) { *this = other; }
};

}  // namespace sdk
