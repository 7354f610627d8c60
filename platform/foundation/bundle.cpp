#include "platform/foundation/bundle.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/foundation/property_list.h"

namespace platform {

namespace fs = std::filesystem;

struct Bundle::Info {
  std::once_flag once;
  Dictionary dictionary;
};

namespace {

fs::path executableDirectory() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path(ec) : exe.parent_path();
}

fs::path defaultMainBundlePath() {
  if (const char* env = std::getenv("SDK_MAIN_BUNDLE"); env && *env) return env;
  if (const char* source = std::getenv("SDK_SOURCE_DIR"); source && *source) {
    return fs::path(source) / "resources";
  }
  return executableDirectory() / "resources";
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
  std::lock_guard lock(mainMutex());
  return mainSlot();
}

void Bundle::setMainBundlePath(const fs::path& path) {
  std::lock_guard lock(mainMutex());
  mainSlot() = Bundle(path);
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
  if (!type.empty() && type.front() == '.') type.remove_prefix(1);
  const fs::path dir = subdir.empty() ? path_ : path_ / fs::path(subdir);
  if (!type.empty()) {
    const fs::path candidate = dir / (std::string(name) + "." + std::string(type));
    if (pathExists(candidate)) return candidate;
    // The name may already carry the extension: ("Info.plist", "plist").
    const std::string suffix = "." + std::string(type);
    if (!(name.size() > suffix.size() && name.ends_with(suffix))) return std::nullopt;
  }
  const fs::path candidate = dir / fs::path(name);
  if (pathExists(candidate)) return candidate;
  return std::nullopt;
}

const Dictionary& Bundle::infoDictionary() const {
  std::call_once(info_->once, [this] {
    auto value = plist::readFile(path_ / "Info.plist");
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
