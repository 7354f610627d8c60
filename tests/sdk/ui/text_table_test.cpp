// The text table: the choice of the language table, lookups and their
// fall-backs, the reply check's messages, and the shipped tables (same keys in
// every language, no empty value, the parts that screens highlight present in
// every translation and, for the guest tips in Arabic, whole words, and an
// English entry for every text the code looks up).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/locale.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/value.h"
#include "platform/ui/text/utf16.h"
#include "resource_bundle_fixture.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/ui/localized_language.h"

namespace sdk {
namespace {

using ui_test::shippedResourceBundle;
using ui_test::TestMainBundle;
using ui_test::useShippedMainBundle;

// The thirteen codes of the shipped tables; the shipped-table tests read "<code>.plist" for each,
// so a language is only checked once its code is listed here. "en" is included and is compared
// with itself.
const std::vector<std::string> kTableCodes = {"en", "zh", "zh-Hant", "th", "id", "vi", "ru",
                                              "de", "fr", "tr",      "ar", "ko", "ja"};

// ---- language choice -----------------------------------------------------------

TEST(LanguageChoice, FirstSubstringTestThatHoldsChoosesTheTable) {
  // Each row pairs a preferred-language code with the table expected from it. The quirk rows pin
  // down that the choice tests substrings of the whole code in a fixed order, so reordering those
  // tests would change rows such as "zh-Hans-ID" or "kok-IN".
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"en", "en"},
      {"en-US", "en"},
      {"en-GB", "en"},
      {"zh-Hant-TW", "zh-Hant"},
      {"zh-HK", "zh-Hant"},
      {"zh-TW", "zh-Hant"},
      {"zh-Hant", "zh-Hant"},
      {"zh-Hans-US", "zh"},
      {"zh-Hans-CN", "zh"},
      {"zh-CN", "zh"},
      {"th-TH", "th"},
      {"id-ID", "id"},
      {"vi-VN", "vi"},
      {"ru-RU", "ru"},
      {"de-DE", "de"},
      {"de-CH", "de"},
      {"fr-FR", "fr"},
      {"fr-CA", "fr"},
      {"tr-TR", "tr"},
      {"ar-SA", "ar"},
      {"ko-KR", "ko"},
      {"ja-JP", "ja"},
      // Languages without a table, and the quirks of testing substrings of
      // the whole code.
      {"pt-BR", "en"},
      {"es-ES", "en"},
      {"it-IT", "en"},
      {"ca-ES-valencia", "en"},  // contains "en"
      {"zh", "en"},              // "zh" without "-" is no Chinese table
      {"zh-Hans-ID", "zh"},      // "zh-" is tested before "id"
      {"kok-IN", "ko"},          // Konkani: "kok" contains "ko"
      {"nl-DE", "en"},           // the tests are case-sensitive: "DE" is not "de"
      {"", "en"},
  };
  // The failure message names the input code, because the comparison alone would show only the two
  // table codes.
  for (const auto& [code, table] : rows) {
    EXPECT_EQ(LocalizedLanguage::tableCodeForLanguage(code), table) << "language " << code;
  }
}

TEST(LanguageChoice, TheFirstPreferredLanguageChoosesOnceAtCreation) {
  TestMainBundle bundle;
  bundle.plist("KQBundle.bundle/ja.plist", platform::Dictionary{{"OK", "はい"}});
  bundle.plist("KQBundle.bundle/de.plist", platform::Dictionary{{"OK", "Okay"}});
  // The override sets a locale identifier and the ordered list of preferred languages; only the
  // first entry decides the table.
  platform::Locale::setOverride("ja_JP", {"ja-JP", "de-DE"});

  // The static lookup answers from the shared instance; its table is "ja" because "ja-JP" heads
  // the preferred list and "de-DE" is ignored, though a German table exists too.
  EXPECT_EQ(LocalizedLanguage::langagelocalSr("OK"), "はい");
  EXPECT_EQ(LocalizedLanguage::sharedInstance().currentTable(), "ja");

  // A later change of the system language does not change the table.
  platform::Locale::setOverride("de_DE", {"de-DE"});
  // Still the Japanese text: the shared instance keeps the table it chose and does not read the
  // preferred languages again.
  EXPECT_EQ(LocalizedLanguage::langagelocalSr("OK"), "はい");
}

