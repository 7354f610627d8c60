// UTF-16 ranges, attributed text and the text measurers.
#include <gtest/gtest.h>

#include "platform/foundation/locale.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/fixed_text_measurer.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/ui/text/utf16.h"
#include "platform/ui/views/label.h"

namespace platform::ui {
namespace {

// Each CJK character and the precomposed é count as one unit, the emoji as two. The single invalid
// byte also counts as one.
TEST(Utf16Test, LengthsAndRangesCountUtf16Units) {
  struct Case {
    std::string text;
    std::size_t length;
  };
  const Case cases[] = {{"", 0},    {"abc", 3}, {"密码", 2},
                        {"a😀b", 4}, {"é", 1},   {"\xff", 1} /* invalid byte */};
  for (const auto& c : cases) EXPECT_EQ(utf16Length(c.text), c.length) << c.text;

  // "You are playing as " is 19 units long.
  EXPECT_EQ(rangeOfString("You are playing as GUEST", "GUEST"), (Range16{19, 5}));
  // The emoji takes two units, so GUEST starts at 2.
  EXPECT_EQ(rangeOfString("😀GUEST", "GUEST"), (Range16{2, 5}));
  EXPECT_FALSE(rangeOfString("abc", "x").found());
  // An empty search string is reported as not found.
  EXPECT_FALSE(rangeOfString("abc", "").found());
}

TEST(Utf16Test, ReplacingARangeKeepsSurrogatePairsWhole) {
  EXPECT_EQ(replaceCharactersInRange("abc", {3, 0}, "d"), "abcd");
  EXPECT_EQ(replaceCharactersInRange("abc", {1, 1}, ""), "ac");
  EXPECT_EQ(replaceCharactersInRange("a😀", {1, 2}, ""), "a");
  // A location past the end is clamped to the end, so the replacement is appended.
  EXPECT_EQ(replaceCharactersInRange("abc", {10, 5}, "!"), "abc!");  // clamped
  // {1,2} starts at 码 and takes two units: 码 and a.
  EXPECT_EQ(substringWithRange("密码abc", {1, 2}), "码a");
  EXPECT_EQ(toUtf8(toUtf16("a😀密")), "a😀密");
  EXPECT_EQ(replaceOccurrences("a-b-c", "-", "+"), "a+b+c");
  EXPECT_EQ(trimWhitespace("  \t ab c \n"), "ab c");
  // Counts code points: 3, although the text is 4 UTF-16 units.
  EXPECT_EQ(splitCodePoints("a😀b").size(), 3u);
}

// "Welcome, " is 9 units, so "player" is {9,6}. The red range {9,3} splits that run in two. The
// first part keeps the bold font while red overrides its colour.
TEST(AttributedStringTest, RunsSplitAndLaterAttributesOverride) {
  AttributedString text("Welcome, player", {});
  TextAttributes bold;
  bold.font = Font::boldSystemFontOfSize(15);
  bold.foregroundColor = Color::rgb255(226, 174, 41);
  text.addAttributes(bold, text.rangeOfString("player"));
  TextAttributes red;
  red.foregroundColor = Color::red();
  text.addAttributes(red, {9, 3});

  const auto runs = text.runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].range, (Range16{0, 9}));
  EXPECT_TRUE(runs[0].attributes.empty());
  EXPECT_EQ(runs[1].range, (Range16{9, 3}));
  EXPECT_EQ(runs[1].attributes.foregroundColor, Color::red());
  EXPECT_EQ(runs[1].attributes.font, Font::boldSystemFontOfSize(15));
  EXPECT_EQ(runs[2].range, (Range16{12, 3}));
  EXPECT_EQ(runs[2].attributes.foregroundColor, Color::rgb255(226, 174, 41));

  Range16 effective;
  // The effective range reports the extent of the run containing index 13.
  EXPECT_EQ(text.attributesAtIndex(13, &effective).font, Font::boldSystemFontOfSize(15));
  EXPECT_EQ(effective, (Range16{12, 3}));
  // An index past the end yields empty attributes.
  EXPECT_TRUE(text.attributesAtIndex(99).empty());
}

