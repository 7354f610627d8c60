#include "sdk/core/config/sdk_resources.h"

#include <mutex>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/property_list.h"

namespace sdk {
namespace {

// The style list as last parsed, with the bytes it was parsed from. The
// file is read at every call (a small file, so a few microseconds) and
// parsed only when its bytes differ from the parsed ones: a rewritten file
// or another bundle's list is parsed again, an unchanged one is shared.
class ParsedStyleList {
 public:
  std::shared_ptr<const platform::Dictionary> get(
      const std::optional<std::filesystem::path>& file) {
    std::optional<platform::Bytes> bytes =
        file ? platform::FileManager::contentsAtPath(*file) : std::nullopt;
    if (!bytes) return empty();
    std::lock_guard lock(mutex_);
    if (!parsed_ || *bytes != bytes_) {
      auto value = platform::plist::read(*bytes);
      parsed_ = value && value->isDictionary()
                    ? std::make_shared<const platform::Dictionary>(*value->asDictionary())
                    : empty();
      bytes_ = std::move(*bytes);
    }
    return parsed_;
  }

  void forget() {
    std::lock_guard lock(mutex_);
    parsed_.reset();
    bytes_.clear();
  }

 private:
  static std::shared_ptr<const platform::Dictionary> empty() {
    // Lives for the process, as the list does.
    static const auto* const none =
        new std::shared_ptr<const platform::Dictionary>(std::make_shared<platform::Dictionary>());
    return *none;
  }

  std::mutex mutex_;
  platform::Bytes bytes_;
  std::shared_ptr<const platform::Dictionary> parsed_;
};

ParsedStyleList& parsedStyleList() {
  static ParsedStyleList* const list = new ParsedStyleList();  // lives for the process
  return *list;
}

platform::Dictionary readDictionaryFile(const std::optional<std::filesystem::path>& file) {
  if (!file) return {};
  auto value = platform::plist::readFile(*file);
  if (!value || !value->isDictionary()) return {};
  return *value->asDictionary();
}

}  // namespace

std::filesystem::path kqBundlePath() {
  return platform::Bundle::main().bundlePath() / "KQBundle.bundle";
}

std::optional<std::filesystem::path> kqBundleResource(std::string_view name,
                                                      std::string_view type) {
  auto bundle = platform::Bundle::withPath(kqBundlePath());
  if (!bundle) return std::nullopt;
  return bundle->pathForResource(name, type);
}

std::shared_ptr<const platform::Dictionary> styleList() {
  return parsedStyleList().get(kqBundleResource("ColorStyle", "plist"));
}

platform::Dictionary readStyleList() {
  return *styleList();
}

void forgetParsedStyleListForTesting() {
  parsedStyleList().forget();
}

platform::Dictionary readHostInfoFile() {
  return readDictionaryFile(platform::Bundle::main().pathForResource("Info", "plist"));
}

bool hostRegistersRemoteNotifications() {
  const auto info = readHostInfoFile();
  const auto* flag = info.get("RegisterRemoteNotification");
  return flag != nullptr && flag->boolValue();
}

}  // namespace sdk
