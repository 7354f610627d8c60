// The screen kit: the notch-phone test (one rule for every screen), the
// branding switch read from the style list, and the label and side pins.
#include "sdk/ui/screen_kit.h"

#include <gtest/gtest.h>

#include "platform/foundation/value.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/text/font.h"
#include "resource_bundle_fixture.h"
#include "sdk/core/config/sdk_resources.h"
#include "sdk/ui/service_error_ids.h"

namespace sdk {
namespace {

TEST(ScreenKit, NotchPhonesHaveSidesInTheRatio216) {
  struct Row {
    double width, height;
    bool phone, notch, uprightNotch;
  };
  const Row rows[] = {
      {375, 812, true, true, true},      // 216.5
      {812, 375, true, true, false},     // the same phone held sideways
      {414, 896, true, true, true},      // 216.4
      {390, 844, true, true, true},      // 216.4
      {375, 667, true, false, false},    // 177.8
      {768, 1024, false, false, false},  // a pad uses the plain values
      {375, 812, false, false, false},   // ... whatever its sides
      {100, 217, true, false, false},    // 217
      {0, 812, true, false, false},      // no screen
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.width << " x " << r.height);
    EXPECT_EQ(isNotchPhone(r.width, r.height, r.phone), r.notch);
    EXPECT_EQ(isUprightNotchPhone(r.width, r.height, r.phone), r.uprightNotch);
  }
}

TEST(ScreenKit, TheRatioIsTheIntegerPartOfOneHundredTimesTheQuotient) {
  EXPECT_TRUE(hasNotchRatio(216, 100));
  EXPECT_TRUE(hasNotchRatio(216.99, 100));
  EXPECT_FALSE(hasNotchRatio(215.99, 100));
  EXPECT_FALSE(hasNotchRatio(217, 100));
  EXPECT_FALSE(hasNotchRatio(812, 0));
  EXPECT_FALSE(hasNotchRatio(812, -375));
}

TEST(ScreenKit, TheBrandingSwitchIsReadFromTheStyleListEachTime) {
  ui_test::TestMainBundle bundle;
  EXPECT_FALSE(brandingHidden());  // no style list
  bundle.plist("KQBundle.bundle/ColorStyle.plist", platform::Dictionary{{"isBrandingHide", true}});
  EXPECT_TRUE(brandingHidden());
  bundle.plist("KQBundle.bundle/ColorStyle.plist", platform::Dictionary{{"isBrandingHide", false}});
  EXPECT_FALSE(brandingHidden());
  bundle.file("KQBundle.bundle/ColorStyle.plist", "not a property list");
  EXPECT_FALSE(brandingHidden());
}

// The style list is parsed once per file: every screen reads it, and a
// second screen gets the same parsed list; a changed file, another bundle or
// a file gone gives what is on disk now.
TEST(StyleList, ASecondReadSharesTheParsedListUntilTheFileOrBundleChanges) {
  ui_test::TestMainBundle bundle;
  forgetParsedStyleListForTesting();
  EXPECT_TRUE(styleList()->empty());  // no style list
  bundle.plist("KQBundle.bundle/ColorStyle.plist", platform::Dictionary{{"mainurl", "a"}});
  const auto first = styleList();
  EXPECT_EQ(platform::describe(first->get("mainurl")), "a");
  EXPECT_EQ(styleList(), first) << "parsed once";
  EXPECT_EQ(readStyleList(), *first);

  // Rewritten with the same size: the bytes tell.
  bundle.plist("KQBundle.bundle/ColorStyle.plist", platform::Dictionary{{"mainurl", "b"}});
  const auto second = styleList();
  EXPECT_EQ(platform::describe(second->get("mainurl")), "b");
  EXPECT_EQ(styleList(), second);

  // Another main bundle: its own list.
  test_support::TestBundle other(test_support::TestBundle::Start::Fresh, "OtherApp.app");
  other.plist("KQBundle.bundle/ColorStyle.plist",
              platform::Dictionary{{"mainurl", "c"}, {"isBrandingHide", true}});
  EXPECT_EQ(platform::describe(styleList()->get("mainurl")), "c");
  EXPECT_TRUE(brandingHidden());
  bundle.makeMain();
  EXPECT_EQ(platform::describe(styleList()->get("mainurl")), "b");
  EXPECT_FALSE(brandingHidden());

  // Not a property list, then gone: empty.
  bundle.file("KQBundle.bundle/ColorStyle.plist", "not a property list");
  EXPECT_TRUE(styleList()->empty());
  std::filesystem::remove(bundle.styleFile());
  EXPECT_TRUE(styleList()->empty());
  EXPECT_TRUE(readStyleList().empty());
}

TEST(ScreenKit, LabelsAndSidePins) {
  auto label = makeLabel(14, platform::ui::Color::rgb255(1, 2, 3), 2, true);
  EXPECT_EQ(label->numberOfLines(), 2);
  EXPECT_EQ(label->textColor(), platform::ui::Color::rgb255(1, 2, 3));
  EXPECT_EQ(label->font(), platform::ui::Font::boldSystemFontOfSize(14));
  EXPECT_EQ(makeLabel(12, platform::ui::Color::rgb255(1, 2, 3))->numberOfLines(), 1);

  auto host = platform::ui::View::make({0, 0, 300, 100});
  auto item = platform::ui::View::make();
  host->addSubview(item);
  pinSides(*item, *host, 16);
  using Attribute = platform::ui::LayoutAttribute;
  platform::ui::constrain(*item, Attribute::Top, host.get(), Attribute::Top, 0);
  platform::ui::constrain(*item, Attribute::Height, 20);
  host->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(item->frame().minX(), 16);
  EXPECT_DOUBLE_EQ(item->frame().width(), 300 - 32);
}

// The fixed measurer: ten characters are 0.55 x 10 x the size wide.
TEST(ScreenKit, ABoldLineShrinksToTheLargestSizeThatKeepsItOnOneLineDownToTheFloor) {
  struct Row {
    double width, size;
  };
  const Row rows[] = {
      {100, 18},  // 99 wide at 18
      {90, 16},   // 88 at 16
      {80, 14},   // 77 at 14
      {50, 14},   // too narrow at every size: the floor
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.width << " points");
    auto label = makeLabel(18, platform::ui::Color::whiteColor());
    setBoldTextFittingWidth(*label, "abcdefghij", r.width, 18, 14);
    EXPECT_EQ(label->text(), "abcdefghij");
    EXPECT_EQ(label->font(), platform::ui::Font::boldSystemFontOfSize(r.size));
  }
}

TEST(ServiceErrorIds, ARefusalMatchesAnIdByItsTextForm) {
  struct Row {
    const char* idText;
    long long id;
    bool matches;
  };
  const Row rows[] = {
      {"40045", kErrorIdEmailTaken, true},           {"40011", kErrorIdWrongCode, true},
      {"40028", kErrorIdWrongCurrentPassword, true}, {"40011", kErrorIdEmailTaken, false},
      {"(null)", kErrorIdWrongCode, false},  // no id in the reply
      {"40011.5", kErrorIdWrongCode, false},         {"", kErrorIdWrongCode, false},
  };
  for (const Row& r : rows) {
    ServiceRefusal refusal;
    refusal.idText = r.idText;
    EXPECT_EQ(refusedWith(refusal, r.id), r.matches) << r.idText << " / " << r.id;
  }
  for (const char* text : {"40001", "40002"}) {
    ServiceRefusal refusal;
    refusal.idText = text;
    EXPECT_TRUE(refusedForWrongAccount(refusal)) << text;
  }
  ServiceRefusal other;
  other.idText = "40003";
  EXPECT_FALSE(refusedForWrongAccount(other));
}

}  // namespace
}  // namespace sdk
