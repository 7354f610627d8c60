// The text table: every text the SDK shows is written in English in the code
// and looked up, with that English text as the key, in the table of the
// player's language:
//
//   label->setText(LocalizedLanguage::langagelocalSr("Forgot Password?"));
//
// The tables are the property lists "<code>.plist" of the resource bundle
// "KQBundle.bundle" (English text -> translation), one per table code: "en",
// "zh", "zh-Hant", "th", "id", "vi", "ru", "de", "fr", "tr", "ar", "ko", "ja".
// The language is chosen once per process, when the instance is created, from
// the first of the system's preferred languages; a change of the system
// language takes effect at the next start. A text without translation, or a
// missing table, shows the English text.
//
// Thread-safe: the instance is created with one-time initialisation; lookups
// may come from any thread (the SDK calls from the main thread).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/value.h"

namespace sdk {

class LocalizedLanguage {
 public:
  // The process-wide instance; created on first use with the first preferred
  // language (setCurrentLang).
  static LocalizedLanguage& sharedInstance();
  // sharedInstance().local(key): the call every screen and component uses.
  static std::string langagelocalSr(std::string_view key);

  // The table code that the language code chooses: the first of these
  // substring tests on the whole code that holds, in this order: "en" -> en;
  // "zh-" -> zh when it also contains "zh-Hans" or "zh-CN", else zh-Hant;
  // "th", "id", "vi", "ru", "de", "fr", "tr", "ar", "ko", "ja" -> the same;
  // none -> en. So "ca-ES-valencia" gives "en" and "pt-BR" gives "en".
  static std::string tableCodeForLanguage(std::string_view languageCode);

  // An instance that chooses its table from the first preferred language.
  // The SDK uses sharedInstance(); tests may make their own.
  LocalizedLanguage();

  // The table's entry for the key, or the key itself when the table has none
  // (also when no table could be loaded, or the entry is not a text).
  std::string local(std::string_view key) const;

  // Chooses the table for the language code and loads it from the resource
  // bundle; a missing or unreadable table leaves no table (every text in
  // English).
  void setCurrentLang(std::string_view languageCode);

  // The chosen table code ("en" before any choice).
  std::string currentTable() const;
  // The loaded table; null when none could be loaded.
  std::shared_ptr<const platform::Dictionary> langDic() const;
  // The resource bundle "KQBundle.bundle"; empty when it does not exist.
  std::optional<std::filesystem::path> mainBundle() const;

  LocalizedLanguage(const LocalizedLanguage&) = delete;
  LocalizedLanguage& operator=(const LocalizedLanguage&) = delete;

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  struct Table {
    std::string code = "en";
    std::shared_ptr<const platform::Dictionary> dictionary;  // null: none
    // The text entries of the dictionary, for lookups.
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> entries;
  };

  mutable std::mutex mutex_;
  std::shared_ptr<const Table> table_;
  std::optional<std::filesystem::path> mainBundle_;
};

}  // namespace sdk
