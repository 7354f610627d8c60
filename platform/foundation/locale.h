// The user's locale and preferred languages.
//
// By default both come from the environment: the locale from LC_ALL, else
// LANG ("zh_TW.UTF-8" gives "zh_TW"; "C", "POSIX" or nothing give
// "en_US_POSIX"), the preferred languages from LANGUAGE ("zh_TW:en"), else
// from the locale. A device profile or a test replaces both with
// setOverride(). Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Locale {
 public:
  static Locale current();
  // Any ICU or POSIX identifier, keywords included: "en_US@currency=USD",
  // "zh-Hant_TW", "de".
  static Locale fromIdentifier(std::string_view identifier);

  // Apple-style language tags, most preferred first: "en-US", "zh-Hans-CN",
  // "zh-Hant-TW", "pt-BR", "de". Chinese always carries its script; other
  // languages only when the identifier names one. Never empty.
  static std::vector<std::string> preferredLanguages();

  // Replaces the environment's answers. An empty `preferredLanguages` means
  // "the language of `identifier`".
  static void setOverride(std::string identifier, std::vector<std::string> preferredLanguages = {});
  static void clearOverride();

  // The Apple-style tag of a locale identifier ("zh_TW" -> "zh-Hant-TW").
  static std::string languageTag(std::string_view identifier);

  const std::string& identifier() const { return identifier_; }
  // "en", "zh"; empty only for an unusable identifier.
  const std::string& languageCode() const { return languageCode_; }
  // Only when the identifier names them ("de" has neither).
  const std::optional<std::string>& scriptCode() const { return scriptCode_; }
  const std::optional<std::string>& countryCode() const { return countryCode_; }
  // From the region, or from a "@currency=" keyword.
  const std::optional<std::string>& currencyCode() const { return currencyCode_; }
  // The currency's symbol as this locale writes it ("$", "£", "¥", "US$").
  const std::optional<std::string>& currencySymbol() const { return currencySymbol_; }

 private:
  Locale() = default;

  std::string identifier_;
  std::string languageCode_;
  std::optional<std::string> scriptCode_;
  std::optional<std::string> countryCode_;
  std::optional<std::string> currencyCode_;
  std::optional<std::string> currencySymbol_;
};

}  // namespace platform
