// Paragraph direction from the first strong character, the alignment that
// natural text takes from it, how dumps show it, and where the fixed
// measurer finds characters in right-to-left text.
#include "platform/ui/text/text_direction.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/simulator/tree_dump.h"
#include "platform/ui/text/fixed_text_measurer.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/text/text_view.h"
#include "platform/ui/views/label.h"

namespace platform::ui {
namespace {

// Short aliases keep the case tables below on one line per row.
constexpr auto kLtr = WritingDirection::LeftToRight;
constexpr auto kRtl = WritingDirection::RightToLeft;

// paragraphDirection scans for the first character with a strong direction and ignores digits and
// punctuation. Text inside an isolate such as U+2067…U+2069 is also ignored. Thai and CJK count as
// left-to-right. An empty text, or one with no strong character, falls back to left-to-right.
TEST(TextDirectionTest, TheFirstStrongCharacterDecides) {
  struct Case {
    const char* text;
    WritingDirection expected;
  };
  const Case cases[] = {
      {"Hello", kLtr},
      {"يرجى تسجيل الدخول مرة أخرى!", kRtl},
      {"שלום", kRtl},
      {"123 - رسالة", kRtl},            // digits and punctuation are weak
      {"SDK رسالة", kLtr},              // a Latin word first
      {"\u2067SDK\u2069 رسالة", kRtl},  // an isolate is skipped
      {"ข้อความ", kLtr},                 // Thai
      {"提示", kLtr},
      {"", kLtr},
      {"12:30 !", kLtr},                              // nothing strong at all
      {"...\n\u0645\u0631\u062D\u0628\u0627", kRtl},  // the first paragraph has none
  };
  // Streaming the text into the failure message shows which row failed.
  for (const auto& c : cases) EXPECT_EQ(paragraphDirection(c.text), c.expected) << c.text;
}

// Natural and Justified both resolve against the writing direction, so Justified in right-to-left
// becomes Right. Explicit Left, Center and Right pass through unchanged whatever the direction.
TEST(TextDirectionTest, NaturalAlignmentFollowsTheDirectionOthersStay) {
  struct Case {
    TextAlignment alignment;
    WritingDirection direction;
    TextAlignment expected;
  };
  const Case cases[] = {
      {TextAlignment::Natural, kLtr, TextAlignment::Left},
      {TextAlignment::Natural, kRtl, TextAlignment::Right},
      {TextAlignment::Justified, kRtl, TextAlignment::Right},
      {TextAlignment::Left, kRtl, TextAlignment::Left},
      {TextAlignment::Center, kRtl, TextAlignment::Center},
      {TextAlignment::Right, kLtr, TextAlignment::Right},
  };
  for (const auto& c : cases) {
    // alignmentName labels the row in the failure message, because rows share directions and
    // expected values.
    EXPECT_EQ(resolvedAlignment(c.alignment, c.direction), c.expected)
        << alignmentName(c.alignment);
  }
}

// An Arabic label with no explicit alignment resolves to right, and its dump carries " rtl
// align=right". An explicit Center stays center. Left-to-right text puts no "rtl" token in its
// dump at all.
TEST(TextDirectionTest, DumpsShowRightToLeftTextAndItsAlignment) {
  auto arabic = Label::make({0, 0, 200, 20}, "رسالة");
  auto centred = Label::make({0, 0, 200, 20}, "رسالة");
  centred->setTextAlignment(TextAlignment::Center);
  auto english = Label::make({0, 0, 200, 20}, "Message");
  auto message = TextView::make({0, 0, 200, 100});
  message->setText("يرجى تسجيل الدخول مرة أخرى!");
  auto field = TextField::make({0, 0, 200, 40});
  // The field holds no text, so its placeholder alone decides the direction that the dump reports
  // below.
  field->setPlaceholder("البريد الإلكتروني");

  // The leading space in the pattern makes it match a separate token rather than the tail of
  // another word.
  EXPECT_NE(dumpView(*arabic).find(" rtl align=right"), std::string::npos) << dumpView(*arabic);
  EXPECT_NE(dumpView(*centred).find(" rtl align=center"), std::string::npos);
  // Comparing find's result with npos checks that the token is absent.
  EXPECT_EQ(dumpView(*english).find("rtl"), std::string::npos) << dumpView(*english);
  EXPECT_NE(dumpView(*message).find(" rtl align=right"), std::string::npos);
  EXPECT_NE(dumpView(*field).find(" rtl align=right"), std::string::npos);
}

TEST(TextDirectionTest, FixedMeasurerFindsRightToLeftCharactersFromTheRightEdge) {
  FixedTextMeasurer measurer;
  TextAttributes attributes;
  // At 5.5 points each, the three characters span 16.5 points from the right edge of the 100-point
  // box.
  attributes.font = Font::systemFontOfSize(10);  // 5.5 points a character
  const AttributedString arabic("\u0627\u0628\u062C", attributes);
  // Right-to-left text is laid out from x = 100. Character 0 covers 94.5–100, character 1 covers
  // 89–94.5 and character 2 covers 83.5–89. So x 99, 92 and 84 hit 0, 1 and 2, and x 3 is past the
  // text.
  EXPECT_EQ(measurer.characterIndexAt(arabic, 100, {99, 5}), 0u);
  EXPECT_EQ(measurer.characterIndexAt(arabic, 100, {92, 5}), 1u);
  EXPECT_EQ(measurer.characterIndexAt(arabic, 100, {84, 5}), 2u);
  EXPECT_EQ(measurer.characterIndexAt(arabic, 100, {3, 5}), std::nullopt);
  // Left-to-right text is found from the left edge, as before.
  const AttributedString latin("abc", attributes);
  // Left-to-right text starts at x = 0 and ends at 16.5, so x 1 hits character 0 and x 99 hits
  // nothing.
  EXPECT_EQ(measurer.characterIndexAt(latin, 100, {1, 5}), 0u);
  EXPECT_EQ(measurer.characterIndexAt(latin, 100, {99, 5}), std::nullopt);
}

}  // namespace
}  // namespace platform::ui
