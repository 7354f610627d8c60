// Bundles: directories that hold an Info.plist, resources and nested bundles
// (such as "KQBundle.bundle").
//
// The main bundle is the host app's bundle directory. Its path is, in order:
// the path given to Bundle::setMainBundlePath(), the environment variable
// SDK_MAIN_BUNDLE, the directory that the file "<program>.main-bundle"
// beside the program records (velmora_sdk_add_resources writes it for a
// MAIN_BUNDLE of the game's choice), and "<directory of the
// program>/resources". A main bundle whose directory does not exist still
// answers (no resources, empty Info.plist).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace platform {

class Bundle {
 public:
  // The main bundle. The reference stays valid for the whole process, its
  // exit included (the object is never destroyed); setMainBundlePath()
  // changes what it answers.
  static Bundle& main();
  // Sets the main bundle's directory (tests: a temporary directory). Drops
  // the cached Info.plist. Call it before other threads use the main bundle.
  static void setMainBundlePath(const std::filesystem::path& path);
  // The main bundle's directory for the program file `program` when none was
  // set: SDK_MAIN_BUNDLE; else the first line of "<program>.main-bundle", a
  // path relative to the program's directory (so that a program installed
  // elsewhere with its bundle still finds it) or absolute; else
  // "<program's directory>/resources".
  static std::filesystem::path mainBundlePathFor(const std::filesystem::path& program);
  static constexpr std::string_view kMainBundleRecordSuffix = ".main-bundle";

  // A bundle for an existing directory; empty when it is not a directory.
  static std::optional<Bundle> withPath(const std::filesystem::path& path);

  explicit Bundle(std::filesystem::path path);

  const std::filesystem::path& bundlePath() const { return path_; }
  // Resources sit directly in the bundle directory (as on the phone).
  std::filesystem::path resourcePath() const { return path_; }

  // The path of an existing file or directory "<subdir>/<name>.<type>" in
  // the bundle (a nested bundle is found with type "bundle"). `type` may be empty, and may be given
  // with or without its dot; `name` may already carry the extension (then `type` is empty or equal
  // to it). Empty when there is no such file.
  std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type,
                                                       std::string_view subdir = {}) const;

  // Info.plist as a dictionary, read once on first use (thread-safe); empty
  // when the file is missing, damaged or not a dictionary.
  const Dictionary& infoDictionary() const;
  std::optional<Value> objectForInfoDictionaryKey(std::string_view key) const;
  // "CFBundleIdentifier" when it is a non-empty string.
  std::optional<std::string> bundleIdentifier() const;

 private:
  struct Info;
  std::filesystem::path path_;
  std::shared_ptr<Info> info_;  // shared by copies; loaded once
};

}  // namespace platform
