// The demo's purchase and look-up name products that the shipped store
// configuration sells (the demo's main bundle is a copy of resources/).
#include "host_app/demo_purchase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/storekit/store_configuration.h"

namespace host_app_test {
namespace {

namespace sk = platform::storekit;

// Checks that the store configuration shipped in resources/ loads without problems, allows
// payments, approves by default with no scripted outcomes, and sells each product the demo buys or
// looks up. The file is found under SDK_SOURCE_DIR. When that variable is unset or empty, the path
// falls back to two directories above this test's source file, as recorded in __FILE__.
std::filesystem::path shippedConfiguration() {
  const char* root = std::getenv("SDK_SOURCE_DIR");
  const std::filesystem::path source =
      root && *root ? std::filesystem::path(root)
                    : std::filesystem::path(__FILE__).parent_path() / ".." / "..";
  return source / "resources" / sk::StoreConfiguration::kResourceName;
}

TEST(DemoPurchase, TheShippedStoreSellsTheDemosProducts) {
  const sk::StoreConfiguration config = sk::StoreConfiguration::load(shippedConfiguration());
  EXPECT_TRUE(config.problems.empty());
  EXPECT_TRUE(config.canMakePayments);
  EXPECT_EQ(config.defaultOutcome, sk::PaymentOutcome::approve());
  EXPECT_TRUE(config.scriptedOutcomes.empty());
  // A product counts as sold only if its identifier matches and its localized title is non-empty.
  const auto sells = [&](const std::string& id) {
    for (const auto& product : config.products) {
      if (product.productIdentifier() == id) return !product.localizedTitle().empty();
    }
    return false;
  };
  EXPECT_TRUE(sells(demo::kPurchaseProductId));
  for (const char* id : demo::kLookUpProductIds) EXPECT_TRUE(sells(id)) << id;
}

}  // namespace
}  // namespace host_app_test
