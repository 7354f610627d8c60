#include "sdk/core/config/sdk_resources.h"

#include "platform/foundation/bundle.h"
#include "platform/foundation/property_list.h"

namespace sdk {
namespace {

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

platform::Dictionary readStyleList() {
  return readDictionaryFile(kqBundleResource("ColorStyle", "plist"));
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
