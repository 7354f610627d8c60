// The points of a purchase's life where a process that ends leaves a
// different state behind, in the order a purchase passes them. The purchase
// flow announces each one to a hook that only tests install (a test that
// ends its process at one of them, then starts again and checks that no
// receipt was lost and nothing was credited twice).
//
// Without a hook, announcing a step is one relaxed load of a null pointer.
#pragma once

#include <atomic>

namespace sdk {

enum class PurchaseStep {
  OrderCreated,         // the server order exists and its records are stored
  PaymentApproved,      // the store reported the payment purchased
  HistoryWritten,       // the receipt record is in the stored history
  FinishRequested,      // the flow asks the store to finish a transaction
  TransactionFinished,  // the store's transaction is finished
  SuccessPosted,        // "CONST_IAP_OK" was posted (the game heard it)
  UploadSent,           // a receipt upload was handed to the transport
  UploadAnswered,       // an upload's answer arrived, before it is acted on
};

using PurchaseStepHook = void (*)(PurchaseStep step);

namespace detail {
inline std::atomic<PurchaseStepHook> purchaseStepHook{nullptr};
}  // namespace detail

// Installs (or, with null, removes) the hook. Tests only.
inline void setPurchaseStepHookForTesting(PurchaseStepHook hook) {
  detail::purchaseStepHook.store(hook, std::memory_order_relaxed);
}

inline void passPurchaseStep(PurchaseStep step) {
  if (const PurchaseStepHook hook = detail::purchaseStepHook.load(std::memory_order_relaxed)) {
    hook(step);
  }
}

}  // namespace sdk
