/*
 * Builds Locale values from ICU identifiers and answers the current locale and preferred
 * languages, either from a process-wide override or from LC_ALL, LANG and LANGUAGE. One Settings
 * object, guarded by its mutex, holds the override and the languages last derived from the
 * environment. Identifiers are canonicalized by ICU before their language, script, country and
 * currency are read.
 */
#include "platform/foundation/locale.h"

#include <unicode/ucurr.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

constexpr const char* kPosixLocale = "en_US_POSIX";

struct Settings {
  std::mutex mutex;
  std::optional<std::string> identifier;
  std::vector<std::string> preferredLanguages;
  // The languages last worked out from the environment, and the variables
  // they came from: asked for each text measured, they are worked out again
  // only when one of those variables changes.
  std::vector<std::string> environmentInputs;
  std::vector<std::string> environmentAnswer;

  // Lives for the whole process: texts may still be formatted on another
  // thread while the process exits.
  static Settings& shared() {
    static Settings* const settings = new Settings();
    return *settings;
  }
};

// An unset variable and an empty one both give "", so an empty LC_ALL falls through to LANG.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// "zh_TW.UTF-8@latin" -> "zh_TW"; "C" and "POSIX" -> "".
std::string posixLocaleName(std::string_view text) {
  text = text.substr(0, text.find_first_of(".@"));
  if (text == "C" || text == "POSIX") return {};
  return std::string(text);
}

std::string environmentIdentifier() {
  // The first non-empty variable decides even when it names no locale: LC_ALL="C" with
  // LANG="de_DE" gives en_US_POSIX.
  for (const char* name : {"LC_ALL", "LANG"}) {
    const std::string value = environment(name);
    if (!value.empty()) {
      const std::string identifier = posixLocaleName(value);
      return identifier.empty() ? kPosixLocale : identifier;
    }
  }
  return kPosixLocale;
}

std::vector<std::string> environmentLanguages(const std::string& identifier) {
  std::vector<std::string> languages;
  const std::string value = environment("LANGUAGE");
  std::string_view list = value;
  // "zh_TW:en" is split at each ':'; entries that are empty, "C" or "POSIX" are skipped.
  while (!list.empty()) {
    const auto colon = list.find(':');
    const std::string name = posixLocaleName(list.substr(0, colon));
    if (!name.empty()) {
      const std::string tag = Locale::languageTag(name);
      if (!tag.empty()) languages.push_back(tag);
    }
    // An entry without a colon is the last one, and an empty view ends the loop.
    list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
  }
  if (languages.empty()) languages.push_back(Locale::languageTag(identifier));
  return languages;
}

