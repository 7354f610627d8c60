/*
 * Keeps the text table of the player's language. The constructor records the resource bundle if it
 * exists and loads a table for the first preferred language. setCurrentLang builds a whole new
 * Table outside the lock and swaps it in under the mutex. local copies the pointer under the lock
 * and looks up outside it. A static initialiser also points the reply check's messages at
 * langagelocalSr.
 */
#include "sdk/ui/localized_language.h"

#include <array>
#include <utility>

#include "platform/foundation/bundle.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/property_list.h"
#include "sdk/core/config/sdk_resources.h"
#include "sdk/core/net/orvels_net_error_interface.h"

namespace sdk {
namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The reply check's messages come from the text table too. Installed when
// the program starts (this file is part of every program that shows SDK
// texts); the table itself is created on the first message.
const bool kNetErrorTextTableInstalled = [] {
  OrvelsNetErrorInterface::setTextTable(
      [](std::string_view key) { return LocalizedLanguage::langagelocalSr(key); });
  return true;
}();

}  // namespace

LocalizedLanguage& LocalizedLanguage::sharedInstance() {
  static LocalizedLanguage* instance = new LocalizedLanguage();  // lives for the process
  return *instance;
}

std::string LocalizedLanguage::langagelocalSr(std::string_view key) {
  return sharedInstance().local(key);
}

std::string LocalizedLanguage::tableCodeForLanguage(std::string_view code) {
  // Order matters because the tests are substrings: "zh-Hant-TW" and "zh-HK" give zh-Hant,
  // "zh-Hans-CN" gives zh, "ja-JP" gives ja.
  if (contains(code, "en")) return "en";
  if (contains(code, "zh-")) {
    return contains(code, "zh-Hans") || contains(code, "zh-CN") ? "zh" : "zh-Hant";
  }
  static constexpr std::array<std::string_view, 10> kCodes = {"th", "id", "vi", "ru", "de",
                                                              "fr", "tr", "ar", "ko", "ja"};
  for (std::string_view candidate : kCodes) {
    if (contains(code, candidate)) return std::string(candidate);
  }
  return "en";
}

// table_ starts as an empty English table, so local and currentTable never see null.
LocalizedLanguage::LocalizedLanguage() : table_(std::make_shared<Table>()) {
  const auto bundlePath = kqBundlePath();
  if (platform::Bundle::withPath(bundlePath)) mainBundle_ = bundlePath;
  const auto preferred = platform::Locale::preferredLanguages();
  // An empty preference list passes an empty code, which matches no test and chooses "en".
  setCurrentLang(preferred.empty() ? std::string() : preferred.front());
}

void LocalizedLanguage::setCurrentLang(std::string_view languageCode) {
  // The table is filled completely before the lock, so readers never see it half-built.
  auto table = std::make_shared<Table>();
  table->code = tableCodeForLanguage(languageCode);
  std::optional<platform::Value> contents;
  if (mainBundle_) {
    if (auto bundle = platform::Bundle::withPath(*mainBundle_)) {
      if (auto file = bundle->pathForResource(table->code, "plist")) {
        contents = platform::plist::readFile(*file);
      }
    }
  }
  if (contents && contents->isDictionary()) {
    auto dictionary = std::make_shared<platform::Dictionary>(*contents->asDictionary());
    for (const auto& [key, value] : *dictionary) {
      // Values that are not text stay in dictionary but not in entries, so local returns the key
      // for them.
      if (const std::string* text = value.asString()) table->entries.emplace(key, *text);
    }
    table->dictionary = std::move(dictionary);
  }
  std::lock_guard lock(mutex_);
  table_ = std::move(table);
}

std::string LocalizedLanguage::local(std::string_view key) const {
  std::shared_ptr<const Table> table;
  {
    std::lock_guard lock(mutex_);
    table = table_;
  }
  const auto found = table->entries.find(key);
  // The transparent hash and equal_to<> let a string_view search without building a string.
  return found == table->entries.end() ? std::string(key) : found->second;
}

std::string LocalizedLanguage::currentTable() const {
  std::lock_guard lock(mutex_);
  return table_->code;
}

std::shared_ptr<const platform::Dictionary> LocalizedLanguage::langDic() const {
  std::lock_guard lock(mutex_);
  return table_->dictionary;
}

std::optional<std::filesystem::path> LocalizedLanguage::mainBundle() const {
  // Set only in the constructor, so read without the lock.
  return mainBundle_;
}

}  // namespace sdk
