// The main bundle of a test: a folder in the test's sandbox with the SDK's
// resource bundle "KQBundle.bundle" in it, made the main bundle. A test
// writes its own Info.plist and style list ("ColorStyle.plist") into it, or
// starts from a copy of the repository's shipped resources.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "platform/foundation/bundle.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/value.h"

namespace test_support {

// The repository root (ctest sets SDK_SOURCE_DIR); empty when unknown.
inline std::filesystem::path sourceDir() {
  const char* dir = std::getenv("SDK_SOURCE_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::path();
}

// The shipped main bundle "resources/" of the repository and its resource bundle.
inline std::filesystem::path shippedMainBundle() {
  return sourceDir() / "resources";
}
inline std::filesystem::path shippedResourceBundle() {
  return shippedMainBundle() / "KQBundle.bundle";
}

class TestBundle {
 public:
  // Fresh: the folder starts empty. Kept: what an earlier bundle of the same
  // test process wrote there stays.
  enum class Start { Fresh, Kept };

  explicit TestBundle(Start start = Start::Fresh, const std::string& name = "HostApp.app")
      : root_(platform::Sandbox::directory() / name) {
    if (start == Start::Fresh) std::filesystem::remove_all(root_);
    std::filesystem::create_directories(resources());
    makeMain();
  }

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path resources() const { return root_ / "KQBundle.bundle"; }
  std::filesystem::path infoFile() const { return root_ / "Info.plist"; }
  std::filesystem::path styleFile() const { return resources() / "ColorStyle.plist"; }

  // Makes this folder the main bundle again (drops the cached Info.plist).
  void makeMain() const { platform::Bundle::setMainBundlePath(root_); }

  // The whole shipped main bundle (Info.plist and the resource bundle).
  void copyShippedMainBundle() const {
    ASSERT_FALSE(sourceDir().empty()) << "SDK_SOURCE_DIR is not set";
    std::filesystem::copy(shippedMainBundle(), root_, std::filesystem::copy_options::recursive);
    makeMain();
  }
  // The shipped resource bundle only.
  void copyShippedResourceBundle() const {
    ASSERT_FALSE(sourceDir().empty()) << "SDK_SOURCE_DIR is not set";
    std::filesystem::copy(shippedResourceBundle(), resources(),
                          std::filesystem::copy_options::recursive);
  }

  // Info.plist and the style list, written whole or merged over what is there.
  void info(const platform::Dictionary& values) const {
    ASSERT_TRUE(platform::plist::writeFileAtomically(infoFile(), platform::Value(values), false));
    makeMain();
  }
  void style(const platform::Dictionary& values) const {
    ASSERT_TRUE(platform::plist::writeFileAtomically(styleFile(), platform::Value(values), false));
  }
  void mergeInfo(const platform::Dictionary& values) const { info(mergedOver(infoFile(), values)); }
  void mergeStyle(const platform::Dictionary& values) const {
    style(mergedOver(styleFile(), values));
  }

  // Any other file, relative to the bundle ("KQBundle.bundle/de.plist").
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
  static platform::Dictionary mergedOver(const std::filesystem::path& file,
                                         const platform::Dictionary& values) {
    platform::Dictionary merged;
    if (auto existing = platform::plist::readFile(file); existing && existing->asDictionary()) {
      merged = *existing->asDictionary();
    }
    merged.merge(values);
    return merged;
  }

  std::filesystem::path root_;
};

}  // namespace test_support
