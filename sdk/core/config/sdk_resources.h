// Where the SDK finds its files: the resource bundle "KQBundle.bundle" inside
// the main bundle, its style list "ColorStyle.plist", and the host's
// Info.plist read as a file. Each call reads afresh; the style list, which
// every screen reads, is parsed again only when its bytes have changed.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/foundation/value.h"

namespace sdk {

// "<main bundle>/KQBundle.bundle".
std::filesystem::path kqBundlePath();
// The path of a resource inside KQBundle.bundle, empty when missing.
std::optional<std::filesystem::path> kqBundleResource(std::string_view name, std::string_view type);
// "ColorStyle.plist" of KQBundle.bundle as a dictionary (empty when missing
// or not a dictionary).
platform::Dictionary readStyleList();
// The same, shared: no copy of the dictionary. Any thread.
std::shared_ptr<const platform::Dictionary> styleList();
// Drops the parsed style list (tests: the next read parses the file).
void forgetParsedStyleListForTesting();
// The main bundle's resource "Info" of type "plist", read as a file (empty
// when missing or not a dictionary).
platform::Dictionary readHostInfoFile();
// "RegisterRemoteNotification" of the host's Info.plist file: present and true.
bool hostRegistersRemoteNotifications();

}  // namespace sdk
