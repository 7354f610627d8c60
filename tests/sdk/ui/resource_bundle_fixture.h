// Helpers of the text-table, theme and image tests: a main bundle of the
// test's own in the sandbox, and the repository's real resource bundle.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/value.h"

namespace sdk::ui_test {

// The repository root (ctest sets SDK_SOURCE_DIR); empty when unknown.
inline std::filesystem::path sourceDir() {
  const char* dir = std::getenv("SDK_SOURCE_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::path();
}

// The shipped main bundle "resources/" of the repository.
inline std::filesystem::path shippedMainBundle() {
  return sourceDir() / "resources";
}
inline std::filesystem::path shippedResourceBundle() {
  return shippedMainBundle() / "KQBundle.bundle";
}

// Makes the shipped resources the main bundle; fails the test when the
// repository cannot be found.
inline void useShippedMainBundle() {
  ASSERT_FALSE(sourceDir().empty()) << "SDK_SOURCE_DIR is not set";
  ASSERT_TRUE(std::filesystem::is_directory(shippedResourceBundle()))
      << shippedResourceBundle() << " is missing";
  platform::Bundle::setMainBundlePath(shippedMainBundle());
}

// An empty main bundle in the sandbox, made the main bundle; files are added
// relative to it ("KQBundle.bundle/de.plist").
class TestMainBundle {
 public:
  TestMainBundle() : root_(platform::Sandbox::directory() / "TestApp.app") {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "KQBundle.bundle");
    platform::Bundle::setMainBundlePath(root_);
  }

  const std::filesystem::path& root() const { return root_; }

  void file(const std::filesystem::path& relative, const std::string& bytes) const {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream out(root_ / relative, std::ios::binary);
    out << bytes;
  }

  void plist(const std::filesystem::path& relative, const platform::Value& value) const {
    std::filesystem::create_directories((root_ / relative).parent_path());
    ASSERT_TRUE(platform::plist::writeFileAtomically(root_ / relative, value, false));
  }

  // A copy of one file of the shipped resource bundle under another name.
  void copyShipped(const std::string& shippedName, const std::filesystem::path& relative) const {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::filesystem::copy_file(shippedResourceBundle() / shippedName, root_ / relative,
                               std::filesystem::copy_options::overwrite_existing);
  }

 private:
  std::filesystem::path root_;
};

}  // namespace sdk::ui_test
