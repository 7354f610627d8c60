// The interface "GuestTipViewController", built in code: the portrait card
// `mainView` (the screen's short side - 32 wide: title, tip, the carousel's
// host, the banner's line, bind and continue) and the landscape card
// `landscapeMainView` (the carousel's column on the left, the buttons'
// column on the right), with the close button over both. The carousels and
// page controls are added by the controller.
#include <memory>

#include "platform/ui/graphics/image.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/font.h"
#include "platform/ui/views/image_view.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/close_button.h"
#include "sdk/account_screens/guest_tip_view_controller.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"

namespace sdk {
namespace ui = platform::ui;
using A = ui::LayoutAttribute;

namespace guest_tip_layout {

using C = GuestTipViewController;

// These are the same values as the account palette's form background, form box, body and link
// colours.
const ui::Color kBackground = ui::Color::rgb255(18, 20, 26);
const ui::Color kCardBackground = ui::Color::rgb255(28, 30, 38);
const ui::Color kBody = ui::Color::rgb255(194, 194, 194);
const ui::Color kLink = ui::Color::rgb255(80, 153, 252);

// The landscape card's right column is 220 wide and starts 24 after the carousel column.
constexpr double kRightColumnWidth = 220;
constexpr double kColumnGap = 24;
// The landscape card is fixed at 320 high; only its width follows the carousel.
constexpr double kLandscapeCardHeight = 320;
// The bind button sits this far below the banner line's top, so that the
// page control (88 above the button's bottom) falls between banner and line.
constexpr double kBindBelowBannerLine = 33;
// The portrait card's height besides the carousel's (short side - 200).
constexpr double kPortraitCardExtra = 286 - 200;

// The tip's labels are centred.
ui::Ref<ui::Label> centredLabel(double size, ui::Color color, int lines = 1, bool bold = false) {
  auto label = makeLabel(size, color, lines, bold);
  label->setTextAlignment(ui::TextAlignment::Center);
  return label;
}

// Both trees' bind buttons come from here, with the same bold 15 title, a rounded bordered look,
// the submit look in its ready state and the same bind action.
ui::Ref<ui::Button> makeBindButton(ui::ScreenBuilder& b) {
  auto bind = ui::Button::make();
  bind->titleLabel().setFont(ui::Font::boldSystemFontOfSize(15));
  account::setSubmitState(*bind, true);
  bind->layer().cornerRadius = 4;
  bind->layer().borderWidth = 1;
  b.action(*bind, "actionOnBindBtn:", &C::actionOnBindBtn);
  return bind;
}

// The continue line: a label with a clear button over it.
ui::Ref<ui::Label> addContinue(ui::ScreenBuilder& b, ui::View& parent,
                               ui::Outlet<ui::Label> C::*labelMember,
                               ui::Outlet<ui::Button> C::*buttonMember) {
  // The label carries the text; the untitled button added after it lies over the label as its tap
  // target.
  auto label = b.outlet(labelMember, centredLabel(14, kLink));
  parent.addSubview(label);
  auto button = b.outlet(buttonMember, ui::Button::make());
  b.action(*button, "actionOnContinueBtn:", &C::actionOnContinueBtn);
  parent.addSubview(button);
  ui::constrain(*button, A::CenterX, label.get(), A::CenterX);
  ui::constrain(*button, A::CenterY, label.get(), A::CenterY);
  // The button is as wide as the label and 36 high, whatever the label's own height.
  ui::constrain(*button, A::Width, label.get(), A::Width, 0);
  ui::constrain(*button, A::Height, 36);
  return label;
}

ui::Ref<ui::View> buildPortrait(ui::ScreenBuilder& b, ui::View& root) {
  // Portrait sizes come from the shorter side of the bounds at build time, whichever way the
  // device is held then.
  const double shortSide = std::min(b.bounds().width(), b.bounds().height());
  auto card = b.outlet(&C::mainView, ui::View::make());
  card->setBackgroundColor(kCardBackground);
  card->layer().cornerRadius = 8;
  root.addSubview(card);
  // The card's expected height is the carousel's shortSide - 200 plus 286, which is shortSide +
  // 86, so its top goes half of that above the root's centre. With a 375 short side, the top is
  // 230.5 above the centre and the card is 343 wide.
  ui::constrain(*card, A::CenterX, &root, A::CenterX);
  // Centred for a two-line tip; the card's bottom follows its content.
  ui::constrain(*card, A::Top, &root, A::CenterY, -(shortSide + kPortraitCardExtra) / 2);
  ui::constrain(*card, A::Width, shortSide - 32);

  auto logo = b.outlet(&C::velmoraLogo, ui::ImageView::make());
  logo->setImage(orvelImgWithNamed("logo_head"));
  logo->setContentMode(ui::ContentMode::ScaleAspectFit);
  card->addSubview(logo);
  ui::constrain(*logo, A::Top, card.get(), A::Top, 18);
  ui::constrain(*logo, A::CenterX, card.get(), A::CenterX);
  ui::constrain(*logo, A::Width, 36);
  ui::constrain(*logo, A::Height, 36);

  auto title =
      b.outlet(&C::titleLabel, centredLabel(C::kTitleSize, account::kFieldTextColor, 1, true));
  card->addSubview(title);
  ui::constrain(*title, A::Top, logo.get(), A::Bottom, 10);
  pinSides(*title, *card, 16);

  // Zero lines lets the tip wrap, and everything below it moves down with its height.
  auto tip = b.outlet(&C::tipLabel, centredLabel(14, kBody, 0));
  card->addSubview(tip);
  ui::constrain(*tip, A::Top, title.get(), A::Bottom, 8);
  pinSides(*tip, *card, 16);

  auto host = b.outlet(&C::cycleBgView, ui::View::make());
  card->addSubview(host);
  ui::constrain(*host, A::Top, tip.get(), A::Bottom, 14);
  pinSides(*host, *card, 0);
  // The carousel host's height is shortSide - 200 (175 for a 375 side), and it is an outlet the
  // controller can change.
  b.outlet(&C::guestCycleViewHeight, ui::constrain(*host, A::Height, shortSide - 200));

  auto line = b.outlet(&C::bottomTipLabel, centredLabel(14, account::kFieldTextColor, 1, true));
  card->addSubview(line);
  // The line is measured from the host's top rather than its bottom: shortSide - 200 + 16 puts it
  // 16 below a host of its built height. The outlet lets the controller move the line separately
  // from the host's height.
  b.outlet(&C::bottomTipLabelTop,
           ui::constrain(*line, A::Top, host.get(), A::Top, shortSide - 200 + 16));
  pinSides(*line, *card, 16);

  auto bind = b.outlet(&C::bindBtn, makeBindButton(b));
  card->addSubview(bind);
  // The page control sits 88 above the button's bottom; with a 44-high button placed 33 below the
  // line's top, the page control ends 11 above that top.
  ui::constrain(*bind, A::Top, line.get(), A::Top, kBindBelowBannerLine);
  pinSides(*bind, *card, 24);
  ui::constrain(*bind, A::Height, 44);

  auto go = addContinue(b, *card, &C::continueLabel, &C::continueBtn);
  ui::constrain(*go, A::Top, bind.get(), A::Bottom, 14);
  pinSides(*go, *card, 16);
  // card.bottom = continue line's bottom + 20.
  card->addConstraint(ui::LayoutConstraint::constraintWithItem(
      card.get(), A::Bottom, ui::LayoutRelation::Equal, go.get(), A::Bottom, 1, 20));
  return card;
}

// The left column places the title and tip 12 in from each side of a column `width` wide, then the
// carousel host spanning the full column, then the banner line under it.
void buildLeftColumn(ui::ScreenBuilder& b, ui::View& card, double width) {
  auto title = b.outlet(&C::landscapeTitleLabel,
                        centredLabel(C::kTitleSize, account::kFieldTextColor, 1, true));
  card.addSubview(title);
  ui::constrain(*title, A::Top, &card, A::Top, 8);
  ui::constrain(*title, A::Leading, &card, A::Leading, 12);
  ui::constrain(*title, A::Width, width - 24);

  // The tip (14-point text, never cut) under the title. Two English lines
  // end above the carousel; a taller font (Chinese) gets room made for it
  // by the controller, through the spacer the carousel hangs from.
  auto tip = b.outlet(&C::landscapeTipLabel, centredLabel(14, kBody, 0));
  card.addSubview(tip);
  ui::constrain(*tip, A::Top, title.get(), A::Bottom, 4);
  ui::constrain(*tip, A::Leading, &card, A::Leading, 12);
  ui::constrain(*tip, A::Width, width - 24);

  auto room = ui::View::make();
  card.addSubview(room);
  // An invisible spacer at the card's top left, whose height constraint is the outlet
  // landscapeTipRoom. At height 0 the carousel host hangs 72 below the card's top, and each point
  // the controller adds moves the host down one point.
  ui::constrain(*room, A::Top, &card, A::Top, 0);
  ui::constrain(*room, A::Leading, &card, A::Leading, 0);
  ui::constrain(*room, A::Width, 0);
  b.outlet(&C::landscapeTipRoom, ui::constrain(*room, A::Height, 0));

  auto host = b.outlet(&C::landscapecycleBgView, ui::View::make());
  card.addSubview(host);
  b.outlet(&C::landscapeCycleViewTop, ui::constrain(*host, A::Top, room.get(), A::Bottom, 72));
  ui::constrain(*host, A::Leading, &card, A::Leading, 0);
  // Width and top are outlets so the controller can resize and move the carousel; its height stays
  // kCycleViewHeight.
  b.outlet(&C::landscapeCycleViewWidth, ui::constrain(*host, A::Width, width));
  ui::constrain(*host, A::Height, C::kCycleViewHeight);

  auto line =
      b.outlet(&C::landscapeBottomTipLabel, centredLabel(14, account::kFieldTextColor, 1, true));
  card.addSubview(line);
  // The banner line spans exactly the carousel's width and sits 10 below it.
  ui::constrain(*line, A::Top, host.get(), A::Bottom, 10);
  ui::constrain(*line, A::Leading, host.get(), A::Leading, 0);
  ui::constrain(*line, A::Trailing, host.get(), A::Trailing, 0);
}

// `left` is the carousel width plus the 24-point gap, so every piece of this column starts at the
// same x and is 220 wide.
void buildRightColumn(ui::ScreenBuilder& b, ui::View& card, double left) {
  auto logoView = b.outlet(&C::landscapeLogoView, ui::View::make());
  card.addSubview(logoView);
  ui::constrain(*logoView, A::Top, &card, A::Top, 24);
  ui::constrain(*logoView, A::Leading, &card, A::Leading, left);
  ui::constrain(*logoView, A::Width, kRightColumnWidth);
  ui::constrain(*logoView, A::Height, 80);
  auto logo = ui::ImageView::make();
  logo->setImage(orvelImgWithNamed("velmora_logo_80"));  // drawn at the 80 points it is shown
  logo->setContentMode(ui::ContentMode::ScaleAspectFit);
  logoView->addSubview(logo);
  // Insetting 30 on each side leaves the image 160 by 80 inside its 220-wide holder.
  pinSides(*logo, *logoView, 30);
  ui::constrain(*logo, A::Top, logoView.get(), A::Top, 0);
  ui::constrain(*logo, A::Bottom, logoView.get(), A::Bottom, 0);

  auto topTip = b.outlet(&C::landscapeTopTipLabel, centredLabel(14, kBody, 0));
  card.addSubview(topTip);
  ui::constrain(*topTip, A::Top, &card, A::Top, 28);
  ui::constrain(*topTip, A::Leading, &card, A::Leading, left);
  ui::constrain(*topTip, A::Width, kRightColumnWidth);

  auto bind = b.outlet(&C::landscapeBindBtn, makeBindButton(b));
  card.addSubview(bind);
  // The bind and continue tops are outlets the controller can move; the rule and the more link
  // hang from the continue line and follow it.
  b.outlet(&C::landscapeBindBtnTop, ui::constrain(*bind, A::Top, &card, A::Top, 132));
  ui::constrain(*bind, A::Leading, &card, A::Leading, left);
  ui::constrain(*bind, A::Width, kRightColumnWidth);
  ui::constrain(*bind, A::Height, 40);

  auto go = addContinue(b, card, &C::landscapeContinueLabel, &C::landscapeContinueBtn);
  b.outlet(&C::landscapeContinueBtnTop, ui::constrain(*go, A::Top, bind.get(), A::Bottom, 20));
  ui::constrain(*go, A::Leading, &card, A::Leading, left);
  ui::constrain(*go, A::Width, kRightColumnWidth);

  auto rule = b.outlet(&C::landscapeMoreLineView, ui::View::make());
  rule->setBackgroundColor(ui::Color::rgb255(60, 62, 70));
  card.addSubview(rule);
  ui::constrain(*rule, A::Top, go.get(), A::Bottom, 16);
  ui::constrain(*rule, A::Leading, &card, A::Leading, left);
  ui::constrain(*rule, A::Width, kRightColumnWidth);
  ui::constrain(*rule, A::Height, 1);

  auto more = b.outlet(&C::landscapeMoreView, ui::View::make());
  // Enabled so that the tap action attached to this plain view is delivered.
  more->setUserInteractionEnabled(true);
  b.tapAction(*more, "actionOnMoreBtn:", &C::actionOnMoreBtn);
  card.addSubview(more);
  ui::constrain(*more, A::Top, rule.get(), A::Bottom, 8);
  ui::constrain(*more, A::Leading, &card, A::Leading, left);
  ui::constrain(*more, A::Width, kRightColumnWidth);
  ui::constrain(*more, A::Height, 52);  // two lines of 14-point Thai
  auto moreLabel = b.outlet(&C::landscapeMoreLabel, centredLabel(14, account::kGreyColor, 2));
  more->addSubview(moreLabel);
  // The label fills the holder's width and is centred vertically in its 52 points.
  pinSides(*moreLabel, *more, 0);
  ui::constrain(*moreLabel, A::CenterY, more.get(), A::CenterY);
}

ui::Ref<ui::View> buildLandscape(ui::ScreenBuilder& b, ui::View& root) {
  // The longer side sizes the landscape card whatever the orientation at build time;
  // C::landscapeCycleWidth turns it into the carousel column's width.
  const double longSide = std::max(b.bounds().width(), b.bounds().height());
  const double width = C::landscapeCycleWidth(longSide);
  auto card = b.outlet(&C::landscapeMainView, ui::View::make());
  card->setBackgroundColor(kCardBackground);
  card->layer().cornerRadius = 8;
  root.addSubview(card);
  ui::constrain(*card, A::CenterX, &root, A::CenterX);
  ui::constrain(*card, A::CenterY, &root, A::CenterY);
  // The width adds the carousel column, the 24 gap, the 220 right column and 20 to spare at the
  // right, so a 300-wide carousel gives a 564-wide card.
  ui::constrain(*card, A::Width, width + kColumnGap + kRightColumnWidth + 20);
  ui::constrain(*card, A::Height, kLandscapeCardHeight);
  buildLeftColumn(b, *card, width);
  buildRightColumn(b, *card, width + kColumnGap);
  return card;
}

ui::Ref<ui::View> buildGuestTip(ui::ScreenBuilder& b) {
  // Both cards and the close button share this root, which resizes with its superview.
  auto root = ui::View::make(b.bounds());
  root->setBackgroundColor(kBackground);
  root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  // Both trees are always built; neither is hidden here.
  buildPortrait(b, *root);
  buildLandscape(b, *root);
  auto close = b.outlet(&C::closeBtn, makeCloseButton(b.bounds()));
  b.action(*close, "actionOnCloseBtn:", &C::actionOnCloseBtn);
  // Added last, so the close button lies above both cards.
  root->addSubview(close);
  return root;
}

}  // namespace guest_tip_layout

void registerGuestTipScreen() {
  SdkScreens::shared().registerScreen(
      screen_name::kGuestTip, guest_tip_layout::buildGuestTip, [](const ScreenRequest& request) {
        // Each request gets a new controller, built with the request's type.
        return std::make_shared<GuestTipViewController>(request.type);
      });
}

}  // namespace sdk
