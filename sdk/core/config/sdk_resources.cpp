#include "sdk/core/config/sdk_resources.h"

#include <sys/stat.h>

#include <ctime>
#include <mutex>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/property_list.h"

namespace sdk {
namespace {

// The style list as last parsed, with the file it came from: its path and
// what `stat` says of it (device, inode, size, times of change). A file that
// has not changed for a few seconds and still has the same identity is not
// read again; a file changed more recently (its times may not tell two
// writes apart) is read, and parsed only when its bytes differ from the
// parsed ones. Another bundle or a replaced file is parsed again.
class ParsedStyleList {
 public:
  std::shared_ptr<const platform::Dictionary> get(
      const std::optional<std::filesystem::path>& file) {
    struct stat info {};
    if (!file || ::stat(file->c_str(), &info) != 0) return empty();
    const Identity identity{file->string(),      info.st_dev,         info.st_ino,
                            info.st_size,        info.st_mtim.tv_sec, info.st_mtim.tv_nsec,
                            info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
    const bool settled = std::time(nullptr) - info.st_ctim.tv_sec > kSettledSeconds;
    std::lock_guard lock(mutex_);
    if (parsed_ && settled && identity_ == identity) return parsed_;
    std::optional<platform::Bytes> bytes = platform::FileManager::contentsAtPath(*file);
    if (!bytes) return empty();
    if (!parsed_ || *bytes != bytes_) {
      auto value = platform::plist::read(*bytes);
      parsed_ = value && value->isDictionary()
                    ? std::make_shared<const platform::Dictionary>(*value->asDictionary())
                    : empty();
      bytes_ = std::move(*bytes);
    }
    // Recent changes are not remembered: the bytes are compared again until
    // the file has settled.
    identity_ = settled ? identity : Identity{};
    return parsed_;
  }

  void forget() {
    std::lock_guard lock(mutex_);
    parsed_.reset();
    bytes_.clear();
  }

 private:
  // A file whose last change is older than this is taken as it was.
  static constexpr time_t kSettledSeconds = 2;

  static std::shared_ptr<const platform::Dictionary> empty() {
    static const auto none = std::make_shared<const platform::Dictionary>();
    return none;
  }

  struct Identity {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    time_t changedSeconds = 0;
    long changedNanoseconds = 0;
    bool operator==(const Identity&) const = default;
  };
  std::mutex mutex_;
  Identity identity_;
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
