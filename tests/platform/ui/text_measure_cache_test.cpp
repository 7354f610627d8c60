// The bounded cache of text measurements, and the Pango measurer's use of it:
// a text is shaped once per key, and the key changes with everything that
// changes the size.
#include "platform/ui/text/text_measure_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/locale.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/pango_text_measurer.h"

namespace platform::ui {
namespace {

TEST(TextMeasureCacheTest, KeepsSizesUnderTheirKeys) {
  TextMeasureCache cache(4);
  EXPECT_FALSE(cache.find("a"));
  cache.insert("a", {10, 20});
  cache.insert("b", {30, 40});
  EXPECT_EQ(cache.find("a"), (Size{10, 20}));
  EXPECT_EQ(cache.find("b"), (Size{30, 40}));
  cache.insert("a", {11, 21});  // a second insert replaces
  EXPECT_EQ(cache.find("a"), (Size{11, 21}));
  EXPECT_EQ(cache.size(), 2u);
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_FALSE(cache.find("a"));
}

TEST(TextMeasureCacheTest, TheLeastRecentlyUsedGoesWhenFull) {
  TextMeasureCache cache(3);
  cache.insert("a", {1, 1});
  cache.insert("b", {2, 2});
  cache.insert("c", {3, 3});
  EXPECT_TRUE(cache.find("a"));  // "b" is now the least recently used
  cache.insert("d", {4, 4});
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_FALSE(cache.find("b"));
  for (const char* kept : {"a", "c", "d"}) EXPECT_TRUE(cache.find(kept)) << kept;
  // Many more keys than it holds: it stays within its capacity.
  for (int i = 0; i < 100; ++i) cache.insert("key" + std::to_string(i), {1, 1});
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_TRUE(cache.find("key99"));
  EXPECT_FALSE(cache.find("key96"));
}

AttributedString text(const std::string& string, Font font, std::optional<Color> colour = {}) {
  TextAttributes attributes;
  attributes.font = font;
  attributes.foregroundColor = colour;
  return AttributedString(string, attributes);
}

TEST(PangoTextMeasurerCacheTest, TheKeyChangesWithWhatChangesTheSize) {
  Locale::setOverride("en_US", {"en-US"});
  const Font f14 = Font::systemFontOfSize(14);
  const std::string base = PangoTextMeasurer::cacheKey(text("Log in", f14), 200, 0);
  EXPECT_EQ(PangoTextMeasurer::cacheKey(text("Log in", f14), 200, 0), base);
  // Colours do not change the size.
  EXPECT_EQ(PangoTextMeasurer::cacheKey(text("Log in", f14, Color{1, 0, 0, 1}), 200, 0), base);
  // Any width Pango is not given is the same unbounded width.
  EXPECT_EQ(PangoTextMeasurer::cacheKey(text("Log in", f14), 0, 0),
            PangoTextMeasurer::cacheKey(text("Log in", f14), kUnboundedWidth, 0));
  TextAttributes spaced;
  spaced.font = f14;
  spaced.kern = 1.5;
  ParagraphStyle lines;
  lines.lineSpacing = 4;
  TextAttributes paragraph;
  paragraph.font = f14;
  paragraph.paragraphStyle = lines;
  const std::vector<std::string> others = {
      PangoTextMeasurer::cacheKey(text("Log In", f14), 200, 0),
      PangoTextMeasurer::cacheKey(text("Log in", Font::systemFontOfSize(15)), 200, 0),
      PangoTextMeasurer::cacheKey(text("Log in", Font::boldSystemFontOfSize(14)), 200, 0),
      PangoTextMeasurer::cacheKey(text("Log in", *Font::fontWithName("PingFangSC-Regular", 14)),
                                  200, 0),
      PangoTextMeasurer::cacheKey(text("Log in", f14), 199, 0),
      PangoTextMeasurer::cacheKey(text("Log in", f14), 200, 1),
      PangoTextMeasurer::cacheKey(AttributedString("Log in", spaced), 200, 0),
      PangoTextMeasurer::cacheKey(AttributedString("Log in", paragraph), 200, 0),
  };
  for (const std::string& other : others) EXPECT_NE(other, base);
  // The system font's CJK face follows the preferred languages.
  Locale::setOverride("ja_JP", {"ja-JP"});
  EXPECT_NE(PangoTextMeasurer::cacheKey(text("Log in", f14), 200, 0), base);
  Locale::clearOverride();
}

TEST(PangoTextMeasurerCacheTest, AKeptMeasurementEqualsAFreshOne) {
  PangoTextMeasurer measurer;
  const AttributedString login = text("登录 Log in to play", Font::systemFontOfSize(14));
  const Size first = measurer.measure(login, 60);
  EXPECT_EQ(measurer.measure(login, 60), first);
  measurer.clearCache();
  EXPECT_EQ(measurer.measure(login, 60), first);
  EXPECT_EQ(PangoTextMeasurer().measure(login, 60), first);
  // Another width is measured anew.
  EXPECT_GT(measurer.measure(login, kUnboundedWidth).width, first.width);
}

}  // namespace
}  // namespace platform::ui