// ---- lookups -------------------------------------------------------------------

class TextTableTest : public ::testing::Test {
 protected:
  // Each test of this fixture starts with a German table of four entries, one of them a number
  // rather than a text, and German as the only preferred language.
  void SetUp() override {
    bundle_.plist("KQBundle.bundle/de.plist",
                  platform::Dictionary{{"OK", "Okay"},
                                       {"Login", "Anmelden"},
                                       {"a number", 5},
                                       {"Network data is empty", "Keine Netzwerkdaten"}});
    // Only "de-DE" is preferred, so a LocalizedLanguage made in a test body chooses "de" unless
    // the test sets another override before creating it.
    platform::Locale::setOverride("de_DE", {"de-DE"});
  }

  // The temporary main bundle; the tables written here live under root()/"KQBundle.bundle".
  TestMainBundle bundle_;
};

// The key is the fall-back: a lookup with no text entry returns the key unchanged, so an
// untranslated text shows in English.
TEST_F(TextTableTest, AnEntryGivesItsTranslationAndAMissingKeyGivesTheKey) {
  LocalizedLanguage table;
  EXPECT_EQ(table.currentTable(), "de");
  EXPECT_EQ(table.local("OK"), "Okay");
  EXPECT_EQ(table.local("Login"), "Anmelden");
  EXPECT_EQ(table.local("Forgot Password?"), "Forgot Password?");
  EXPECT_EQ(table.local(""), "");
  // An entry that is not a text counts as none.
  EXPECT_EQ(table.local("a number"), "a number");
  // langDic holds the whole parsed table, the number entry included, so its size is four although
  // only three entries are usable as text.
  ASSERT_NE(table.langDic(), nullptr);
  EXPECT_EQ(table.langDic()->size(), 4u);
  EXPECT_EQ(table.mainBundle(), bundle_.root() / "KQBundle.bundle");
}

// setCurrentLang takes a full language code, maps it to a table code, here "fr" from "fr-CA", and
// loads that table in place of the German one.
TEST_F(TextTableTest, SetCurrentLangLoadsAnotherTable) {
  bundle_.plist("KQBundle.bundle/fr.plist", platform::Dictionary{{"OK", "D'accord"}});
  LocalizedLanguage table;
  table.setCurrentLang("fr-CA");
  EXPECT_EQ(table.currentTable(), "fr");
  EXPECT_EQ(table.local("OK"), "D'accord");
  // "Login" was only in the German table; after the switch it falls back to its key, so the
  // previous table is not kept as a second source.
  EXPECT_EQ(table.local("Login"), "Login");
}

// "ko" is chosen even though no ko.plist exists; the absence shows only as a null langDic.
TEST_F(TextTableTest, AMissingTableShowsEveryTextInEnglish) {
  platform::Locale::setOverride("ko_KR", {"ko-KR"});
  LocalizedLanguage table;
  EXPECT_EQ(table.currentTable(), "ko");
  // A null table is the state in which every lookup returns its key.
  EXPECT_EQ(table.langDic(), nullptr);
  EXPECT_EQ(table.local("OK"), "OK");
}

// A truncated XML file and a top-level array both leave langDic null, so a table that fails to
// parse or is not a dictionary is treated like a missing one.
TEST_F(TextTableTest, ADamagedOrNonDictionaryTableShowsEveryTextInEnglish) {
  bundle_.file("KQBundle.bundle/de.plist", "<?xml version=\"1.0\"?><plist><dict><key>OK");
  LocalizedLanguage damaged;
  EXPECT_EQ(damaged.langDic(), nullptr);
  EXPECT_EQ(damaged.local("OK"), "OK");

  // Overwrites de.plist; the new instance reads it afresh because each LocalizedLanguage loads its
  // table when it is made.
  bundle_.plist("KQBundle.bundle/de.plist", platform::Array{"OK", "Okay"});
  LocalizedLanguage array;
  EXPECT_EQ(array.langDic(), nullptr);
  EXPECT_EQ(array.local("OK"), "OK");
}

