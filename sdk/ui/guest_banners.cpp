/*
 * Builds the guest screens' banner lists, their carousel and dot measures and the dot page
 * controls, all from the names and measures declared in guest_banners.h.
 */
#include "sdk/ui/guest_banners.h"

#include <utility>

#include "sdk/ui/orvel_image.h"

namespace sdk::guest_banners {

namespace widgets = platform::widgets;

double landscapeCycleWidth(double longSide) {
  // For a long side of 812, half is 406, above 390, so 352; for 736, half is 368, giving 330.
  return longSide / 2 > 390 ? 352 : longSide / 2 - 38;
}

double portraitPageControlX(double shortSide, int pages) {
  // For a short side of 375 and 4 pages: (375 - 32 - 64) / 2 = 139.5.
  return (shortSide - 32 - kDotPitch * pages) / 2;
}

platform::Array localBanners() {
  platform::Array banners;
  for (const char* image : kBannerImages) {
    banners.emplace_back(platform::Dictionary{{"image", image}});
  }
  return banners;
}

platform::Array bannersWithImage(const platform::Value* listed) {
  platform::Array banners;
  if (!listed || !listed->asArray()) return banners;
  for (const platform::Value& entry : *listed->asArray()) {
    const platform::Dictionary* banner = entry.asDictionary();
    const platform::Value* image = banner ? banner->get("image") : nullptr;
    // Kept entries are copied whole, with any keys besides "image", and the rest are dropped
    // without a trace.
    if (image && image->isString() && !image->asString()->empty()) banners.push_back(entry);
  }
  return banners;
}

platform::ui::Ref<widgets::DotPageControl> makePageDots(
    std::weak_ptr<widgets::DotPageControlDelegate> delegate) {
  auto dots = widgets::DotPageControl::make();
  dots->setCurrentDotImage(orvelImgWithNamed(kCurrentDotImage));
  dots->setDotImage(orvelImgWithNamed(kDotImage));
  dots->setDelegate(std::move(delegate));
  dots->setCurrentPage(0);
  return dots;
}

}  // namespace sdk::guest_banners
