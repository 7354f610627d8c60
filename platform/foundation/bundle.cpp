/*
 * Finds a bundle's directory and answers resource and Info.plist lookups from it. The main bundle
 * is a single heap object built on first use from the program's path and replaced in place under a
 * mutex by setMainBundlePath. Each Bundle holds a shared Info whose once flag makes the Info.plist
 * read happen on the first infoDictionary call, and that one read serves every copy of the Bundle.
 */
#include "platform/foundation/bundle.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/foundation/property_list.h"

namespace platform {

namespace fs = std::filesystem;

// Copies of a Bundle share one Info, so the plist is read once for all of them. Replacing the main
// bundle installs a new Info, which drops the cache.
struct Bundle::Info {
  std::once_flag once;
  Dictionary dictionary;
};

namespace {

// The running program's file; empty when /proc does not tell.
fs::path executablePath() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

// The first line of a small text file, without its line end; empty when the
// file cannot be read.
std::string firstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  // Strips a trailing carriage return so that a record written with Windows line ends still names
  // the directory.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

fs::path defaultMainBundlePath() {
  const fs::path program = executablePath();
  if (program.empty()) {
    std::error_code ec;
    // On error current_path yields an empty path, so the result is then the relative path
    // "resources".
    return fs::current_path(ec) / "resources";
  }
  return Bundle::mainBundlePathFor(program);
}

// The main bundle and its lock live for the whole process (never
// destroyed): work still running while the process exits may read them.
std::mutex& mainMutex() {
  static auto* const mutex = new std::mutex();
  return *mutex;
}

Bundle& mainSlot() {
  static Bundle* const bundle = new Bundle(defaultMainBundlePath());
  return *bundle;
}

bool pathExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace

Bundle& Bundle::main() {
  // The lock guards the first construction and the swap in setMainBundlePath; the returned
  // reference is used without it.
  std::lock_guard lock(mainMutex());
  return mainSlot();
}

void Bundle::setMainBundlePath(const fs::path& path) {
  std::lock_guard lock(mainMutex());
  // Assigning a new Bundle replaces both the path and the Info; copies taken earlier keep the old
  // ones.
  mainSlot() = Bundle(path);
}

fs::path Bundle::mainBundlePathFor(const fs::path& program) {
  // An empty SDK_MAIN_BUNDLE counts as unset.
  if (const char* env = std::getenv("SDK_MAIN_BUNDLE"); env && *env) return env;
  const fs::path directory = program.parent_path();
  fs::path record = program;
  record += kMainBundleRecordSuffix;
  if (const std::string recorded = firstLine(record); !recorded.empty()) {
    return directory / recorded;  // an absolute path stays as it is
  }
  return directory / "resources";
}

std::optional<Bundle> Bundle::withPath(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return std::nullopt;
  return Bundle(path);
}

Bundle::Bundle(fs::path path) : path_(std::move(path)), info_(std::make_shared<Info>()) {}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                std::string_view subdir) const {
  if (name.empty()) return std::nullopt;
  // ".png" and "png" are treated alike.
  if (!type.empty() && type.front() == '.') type.remove_prefix(1);
  const fs::path dir = subdir.empty() ? path_ : path_ / fs::path(subdir);
  if (!type.empty()) {
    const fs::path candidate = dir / (std::string(name) + "." + std::string(type));
    if (pathExists(candidate)) return candidate;
    // The name may already carry the extension: ("Info.plist", "plist").
    const std::string suffix = "." + std::string(type);
    // Example: ("Info.plist", "plist") first tries "Info.plist.plist". Since the name ends with
    // ".plist" and is longer than it, "Info.plist" itself is tried next. A name of just ".plist"
    // is not.
    if (!(name.size() > suffix.size() && name.ends_with(suffix))) return std::nullopt;
  }
  const fs::path candidate = dir / fs::path(name);
  if (pathExists(candidate)) return candidate;
  return std::nullopt;
}

const Dictionary& Bundle::infoDictionary() const {
  std::call_once(info_->once, [this] {
    auto value = plist::readFile(path_ / "Info.plist");
    // A missing, unreadable or non-dictionary file leaves the dictionary empty, and call_once
    // means the read is never retried.
    if (value && value->asDictionary()) info_->dictionary = std::move(*value->asDictionary());
  });
  return info_->dictionary;
}

std::optional<Value> Bundle::objectForInfoDictionaryKey(std::string_view key) const {
  const Value* value = infoDictionary().get(key);
  if (!value) return std::nullopt;
  return *value;
}

std::optional<std::string> Bundle::bundleIdentifier() const {
  const Value* value = infoDictionary().get("CFBundleIdentifier");
  if (!value || !value->asString() || value->asString()->empty()) return std::nullopt;
  return *value->asString();
}

}  // namespace platform
