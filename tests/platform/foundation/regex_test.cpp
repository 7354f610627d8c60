/*
 * Checks Regex against UTF-8 text: compile returns an empty optional for malformed patterns,
 * fullMatch accepts a string only when the whole of it matches, and firstMatch reports the first
 * hit's text, byte offset, byte length and capture groups. Each matcher is called through the
 * optional that compile returned, so every test first asserts that compilation succeeded. Two
 * tests bound the wall-clock time of inputs that make backtracking blow up, and one checks the
 * case-insensitive option.
 */
#include "platform/foundation/regex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr const char* kEmailPattern = R"(\w+([-+.]\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*)";

TEST(Regex, EmailPatternMatchesWholeAddressesWithUnicodeWordCharacters) {
  const auto email = Regex::compile(kEmailPattern);
  ASSERT_TRUE(email.has_value());
  const std::vector<std::pair<std::string, bool>> cases = {
      {"a@b.c", true},
      {"first.last+tag@mail-host.example.co", true},
      {"a_b@c_d.e", true},
      {"é@ü.çom", true},
      {"用户@例子.中国", true},
      // Longer than ICU's inline buffer: a matcher reading a dead temporary
      // string would fail here.
      {"averyveryverylongmailboxname.with.parts@sub.domain.example.com", true},
      {"", false},
      {"a@bc", false},
      {"a..b@c.d", false},
      {"a@b..c", false},
      {"a@b.c ", false},  // a trailing blank
      {" a@b.c", false},
      {"a@b.c\n", false},
      {"@b.c", false},
      {"a@", false},
      {"mail me at a@b.c", false},  // a full match, not a search
  };
  for (const auto& [text, expected] : cases) {
    // Labels any failure with the input that caused it.
    SCOPED_TRACE(text);
    EXPECT_EQ(email->fullMatch(text), expected);
  }
}

TEST(Regex, AdversarialInputEndsQuickly) {
  const auto email = Regex::compile(kEmailPattern);
  ASSERT_TRUE(email.has_value());
  std::string text;
  // Builds 120 "a." pairs, then "@", then 100 "b-" pairs; the trailing "-" has no word character
  // after it, so no match exists, and the nested groups give the engine many ways to fail first.
  for (int i = 0; i < 120; ++i) text += "a.";
  text += "@";
  for (int i = 0; i < 100; ++i) text += "b-";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(email->fullMatch(text));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(Regex, CatastrophicPatternRunsOutOfTimeAsNoMatch) {
  const auto nested = Regex::compile("(a+)+b");
  ASSERT_TRUE(nested.has_value());
  const auto start = std::chrono::steady_clock::now();
  // Sixty-four a's then "c" can never reach "b", and (a+)+ splits the a's in exponentially many
  // ways; passing here means the run stops early and is reported as no match.
  EXPECT_FALSE(nested->fullMatch(std::string(64, 'a') + "c"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(Regex, InvalidPatternsAreRefused) {
  // Each is malformed: an unclosed group, an unclosed class, a reversed bound, a quantifier with
  // nothing before it and a lone trailing backslash.
  for (const char* pattern : {"(", "[a-", "a{2,1}", "*a", "\\"}) {
    SCOPED_TRACE(pattern);
    EXPECT_FALSE(Regex::compile(pattern).has_value());
  }
}

TEST(Regex, FirstMatchReportsByteOffsetsAndGroups) {
  const auto price = Regex::compile(R"((\d+)\.(\d+)?)");
  ASSERT_TRUE(price.has_value());
  const auto match = price->firstMatch("价格 12.99 元");
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->text, "12.99");
  // The offset counts bytes, not characters: the two Chinese characters take three UTF-8 bytes
  // each, plus one space, so the match starts at byte 7.
  EXPECT_EQ(match->offset, std::string("价格 ").size());
  EXPECT_EQ(match->length, 5u);
  ASSERT_EQ(match->groups.size(), 2u);
  EXPECT_EQ(match->groups[0], "12");
  EXPECT_EQ(match->groups[1], "99");

  const auto partial = price->firstMatch("7.");
  ASSERT_TRUE(partial.has_value());
  // The engine matches "7." only through the optional (\d+)?, so the second group is reported as
  // nullopt rather than as an empty string.
  EXPECT_EQ(partial->groups[1], std::nullopt);  // the optional group took no part
  EXPECT_FALSE(price->firstMatch("no digits").has_value());
}

TEST(Regex, CaseInsensitiveOption) {
  const auto word = Regex::compile("hello", Regex::Options{.caseInsensitive = true});
  ASSERT_TRUE(word.has_value());
  EXPECT_TRUE(word->fullMatch("HeLLo"));
  // The default compile is case-sensitive.
  EXPECT_FALSE(Regex::compile("hello")->fullMatch("HeLLo"));
}

}  // namespace
}  // namespace platform
