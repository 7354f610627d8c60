// UserCenterCycleView: the banner carousel of the user centres and the
// guest-binding tip - a paging carousel of remote or bundle images with an
// arrow button on either side, and a tap that opens the page's "url" in the
// web page screen on the owner's navigation stack.
//
// Layout types (w x h = the view's bounds):
//   0  registered centre, portrait   arrows 24 at 8 from the sides, pages fill
//   1  guest centre, portrait        arrows 48 at 16, square page in the middle
//   2  guest-binding tip, portrait   as 1, the right arrow beside the page
//   3  registered centre, landscape  as 0
//   4  guest centres, landscape      arrows 48 at m (24, or 10 when w <= 292),
//                                    a 160-wide page area in the middle
//
// The arrows move one page and do nothing at the ends; their images say
// whether a page lies that way. Every page change (the carousel's own,
// auto-scroll every 4 s, or an arrow) sets the arrows and tells
// `indexDidChangeBlock`. Loading a list restarts at page 0. The owner
// screen (`pushViewController`) is not retained. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/view.h"
#include "platform/widgets/banner_carousel_view.h"

namespace sdk {

class UserCenterCycleView : public platform::ui::View,
                            public platform::widgets::BannerCarouselDelegate {
 public:
  static constexpr double kAutoScrollInterval = 4.0;

  // initWithFrame:type:
  static platform::ui::Ref<UserCenterCycleView> make(platform::ui::Rect frame, long long type);
  UserCenterCycleView(platform::ui::Rect frame, long long type);

  // The address a banner image or page is loaded from: unchanged when it
  // begins with "http", else with the SDK's one address prefix in front.
  static std::string pageAddress(const std::string& text);

  // loadImageArray: - banners with remote images; entries without a
  // non-empty string "image" are left out.
  void loadImageArray(const platform::Array& banners);
  // loadLocalImageArray: - banners whose "image" names a bundle image.
  void loadLocalImageArray(const platform::Array& banners);
  // scrollToTargetIndex:
  void scrollToTargetIndex(long long index);
  // Re-lays the arrows and pages out after the owner changed the frame.
  void configUI();

  void setPushViewController(const platform::ui::Ref<platform::ui::ViewController>& controller) {
    pushViewController_ = controller;
  }
  void setIndexDidChangeBlock(std::function<void(long long page)> block) {
    indexDidChangeBlock_ = std::move(block);
  }
  // setCurrentIndex: - stores the page, sets the arrow images and tells the
  // block.
  void setCurrentIndex(long long index);

  void actionOnLeftBtn(platform::ui::Object* sender);
  void actionOnRightBtn(platform::ui::Object* sender);

  // --- the carousel's delegate ---------------------------------------------------
  void didSelectItemAtIndex(platform::widgets::BannerCarouselView& carousel, int index) override;
  void didScrollToIndex(platform::widgets::BannerCarouselView& carousel, int index) override;

  // --- state (for the owner and tests) ---------------------------------------------
  long long type() const { return type_; }
  long long currentIndex() const { return currentIndex_; }
  const std::vector<platform::Value>& dataArr() const { return dataArr_; }
  const std::vector<std::string>& imageURLArr() const { return imageURLArr_; }
  const std::vector<std::string>& imageArr() const { return imageArr_; }
  platform::widgets::BannerCarouselView& bannerView() { return *bannerView_; }
  platform::ui::Button& leftBtn() { return *leftBtn_; }
  platform::ui::Button& rightBtn() { return *rightBtn_; }

  std::string className() const override { return "UserCenterCycleView"; }

 private:
  void buildSubviews();
  void clearLists();
  std::string placeholderName() const;

  long long type_ = 0;
  long long currentIndex_ = 0;
  std::vector<platform::Value> dataArr_;
  std::vector<std::string> imageURLArr_;
  std::vector<std::string> imageArr_;
  platform::ui::Weak<platform::ui::ViewController> pushViewController_;
  std::function<void(long long page)> indexDidChangeBlock_;
  platform::ui::Ref<platform::widgets::BannerCarouselView> bannerView_;
  platform::ui::Ref<platform::ui::Button> leftBtn_;
  platform::ui::Ref<platform::ui::Button> rightBtn_;
};

}  // namespace sdk
