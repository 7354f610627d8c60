// The banners the guest screens show (the guest binding tip and the guest
// user centre): the SDK's own four banner pictures, the banner list a screen
// keeps (entries with an image name only), the carousels' widths and the
// dot page controls under the carousels. Main thread only.
#pragma once

#include <memory>

#include "platform/foundation/value.h"
#include "platform/ui/views/view.h"
#include "platform/widgets/dot_page_control.h"

namespace sdk::guest_banners {

inline constexpr const char* kBannerImages[] = {
    "IconGuestUserCenterBanner1@2x.png", "IconGuestUserCenterBanner2@2x.png",
    "IconGuestUserCenterBanner3@2x.png", "IconGuestUserCenterBanner4@2x.png"};
inline constexpr const char* kCurrentDotImage = "IconUserCenterCrtPageDotImg";
inline constexpr const char* kDotImage = "IconUsrCenterPageDotImg";

// The dot page controls' measures: each page takes 16 points, the row is 8
// high.
inline constexpr double kDotPitch = 16;
inline constexpr double kDotHeight = 8;

// The landscape carousel's width for a screen's long side: 352 when half
// the long side exceeds 390, else half the long side less 38.
double landscapeCycleWidth(double longSide);
// The portrait dots' x: centred in the screen's short side less 16 on
// either side.
double portraitPageControlX(double shortSide, int pages);

// One {"image": name} dictionary for each of kBannerImages, in order.
platform::Array localBanners();

// The entries of `listed` that are dictionaries with a non-empty "image"
// text, in order; empty when `listed` is missing or not an array.
platform::Array bannersWithImage(const platform::Value* listed);

// A dot page control with the SDK's dot images and `delegate`, on page 0.
platform::ui::Ref<platform::widgets::DotPageControl> makePageDots(
    std::weak_ptr<platform::widgets::DotPageControlDelegate> delegate);

}  // namespace sdk::guest_banners
