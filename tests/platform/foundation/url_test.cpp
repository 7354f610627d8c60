/*
 * Checks URL::parse and the percent-encoding and decoding helpers against tables of inputs and
 * expected results. Each table is run in a loop under SCOPED_TRACE, so a failure names the input
 * that caused it. The parse tests fix four things: how a URL text splits into its parts, that
 * absoluteString returns the text unchanged, which texts are refused, and which hosts count as
 * loopback. The encoding tests fix which bytes each EscapeSet or custom URLCharacterSet escapes,
 * and the decoding tests fix that bad escapes and bad UTF-8 give no value.
 */
#include "platform/foundation/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

// One parse-table row: the input text and the parts expected from it, with port left empty when
// the text gives no number.
struct ParseCase {
  std::string text;
  std::string scheme, host;
  std::optional<int> port;
  std::string path, query, fragment;
};

TEST(URLParse, SplitsTheParts) {
  // The rows expect several rules. The scheme comes back lowercase, IPv6 brackets are dropped from
  // host, and user info before '@' is not part of host. A bare ':' or '?' gives an empty port or
  // query. Text with no "//" has no host, so everything after "mailto:" lands in path. Escapes
  // already present stay escaped.
  const std::vector<ParseCase> cases = {
      {"https://example.com:8443/v2/login?x=1&y=2#top", "https", "example.com", 8443, "/v2/login",
       "x=1&y=2", "top"},
      {"http://127.0.0.1:8080", "http", "127.0.0.1", 8080, "", "", ""},
      {"HTTP://[::1]:80/a", "http", "::1", 80, "/a", "", ""},
      {"https://user:pw@host/p", "https", "host", std::nullopt, "/p", "", ""},
      {"https://host:/p?", "https", "host", std::nullopt, "/p", "", ""},
      {"/v2/auth/login", "", "", std::nullopt, "/v2/auth/login", "", ""},
      {"mailto:a@b.c", "mailto", "", std::nullopt, "a@b.c", "", ""},
      {"https://h/a%20b?q=%2B", "https", "h", std::nullopt, "/a%20b", "q=%2B", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = URL::parse(c.text);
    ASSERT_TRUE(url.has_value());
    // absoluteString must equal the input byte for byte, even where scheme() lowercases it or
    // query() drops the bare '?'.
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->fragment(), c.fragment);
  }
}

// Non-ASCII after the host is accepted and stored as UTF-8 percent escapes, in absoluteString as
// well as in query(); a non-ASCII host is refused in the next test.
TEST(URLParse, EncodesNonASCIITextAfterTheHost) {
  const auto url = URL::parse("https://h/路径?q=值");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->absoluteString(), "https://h/%E8%B7%AF%E5%BE%84?q=%E5%80%BC");
  EXPECT_EQ(url->query(), "q=%E5%80%BC");
}

TEST(URLParse, RejectsUnusableText) {
  // Each row must fail to parse. The causes are: empty text; a space in host or path; '%' not
  // followed by two hex digits; port 99999 or a port with a letter; an unclosed or non-address
  // bracket host; brackets, quotes, braces, '|', '\\' or control bytes in the path; a second '#';
  // a lone 0xff byte; and a non-ASCII host.
  const std::vector<std::string> cases = {
      "",
      "http://a b/",
      "http://h/a b",
      "http://h/%zz",
      "http://h/%4",
      "http://h/50%",
      "http://h:99999/",
      "http://h:8a/",
      "http://[::1/",
      "http://[nothost]/",
      "http://h/a[0]",
      "http://h/a\"b",
      "http://h/a{b}",
      "http://h/a|b",
      "http://h/a\\b",
      "http://h/\x01",
      "http://h/a\nb",
      "http://h/#a#b",
      "http://h/\xff",
      "https://例子.com/",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(URL::parse(text).has_value());
  }
}

TEST(URLParse, LoopbackHosts) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"http://localhost/", true},
      {"http://LOCALHOST:8080/", true},
      {"http://127.0.0.1/", true},
      {"http://127.5.6.7/", true},
      {"http://[::1]/", true},
      {"http://[::ffff:127.0.0.1]/", true},
      {"http://128.0.0.1/", false},
      {"http://10.0.0.1/", false},
      {"http://0.0.0.0/", false},
      {"http://[::2]/", false},
      {"http://localhost.example/", false},
      {"http://example.com/", false},
      {"/relative", false},
  };
  for (const auto& [text, loopback] : cases) {
    SCOPED_TRACE(text);
    const auto url = URL::parse(text);
    // Parsing must succeed for every row, so a false result comes from isLoopbackHost and never
    // from a failed parse.
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->isLoopbackHost(), loopback);
  }
}

struct EncodeCase {
  std::string text;
  std::string expected;
};