TEST(TextTableWithoutBundle, NoResourceBundleShowsEveryTextInEnglish) {
  TestMainBundle bundle;
  // Removing the resource bundle directory makes mainBundle empty; lookups still work and return
  // their keys.
  std::filesystem::remove_all(bundle.root() / "KQBundle.bundle");
  platform::Locale::setOverride("de_DE", {"de-DE"});
  // Made after the removal and the override, so it looks for the German table in a bundle that
  // does not exist.
  LocalizedLanguage table;
  EXPECT_FALSE(table.mainBundle().has_value());
  EXPECT_EQ(table.local("OK"), "OK");
}

TEST_F(TextTableTest, TheReplyCheckTakesItsMessagesFromTheTextTable) {
  platform::Dictionary empty{{"error_code", -10000}, {"error_msg", "empty body"}};
  // The incoming "empty body" is not used: code -10000 gives the English message "Network data is
  // empty", which the German table translates, while the English message for -10001 has no German
  // entry.
  EXPECT_EQ(OrvelsNetErrorInterface::errorFromNetDictionary(empty).errorMsg, "Keine Netzwerkdaten");
  // A message without translation stays English.
  platform::Dictionary unparsable{{"error_code", -10001}, {"error_msg", "not json"}};
  EXPECT_EQ(OrvelsNetErrorInterface::errorFromNetDictionary(unparsable).errorMsg,
            "Network data parsing failed");
}

// ---- the shipped tables ------------------------------------------------------

std::map<std::string, std::string> shippedTable(const std::string& code) {
  // The table as plain texts keyed by their English source; a non-text entry is stored as an empty
  // string, so the no-empty-value check reports it again.
  std::map<std::string, std::string> table;
  // Reads the file straight from the shipped resource bundle, not through LocalizedLanguage, so no
  // language choice or fall-back hides a missing or broken file.
  auto contents = platform::plist::readFile(shippedResourceBundle() / (code + ".plist"));
  EXPECT_TRUE(contents && contents->isDictionary()) << code << ".plist is not a dictionary";
  // EXPECT rather than ASSERT records the failure but lets the caller go on with an empty table,
  // which then fails the key comparison with a list of every missing key.
  if (!contents || !contents->isDictionary()) return table;
  for (const auto& [key, value] : *contents->asDictionary()) {
    const std::string* text = value.asString();
    EXPECT_NE(text, nullptr) << code << ": the entry of \"" << key << "\" is not a text";
    table[key] = text ? *text : std::string();
  }
  return table;
}

std::set<std::string> keysOf(const std::map<std::string, std::string>& table) {
  // The keys come out sorted, as std::map keeps them, which std::set_difference below requires.
  std::set<std::string> keys;
  for (const auto& entry : table) keys.insert(entry.first);
  return keys;
}

std::string listed(const std::set<std::string>& texts) {
  // Formats a set as one quoted text per indented line for failure messages; an empty set gives an
  // empty string.
  std::string out;
  for (const auto& text : texts) out += "\n  \"" + text + "\"";
  return out;
}

TEST(ShippedTables, EveryLanguageHasExactlyTheEnglishKeysAndNoEmptyValue) {
  useShippedMainBundle();
  const auto english = shippedTable("en");
  // The lower bound keeps an empty or truncated English table from passing the key comparison
  // trivially.
  ASSERT_GT(english.size(), 100u);
  // English is its own reference: the keys are the English texts, so each entry must map a text to
  // itself.
  for (const auto& [key, value] : english) EXPECT_EQ(value, key) << "en maps a text to another";
  const auto englishKeys = keysOf(english);
  for (const auto& code : kTableCodes) {
    const auto table = shippedTable(code);
    const auto keys = keysOf(table);
    std::set<std::string> missing;
    std::set<std::string> extra;
    // missing collects English keys this table lacks and extra the keys English lacks; both inputs
    // are sorted sets, as set_difference needs.
    std::set_difference(englishKeys.begin(), englishKeys.end(), keys.begin(), keys.end(),
                        std::inserter(missing, missing.end()));
    std::set_difference(keys.begin(), keys.end(), englishKeys.begin(), englishKeys.end(),
                        std::inserter(extra, extra.end()));
    EXPECT_TRUE(missing.empty()) << code << " lacks:" << listed(missing);
    EXPECT_TRUE(extra.empty()) << code << " has texts that en lacks:" << listed(extra);
    for (const auto& [key, value] : table) {
      // Checked per language, so a value left blank in one translation is reported with its
      // language code.
      EXPECT_FALSE(value.empty()) << code << ": empty translation of \"" << key << "\"";
    }
  }
}

