/*
 * Lays out a banner carousel between a left and a right arrow button according to type_, fills it
 * from an array of banner dictionaries, and opens a tapped banner's "url" in the web page screen.
 * make() constructs the view first and builds the subviews afterwards, because buildSubviews needs
 * shared_from_this to register the view as the carousel's delegate. Loading keeps dataArr_ in step
 * with the image list and restarts at page 0. Page changes pass through setCurrentIndex, which
 * sets the arrow images and calls indexDidChangeBlock_. The arrow handlers only ask the carousel
 * to move and do not set the index themselves.
 */
#include "sdk/ui/user_center_cycle_view.h"

#include "platform/ui/navigation/navigation_controller.h"
#include "sdk/ui/address_prefix.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"

namespace sdk {

namespace ui = platform::ui;
namespace widgets = platform::widgets;

namespace {

// The entry's "image" when it is a non-empty string.
const std::string* bannerImage(const platform::Value& entry) {
  // Each step yields null when the entry is not a dictionary, has no "image", or that value is not
  // a string, so malformed entries are skipped instead of failing.
  const platform::Dictionary* banner = entry.asDictionary();
  const platform::Value* image = banner ? banner->get("image") : nullptr;
  const std::string* text = image ? image->asString() : nullptr;
  return text && !text->empty() ? text : nullptr;
}

bool beginsWithHttp(const std::string& text) {
  return text.rfind("http", 0) == 0;
}

}  // namespace

UserCenterCycleView::UserCenterCycleView(ui::Rect frame, long long type)
    : ui::View(frame), type_(type) {
  setBackgroundColor(ui::Color::clear());
}

ui::Ref<UserCenterCycleView> UserCenterCycleView::make(ui::Rect frame, long long type) {
  // buildSubviews must run after a shared_ptr owns the view, since shared_from_this cannot work
  // inside the constructor.
  auto view = std::make_shared<UserCenterCycleView>(frame, type);
  view->buildSubviews();
  return view;
}

std::string UserCenterCycleView::pageAddress(const std::string& text) {
  return beginsWithHttp(text) ? text : prefixedAddress(text);
}

void UserCenterCycleView::buildSubviews() {
  bannerView_ = widgets::BannerCarouselView::make();
  bannerView_->setBackgroundColor(ui::Color::clear());
  bannerView_->setAutoScrollTimeInterval(kAutoScrollInterval);
  bannerView_->setShowPageControl(false);
  bannerView_->setInfiniteLoop(true);
  bannerView_->setImageContentMode(ui::ContentMode::ScaleAspectFit);
  // The carousel gets a shared delegate pointer to this view, while the arrow buttons capture a
  // weak reference and do nothing once the view is gone.
  std::shared_ptr<widgets::BannerCarouselDelegate> self =
      std::static_pointer_cast<UserCenterCycleView>(shared_from_this());
  bannerView_->setDelegate(self);
  addSubview(bannerView_);

  auto weak = ui::weakOf(this);
  leftBtn_ = ui::Button::make();
  leftBtn_->addTarget(
      nullptr,
      [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->actionOnLeftBtn(&sender);
      },
      ui::ControlEvent::TouchUpInside, "actionOnLeftBtn:");
  addSubview(leftBtn_);

  rightBtn_ = ui::Button::make();
  rightBtn_->addTarget(
      nullptr,
      [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->actionOnRightBtn(&sender);
      },
      ui::ControlEvent::TouchUpInside, "actionOnRightBtn:");
  addSubview(rightBtn_);
  // Runs after all three subviews exist, since it sets each of their frames.
  configUI();
}

std::string UserCenterCycleView::placeholderName() const {
  // Types 0 and 3 use the registered-centre placeholder; every other type uses the guest one.
  return type_ == 0 || type_ == 3 ? "IconAccountUserCenter9" : "IconUserCenterGuestPlaceImg";
}

void UserCenterCycleView::configUI() {
  const double w = bounds().width();
  const double h = bounds().height();
  switch (type_) {
    case 1:
      leftBtn_->setFrame({16, h / 2 - 24, 48, 48});
      rightBtn_->setFrame({w - 64, h / 2 - 24, 48, 48});
      // Example with w 375 and h 150: the page is a 150 by 150 square at x 112.5, and both
      // 48-point arrows sit at y 51.
      bannerView_->setFrame({(w - h) / 2, 0, h, h});
      break;
    case 2:
      leftBtn_->setFrame({16, h / 2 - 24, 48, 48});
      // The right arrow sits 20 past the page's right edge: with w 375 and h 150, it is at x 262.5
      // + 20 = 282.5.
      rightBtn_->setFrame({(w + h) / 2 + 20, h / 2 - 24, 48, 48});
      bannerView_->setFrame({(w - h) / 2, 0, h, h});
      break;
    case 4: {
      // With w 300 the margin is 24 and the right arrow is at 300 − 24 − 48 = 228; with w 292 the
      // margin is 10 and it is at 234.
      const double m = w > 292 ? 24 : 10;
      leftBtn_->setFrame({m, h / 2 - 24, 48, 48});
      rightBtn_->setFrame({w - m - 48, h / 2 - 24, 48, 48});
      bannerView_->setFrame({w / 2 - 80, 0, 160, h});
      break;
    }
    // This layout is used by any type other than 1, 2 and 4.
    default:  // 0 and 3
      leftBtn_->setFrame({8, h / 2 - 12, 24, 24});
      rightBtn_->setFrame({w - 32, h / 2 - 12, 24, 24});
      bannerView_->setFrame({0, 0, w, h});
      break;
  }
  bannerView_->setPlaceholderImage(orvelImgWithNamed(placeholderName()));
  // Only the remote URL list is re-set on relayout, and the carousel is put back at currentIndex_
  // without animation.
  if (!imageURLArr_.empty()) {
    bannerView_->setImageURLs(imageURLArr_);
    bannerView_->scrollToIndex(static_cast<int>(currentIndex_), false);
  }
}

void UserCenterCycleView::clearLists() {
  dataArr_.clear();
  imageArr_.clear();
  imageURLArr_.clear();
}

void UserCenterCycleView::loadImageArray(const platform::Array& banners) {
  // clearLists empties all three lists, so after a remote load imageArr_ is empty, and after a
  // local load imageURLArr_ is empty.
  clearLists();
  for (const platform::Value& entry : banners) {
    const std::string* image = bannerImage(entry);
    if (!image) continue;
    imageURLArr_.push_back(pageAddress(*image));
    // The image list and dataArr_ grow together, so a carousel index names the same banner entry
    // that didSelectItemAtIndex reads.
    dataArr_.push_back(entry);
  }
  // Resetting to page 0 before the carousel gets its pages sets the arrows and calls the block
  // even for an empty list.
  setCurrentIndex(0);
  bannerView_->setImageURLs(imageURLArr_);
}

void UserCenterCycleView::loadLocalImageArray(const platform::Array& banners) {
  clearLists();
  std::vector<std::shared_ptr<ui::Image>> images;
  for (const platform::Value& entry : banners) {
    const std::string* image = bannerImage(entry);
    if (!image) continue;
    imageArr_.push_back(*image);
    dataArr_.push_back(entry);
    images.push_back(orvelImgWithNamed(*image));
  }
  setCurrentIndex(0);
  // Bundle images are looked up in the SDK's resource bundle.
  bannerView_->setImages(std::move(images));
}

void UserCenterCycleView::scrollToTargetIndex(long long index) {
  // Does not set currentIndex_ itself.
  bannerView_->scrollToIndex(static_cast<int>(index));
}

void UserCenterCycleView::setCurrentIndex(long long index) {
  currentIndex_ = index;
  const auto normal = ui::ControlState::Normal;
  // last is −1 for an empty list. With three pages: index 0 gives left 1 and right 2, index 1
  // gives left 2 and right 2, and index 2 gives left 2 and right 1.
  const long long last = static_cast<long long>(dataArr_.size()) - 1;
  if (index == 0) {
    leftBtn_->setImage(orvelImgWithNamed("Iconusercenterleftdire1"), normal);
    rightBtn_->setImage(orvelImgWithNamed("Iconusercenterrightdire2"), normal);
  } else {
    leftBtn_->setImage(orvelImgWithNamed("Iconusercenterleftdire2"), normal);
    rightBtn_->setImage(
        orvelImgWithNamed(index >= last ? "Iconusercenterrightdire1" : "Iconusercenterrightdire2"),
        normal);
  }
  // The block is called on every set, including loads and a repeat of the same index.
  if (indexDidChangeBlock_) indexDidChangeBlock_(index);
}

void UserCenterCycleView::actionOnLeftBtn(ui::Object* /*sender*/) {
  // At page 0 the left arrow does nothing; the right arrow likewise stops at the last page, and at
  // an empty list.
  if (currentIndex_ > 0) bannerView_->showPrevious();
}

void UserCenterCycleView::actionOnRightBtn(ui::Object* /*sender*/) {
  if (currentIndex_ < static_cast<long long>(dataArr_.size()) - 1) bannerView_->showNext();
}

void UserCenterCycleView::didScrollToIndex(widgets::BannerCarouselView& /*carousel*/, int index) {
  setCurrentIndex(index);
}

void UserCenterCycleView::didSelectItemAtIndex(widgets::BannerCarouselView& /*carousel*/,
                                               int index) {
  auto owner = pushViewController_.lock();
  // Taps are ignored once the owner screen is released, and for an index outside dataArr_.
  if (!owner || index < 0 || static_cast<std::size_t>(index) >= dataArr_.size()) return;
  const platform::Dictionary* entry = dataArr_[static_cast<std::size_t>(index)].asDictionary();
  const platform::Value* url = entry ? entry->get("url") : nullptr;
  const std::string* text = url ? url->asString() : nullptr;
  if (!text || text->empty()) return;
  ScreenRequest request;
  request.type = 0;
  request.text = pageAddress(*text);
  auto page = SdkScreens::shared().make(screen_name::kWebPage, request);
  // The page is pushed without animation, and only when the owner sits in a navigation controller.
  if (page && owner->navigationController()) {
    owner->navigationController()->pushViewController(page, false);
  }
}

}  // namespace sdk