std::string canonical(std::string_view identifier) {
  char buffer[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  uloc_canonicalize(std::string(identifier).c_str(), buffer, sizeof buffer, &status);
  // A name that fills the buffer exactly has no terminator; ICU reports that with a warning, and
  // it is treated like a failure, giving "".
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return {};
  return buffer;
}

using LocaleComponent = int32_t (*)(const char*, char*, int32_t, UErrorCode*);

std::optional<std::string> component(LocaleComponent getter, const std::string& identifier) {
  char buffer[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = getter(identifier.c_str(), buffer, sizeof buffer, &status);
  // An absent component comes back with length 0 and gives empty, which is how "de" has no script
  // or country.
  if (U_FAILURE(status) || length <= 0 || status == U_STRING_NOT_TERMINATED_WARNING) {
    return std::nullopt;
  }
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::optional<std::string> currencyFor(const std::string& identifier) {
  UChar code[4] = {};
  UErrorCode status = U_ZERO_ERROR;
  // Four code units hold a three-letter code and its terminator; any other length is refused.
  const int32_t length = ucurr_forLocale(identifier.c_str(), code, 4, &status);
  if (U_FAILURE(status) || length != 3) return std::nullopt;
  std::string out;
  icu::UnicodeString(code, length).toUTF8String(out);
  return out;
}

std::optional<std::string> currencySymbolFor(const std::string& currency,
                                             const std::string& identifier) {
  icu::UnicodeString code = icu::UnicodeString::fromUTF8(currency);
  UBool isChoiceFormat = false;
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  // ucurr_getName needs a NUL-terminated code, hence getTerminatedBuffer.
  const UChar* symbol = ucurr_getName(code.getTerminatedBuffer(), identifier.c_str(),
                                      UCURR_SYMBOL_NAME, &isChoiceFormat, &length, &status);
  if (U_FAILURE(status) || !symbol || length <= 0) return std::nullopt;
  std::string out;
  icu::UnicodeString(symbol, length).toUTF8String(out);
  return out;
}

}  // namespace

Locale Locale::current() {
  auto& settings = Settings::shared();
  {
    std::lock_guard lock(settings.mutex);
    // With an override, the Locale is built while the lock is held; otherwise the environment is
    // read again on every call.
    if (settings.identifier) return fromIdentifier(*settings.identifier);
  }
  return fromIdentifier(environmentIdentifier());
}

Locale Locale::fromIdentifier(std::string_view identifier) {
  Locale locale;
  locale.identifier_ = std::string(identifier);
  const std::string id = canonical(identifier);
  // A failed canonicalization leaves only the identifier set and the language empty.
  if (id.empty()) return locale;
  locale.languageCode_ = component(uloc_getLanguage, id).value_or("");
  locale.scriptCode_ = component(uloc_getScript, id);
  locale.countryCode_ = component(uloc_getCountry, id);
  locale.currencyCode_ = currencyFor(id);
  if (locale.currencyCode_) locale.currencySymbol_ = currencySymbolFor(*locale.currencyCode_, id);
  return locale;
}

std::vector<std::string> Locale::preferredLanguages() {
  auto& settings = Settings::shared();
  std::lock_guard lock(settings.mutex);
  if (settings.identifier) return settings.preferredLanguages;
  std::vector<std::string> inputs{environment("LC_ALL"), environment("LANG"),
                                  environment("LANGUAGE")};
  // The cache is keyed on all three variables' values; it is also rebuilt while it is still empty,
  // as on the first call.
  if (inputs != settings.environmentInputs || settings.environmentAnswer.empty()) {
    settings.environmentAnswer = environmentLanguages(environmentIdentifier());
    settings.environmentInputs = std::move(inputs);
  }
  return settings.environmentAnswer;
}

void Locale::setOverride(std::string identifier, std::vector<std::string> preferredLanguages) {
  auto& settings = Settings::shared();
  // The default language tag is worked out before the lock is taken.
  if (preferredLanguages.empty()) preferredLanguages.push_back(languageTag(identifier));
  std::lock_guard lock(settings.mutex);
  settings.identifier = std::move(identifier);
  settings.preferredLanguages = std::move(preferredLanguages);
}

void Locale::clearOverride() {
  auto& settings = Settings::shared();
  std::lock_guard lock(settings.mutex);
  settings.identifier.reset();
  // With no identifier, both current() and preferredLanguages() go back to the environment.
  settings.preferredLanguages.clear();
}

std::string Locale::languageTag(std::string_view identifier) {
  // Keywords after '@' are dropped first; an identifier with no readable language comes back
  // unchanged.
  const std::string id = canonical(identifier.substr(0, identifier.find('@')));
  const auto language = component(uloc_getLanguage, id);
  if (!language) return std::string(identifier);
  auto script = component(uloc_getScript, id);
  const auto country = component(uloc_getCountry, id);
  // Chinese without a script takes the likely one, while the country still comes from the
  // identifier itself: "zh" becomes "zh-Hans", with no country.
  if (!script && *language == "zh") {
    char likely[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_addLikelySubtags(id.c_str(), likely, sizeof likely, &status);
    if (U_SUCCESS(status)) script = component(uloc_getScript, likely);
  }
  std::string tag = *language;
  if (script) tag += "-" + *script;
  if (country) tag += "-" + *country;
  return tag;
}

}  // namespace platform
