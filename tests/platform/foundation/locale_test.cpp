/*
 * Checks Locale parsing of identifiers into language, country and currency, and its mapping to
 * hyphenated language tags. It also covers the current locale and preferred languages taken from
 * LC_ALL, LANG and LANGUAGE, or from an override. TimeZone default pinning is checked, along with
 * DateFormatter output for a pattern under the scheduler's clock, the default zone and the locale.
 * Environment sets the three variables for one scope and restores them. The DateFormatterTest
 * fixture pins the locale and UTC and undoes both after each test.
 */
#include "platform/foundation/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/date_formatter.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/time_zone.h"

namespace platform {
namespace {

// Sets the locale variables for one test and restores them afterwards.
class Environment {
 public:
  // A null argument unsets that variable instead of setting it.
  Environment(const char* lcAll, const char* lang, const char* language) {
    set("LC_ALL", lcAll);
    set("LANG", lang);
    set("LANGUAGE", language);
  }
  // Each saved variable gets back its old value, or is unset when it had none.
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  void set(const char* name, const char* value) {
    // The old value is copied into a std::string because the pointer getenv returns may not stay
    // valid after the setenv below.
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Holds each variable name with its earlier value; nullopt means it was unset.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Expected parts of one identifier; nullopt marks a part the locale lacks.
struct LocaleCase {
  std::string identifier;
  std::string language;
  std::optional<std::string> country, currency, symbol;
};

TEST(Locale, FromIdentifier) {
  // "de" has no region and so no currency. The @currency keyword overrides the region's currency.
  // "zh-Hant_TW" mixes a hyphenated script with an underscore region.
  const std::vector<LocaleCase> cases = {
      {"en_US", "en", "US", "USD", "$"},
      {"zh_CN", "zh", "CN", "CNY", "¥"},
      {"zh_TW", "zh", "TW", "TWD", "$"},
      {"en_GB", "en", "GB", "GBP", "£"},
      {"pt_BR", "pt", "BR", "BRL", "R$"},
      {"de", "de", std::nullopt, std::nullopt, std::nullopt},  // no region, no currency
      {"en_US@currency=JPY", "en", "US", "JPY", "¥"},          // a store price locale
      {"zh-Hant_TW", "zh", "TW", "TWD", "$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    const Locale locale = Locale::fromIdentifier(c.identifier);
    // The identifier is kept exactly as given, keyword and script included.
    EXPECT_EQ(locale.identifier(), c.identifier);
    EXPECT_EQ(locale.languageCode(), c.language);
    EXPECT_EQ(locale.countryCode(), c.country);
    EXPECT_EQ(locale.currencyCode(), c.currency);
    EXPECT_EQ(locale.currencySymbol(), c.symbol);
  }
}

TEST(Locale, LanguageTagsLookLikeThePlatformsTags) {
  // Underscores become hyphens. Chinese gains a script from its region (CN or no region gives
  // Hans, TW and HK give Hant). A POSIX variant and @ keywords are dropped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"zh_CN", "zh-Hans-CN"},
      {"zh_TW", "zh-Hant-TW"},
      {"zh_HK", "zh-Hant-HK"},
      {"zh", "zh-Hans"},
      {"zh-Hant", "zh-Hant"},
      {"zh-Hans-CN", "zh-Hans-CN"},
      {"en_US", "en-US"},
      {"en_GB", "en-GB"},
      {"pt_BR", "pt-BR"},
      {"tr_TR", "tr-TR"},
      {"th_TH", "th-TH"},
      {"de", "de"},
      {"sr_Latn_RS", "sr-Latn-RS"},
      {"en_US_POSIX", "en-US"},
      {"en_US@currency=JPY", "en-US"},
  };
  for (const auto& [identifier, tag] : cases) {
    SCOPED_TRACE(identifier);
    EXPECT_EQ(Locale::languageTag(identifier), tag);
  }
}

TEST(Locale, ComesFromTheEnvironment) {
  {
    // The ".UTF-8" encoding suffix is dropped. With LANGUAGE unset, the preferred languages are
    // the current locale's tag.
    Environment environment(nullptr, "zh_TW.UTF-8", nullptr);
    EXPECT_EQ(Locale::current().identifier(), "zh_TW");
    EXPECT_EQ(Locale::current().countryCode(), "TW");
    EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string>{"zh-Hant-TW"});
  }
  {
    // LANGUAGE is split at colons, and the empty entry and "C" are dropped.
    Environment environment("pt_BR.UTF-8", "en_US.UTF-8", "zh_CN:en::C");
    EXPECT_EQ(Locale::current().identifier(), "pt_BR");  // LC_ALL wins over LANG
    EXPECT_EQ(Locale::current().currencyCode(), "BRL");
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"zh-Hans-CN", "en"}));
  }
  {
    Environment environment(nullptr, "C.UTF-8", nullptr);
    // The C locale maps to en_US_POSIX, whose tag drops POSIX and gives "en-US".
    EXPECT_EQ(Locale::current().identifier(), "en_US_POSIX");
    EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string>{"en-US"});
  }
  {
    Environment environment(nullptr, nullptr, nullptr);
    EXPECT_EQ(Locale::current().identifier(), "en_US_POSIX");
  }
}

