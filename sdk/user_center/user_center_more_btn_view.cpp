/*
 * A rounded tile made of a button that covers the whole tile, a hidden red-dot badge, a round icon
 * and a two-line name, added in that order. make creates the view and then calls buildSubviews,
 * which sizes every subview once from the bounds at that moment. setDataDict then fills the badge,
 * icon and name from a dictionary entry and keeps the entry. A tap on the button reads that
 * entry's "url" and passes it to clickBlock_.
 */
#include "sdk/user_center/user_center_more_btn_view.h"

#include "platform/ui/text/font.h"
#include "platform/widgets/web_image.h"
#include "sdk/ui/orvel_image.h"

namespace sdk {

namespace ui = platform::ui;

namespace user_center_more_btn_view {

const ui::Color kTileBackground = ui::Color::rgb255(18, 20, 26);
const ui::Color kNameColor = ui::Color::rgb255(249, 249, 249);
constexpr double kNameHeight = 28;

}  // namespace user_center_more_btn_view

UserCenterMoreBtnView::UserCenterMoreBtnView(ui::Rect frame, bool isLandscape)
    : ui::View(frame), isLandscape_(isLandscape) {
  layer().cornerRadius = 8;
  setClipsToBounds(true);
  setBackgroundColor(user_center_more_btn_view::kTileBackground);
}

UserCenterMoreBtnView::Icons UserCenterMoreBtnView::Icons::lookUp() {
  // Loads the placeholder and the red-dot images by name on each call.
  return {orvelImgWithNamed("IconAccountUserCenter11.png"),
          orvelImgWithNamed("IconAccountUserCenter10.png")};
}

ui::Ref<UserCenterMoreBtnView> UserCenterMoreBtnView::make(ui::Rect frame) {
  return make(frame, Icons::lookUp());
}

ui::Ref<UserCenterMoreBtnView> UserCenterMoreBtnView::make(ui::Rect frame, const Icons& icons) {
  // This overload always builds a portrait tile.
  auto tile = std::make_shared<UserCenterMoreBtnView>(frame, false);
  tile->buildSubviews(icons);
  return tile;
}

ui::Ref<UserCenterMoreBtnView> UserCenterMoreBtnView::make(ui::Rect frame,
                                                           bool /*andIsLandscape*/) {
  auto tile = std::make_shared<UserCenterMoreBtnView>(frame, true);
  tile->buildSubviews(Icons::lookUp());
  return tile;
}

double UserCenterMoreBtnView::iconSide(double width, bool isLandscape) {
  // The icon is capped at 54 in landscape and 56 in portrait, otherwise leaving 16 or 24 on each
  // side; a portrait tile 72 wide gets 24, and one 110 wide gets 56.
  if (isLandscape) return width - 32 > 54 ? 54 : width - 32;
  return width - 48 > 56 ? 56 : width - 48;
}

void UserCenterMoreBtnView::buildSubviews(const Icons& icons) {
  placeholder_ = icons.placeholder;
  const ui::Rect b = bounds();
  const double w = b.width();
  const double h = b.height();

  button_ = ui::Button::make(b);
  // The handler holds the tile weakly, so the button the tile owns does not keep the tile alive; a
  // tap after the tile is gone does nothing.
  auto weak = ui::weakOf(this);
  button_->addTarget(
      nullptr,
      [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->actionOnButton(&sender);
      },
      ui::ControlEvent::TouchUpInside, "actionOnButton:");
  addSubview(button_);

  pointView_ = ui::ImageView::make(icons.redDot);
  // The 16-square badge sits 4 in from the top and right edges.
  pointView_->setFrame({w - 20, 4, 16, 16});
  pointView_->setHidden(true);
  addSubview(pointView_);

  const double s = iconSide(w, isLandscape_);
  imageView_ = ui::ImageView::make();
  // Centred across and raised 8 above the middle to leave room for the name; with w and h 104 and
  // s 56, the frame is (24, 16, 56, 56).
  imageView_->setFrame({w / 2 - s / 2, h / 2 - s / 2 - 8, s, s});
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  // Half the side as the corner radius turns the square icon into a circle.
  imageView_->layer().cornerRadius = s / 2;
  imageView_->setClipsToBounds(true);
  // The icon and the label are added after the button; switching their interaction off lets taps
  // reach the button underneath.
  imageView_->setUserInteractionEnabled(false);
  addSubview(imageView_);

  contentLabel_ =
      ui::Label::make({0, imageView_->frame().maxY(), w, user_center_more_btn_view::kNameHeight});
  contentLabel_->setFont(ui::Font::systemFontOfSize(isLandscape_ ? 10 : 12));
  contentLabel_->setNumberOfLines(2);
  contentLabel_->setTextAlignment(ui::TextAlignment::Center);
  contentLabel_->setTextColor(user_center_more_btn_view::kNameColor);
  contentLabel_->setUserInteractionEnabled(false);
  addSubview(contentLabel_);
}

void UserCenterMoreBtnView::setDataDict(const platform::Value& dataDict) {
  // The value is stored even when it is not a dictionary, so a later tap reads it; such a value
  // leaves the badge, icon and name unchanged.
  dataDict_ = dataDict;
  const platform::Dictionary* entry = dataDict.asDictionary();
  if (!entry) return;
  const platform::Value* red = entry->get("showRedNotification");
  // A missing or false showRedNotification hides the badge.
  pointView_->setHidden(!(red && red->boolValue()));
  const platform::Value* icon = entry->get("icon");
  // A missing icon passes an empty address along with the placeholder.
  platform::widgets::setImageWithURL(*imageView_, icon ? icon->description() : std::string(),
                                     placeholder_);
  const platform::Value* name = entry->get("name");
  contentLabel_->setText(name ? name->description() : std::string());
}

void UserCenterMoreBtnView::actionOnButton(ui::Object* /*sender*/) {
  // Without a handler the tap is dropped; with one, the handler is always called, with an empty
  // string when no address is found.
  if (!clickBlock_) return;
  const platform::Dictionary* entry = dataDict_.asDictionary();
  // Only a text is an address: a null or a number opens nothing.
  const platform::Value* url = entry ? entry->get("url") : nullptr;
  const std::string* address = url ? url->asString() : nullptr;
  clickBlock_(address ? *address : std::string());
}

}  // namespace sdk