TEST(ShippedTables, EachLanguageCodeLoadsItsOwnTable) {
  useShippedMainBundle();
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"en-US", "Switch Account"},     {"zh-Hans-CN", "切换账号"},
      {"zh-Hant-TW", "切換帳號"},      {"th-TH", "สลับบัญชี"},
      {"id-ID", "Ganti Akun"},         {"vi-VN", "Đổi tài khoản"},
      {"ru-RU", "Сменить аккаунт"},    {"de-DE", "Konto wechseln"},
      {"fr-FR", "Changer de compte"},  {"tr-TR", "Hesap Değiştir"},
      {"ar-SA", "تبديل الحساب"},       {"ko-KR", "계정 전환"},
      {"ja-JP", "アカウント切り替え"},
  };
  // One instance is switched through every language, which also checks that setCurrentLang
  // replaces the previous table completely.
  LocalizedLanguage table;
  for (const auto& [code, expected] : rows) {
    table.setCurrentLang(code);
    EXPECT_EQ(table.local("Switch Account"), expected) << code;
    // The keys are exact: a leading blank and a double blank belong to the text.
    for (std::string key : {" You Will Not Be Able To Unbind After This.", "Change  Email"}) {
      // The keys are checked in langDic itself, because local would return a key with a stray
      // blank unchanged and so hide its absence.
      ASSERT_TRUE(table.langDic() && table.langDic()->contains(key)) << code << ": " << key;
      // English maps each text to itself, so only the other languages must give a text that
      // differs from its key.
      if (code != "en-US") {
        EXPECT_NE(table.local(key), key) << code;
      }
    }
  }
}

// A text that highlights or replaces a part of itself: the translated part
// must occur in the translated whole, in every language.
TEST(ShippedTables, HighlightedAndReplacedPartsOccurInEveryTranslation) {
  useShippedMainBundle();
  const std::string consent =
      "Please make sure you have read our \"Terms of Service\" and \"Privacy Policy\" carefully, "
      "and press \"Agree\" to continue.";
  const std::string purchaseTip =
      "Oh, wait! You're using Guest Account? Let's bind it to Velmora to secure your item "
      "purchases!";
  // Each row pairs a whole sentence with the part a screen highlights or replaces; both are keys
  // of their own, so the test compares their translations in each language.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"Don't have Velmora Account? Register here", "Register here"},
      {"You are playing as guest.", "guest"},
      {"You are playing as username", "username"},
      {"You have registered username in this game, do you wish to continue? You’ll lose your "
       "progress in this guest account.",
       "username"},
      {"⚠️ You are playing as GUEST. Let’s bind your account!", "GUEST"},
      {purchaseTip, "Guest Account"},
      {purchaseTip, "secure"},
      {purchaseTip, "purchases"},
      {consent, "\"Terms of Service\""},
      {consent, "\"Privacy Policy\""},
      {"Are you sure? All game progress including your Velmora Account will also be deleted.",
       "Velmora Account"},
      {"Visit www.velmora.com for more games and rewards!", "www.velmora.com"},
  };
  for (const auto& code : kTableCodes) {
    const auto table = shippedTable(code);
    for (const auto& [whole, part] : rows) {
      // ASSERT stops at the first language lacking a key, since table.at below would throw for a
      // missing one.
      ASSERT_TRUE(table.count(whole) && table.count(part)) << code << ": " << whole;
      EXPECT_NE(table.at(whole).find(table.at(part)), std::string::npos)
          << code << ": \"" << table.at(part) << "\" is not in \"" << table.at(whole) << "\"";
    }
  }
}

