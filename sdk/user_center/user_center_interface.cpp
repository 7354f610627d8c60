// The interface "UserCenterViewController", built in code.
//
// Portrait (`backView`): the title row with a small logo and the close
// button; under it either the no-network view or `mainView`, 16 in from
// either side - the banner container across the whole screen width, the
// banner's line (its top is an outlet, measured from the container's top),
// the bind button 28 under that line's top (so that the page dots, 88 above
// the button's bottom, fall between banner and line), "Switch Account",
// and the logo and branding line at the bottom.
//
// Landscape (`landscapeBackView`): a card in the middle - title, the banner
// container at the card's left edge (its width an outlet), the page dots
// at y 222 and the banner's line under them on the left; bind, switch and
// the branding line on the right - with the close button in the corner.
#include <memory>

#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/layout/twin_trees.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/font.h"
#include "platform/ui/views/image_view.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/user_center/user_center_grid.h"
#include "sdk/user_center/user_center_look.h"
#include "sdk/user_center/user_center_view_controller.h"

namespace sdk {
namespace ui = platform::ui;
using A = ui::LayoutAttribute;

namespace user_center_layout {

using C = UserCenterViewController;

// These are references to the shared colours, so the guest centre draws with exactly the same
// values as the registered one.
const ui::Color& kBackground = user_center::kCenterBackground;
const ui::Color& kCard = user_center::kCenterCard;
const ui::Color& kText = user_center::kCenterText;
const ui::Color& kGrey = user_center::kCenterGrey;
const ui::Color& kLink = user_center::kCenterLink;

constexpr double kSide = 16;
constexpr double kBindHeight = 44;
// The tip line is 20 high, so this 28 from its top leaves 8 between the line's bottom and the
// button.
constexpr double kBindBelowTipTop = 28;
constexpr double kTipLineHeight = 20;
// This is taller than the line the label is centred on, so the label overhangs the line by 4 above
// and 4 below.
constexpr double kTipLabelHeight = 28;
// The card's width is the banner width plus the column gap, this column and one side margin.
constexpr double kRightColumnWidth = 240;
constexpr double kColumnGap = 24;
constexpr double kLandscapeCardHeight = 280;
constexpr double kLandscapeCycleTop = 52;
constexpr double kLandscapeTipTop = 240;

// Adds a 44 × 44 close button wired to actionOnCloseBtn:; callers add the position constraints,
// which differ between the two trees.
ui::Ref<ui::Button> addCloseButton(ui::ScreenBuilder& b, ui::View& root) {
  auto close = ui::Button::make();
  close->setImage(orvelImgWithNamed("icon_close"), ui::ControlState::Normal);
  b.action(*close, "actionOnCloseBtn:", &C::actionOnCloseBtn);
  root.addSubview(close);
  ui::constrain(*close, A::Width, 44);
  ui::constrain(*close, A::Height, 44);
  return close;
}

// Not added to any view: the caller places it, and each tree calls this to get its own button
// wired to the same action.
ui::Ref<ui::Button> makeBindButton(ui::ScreenBuilder& b) {
  auto bind = ui::Button::make();
  bind->titleLabel().setFont(ui::Font::boldSystemFontOfSize(16));
  bind->setTitleColor(kText, ui::ControlState::Normal);
  bind->setBackgroundColor(kLink);
  bind->layer().cornerRadius = 4;
  b.action(*bind, "actionOnBindBtn:", &C::actionOnBindBtn);
  return bind;
}

ui::Ref<ui::Button> makeSwitchButton(ui::ScreenBuilder& b) {
  auto change = ui::Button::make();
  change->titleLabel().setFont(ui::Font::systemFontOfSize(14));
  change->setTitleColor(kLink, ui::ControlState::Normal);
  b.action(*change, "actionOnSwitchAccountBtn:", &C::actionOnSwitchAccountBtn);
  return change;
}

ui::Ref<ui::Label> makeBrandingLine(ui::ScreenBuilder& b, ui::Outlet<ui::Label> C::*member) {
  // The label is stored in the given outlet; user interaction is switched on before the tap action
  // is attached, which sends taps to actionOnMoreBtn:.
  auto line = b.outlet(member, makeLabel(14, kGrey, 3));
  line->setTextAlignment(ui::TextAlignment::Center);
  line->setUserInteractionEnabled(true);
  b.tapAction(*line, "actionOnMoreBtn:", &C::actionOnMoreBtn);
  return line;
}

// The no-network view (never shown: the banners are the bundle's).
ui::Ref<ui::View> buildNoNet(ui::ScreenBuilder& b, const ui::TreeVariant& t) {
  // t.pick gives the landscape outlet in the landscape tree and the portrait one otherwise, so one
  // builder fills both outlets.
  auto view = b.outlet(t.pick(&C::landscapeNoNetView, &C::noNetView), ui::View::make());
  view->setHidden(true);
  user_center::buildNoNetContents<C>(b, *view, t);
  return view;
}

// ---- portrait ---------------------------------------------------------------------

void buildPortraitMain(ui::ScreenBuilder& b, ui::View& main,
                       const user_center::ScreenSides& sides) {
  // The banner container is the short side less 160, so S 375 gives 215.
  const double carousel = sides.shortSide - 160;
  auto banners = b.outlet(&C::guestCycleBgView, ui::View::make());
  main.addSubview(banners);
  ui::constrain(*banners, A::Top, &main, A::Top, 8);
  // The negative inset pushes the container 16 past each side of main, which is itself 16 in from
  // the root, so the banners reach both screen edges.
  pinSides(*banners, main, -kSide);
  // The height constraint is stored as guestCycleViewHeight, so the controller can change the
  // banner height after the build.
  b.outlet(&C::guestCycleViewHeight, ui::constrain(*banners, A::Height, carousel));

  // The tip's line is 20 high; the label is centred on it, taller, so that
  // Chinese, Japanese, Korean and Thai glyphs (up to 27 high) fit in it.
  auto tipLine = ui::View::make();
  main.addSubview(tipLine);
  b.outlet(&C::guestTipLabelTop,
           ui::constrain(*tipLine, A::Top, banners.get(), A::Top, carousel + 26));
  pinSides(*tipLine, main, 0);
  ui::constrain(*tipLine, A::Height, kTipLineHeight);
  auto tip = b.outlet(&C::guestTipLabel, makeLabel(16, kText, 1, true));
  tip->setTextAlignment(ui::TextAlignment::Center);
  main.addSubview(tip);
  // The label is centred on the fixed-height line rather than pinned to it, so its extra height
  // spreads evenly above and below.
  ui::constrain(*tip, A::CenterY, tipLine.get(), A::CenterY);
  pinSides(*tip, main, 0);
  ui::constrain(*tip, A::Height, kTipLabelHeight);

  auto bind = b.outlet(&C::bindBtn, makeBindButton(b));
  main.addSubview(bind);
  ui::constrain(*bind, A::Top, tipLine.get(), A::Top, kBindBelowTipTop);
  // Inset 8 inside main, so the bind button is 24 in from the screen edges.
  pinSides(*bind, main, 8);
  ui::constrain(*bind, A::Height, kBindHeight);

  auto change = b.outlet(&C::switchAccountBtn, makeSwitchButton(b));
  main.addSubview(change);
  // The switch button hangs 12 under the bind button and is centred, so its width comes from its
  // title.
  ui::constrain(*change, A::Top, bind.get(), A::Bottom, 12);
  ui::constrain(*change, A::CenterX, &main, A::CenterX);
  ui::constrain(*change, A::Height, 36);

  auto line = makeBrandingLine(b, &C::moreLabel);
  main.addSubview(line);
  pinSides(*line, main, 0);
  // main.bottom = line.bottom + constant: the gap the code sets for the notch.
  auto bottom = ui::LayoutConstraint::constraintWithItem(
      &main, A::Bottom, ui::LayoutRelation::Equal, line.get(), A::Bottom, 1, 24);
  // Built by hand and added to main; its starting constant of 24 leaves 24 between the branding
  // line's bottom and main's bottom.
  main.addConstraint(bottom);
  b.outlet(&C::moreViewBottom, bottom);

  auto logo = b.outlet(&C::velmoraLogo, ui::ImageView::make(orvelImgWithNamed("velmora_logo")));
  logo->setContentMode(ui::ContentMode::ScaleAspectFit);
  main.addSubview(logo);
  // The logo sits 6 above the branding line, so the logo and the line both hang from main's
  // bottom, not from the buttons above.
  ui::constrain(*logo, A::Bottom, line.get(), A::Top, -6);
  ui::constrain(*logo, A::CenterX, &main, A::CenterX);
  ui::constrain(*logo, A::Width, 96);
  ui::constrain(*logo, A::Height, 20);
}

ui::Ref<ui::View> buildPortrait(ui::ScreenBuilder& b, const ui::TreeVariant& t) {
  // The sides are read afresh on each build; notch phones drop the title to 44 from the top,
  // others to 20.
  const user_center::ScreenSides sides = user_center::currentScreenSides();
  auto root = b.outlet(&C::backView, ui::View::make(b.bounds()));
  root->setBackgroundColor(kBackground);

  auto title = b.outlet(&C::guestTitleLabel, makeLabel(18, kText, 1, true));
  title->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(title);
  ui::constrain(*title, A::Top, root.get(), A::Top, sides.notchPhone ? 44 : 20);
  // 56 in on each side leaves room for the 28-wide mark at 16 on the left and the 44-wide close
  // button at 8 on the right.
  pinSides(*title, *root, 56);
  ui::constrain(*title, A::Height, 44);
  auto close = addCloseButton(b, *root);
  ui::constrain(*close, A::CenterY, title.get(), A::CenterY);
  ui::constrain(*close, A::Trailing, root.get(), A::Trailing, -8);

  auto mark = b.outlet(&C::velmoraLogo2, ui::ImageView::make(orvelImgWithNamed("logo_head")));
  mark->setContentMode(ui::ContentMode::ScaleAspectFit);
  root->addSubview(mark);
  ui::constrain(*mark, A::CenterY, title.get(), A::CenterY);
  ui::constrain(*mark, A::Leading, root.get(), A::Leading, kSide);
  ui::constrain(*mark, A::Width, 28);
  ui::constrain(*mark, A::Height, 28);

  auto noNet = buildNoNet(b, t);
  // The no-network view and main cover the same area under the title; main is added later, so it
  // lies above in the subview order.
  root->addSubview(noNet);
  ui::constrain(*noNet, A::Top, title.get(), A::Bottom);
  ui::constrain(*noNet, A::Bottom, root.get(), A::Bottom);
  pinSides(*noNet, *root, 0);

  auto main = b.outlet(&C::mainView, ui::View::make());
  root->addSubview(main);
  ui::constrain(*main, A::Top, title.get(), A::Bottom);
  ui::constrain(*main, A::Bottom, root.get(), A::Bottom);
  pinSides(*main, *root, kSide);
  buildPortraitMain(b, *main, sides);
  return root;
}

// ---- landscape ----------------------------------------------------------------------

void buildLandscapeCard(ui::ScreenBuilder& b, ui::View& card, double width) {
  auto title = b.outlet(&C::landscapeTitleLabel, makeLabel(18, kText, 1, true));
  card.addSubview(title);
  ui::constrain(*title, A::Top, &card, A::Top, 14);
  ui::constrain(*title, A::Leading, &card, A::Leading, kSide);
  // The title runs from the card's 16 inset to the banner column's right edge.
  ui::constrain(*title, A::Width, width - kSide);

  auto banners = b.outlet(&C::landscapeBgCycleView, ui::View::make());
  card.addSubview(banners);
  // The banners start 52 down the card and sit flush with its left edge; their width is stored as
  // landscapeCycleViewWidth.
  ui::constrain(*banners, A::Top, &card, A::Top, kLandscapeCycleTop);
  ui::constrain(*banners, A::Leading, &card, A::Leading, 0);
  b.outlet(&C::landscapeCycleViewWidth, ui::constrain(*banners, A::Width, width));
  ui::constrain(*banners, A::Height, C::kLandscapeCycleHeight);

  auto tip = b.outlet(&C::landscapeTipLabel, makeLabel(15, kText, 1, true));
  tip->setTextAlignment(ui::TextAlignment::Center);
  card.addSubview(tip);
  // The tip is placed at a fixed 240 from the card's top, with an 8 inset inside the banner column
  // on both sides.
  ui::constrain(*tip, A::Top, &card, A::Top, kLandscapeTipTop);
  ui::constrain(*tip, A::Leading, banners.get(), A::Leading, 8);
  ui::constrain(*tip, A::Trailing, banners.get(), A::Trailing, -8);

  // The right column starts one gap past the banner width, so a width of 300 puts bind, switch and
  // the branding line at x 324.
  const double right = width + kColumnGap;
  auto bind = b.outlet(&C::landscapebindBtn, makeBindButton(b));
  card.addSubview(bind);
  ui::constrain(*bind, A::Top, &card, A::Top, 80);
  ui::constrain(*bind, A::Leading, &card, A::Leading, right);
  ui::constrain(*bind, A::Width, kRightColumnWidth);
  ui::constrain(*bind, A::Height, 40);

  auto change = b.outlet(&C::landscapeSwitchAccountBtn, makeSwitchButton(b));
  card.addSubview(change);
  ui::constrain(*change, A::Top, bind.get(), A::Bottom, 12);
  ui::constrain(*change, A::CenterX, bind.get(), A::CenterX);
  ui::constrain(*change, A::Height, 32);

  auto line = makeBrandingLine(b, &C::landscapeMoreLabel);
  card.addSubview(line);
  ui::constrain(*line, A::Top, change.get(), A::Bottom, 24);
  ui::constrain(*line, A::Leading, &card, A::Leading, right);
  ui::constrain(*line, A::Width, kRightColumnWidth);
}

ui::Ref<ui::View> buildLandscape(ui::ScreenBuilder& b, const ui::TreeVariant& t) {
  const user_center::ScreenSides sides = user_center::currentScreenSides();
  // The banner width comes from the controller's formula on the long side; the card adds the 24
  // gap, the 240 right column and a 16 margin to it.
  const double width = C::landscapeCycleWidth(sides.longSide);
  auto root = b.outlet(&C::landscapeBackView, ui::View::make(b.bounds()));
  root->setBackgroundColor(kBackground);

  auto noNet = buildNoNet(b, t);
  root->addSubview(noNet);
  // The no-network view starts 56 down, below the close button at 12 + 44.
  ui::constrain(*noNet, A::Top, root.get(), A::Top, 56);
  ui::constrain(*noNet, A::Bottom, root.get(), A::Bottom);
  pinSides(*noNet, *root, 0);

  auto card = b.outlet(&C::landscapeMainView, ui::View::make());
  card->setBackgroundColor(kCard);
  card->layer().cornerRadius = 8;
  root->addSubview(card);
  ui::constrain(*card, A::CenterX, root.get(), A::CenterX);
  ui::constrain(*card, A::CenterY, root.get(), A::CenterY);
  ui::constrain(*card, A::Width, width + kColumnGap + kRightColumnWidth + kSide);
  ui::constrain(*card, A::Height, kLandscapeCardHeight);
  buildLandscapeCard(b, *card, width);

  auto close = addCloseButton(b, *root);
  ui::constrain(*close, A::Top, root.get(), A::Top, 12);
  // Notch phones keep the close button 44 in from the right edge; others use 12.
  ui::constrain(*close, A::Trailing, root.get(), A::Trailing, sides.notchPhone ? -44 : -12);
  return root;
}

ui::Ref<ui::View> buildTree(ui::ScreenBuilder& b, const ui::TreeVariant& t) {
  // t.landscape chooses which tree this call builds.
  return t.landscape ? buildLandscape(b, t) : buildPortrait(b, t);
}

ui::Ref<ui::View> buildInterface(ui::ScreenBuilder& b) {
  // buildTree is handed to buildTwinTrees, which supplies the variant for each call.
  return ui::buildTwinTrees(b, buildTree);
}

}  // namespace user_center_layout

void registerGuestUserCenterScreen() {
  SdkScreens::shared().registerScreen(
      screen_name::kGuestCentre, user_center_layout::buildInterface,
      [](const ScreenRequest& request) {
        // Each request creates a new controller from the request's type alone.
        return std::make_shared<UserCenterViewController>(request.type);
      });
}

}  // namespace sdk
