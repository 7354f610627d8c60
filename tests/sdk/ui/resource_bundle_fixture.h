// Helpers of the text-table, theme and image tests: a main bundle of the
// test's own in the sandbox, and the repository's real resource bundle.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/bundle.h"
#include "tests/support/test_bundle.h"

namespace sdk::ui_test {

using test_support::shippedMainBundle;
using test_support::shippedResourceBundle;
using test_support::sourceDir;

// Makes the shipped resources the main bundle; fails the test when the
// repository cannot be found.
inline void useShippedMainBundle() {
  ASSERT_FALSE(sourceDir().empty()) << "SDK_SOURCE_DIR is not set";
  ASSERT_TRUE(std::filesystem::is_directory(shippedResourceBundle()))
      << shippedResourceBundle() << " is missing";
  platform::Bundle::setMainBundlePath(shippedMainBundle());
}

// An empty main bundle "TestApp.app" in the sandbox, made the main bundle;
// files are added relative to it ("KQBundle.bundle/de.plist").
class TestMainBundle : public test_support::TestBundle {
 public:
  TestMainBundle() : TestBundle(Start::Fresh, "TestApp.app") {}
};

}  // namespace sdk::ui_test