// LegacyURL leaves the delimiters and the marks in the last plain row untouched. It escapes space,
// '%', each UTF-8 byte, the listed punctuation and NUL. Existing escapes are not recognised, so
// "%41" becomes "%2541". The NUL row passes an explicit length of 3, because the char* constructor
// would stop at the NUL.
TEST(PercentEncode, LegacyURLKeepsReservedCharacters) {
  const std::vector<EncodeCase> cases = {
      {"http://h/v2/a?x=1&y=+,;$@:#f", "http://h/v2/a?x=1&y=+,;$@:#f"},
      {"http://h/a b", "http://h/a%20b"},
      {"q=é", "q=%C3%A9"},
      {"50%", "50%25"},
      {"%41", "%2541"},
      {"\"<>[\\]^`{|}", "%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D"},
      {"-_.!~*'()", "-_.!~*'()"},
      {std::string("a\0b", 3), "a%00b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(percentEncode(c.text, EscapeSet::LegacyURL), c.expected);
  }
}

// The first row holds exactly the thirteen escaped characters, space included. Everything else,
// '+', '/', '=' and non-ASCII bytes too, passes through unchanged, unlike the other sets.
TEST(PercentEncode, Gateway13EscapesOnlyItsThirteenCharacters) {
  const std::vector<EncodeCase> cases = {
      {"# % ^ { } \" [ ] | \\ < >",
       "%23%20%25%20%5E%20%7B%20%7D%20%22%20%5B%20%5D%20%7C%20%5C%20%3C%20%3E"},
      {"https://g/x?uid=1&ts=2&sign=ab+/=", "https://g/x?uid=1&ts=2&sign=ab+/="},
      {"%41", "%2541"},  // already escaped text is escaped again
      {"é`~'", "é`~'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(percentEncode(c.text, EscapeSet::Gateway13), c.expected);
  }
}

// QueryAllowed keeps sub-delimiters, '/', '?', ':', '@' and the unreserved marks. It escapes
// space, '%', '#', brackets and every byte of non-ASCII text.
TEST(PercentEncode, QueryAllowedSet) {
  const std::vector<EncodeCase> cases = {
      {"a+b=c&d/e?f:g@h!$'()*,;-._~", "a+b=c&d/e?f:g@h!$'()*,;-._~"},
      {"a b", "a%20b"},
      {"100%", "100%25"},
      {"#[]", "%23%5B%5D"},
      {"é", "%C3%A9"},
      {"用户", "%E7%94%A8%E6%88%B7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(percentEncode(c.text, EscapeSet::QueryAllowed), c.expected);
  }
}

TEST(PercentEncode, ArbitraryAllowedSet) {
  // remove takes '+', '&' and '=' out of the query set, so those three become %2B, %26 and %3D.
  auto strictQuery = URLCharacterSet::queryAllowed().remove("+&=");
  EXPECT_EQ(percentEncode("a+b=c&d", strictQuery), "a%2Bb%3Dc%26d");
  // A set built from a string allows exactly its characters, so 'd' (0x64) is escaped to %64.
  EXPECT_EQ(percentEncode("abcd", URLCharacterSet("abc")), "abc%64");
  EXPECT_EQ(percentEncode("é", URLCharacterSet("é")), "%C3%A9");  // non-ASCII is always escaped
  // Empty input gives empty output, even with a set that allows nothing.
  EXPECT_EQ(percentEncode("", URLCharacterSet()), "");
}

TEST(PercentDecode, DecodesEscapes) {
  // '+' stays '+' and is not turned into a space. Hex digits may be either case. Decoding is a
  // single pass, so "%2541" gives "%41" and not "A".
  const std::vector<EncodeCase> cases = {
      {"a%20b", "a b"}, {"%E4%BD%A0", "你"}, {"%c3%a9", "é"},  {"a+b", "a+b"},
      {"", ""},         {"%41%42c", "ABc"},  {"%2541", "%41"}, {"plain", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(percentDecode(c.text), c.expected);
  }
}

TEST(PercentDecode, FailsOnMalformedEscapesAndInvalidUTF8) {
  // The whole call returns no value when any one escape is malformed or the decoded bytes are not
  // valid UTF-8; nothing is passed through half-decoded.
  const std::vector<std::string> cases = {
      "%zz",           // not hex
      "%4",            // one digit
      "%",             // nothing after it
      "abc%",          // at the end
      "%4g",           // second digit not hex
      "%C3",           // truncated sequence
      "%FF",           // never valid in UTF-8
      "%C0%AF",        // overlong "/"
      "%ED%A0%80",     // surrogate
      "%F4%90%80%80",  // above U+10FFFF
      "%80",           // lone continuation byte
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(percentDecode(text).has_value());
  }
}

TEST(PercentDecode, UndoesEveryEncoding) {
  // The text mixes space, '%', '#', '+', '&', '/', brackets and non-ASCII, so each set must escape
  // '%' itself for decoding to restore the text exactly.
  const std::string text = "name=张三 & co/50% #1+[x]";
  for (const auto set : {EscapeSet::LegacyURL, EscapeSet::Gateway13, EscapeSet::QueryAllowed}) {
    EXPECT_EQ(percentDecode(percentEncode(text, set)), text);
  }
}

}  // namespace
}  // namespace platform
