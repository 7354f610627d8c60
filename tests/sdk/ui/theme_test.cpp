// The theme: the two hexadecimal colour conversions, theme colours from the
// style list and its fall-backs, the SDK font, and the shipped style list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/device_profile.h"
#include "platform/foundation/value.h"
#include "platform/ui/graphics/color.h"
#include "platform/ui/text/font.h"
#include "resource_bundle_fixture.h"
#include "sdk/ui/localized_color.h"

namespace sdk {
namespace {

using platform::ui::Color;
using platform::ui::Font;
using platform::ui::FontWeight;
using ui_test::TestMainBundle;

// A channel as the theme's converter computes it (single precision).
double single(int value) {
  // The quotient is taken in float and only then widened, so the expected value carries
  // single-precision rounding.
  return static_cast<float>(value) / 255.0f;
}

// The colour the theme's converter returns for the three channels and the given alpha.
Color rgbSingle(int r, int g, int b, double alpha) {
  return {single(r), single(g), single(b), alpha};
}

// One row of a conversion table: the input text, the alpha passed in and the colour expected back.
struct HexRow {
  std::string text;
  double alpha;
  Color expected;
};

TEST(ColorWithHexString, TrimsDropsPrefixesAndFallsBackToRed) {
  const Color red = Color::red();
  // The rows trace the parsing: after trimming white space and upper-casing, "0X" is removed and
  // then "#", and exactly six characters must remain, read as three pairs. "#0X1A2B" loses only
  // "#", leaving "0X1A2B", whose pairs read 0, 26 and 43; any other length gives red.
  const std::vector<HexRow> rows = {
      {" #1a2B3c ", 1, rgbSingle(26, 43, 60, 1)},
      {"0X1A2B3C", 1, rgbSingle(26, 43, 60, 1)},
      {"0x1a2b3c", 1, rgbSingle(26, 43, 60, 1)},  // upper-cased first
      {"1A2B3C", 0.4, rgbSingle(26, 43, 60, 0.4)},
      {"\n\t#1A2B3C\r\n", 1, rgbSingle(26, 43, 60, 1)},
      {"0X#1A2B3C", 1, rgbSingle(26, 43, 60, 1)},  // "0X" first, then "#"
      {"#0X1A2B", 1, rgbSingle(0, 26, 43, 1)},     // "#" only: "0X" is a pair that reads 0
      {"FFFFFF", 1, rgbSingle(255, 255, 255, 1)},
      {"000000", 0, rgbSingle(0, 0, 0, 0)},
      {"GG1A2B", 1, rgbSingle(0, 26, 43, 1)},       // a pair without hex digits reads 0
      {"1G2B3C", 1, rgbSingle(1, 43, 60, 1)},       // a pair reads its leading hex digits
      {"1A2B3C", 1.7, rgbSingle(26, 43, 60, 1.7)},  // alpha is not clamped
      {"#FFF", 1, red},
      {"1A2B3C4D", 1, red},
      {"12345", 1, red},
      {"#12345", 1, red},  // six characters, but five after the "#"
      {"0X12345", 1, red},
      {"", 1, red},
      {"   ", 1, red},
  };
  // Compared channel by channel so that the message names the failing input.
  for (const auto& row : rows) {
    const Color color = LocalizedColor::colorWithHexString(row.text, row.alpha);
    EXPECT_DOUBLE_EQ(color.r, row.expected.r) << "\"" << row.text << "\"";
    EXPECT_DOUBLE_EQ(color.g, row.expected.g) << "\"" << row.text << "\"";
    EXPECT_DOUBLE_EQ(color.b, row.expected.b) << "\"" << row.text << "\"";
    EXPECT_DOUBLE_EQ(color.a, row.expected.a) << "\"" << row.text << "\"";
  }
}

TEST(ColorWithHexString, ReadsChannelsInSinglePrecision) {
  const Color color = LocalizedColor::colorWithHexString("1A2B3C", 1);
  // Exact equality: 26/255 divided in float and widened differs from the double quotient, as the
  // next check pins down.
  EXPECT_EQ(color.r, static_cast<double>(26.0f / 255.0f));
  EXPECT_NE(color.r, 26.0 / 255.0);
}

TEST(ColorFromHexString, ClampsAlphaAndCountsEveryCharacter) {
  auto rgb = [](int r, int g, int b, double alpha) {
    // Unlike the other converter, the expected channels here are computed in double precision.
    return Color{r / 255.0, g / 255.0, b / 255.0, alpha};
  };
  // No trimming or prefix removal: the text is lower-cased, must have exactly six characters, and
  // a non-hex character counts 0. "#14161" reads "#1", "41", "61" as 1, 65, 97; "1g2h3i" reads 16,
  // 32, 48. Any other length gives white with the given alpha.
  const std::vector<HexRow> rows = {
      {"141614", 0.7, rgb(20, 22, 20, 0.7)},
      {"abcdef", 1, rgb(171, 205, 239, 1)},
      {"ABCDEF", 1, rgb(171, 205, 239, 1)},  // lower-cased first
      {"#14161", 1, rgb(1, 65, 97, 1)},      // "#" counts 0: no prefix removal
      {"1g2h3i", 1, rgb(16, 32, 48, 1)},     // a character that is no digit counts 0
      {"141614", 1.5, rgb(20, 22, 20, 1)},   // alpha above 1 becomes 1
      {"141614", 0, rgb(20, 22, 20, 0)},
      {"141614", -0.3, rgb(20, 22, 20, 0)},  // 0 or below becomes 0
      {" 14161", 1, rgb(1, 65, 97, 1)},      // no trimming: the blank counts 0
      {"14161", 0.5, Color::white(1, 0.5)},
      {"1416140", 0.5, Color::white(1, 0.5)},
      {"0X1416", 2, rgb(0, 20, 22, 1)},  // no prefix removal either: "X" counts 0
      {"", 0.2, Color::white(1, 0.2)},
  };
  for (const auto& row : rows) {
    const Color color = colorFromHexString(row.text, row.alpha);
    EXPECT_DOUBLE_EQ(color.r, row.expected.r) << "\"" << row.text << "\"";
    EXPECT_DOUBLE_EQ(color.g, row.expected.g) << "\"" << row.text << "\"";
    EXPECT_DOUBLE_EQ(color.b, row.expected.b) << "\"" << row.text << "\"";
    EXPECT_DOUBLE_EQ(color.a, row.expected.a) << "\"" << row.text << "\"";
  }
}

// ---- the style list ------------------------------------------------------------

TEST(ThemeColors, KeysOfTheStyleListGiveTheirColoursAndMissingOnesRed) {
  TestMainBundle bundle;
  // Valid colours in each prefix form, a number entry and a five-digit colour; a missing, non-text
  // or malformed entry gives red.
  bundle.plist("KQBundle.bundle/ColorStyle.plist",
               platform::Dictionary{{"主标题文字颜色", "#F9F9F9"},
                                    {"正文内容色", "0XC2C2C2"},
                                    {"正文提示色", "8E8E93"},
                                    {"等待文字颜色", 5},
                                    {"正文分割线条色", "#3C3F4"}});
  // The style list is read when the theme is made, so the file must be written first.
  LocalizedColor theme;
  ASSERT_NE(theme.colorDic(), nullptr);
  EXPECT_EQ(theme.colorForKey("主标题文字颜色"), rgbSingle(249, 249, 249, 1));
  EXPECT_EQ(theme.colorForKey("正文内容色"), rgbSingle(194, 194, 194, 1));
  EXPECT_EQ(theme.colorForKey("正文提示色"), rgbSingle(142, 142, 147, 1));
  EXPECT_EQ(theme.colorForKey("主按钮可点击状态按钮背景色"), Color::red());  // missing
  EXPECT_EQ(theme.colorForKey("等待文字颜色"), Color::red());                // not a text
  EXPECT_EQ(theme.colorForKey("正文分割线条色"), Color::red());              // five digits
  // The list has no "appleIsBlack" entry, so the flag is false.
  EXPECT_FALSE(theme.appleIsBlack());
}

TEST(ThemeColors, AMissingStyleListGivesRedEverywhere) {
  TestMainBundle bundle;
  // Without a ColorStyle.plist the dictionary is null and every colour is red.
  LocalizedColor theme;
  EXPECT_EQ(theme.colorDic(), nullptr);
  EXPECT_EQ(theme.colorForKey("主标题文字颜色"), Color::red());
  EXPECT_FALSE(theme.appleIsBlack());

  // A file that does not parse also leaves the dictionary null.
  bundle.file("KQBundle.bundle/ColorStyle.plist", "not a property list");
  LocalizedColor damaged;
  EXPECT_EQ(damaged.colorDic(), nullptr);
  EXPECT_EQ(damaged.colorForKey("主标题文字颜色"), Color::red());
}

TEST(ThemeColors, AppleIsBlackIsReadAtCreationAndCanBeSet) {
  TestMainBundle bundle;
  // The flag is read from the list's "appleIsBlack" entry at construction; the setter overrides it
  // afterwards.
  bundle.plist("KQBundle.bundle/ColorStyle.plist", platform::Dictionary{{"appleIsBlack", true}});
  LocalizedColor theme;
  EXPECT_TRUE(theme.appleIsBlack());
  theme.setAppleIsBlack(false);
  EXPECT_FALSE(theme.appleIsBlack());

  // The list is read once: later changes of the file change nothing.
  bundle.plist("KQBundle.bundle/ColorStyle.plist",
               platform::Dictionary{{"主标题文字颜色", "#000000"}});
  // Red, because the theme keeps the dictionary read at construction, and that one had no colour
  // keys.
  EXPECT_EQ(theme.colorForKey("主标题文字颜色"), Color::red());
  // setColorDic replaces the dictionary, and colorForKey uses the new one at once.
  theme.setColorDic(
      std::make_shared<platform::Dictionary>(platform::Dictionary{{"主标题文字颜色", "#000000"}}));
  EXPECT_EQ(theme.colorForKey("主标题文字颜色"), rgbSingle(0, 0, 0, 1));
}

TEST(ThemeColors, TheSharedInstanceReadsTheMainBundlesStyleList) {
  TestMainBundle bundle;
  bundle.plist("KQBundle.bundle/ColorStyle.plist",
               platform::Dictionary{{"退出按钮文字颜色", "#CD213F"}, {"appleIsBlack", "YES"}});
  EXPECT_EQ(LocalizedColor::sharedInstance().colorForKey("退出按钮文字颜色"),
            rgbSingle(205, 33, 63, 1));
  EXPECT_TRUE(LocalizedColor::sharedInstance().appleIsBlack());
}

// ---- the SDK font --------------------------------------------------------------

TEST(SdkFont, PingFangFromSystemNineOnAndWeightsBelow) {
  // From system version 9.0 on, the font is chosen by name at the given size with regular weight;
  // the weight index is ignored.
  platform::DeviceProfile::setCurrent(platform::DeviceProfile::phone("9.0"));
  EXPECT_EQ(LocalizedColor::configPingFangFontWithSize(12, 4),
            (Font{"PingFangSC-Regular", 12, FontWeight::Regular}));
  EXPECT_EQ(LocalizedColor::configPingFangFontWithSize(16, 0),
            (Font{"PingFangSC-Regular", 16, FontWeight::Regular}));  // weight unused

  // Below 9.0 the index picks a system font weight: 0 to 5 as listed, while 6 and -1, outside the
  // table, fall back to regular.
  platform::DeviceProfile::setCurrent(platform::DeviceProfile::phone("8.4.1"));
  const std::vector<std::pair<long, FontWeight>> rows = {
      {0, FontWeight::Medium},     {1, FontWeight::Semibold}, {2, FontWeight::Light},
      {3, FontWeight::UltraLight}, {4, FontWeight::Regular},  {5, FontWeight::Thin},
      {6, FontWeight::Regular},    {-1, FontWeight::Regular},
  };
  for (const auto& [index, weight] : rows) {
    EXPECT_EQ(LocalizedColor::configPingFangFontWithSize(14, index),
              Font::systemFontOfSize(14, weight))
        << "weight index " << index;
  }
  // Restores the device profile so that later tests see the default.
  platform::DeviceProfile::resetCurrent();
}

// ---- the shipped style list ------------------------------------------------------

TEST(ShippedStyleList, HasEveryColourKeyAsSixHexDigits) {
  ui_test::useShippedMainBundle();
  LocalizedColor theme;
  // The dictionary read from the shipped bundle's ColorStyle.plist.
  const auto style = theme.colorDic();
  ASSERT_NE(style, nullptr);
  const std::vector<std::string> colourKeys = {
      "主标题文字颜色",
      "正文分割线条色",
      "正文内容色",
      "正文提示色",
      "正文高亮内容色",
      "主按钮可点击状态按钮背景色",
      "主按钮可点击状态按钮文字色",
      "主按钮可点击状态按钮边框色",
      "主按钮不可点击状态按钮边框色",
      "游客按钮可点击状态按钮文字色",
      "游客按钮可点击状态按钮边框色",
      "退出按钮背景色",
      "退出按钮文字颜色",
      "等待文字颜色",
  };
  for (const auto& key : colourKeys) {
    const platform::Value* value = style->get(key);
    ASSERT_TRUE(value && value->isString()) << key;
    std::string digits = *value->asString();
    // Only a leading "#" is dropped, so the shipped colours must be written as six digits with an
    // optional "#".
    if (digits.rfind('#', 0) == 0) digits.erase(0, 1);
    EXPECT_EQ(digits.size(), 6u) << key;
    EXPECT_EQ(digits.find_first_not_of("0123456789ABCDEFabcdef"), std::string::npos) << key;
  }
}

TEST(ShippedStyleList, HasEverySettingWithItsType) {
  ui_test::useShippedMainBundle();
  const auto style = LocalizedColor().colorDic();
  ASSERT_NE(style, nullptr);
  const platform::Value* mainUrl = style->get("mainurl");
  ASSERT_TRUE(mainUrl && mainUrl->isString());
  // rfind at position 0 is a prefix test: the URL must begin with "http".
  EXPECT_EQ(mainUrl->asString()->rfind("http", 0), 0u);
  for (const char* key :
       {"privacyPolicyTip", "appTrackingAuthorization", "isBrandingHide", "appleIsBlack"}) {
    const platform::Value* flag = style->get(key);
    EXPECT_TRUE(flag && flag->isBool()) << key;
  }
  const platform::Value* transparency = style->get("popuptransparent");
  ASSERT_TRUE(transparency && transparency->isNumber());
  // The transparency must lie between 0 and 1 inclusive.
  EXPECT_GE(transparency->doubleValue(), 0);
  EXPECT_LE(transparency->doubleValue(), 1);
  const platform::Value* token = style->get("sdkInitAdjustToken");
  EXPECT_TRUE(token && token->isString() && !token->asString()->empty());
  const platform::Value* orientation = style->get("interfaceOrientation");
  ASSERT_TRUE(orientation && orientation->isInteger());
  // The orientation setting must be an integer from 0 to 2.
  EXPECT_GE(*orientation->asInteger(), 0);
  EXPECT_LE(*orientation->asInteger(), 2);
}

}  // namespace
}  // namespace sdk
