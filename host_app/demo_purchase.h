// The demo's purchase: the order the test screen's "Pay" button sends and
// the products its "ProductsInfo" button looks up. The simulated store sells
// them: resources/StoreKitConfiguration.plist lists each one.
#pragma once

namespace demo {

inline constexpr const char* kPurchaseProductId = "velmora.sdktest.ios.pack1";
inline constexpr const char* kPurchaseOrderNo = "123";
inline constexpr const char* kPurchaseSubject = "宝石";
inline constexpr const char* kPurchaseTotal = "30";
inline constexpr const char* kPurchaseCallbackUrl = "url";
// The order's extra parameters are the product id again.
inline constexpr const char* kPurchaseExtras = kPurchaseProductId;

inline constexpr const char* kLookUpProductIds[] = {"productId1", "productId2"};

}  // namespace demo
