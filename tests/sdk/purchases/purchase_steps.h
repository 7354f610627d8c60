// The purchase steps by name, for the killed launch's command line and the
// names of the test cases.
#pragma once

#include <optional>
#include <string_view>

#include "sdk/purchases/purchase_step_hook.h"

namespace purchase_flow_test {

struct NamedStep {
  std::string_view name;
  sdk::PurchaseStep step;
};

inline constexpr NamedStep kNamedSteps[] = {
    {"OrderCreated", sdk::PurchaseStep::OrderCreated},
    {"PaymentApproved", sdk::PurchaseStep::PaymentApproved},
    {"HistoryWritten", sdk::PurchaseStep::HistoryWritten},
    {"TransactionFinished", sdk::PurchaseStep::TransactionFinished},
    {"SuccessPosted", sdk::PurchaseStep::SuccessPosted},
    {"UploadSent", sdk::PurchaseStep::UploadSent},
    {"UploadAnswered", sdk::PurchaseStep::UploadAnswered},
};

inline std::optional<sdk::PurchaseStep> stepNamed(std::string_view name) {
  for (const NamedStep& each : kNamedSteps) {
    if (each.name == name) return each.step;
  }
  return std::nullopt;
}

}  // namespace purchase_flow_test
