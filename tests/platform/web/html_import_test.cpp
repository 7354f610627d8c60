/*
 * Tests the HTML import: attributedStringWithHTML turns markup into plain text that keeps links
 * and foreground colours as attributes, decodeHTMLEntities decodes entities on their own, and
 * parseHTMLColor reads colour texts. Most tests are tables of input and expected output, and each
 * failure prints the input that caused it.
 */
#include "platform/web/html_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::web {
namespace {

// One input and the plain text it must produce.
struct TextCase {
  std::string html;
  std::string text;
};

// Block elements and br end a line, whitespace runs collapse except inside pre, head, style,
// script, comments and doctype leave nothing, list items get bullets or numbers, table cells are
// split by tabs and rows by newlines, and a stray or unclosed "<" stays as text.
TEST(HTMLImportTest, TagsAreStrippedAndStructureKept) {
  const std::vector<TextCase> cases = {
      {"plain", "plain"},
      {"<p>One</p><p>Two</p>", "One\nTwo"},
      {"<div>A<br>B<br/>C</div>", "A\nB\nC"},
      {"  lots \n of\t\tspace  ", "lots of space"},
      {"<b>Bold</b> and <i>italic</i>", "Bold and italic"},
      {"<html><head><title>T</title><style>p{color:red}</style></head><body>Body</body></html>",
       "Body"},
      {"<script>alert('x')</script>Shown", "Shown"},
      {"<!-- note -->Kept<!DOCTYPE html>", "Kept"},
      {"<ul><li>One</li><li>Two</li></ul>", "\u2022 One\n\u2022 Two"},
      {"<ol><li>First</li><li>Second</li></ol>", "1. First\n2. Second"},
      {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a\tb\nc"},
      {"<pre>keep  two\n lines</pre>", "keep  two\n lines"},
      {"<h1>Title</h1>Text<hr>After", "Title\nText\nAfter"},
      {"1 < 2 and <unclosed", "1 < 2 and <unclosed"},
      {"<p>Unclosed paragraph<p>Next", "Unclosed paragraph\nNext"},
      {"", ""},
  };
  // Only the text is compared here; attributes are checked by the tests below.
  for (const auto& c : cases) {
    EXPECT_EQ(attributedStringWithHTML(c.html).string(), c.text) << c.html;
  }
}

// Each case goes through both functions, so the full import must decode exactly as the standalone
// decoder does. Unknown names and an entity without its semicolon stay as written, and code point
// zero or a surrogate becomes U+FFFD.
TEST(HTMLImportTest, EntitiesAreDecoded) {
  const std::vector<TextCase> cases = {
      {"a &amp; b", "a & b"},
      {"&lt;tag&gt; &quot;q&quot; &apos;s&apos;", "<tag> \"q\" 's'"},
      {"&copy; 2026 &mdash; &hellip;", "\u00A9 2026 \u2014 \u2026"},
      {"&#169;&#xA9;&#x1F600;", "\u00A9\u00A9\U0001F600"},
      {"no&nbsp;break", "no\u00A0break"},
      {"&unknown; &amp", "&unknown; &amp"},
      {"&#0; &#xD800;", "\uFFFD \uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeHTMLEntities(c.html), c.text) << c.html;
    EXPECT_EQ(attributedStringWithHTML(c.html).string(), c.text) << c.html;
  }
}

// Both quote styles are accepted around href, and the &amp; inside the first address is decoded in
// the stored link.
TEST(HTMLImportTest, LinksKeepTheirAddressOverTheirText) {
  const auto text = attributedStringWithHTML(
      u"Read the <a href=\"yonghuxieyi://terms?a=1&amp;b=2\">Terms</a> and "
      u"<a href='yisizhengce://'>隐私政策</a>.");
  EXPECT_EQ(text.string(), "Read the Terms and 隐私政策.");
  const auto terms = text.rangeOfString("Terms");
  EXPECT_EQ(text.attributesAtIndex(terms.location).link, "yonghuxieyi://terms?a=1&b=2");
  ui::Range16 effective;
  const auto privacy = text.rangeOfString("隐私政策");
  EXPECT_EQ(text.attributesAtIndex(privacy.location, &effective).link, "yisizhengce://");
  EXPECT_EQ(effective.location, privacy.location);
  // The effective range covers just the link text, and its length counts UTF-16 units, one for
  // each of these four characters.
  EXPECT_EQ(effective.length, 4u) << "UTF-16 units";
  EXPECT_FALSE(text.attributesAtIndex(0).link.has_value());
  EXPECT_FALSE(text.attributesAtIndex(text.length() - 1).link.has_value());
}

// The inner font colour wins over the paragraph's, the paragraph's returns after it closes, a
// background colour sets no foreground, and bold sets no font.
TEST(HTMLImportTest, ColoursSurviveAndInnerOnesWin) {
  const auto text = attributedStringWithHTML(
      "<p style=\"font-weight:bold; color: #0000c8\">Blue <font color=\"red\">Red</font> "
      "again</p><span style='background-color:#fff'>none</span>");
  EXPECT_EQ(text.string(), "Blue Red again\nnone");
  EXPECT_EQ(text.attributesAtIndex(0).foregroundColor, ui::Color::rgb255(0, 0, 200));
  EXPECT_EQ(text.attributesAtIndex(text.rangeOfString("Red").location).foregroundColor,
            ui::Color::rgb255(255, 0, 0));
  EXPECT_EQ(text.attributesAtIndex(text.rangeOfString("again").location).foregroundColor,
            ui::Color::rgb255(0, 0, 200));
  EXPECT_FALSE(text.attributesAtIndex(text.rangeOfString("none").location).foregroundColor);
  EXPECT_FALSE(text.attributesAtIndex(0).font.has_value()) << "fonts are not kept";
}

// Accepted forms are three or six hex digits, rgb(), rgba() with its alpha, and a colour name;
// five digits, two rgb components, unknown words and empty text give no colour.
TEST(HTMLImportTest, ColourTexts) {
  struct Case {
    std::string text;
    std::optional<ui::Color> color;
  };
  const std::vector<Case> cases = {
      {"#fff", ui::Color::rgb255(255, 255, 255)},
      {"#3366CC", ui::Color::rgb255(51, 102, 204)},
      {"rgb(51, 51, 51)", ui::Color::rgb255(51, 51, 51)},
      {"rgba(0,0,0,0.5)", ui::Color::rgb255(0, 0, 0, 0.5)},
      {"Navy", ui::Color::rgb255(0, 0, 128)},
      {"#12345", std::nullopt},
      {"rgb(1,2)", std::nullopt},
      {"notacolour", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseHTMLColor(c.text), c.color) << c.text;
}

}  // namespace
}  // namespace platform::web