// An Arabic letter, or a mark or tatweel joined to one: a part of a word.
bool isArabicWordPart(char32_t c) {
  // The gaps between the ranges leave out characters such as the Arabic-Indic digits and the
  // Arabic full stop, so a mark next to them still counts as a whole word.
  return (c >= 0x0610 && c <= 0x061A) || (c >= 0x0620 && c <= 0x065F) ||
         (c >= 0x066E && c <= 0x06D3) || (c >= 0x06D5 && c <= 0x06DC) ||
         (c >= 0x06DF && c <= 0x06E8) || (c >= 0x06EA && c <= 0x06FF) ||
         (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB50 && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}

// The guest tips and the login screen highlight the first occurrence of
// each mark in their sentence. The mark must occur there in every language, and in Arabic be a
// whole word: a highlight ending inside a joined word splits it ("ضيف" of
// "ضيفًا", "حماية" of "لحماية").
TEST(ShippedTables, TheHighlightedMarksAreWholeWordsOfTheirSentences) {
  useShippedMainBundle();
  const std::string purchaseTip =
      "Oh, wait! You're using Guest Account? Let's bind it to Velmora to secure your item "
      "purchases!";
  // Only the texts whose screens highlight a mark inside the same sentence; the replaced parts of
  // the previous test are left out.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {purchaseTip, "Guest Account"},
      {purchaseTip, "secure"},
      {purchaseTip, "purchases"},
      {"⚠️ You are playing as GUEST. Let’s bind your account!", "GUEST"},
      {"You are playing as guest.", "guest"},
      {"Don't have Velmora Account? Register here", "Register here"},
  };
  for (const auto& code : kTableCodes) {
    const auto table = shippedTable(code);
    for (const auto& [sentenceKey, markKey] : rows) {
      ASSERT_TRUE(table.count(sentenceKey) && table.count(markKey)) << code << ": " << markKey;
      const std::string& sentence = table.at(sentenceKey);
      const std::string& mark = table.at(markKey);
      // Only the first occurrence is checked, as that is the one the screens highlight.
      const std::size_t at = sentence.find(mark);
      ASSERT_NE(at, std::string::npos)
          << code << ": \"" << mark << "\" is not in \"" << sentence << "\"";
      // Other languages only need the mark to occur; the word-boundary check applies to Arabic
      // alone.
      if (code != "ar") continue;
      // The sentence is split by bytes around the match and each side decoded to code points; if
      // the mark starts at byte 10 and is 8 bytes long, before decodes bytes 0 to 9 and after
      // decodes from byte 18 on.
      const auto before = platform::ui::decodeUtf8(std::string_view(sentence).substr(0, at));
      const auto after =
          platform::ui::decodeUtf8(std::string_view(sentence).substr(at + mark.size()));
      // An empty side means the mark touches the start or end of the sentence, which counts as a
      // word boundary.
      EXPECT_FALSE(!before.empty() && isArabicWordPart(before.back()))
          << "\"" << mark << "\" starts inside a word of \"" << sentence << "\"";
      EXPECT_FALSE(!after.empty() && isArabicWordPart(after.front()))
          << "\"" << mark << "\" ends inside a word of \"" << sentence << "\"";
    }
  }
}

// Screens hide the maker's name by removing every "Velmora " from these texts.
TEST(ShippedTables, TheUnbrandedFormsNameNoMaker) {
  useShippedMainBundle();
  const std::vector<std::string> texts = {
      "Let’s login with your Velmora account",
      "Don't have Velmora Account? Register here",
      "Let's register to Velmora Account to bind your progress.",
      "Uh oh, this email is not registered in Velmora yet. Let's register it to continue your "
      "account binding.",
  };
  for (const auto& code : kTableCodes) {
    const auto table = shippedTable(code);
    for (const auto& text : texts) {
      std::string unbranded = table.at(text);
      // The search restarts from the front after each erase, so every occurrence goes, however
      // many there are.
      for (auto at = unbranded.find("Velmora "); at != std::string::npos;
           at = unbranded.find("Velmora ")) {
        // Eight bytes: the name and the blank after it, as the screens remove it.
        unbranded.erase(at, 8);
      }
      // An occurrence not followed by a blank, such as one before punctuation or at the end,
      // survives the removal and would stay visible.
      EXPECT_EQ(unbranded.find("Velmora"), std::string::npos) << code << ": " << table.at(text);
    }
  }
}