// Each character is 0.55 × size wide, a CJK character is size wide, and a line is 1.2 × size tall.
// At 14 that is 7.7 and 16.8. A trailing space at a wrap does not count toward the width. At 40,
// five characters fit on a line, so ten break into two lines.
TEST(FixedTextMeasurerTest, MeasuresByHandComputableMetrics) {
  FixedTextMeasurer m;
  TextAttributes f14;
  f14.font = Font::systemFontOfSize(14);
  struct Case {
    const char* what;
    std::string text;
    double maxWidth;
    int maxLines;
    Size expected;
  };
  const Case cases[] = {
      {"empty text", "", 100, 0, {0, 0}},
      {"one line", "abcd", kUnboundedWidth, 0, {4 * 0.55 * 14, 1.2 * 14}},
      {"CJK is full width", "提示", kUnboundedWidth, 0, {2 * 14, 1.2 * 14}},
      // "aaaa bbbb" is 9 x 7.7 = 69.3 wide; at 50 it wraps after the space.
      {"wraps at spaces", "aaaa bbbb", 50, 0, {4 * 7.7, 2 * 16.8}},
      {"line limit", "aaaa bbbb cccc", 40, 2, {4 * 7.7, 2 * 16.8}},
      {"long words break", "aaaaaaaaaa", 40, 0, {5 * 7.7, 2 * 16.8}},
      {"newline", "ab\ncd", kUnboundedWidth, 0, {2 * 7.7, 2 * 16.8}},
  };
  for (const auto& c : cases) {
    // maxLines 0 means no line limit.
    const Size s = m.measure(AttributedString(c.text, f14), c.maxWidth, c.maxLines);
    EXPECT_NEAR(s.width, c.expected.width, 1e-9) << c.what;
    EXPECT_NEAR(s.height, c.expected.height, 1e-9) << c.what;
  }
}

// Kerning adds −0.08 to each 5.5-point character. Line spacing adds 3 between the two 12-point
// lines.
TEST(FixedTextMeasurerTest, ParagraphStyleAndKerningCount) {
  FixedTextMeasurer m;
  TextAttributes a;
  a.font = Font::systemFontOfSize(10);
  a.kern = -0.08;
  ParagraphStyle style;
  style.lineSpacing = 3;
  a.paragraphStyle = style;
  const Size s = m.measure(AttributedString("ab\ncd", a), kUnboundedWidth);
  EXPECT_NEAR(s.width, 2 * (5.5 - 0.08), 1e-9);
  EXPECT_NEAR(s.height, 12 + 3 + 12, 1e-9);
}

// At x 17, 17 / 5.5 ≈ 3.1, which lands on index 3. At width 20 only "ab " fits, so "cd" wraps onto
// the line spanning y 12–24, and x 6 there is 'd' at index 4. Points right of the text or below
// its last line give nothing.
TEST(FixedTextMeasurerTest, FindsTheCharacterUnderAPoint) {
  FixedTextMeasurer m;
  TextAttributes f10;
  f10.font = Font::systemFontOfSize(10);  // 5.5 per character, 12 per line
  const AttributedString text("ab cd", f10);
  EXPECT_EQ(m.characterIndexAt(text, kUnboundedWidth, {1, 1}), 0u);
  EXPECT_EQ(m.characterIndexAt(text, kUnboundedWidth, {17, 1}), 3u);
  EXPECT_EQ(m.characterIndexAt(text, 20, {6, 13}), 4u);  // "cd" on the second line
  EXPECT_FALSE(m.characterIndexAt(text, kUnboundedWidth, {100, 1}));
  EXPECT_FALSE(m.characterIndexAt(text, kUnboundedWidth, {1, 50}));
}

// At size 15 each character is 8.25 wide, so the rect is 24.75 × 18. The label rounds this up to
// 25.
TEST(TextMeasurementTest, BoundingRectIsFractionalAndLabelsRoundUp) {
  TextAttributes f15;
  f15.font = Font::systemFontOfSize(15);
  const Rect r =
      boundingRectWithSize("abc", {294, 1e9}, TextDrawingOptions::UsesLineFragmentOrigin, f15);
  EXPECT_NEAR(r.width(), 3 * 0.55 * 15, 1e-9);
  EXPECT_NEAR(r.height(), 18, 1e-9);

  auto label = Label::make({0, 0, 100, 20}, "abc");
  label->setFont(Font::systemFontOfSize(15));
  EXPECT_EQ(label->intrinsicContentSize(), (Size{25, 18}));
  label->setNumberOfLines(0);
  label->setText("aaaa bbbb cccc dddd");  // 19 x 8.25 = 156.75: two lines at 100
  // Each line holds "aaaa bbbb", 9 × 8.25 = 74.25, rounded up to 75. Two lines of 18 make 36.
  EXPECT_EQ(label->sizeThatFits({100, 0}), (Size{75, 36}));
}

