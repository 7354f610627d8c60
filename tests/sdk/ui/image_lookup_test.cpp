// Image lookup in the resource bundle (the "@2x" fall-back and the main
// bundle's named images), and the shipped images the screens name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/graphics/image.h"
#include "resource_bundle_fixture.h"
#include "sdk/ui/orvel_image.h"

namespace sdk {
namespace {

using ui_test::shippedResourceBundle;
using ui_test::TestMainBundle;

class ImageLookupTest : public ::testing::Test {
 protected:
  TestMainBundle bundle_;
};

TEST_F(ImageLookupTest, FindsTheFileInTheResourceBundle) {
  bundle_.copyShipped("indicatorsuccess.png", "KQBundle.bundle/indicatorsuccess.png");
  const auto image = orvelImgWithNamed("indicatorsuccess.png");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->scale(), 1);
  EXPECT_EQ(image->size(), (platform::ui::Size{19, 19}));
}

TEST_F(ImageLookupTest, FallsBackToTheDoubleResolutionFile) {
  bundle_.copyShipped("indicatorwait@2x.png", "KQBundle.bundle/indicatorwait@2x.png");
  const auto image = orvelImgWithNamed("indicatorwait.png");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->scale(), 2);
  EXPECT_EQ(image->fileName(), "indicatorwait@2x.png");
  EXPECT_EQ(image->size(), (platform::ui::Size{30, 30}));  // in points
}

TEST_F(ImageLookupTest, ReplacesEveryPngOfTheNameForTheFallBack) {
  // Only the replacement of every ".png" finds this file.
  bundle_.copyShipped("cellline@2x.png", "KQBundle.bundle/line@2x.png.bak@2x.png");
  const auto image = orvelImgWithNamed("line.png.bak.png");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->fileName(), "line@2x.png.bak@2x.png");
}

TEST_F(ImageLookupTest, TheResourceBundleComesBeforeTheMainBundle) {
  bundle_.copyShipped("floatImg.png", "KQBundle.bundle/icon.png");
  bundle_.copyShipped("indicatorsuccess.png", "icon.png");
  const auto image = orvelImgWithNamed("icon.png");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), (platform::ui::Size{44, 44}));
}

TEST_F(ImageLookupTest, FallsBackToTheMainBundlesNamedImage) {
  bundle_.copyShipped("indicatorsuccess.png", "only_in_main.png");
  const auto image = orvelImgWithNamed("only_in_main.png");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), (platform::ui::Size{19, 19}));
}

// A screen asks for the same icons each time it is built: the file is
// decoded once, and a file replaced on disk is read again.
TEST_F(ImageLookupTest, TheSameFileIsDecodedOnceUntilItIsReplaced) {
  bundle_.copyShipped("indicatorsuccess.png", "KQBundle.bundle/badge.png");
  const auto first = orvelImgWithNamed("badge.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(orvelImgWithNamed("badge.png"), first);
  bundle_.copyShipped("floatImg.png", "KQBundle.bundle/badge.png");
  const auto replaced = orvelImgWithNamed("badge.png");
  ASSERT_NE(replaced, nullptr);
  EXPECT_NE(replaced, first);
  EXPECT_EQ(replaced->size(), (platform::ui::Size{44, 44}));
}

TEST_F(ImageLookupTest, AMissingImageOrAnEmptyNameGivesNull) {
  EXPECT_EQ(orvelImgWithNamed("missing.png"), nullptr);
  EXPECT_EQ(orvelImgWithNamed(""), nullptr);
  bundle_.file("KQBundle.bundle/broken.png", "not an image");
  EXPECT_EQ(orvelImgWithNamed("broken.png"), nullptr);
}

// Every image name the SDK's screens and views use, as they write it.
const std::vector<std::string> kNamedImages = {
    "alertTipBg.png",
    "alerttipbg.png",  // the two-button alert writes it in lower case
    "waitlog bg",
    "indicatorwait.png",
    "autolog bg",
    "indicatorsuccess.png",
    "icon_back.png",
    "Iconlogindelete",
    "logo_head",
    "logo_head.png",
    "IconGuestUserCenterBanner1@2x.png",
    "IconGuestUserCenterBanner2@2x.png",
    "IconGuestUserCenterBanner3@2x.png",
    "IconGuestUserCenterBanner4@2x.png",
    "IconUserCenterCrtPageDotImg",
    "IconUsrCenterPageDotImg",
    "defaultImageHead.png",
    "IconAccountUserCenter9",
    "IconUserCenterGuestPlaceImg",
    "Iconusercenterleftdire1",
    "Iconusercenterleftdire2",
    "Iconusercenterrightdire1",
    "Iconusercenterrightdire2",
    "IconAccountUserCenter10.png",
    "IconAccountUserCenter11.png",
    "userlistcover.png",
    "cellline.png",
    "userlistdelete.png",
    "floatimgNor.png",
    "floatimgRight.png",
    "floatImg.png",
    // Images of the screens' own layouts.
    "icon_close.png",
    "icon_error.png",
    "icon_eye_open.png",
    "icon_eye_closed.png",
    "checkbox_normal.png",
    "checkbox_selected.png",
    "velmora_logo.png",
    "velmora_logo_80",
};

TEST(ShippedImages, EveryNamedImageIsFound) {
  ui_test::useShippedMainBundle();
  for (const auto& name : kNamedImages) {
    EXPECT_NE(orvelImgWithNamed(name), nullptr) << name;
  }
  const auto box = orvelImgWithNamed("alertTipBg.png");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size(), (platform::ui::Size{300, 264}));
  const auto button = orvelImgWithNamed("floatImg.png");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->size(), (platform::ui::Size{44, 44}));
  // The large logo has no 1x file: 80 points at 2x and at 3x.
  for (const char* file : {"velmora_logo_80@2x.png", "velmora_logo_80@3x.png"}) {
    const auto logo = platform::ui::Image::imageWithContentsOfFile(shippedResourceBundle() / file);
    ASSERT_NE(logo, nullptr) << file;
    EXPECT_EQ(logo->size(), (platform::ui::Size{80, 80})) << file;
  }
}

// Each 1x or 3x image has a 2x twin of the same size in points.
TEST(ShippedImages, DoubleResolutionTwinsMatchInPoints) {
  ui_test::useShippedMainBundle();
  std::size_t pairs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(shippedResourceBundle())) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".png" || name.find("@2x") != std::string::npos) continue;
    // A 3x image (the large logo has no 1x one) has its 2x twin too.
    std::string stem = entry.path().stem().string();
    const bool triple = stem.ends_with("@3x");
    if (triple) stem.erase(stem.size() - 3);
    const auto twin = entry.path().parent_path() / (stem + "@2x.png");
    ASSERT_TRUE(std::filesystem::exists(twin)) << name << " has no @2x twin";
    const auto single = platform::ui::Image::imageWithContentsOfFile(entry.path());
    const auto doubled = platform::ui::Image::imageWithContentsOfFile(twin);
    ASSERT_TRUE(single && doubled) << name;
    EXPECT_EQ(single->scale(), triple ? 3 : 1) << name;
    EXPECT_EQ(doubled->scale(), 2) << name;
    EXPECT_EQ(doubled->size(), single->size()) << name;
    EXPECT_EQ(doubled->pixelWidth() * single->scale(), 2 * single->pixelWidth()) << name;
    EXPECT_EQ(doubled->pixelHeight() * single->scale(), 2 * single->pixelHeight()) << name;
    ++pairs;
  }
  EXPECT_GT(pairs, 30u);
}

}  // namespace
}  // namespace sdk