// ---- every text the code looks up has an English entry ------------------------

// The string literals passed to `function(` in C++ source text: adjacent
// literals are joined, comments are skipped, calls with another argument are
// ignored.
class LiteralCollector {
 public:
  // The names of the lookup functions whose literal arguments are collected; a name is matched
  // only as a whole identifier.
  explicit LiteralCollector(std::vector<std::string> functions)
      : functions_(std::move(functions)) {}

  // Walks the source once from left to right. Comments and literals are skipped as units, so a
  // name inside them is never taken for a call; at a listed name followed by "(", consecutive
  // literals are read and their joined value kept only if ")" comes right after.
  std::vector<std::string> collect(std::string_view source) const {
    std::vector<std::string> literals;
    std::size_t at = 0;
    while (at < source.size()) {
      const char c = source[at];
      // A line comment ends at the next newline; with none left, find gives npos and the loop ends
      // at the check below.
      if (source.compare(at, 2, "//") == 0) {
        at = source.find('\n', at);
      } else if (source.compare(at, 2, "/*") == 0) {
        at = source.find("*/", at + 2);
        if (at != std::string_view::npos) at += 2;
      } else if (c == '"' || c == '\'' || isRawStart(source, at)) {
        at = skipLiteral(source, at, nullptr);
      } else if (isIdentifierStart(c) && (at == 0 || !isIdentifierChar(source[at - 1]))) {
        std::size_t end = at;
        while (end < source.size() && isIdentifierChar(source[end])) ++end;
        const std::string_view name = source.substr(at, end - at);
        at = end;
        // at already points past the name, so continuing moves on to the next character.
        if (std::find(functions_.begin(), functions_.end(), name) == functions_.end()) continue;
        std::size_t next = skipBlanks(source, end);
        // A listed name without "(" after it is a mention, not a call.
        if (next >= source.size() || source[next] != '(') continue;
        next = skipBlanks(source, next + 1);
        std::string joined;
        bool any = false;
        // Reads plain and u8 literals in a row; ("Tap \"Send Code\" to send " "verification
        // code.") joins its two pieces into one text.
        while (next < source.size() &&
               (source[next] == '"' || source.compare(next, 3, "u8\"") == 0)) {
          // Moves past "u8" so that skipLiteral starts at the quote.
          if (source[next] == 'u') next += 2;
          std::string piece;
          next = skipBlanks(source, skipLiteral(source, next, &piece));
          joined += piece;
          any = true;
        }
        // Only a call whose argument is nothing but literals counts; a variable, or a literal
        // followed by "+", leaves next on another character and nothing is recorded.
        if (any && next < source.size() && source[next] == ')') literals.push_back(joined);
      } else {
        ++at;
      }
      if (at == std::string_view::npos) break;
    }
    return literals;
  }