// Only bounds are checked, because the real metrics depend on the installed fonts.
TEST(PangoTextMeasurerTest, MeasuresWithInstalledFonts) {
  PangoTextMeasurer m;
  TextAttributes f14;
  f14.font = Font::systemFontOfSize(14);
  const Size one = m.measure(AttributedString("Hello", f14), kUnboundedWidth);
  const Size two = m.measure(AttributedString("Hello Hello", f14), kUnboundedWidth);
  EXPECT_GT(one.width, 10);
  EXPECT_GT(one.height, 10);
  EXPECT_GT(two.width, one.width);
  const Size wrapped = m.measure(AttributedString("Hello Hello Hello Hello", f14), 60);
  EXPECT_LE(wrapped.width, 60);
  // Subtracting 1 allows for rounding in the wrapped height.
  EXPECT_GT(wrapped.height, 2 * one.height - 1);
  const Size cjk = m.measure(
      AttributedString("提示", {Font::fontWithName("PingFangSC-Regular", 14), {}, {}, {}, {}, {}}),
      kUnboundedWidth);
  EXPECT_GT(cjk.width, 20);
  EXPECT_EQ(m.characterIndexAt(AttributedString("Hello", f14), kUnboundedWidth, {1, 5}), 0u);
  EXPECT_FALSE(m.characterIndexAt(AttributedString("Hello", f14), kUnboundedWidth, {500, 5}));
}

// The system font's CJK face follows the first Chinese, Japanese or Korean
// preferred language; the Chinese families name their own. Noto Sans CJK
// always comes before WenQuanYi.
TEST(PangoTextMeasurerTest, CjkFamiliesFollowThePreferredLanguages) {
  struct Case {
    const char* locale;
    std::vector<std::string> languages;
    std::string cjk;
  };
  // "kok-IN" begins with "ko" yet does not select the Korean face, so SC is used. With no CJK
  // preferred language, an en_US locale also gets SC.
  const Case cases[] = {
      {"ja_JP", {}, "Noto Sans CJK JP"},
      {"ko_KR", {}, "Noto Sans CJK KR"},
      {"zh_CN", {}, "Noto Sans CJK SC"},
      {"zh_TW", {}, "Noto Sans CJK TC"},
      {"en_US", {"en-US", "zh-Hant-HK"}, "Noto Sans CJK HK"},
      {"en_US", {"en-US", "ko-KR", "ja-JP"}, "Noto Sans CJK KR"},
      {"en_US", {"en-US", "kok-IN"}, "Noto Sans CJK SC"},  // not Korean
      {"en_US", {}, "Noto Sans CJK SC"},
  };
  // Both regular and bold system fonts are checked, and they must give the same list. The PingFang
  // families name their own faces regardless of the locale.
  for (const auto& c : cases) {
    Locale::setOverride(c.locale, c.languages);
    for (const Font& font : {Font::systemFontOfSize(14), Font::boldSystemFontOfSize(14)}) {
      EXPECT_EQ(PangoTextMeasurer::familiesFor(font),
                "DejaVu Sans,Noto Sans," + c.cjk + ",WenQuanYi Micro Hei,Sans")
          << c.locale;
    }
    EXPECT_EQ(PangoTextMeasurer::familiesFor(*Font::fontWithName("PingFangSC-Regular", 14)),
              "Noto Sans CJK SC,WenQuanYi Micro Hei,DejaVu Sans,Sans")
        << c.locale;
    EXPECT_EQ(PangoTextMeasurer::familiesFor(*Font::fontWithName("PingFangTC-Regular", 14)),
              "Noto Sans CJK TC,WenQuanYi Micro Hei,DejaVu Sans,Sans")
        << c.locale;
  }
  // Clearing the override keeps it from leaking into later tests.
  Locale::clearOverride();
}

}  // namespace
}  // namespace platform::ui