TEST(Locale, OverrideReplacesTheEnvironment) {
  Environment environment(nullptr, "en_US.UTF-8", nullptr);
  // The override sets both the locale and the preferred languages, so neither LANG nor LANGUAGE is
  // read while it holds.
  Locale::setOverride("th_TH", {"th-TH", "en-US"});
  EXPECT_EQ(Locale::current().identifier(), "th_TH");
  EXPECT_EQ(Locale::current().currencyCode(), "THB");
  EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"th-TH", "en-US"}));

  // Without a language list, the preferred languages are the override's own tag.
  Locale::setOverride("de");  // no region: no country and no currency
  EXPECT_EQ(Locale::current().countryCode(), std::nullopt);
  EXPECT_EQ(Locale::current().currencyCode(), std::nullopt);
  EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string>{"de"});

  Locale::clearOverride();
  // Clearing the override falls back to LANG, still set by the Environment.
  EXPECT_EQ(Locale::current().identifier(), "en_US");
  EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string>{"en-US"});
}

TEST(TimeZone, DefaultCanBePinned) {
  EXPECT_TRUE(TimeZone::setDefaultForTesting("Asia/Shanghai"));
  EXPECT_EQ(TimeZone::defaultIdentifier(), "Asia/Shanghai");
  // An unknown zone name is refused, and the pinned zone stays in place.
  EXPECT_FALSE(TimeZone::setDefault("Mars/Olympus_Mons"));
  EXPECT_EQ(TimeZone::defaultIdentifier(), "Asia/Shanghai");
  TimeZone::resetDefault();
  // resetDefault returns to the system zone, whose name is only required to be non-empty.
  EXPECT_FALSE(TimeZone::defaultIdentifier().empty());
}

class DateFormatterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Locale::setOverride("en_US_POSIX");
    ASSERT_TRUE(TimeZone::setDefaultForTesting("UTC"));
  }
  void TearDown() override {
    Locale::clearOverride();
    TimeZone::resetDefault();
  }
  static constexpr double kNewYear2026 = 1767225600.0;  // 2026-01-01 00:00:00 UTC
};

TEST_F(DateFormatterTest, FormatsTheSchedulersNow) {
  auto& scheduler = Scheduler::shared();
  const DateFormatter day("yyyyMMdd");
  const DateFormatter stamp("yyyy-MM-dd HH:mm:ss");
  const double start = scheduler.since1970();
  // Advancing by the gap from the scheduler's start to the new year, plus one day (86400) and 3661
  // s (1 h, 1 min, 1 s), puts now() at 2026-01-02 01:01:01.
  scheduler.advance(kNewYear2026 - start + 86400 + 3661);  // 2026-01-02 01:01:01
  EXPECT_EQ(day.stringFromDate(scheduler.now()), "20260102");
  EXPECT_EQ(stamp.stringFromDate(scheduler.now()), "2026-01-02 01:01:01");
  // Two days back from 2026-01-02 01:01:01 is 2025-12-31 01:01:01, so now() follows a wall-clock
  // jump.
  scheduler.jumpWall(-2 * 86400.0);  // the clock is set back
  EXPECT_EQ(day.stringFromDate(scheduler.now()), "20251231");
}

TEST_F(DateFormatterTest, FixedDates) {
  // kNewYear2026 + 0.999 must print 00:00:00, so fractions of a second are dropped and not rounded
  // up. 951782400 checks that 29 February 2000 exists.
  const std::vector<std::tuple<double, std::string, std::string>> cases = {
      {0, "yyyyMMdd", "19700101"},
      {kNewYear2026 - 1, "yyyy-MM-dd HH:mm:ss", "2025-12-31 23:59:59"},
      {kNewYear2026 + 0.999, "yyyy-MM-dd HH:mm:ss", "2026-01-01 00:00:00"},
      {951782400, "yyyyMMdd", "20000229"},  // a leap day
  };
  for (const auto& [seconds, pattern, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(DateFormatter(pattern).stringFromDate(Date{seconds}), text);
  }
}

TEST_F(DateFormatterTest, TimeZoneDecidesTheDay) {
  const Date evening{kNewYear2026 - 4 * 3600};  // 2025-12-31 20:00 UTC
  EXPECT_EQ(DateFormatter("yyyyMMdd").stringFromDate(evening), "20251231");
  // The default zone is read when a formatter is made. At 20:00 UTC, Shanghai (UTC+8) is already
  // at 04:00 the next day.
  ASSERT_TRUE(TimeZone::setDefaultForTesting("Asia/Shanghai"));
  const DateFormatter shanghai("yyyyMMdd");
  EXPECT_EQ(shanghai.timeZone(), "Asia/Shanghai");
  EXPECT_EQ(shanghai.stringFromDate(evening), "20260101");
}

TEST_F(DateFormatterTest, LocaleDecidesCalendarAndDigits) {
  const Date date{kNewYear2026};
  Locale::setOverride("th_TH");
  // th_TH counts years in the Buddhist era: 2026 + 543 = 2569. ar_EG writes the same date in
  // Arabic-Indic digits.
  EXPECT_EQ(DateFormatter("yyyyMMdd").stringFromDate(date), "25690101");  // Buddhist year
  Locale::setOverride("ar_EG");
  EXPECT_EQ(DateFormatter("yyyyMMdd").stringFromDate(date), "٢٠٢٦٠١٠١");
  // A formatter keeps the locale it was made with.
  Locale::setOverride("en_US");
  const DateFormatter western("yyyyMMdd");
  Locale::setOverride("th_TH");
  EXPECT_EQ(western.stringFromDate(date), "20260101");
  EXPECT_EQ(western.localeIdentifier(), "en_US");
}

}  // namespace
}  // namespace platform