 private:
  static bool isIdentifierStart(char c) {
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  static bool isIdentifierChar(char c) { return isIdentifierStart(c) || (c >= '0' && c <= '9'); }
  // An identifier that merely ends in R before a quote is not taken for a raw literal.
  static bool isRawStart(std::string_view s, std::size_t at) {
    return s.compare(at, 2, "R\"") == 0 && (at == 0 || !isIdentifierChar(s[at - 1]));
  }
  // Skips blanks and line comments between a name, its "(" and the literals.
  static std::size_t skipBlanks(std::string_view s, std::size_t at) {
    while (at < s.size()) {
      if (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r') {
        ++at;
      } else if (s.compare(at, 2, "//") == 0) {
        at = s.find('\n', at);
        // A line comment that runs to the end of the source ends the scan there.
        if (at == std::string_view::npos) return s.size();
      } else {
        break;
      }
    }
    return at;
  }
  // Skips the literal that starts at `at` and returns the position after it;
  // a string literal's value goes to `value`.
  static std::size_t skipLiteral(std::string_view s, std::size_t at, std::string* value) {
    if (isRawStart(s, at)) {
      const std::size_t open = s.find('(', at + 2);
      if (open == std::string_view::npos) return s.size();
      // The closing sequence repeats the delimiter between the quote and "(": for R"x(...)x" it is
      // )x" followed by the quote.
      const std::string close = ")" + std::string(s.substr(at + 2, open - at - 2)) + "\"";
      const std::size_t end = s.find(close, open + 1);
      if (end == std::string_view::npos) return s.size();
      if (value) *value = std::string(s.substr(open + 1, end - open - 1));
      return end + close.size();
    }
    // The closing quote is the one that opened, so both string and character literals are skipped.
    const char quote = s[at];
    std::size_t i = at + 1;
    while (i < s.size() && s[i] != quote) {
      if (s[i] == '\\' && i + 1 < s.size()) {
        const char escaped = s[i + 1];
        if (value) {
          switch (escaped) {
            case 'n':
              *value += '\n';
              break;
            case 't':
              *value += '\t';
              break;
            default:
              *value += escaped;
          }
        }
        i += 2;
      } else {
        if (value) *value += s[i];
        ++i;
      }
    }
    // The position after the closing quote.
    return i + 1;
  }

  std::vector<std::string> functions_;
};

// The source holds each case the scanner must reject: a variable argument, a literal joined with
// "+", both comment forms, a string and a raw string containing a call, and a longer identifier
// ending in a listed name.
TEST(LiteralCollector, FindsLiteralArgumentsOnly) {
  const LiteralCollector collector({"langagelocalSr", "localized"});
  const std::string source = R"cpp(
    label->setText(LocalizedLanguage::langagelocalSr("Forgot Password?"));
    auto tip = LocalizedLanguage::langagelocalSr(
        "Tap \"Send Code\" to send "
        "verification code.");
    auto same = langagelocalSr(key);             // not a literal
    auto fmt = langagelocalSr("%@\n%@" + more);  // not a literal alone
    // langagelocalSr("in a comment")
    /* langagelocalSr("in a block comment") */
    const char* text = "langagelocalSr(\"in a string\")";
    auto raw = R"x(langagelocalSr("in a raw string"))x";
    mylangagelocalSr("another function");
    errorMsg = localized("Network data is empty");
  )cpp";
  // Three texts in source order; the split literal comes back joined, its escaped quotes decoded.
  EXPECT_EQ(
      collector.collect(source),
      (std::vector<std::string>{"Forgot Password?", "Tap \"Send Code\" to send verification code.",
                                "Network data is empty"}));
}

TEST(ShippedTables, EveryTextTheCodeLooksUpHasAnEnglishEntry) {
  useShippedMainBundle();
  // Every .cpp and .h file below the sdk directory of the source tree is scanned.
  const auto sdkSources = ui_test::sourceDir() / "sdk";
  ASSERT_TRUE(std::filesystem::is_directory(sdkSources)) << sdkSources;
  const auto english = shippedTable("en");
  const LiteralCollector collector({"langagelocalSr", "localized"});

  std::set<std::string> missing;
  std::size_t found = 0;
  // The recursive iterator also descends into subdirectories.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sdkSources)) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
    // Binary mode reads the bytes unchanged, so each literal is compared byte for byte with the
    // keys of en.plist.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (const auto& literal : collector.collect(text.str())) {
      ++found;
      if (!english.count(literal)) {
        // Each missing text is recorded with the file it came from; the set drops repeats of the
        // same text in the same file.
        missing.insert(literal + "\"  (" +
                       std::filesystem::relative(entry.path(), sdkSources).string() + ")");
      }
    }
  }
  // The reply check's three messages at least.
  EXPECT_GE(found, 3u);
  EXPECT_TRUE(missing.empty()) << "texts without an entry in en.plist (add them with "
                                  "scripts/make_language_tables.py):"
                               << listed(missing);
}

}  // namespace
}  // namespace sdk
