// The interface "AccountUserCenterViewController", built in code.
//
// Portrait (`backView`): the title row with the close button; under it
// either the no-network view or `mainView` - the banner container, the
// account card (head image, three lines, the handle that opens the account
// panel), the friends and points blocks, the tile tip line, the tile area
// and the branding line at the bottom. The bind-success tip lies over
// everything.
//
// Landscape (`landscapeBackView`): the title row, then two columns - banners,
// account card and the friends and points blocks on the left; the tile area
// on the right, with the logo view under it while there are no tiles - and
// the branding line at the bottom left. The left margins, the close button's
// and the right column's trailing space are outlets, set for the notch.
#include "sdk/user_center/account_user_center_interface.h"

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
#include "sdk/user_center/account_user_center_view_controller.h"
#include "sdk/user_center/user_center_grid.h"
#include "sdk/user_center/user_center_look.h"

namespace sdk {
namespace ui = platform::ui;
using A = ui::LayoutAttribute;

namespace account_user_center_layout {

using C = AccountUserCenterViewController;

// Most colours are const references into the user_center look, so this layout draws from the same
// values as the other user-center screens. Only the account panel and bind tip colours are set
// here.
const ui::Color& kBackground = user_center::kCenterBackground;
const ui::Color& kCard = user_center::kCenterCard;
const ui::Color kPanel = ui::Color::rgb255(39, 41, 51);
const ui::Color& kText = user_center::kCenterText;
const ui::Color& kBody = user_center::kCenterBody;
const ui::Color& kGrey = user_center::kCenterGrey;
const ui::Color& kLink = user_center::kCenterLink;
const ui::Color kTip = ui::Color::rgb255(38, 120, 72);

// kSide is the portrait side margin. The controller's portrait widths, shortSide - 32, match 16 on
// each side.
constexpr double kSide = 16;
constexpr double kCardHeight = 112;
constexpr double kLandscapeCardHeight = 100;
// Height of both count blocks in either orientation. kPanelRow is one account-panel row, so the
// three-row panel is 120 tall.
constexpr double kCountHeight = 56;
constexpr double kPanelRow = 40;

// A plain title button with a system font; callers set the title and any extra state colours.
ui::Ref<ui::Button> makeTextButton(double size, ui::Color color) {
  auto button = ui::Button::make();
  button->titleLabel().setFont(ui::Font::systemFontOfSize(size));
  button->setTitleColor(color, ui::ControlState::Normal);
  return button;
}

// Rounded background shared by the banners, account card, count blocks, panel and tip; the colour
// parameter lets the panel and tip reuse it.
ui::Ref<ui::View> makeCard(ui::Color color = kCard) {
  auto card = ui::View::make();
  card->setBackgroundColor(color);
  card->layer().cornerRadius = 8;
  return card;
}

// to.trailing = item.trailing + constant: a trailing space the code sets.
ui::Ref<ui::LayoutConstraint> trailingSpace(ui::View& item, ui::View& to, double constant) {
  auto c = ui::LayoutConstraint::constraintWithItem(&to, A::Trailing, ui::LayoutRelation::Equal,
                                                    &item, A::Trailing, 1, constant);
  // The constraint is added to `to` directly, so the item's autoresizing translation is turned off
  // here. With a constant of 24 the item's trailing edge sits 24 points inside `to`.
  item.setTranslatesAutoresizingMaskIntoConstraints(false);
  to.addConstraint(c);
  return c;
}

// to.bottom = item.bottom + constant: a bottom space the code sets.
ui::Ref<ui::LayoutConstraint> bottomSpace(ui::View& item, ui::View& to, double constant) {
  // Returned so callers can keep it as an outlet. With a constant of 24 the item's bottom sits 24
  // points above the bottom of `to`.
  auto c = ui::LayoutConstraint::constraintWithItem(&to, A::Bottom, ui::LayoutRelation::Equal,
                                                    &item, A::Bottom, 1, constant);
  item.setTranslatesAutoresizingMaskIntoConstraints(false);
  to.addConstraint(c);
  return c;
}

// A 44-point square centred on the title row. Only its vertical place is set here; each tree adds
// the horizontal one (a fixed -8 in portrait, the notch-adjusted outlet in landscape).
ui::Ref<ui::Button> addCloseButton(ui::ScreenBuilder& b, ui::View& root, ui::View& title) {
  auto close = ui::Button::make();
  close->setImage(orvelImgWithNamed("icon_close"), ui::ControlState::Normal);
  b.action(*close, "actionOnCloseBtn:", &C::actionOnCloseBtn);
  root.addSubview(close);
  ui::constrain(*close, A::CenterY, &title, A::CenterY);
  ui::constrain(*close, A::Width, 44);
  ui::constrain(*close, A::Height, 44);
  return close;
}

// The account card: title, head image, three lines and the panel handle.
ui::Ref<ui::View> buildAccountCard(ui::ScreenBuilder& b, const ui::TreeVariant& t) {
  // Both trees call this builder. t.pick stores each view in the landscape or the portrait outlet,
  // so the controller reaches the same part of either tree through a pair of members.
  auto card = makeCard();
  auto title = b.outlet(t.pick(&C::landscapeInfoTitleLabel, &C::infoTitleLabel),
                        makeLabel(14, kText, 1, true));
  card->addSubview(title);
  ui::constrain(*title, A::Top, card.get(), A::Top, 10);
  pinSides(*title, *card, 12);

  auto head = b.outlet(t.pick(&C::landscapeHeadImageBtn, &C::headImageBtn), ui::Button::make());
  head->setImage(orvelImgWithNamed("defaultImageHead.png"), ui::ControlState::Normal);
  // A radius of half the 48-point side, with clipping, makes the head image a circle.
  head->layer().cornerRadius = 24;
  head->setClipsToBounds(true);
  b.action(*head, "actionOnMoreInfoBtn:", &C::actionOnMoreInfoBtn);
  card->addSubview(head);
  ui::constrain(*head, A::Leading, card.get(), A::Leading, 12);
  ui::constrain(*head, A::Top, title.get(), A::Bottom, 10);
  ui::constrain(*head, A::Width, 48);
  ui::constrain(*head, A::Height, 48);

  // The Selected state tints the handle with the link colour; setAccountPanelsOpen drives that
  // state as the panel opens and closes.
  auto handle =
      b.outlet(t.pick(&C::landscapeAccountMoreBtn, &C::accountMoreBtn), makeTextButton(20, kBody));
  handle->setTitle("⋯", ui::ControlState::Normal);
  handle->setTitleColor(kLink, ui::ControlState::Selected);
  // Each tree gets its own handler, so a press can fall back on that tree's outlet when the sender
  // is not a button.
  if (t.landscape) {
    b.action(*handle, "actionOnLandscapeAccountHandleBtn:", &C::actionOnLandscapeAccountHandleBtn);
  } else {
    b.action(*handle, "actionOnAccountHandleBtn:", &C::actionOnAccountHandleBtn);
  }
  card->addSubview(handle);
  ui::constrain(*handle, A::Trailing, card.get(), A::Trailing, -4);
  ui::constrain(*handle, A::CenterY, head.get(), A::CenterY);
  ui::constrain(*handle, A::Width, 40);
  ui::constrain(*handle, A::Height, 40);

  // The view the next line hangs from: it starts at the head image and moves to each line as it is
  // added.
  ui::View* above = head.get();
  auto addLine = [&](ui::Outlet<ui::Label> C::*landscapeMember,
                     ui::Outlet<ui::Label> C::*portraitMember, double size, ui::Color color,
                     bool first) {
    auto line = b.outlet(t.pick(landscapeMember, portraitMember), makeLabel(size, color));
    card->addSubview(line);
    ui::constrain(*line, A::Leading, head.get(), A::Trailing, 10);
    ui::constrain(*line, A::Trailing, handle.get(), A::Leading, -4);
    ui::constrain(*line, A::Top, above, first ? A::Top : A::Bottom, first ? -2 : 2);
    above = line.get();
  };
  addLine(&C::landscapeAccountLabel, &C::accountLabel, 14, kText, true);
  addLine(&C::landscapeEmailLabel, &C::emailLabel, 12, kBody, false);
  addLine(&C::landscapeStatusLabel, &C::statusLabel, 12, kGrey, false);
  return card;
}

// The account panel the handle opens: change password, switch account and
// delete account, one under the other.
ui::Ref<ui::View> buildAccountPanel(ui::ScreenBuilder& b, const ui::TreeVariant& t) {
  // Starts hidden; the handle actions show and hide it in both trees together.
  auto panel =
      b.outlet(t.pick(&C::landscapeAccountMoreView, &C::accountMoreView), makeCard(kPanel));
  panel->setHidden(true);
  // One row per account action: the two outlet members, the selector name and handler for the
  // builder, and the title colour.
  struct Row {
    ui::Outlet<ui::Button> C::*landscape;
    ui::Outlet<ui::Button> C::*portrait;
    const char* selector;
    void (C::*action)(ui::Object*);
    ui::Color color;
  };
  const Row rows[] = {
      {&C::landscapeChangePasswordBtn, &C::changePasswordBtn,
       "actionOnChangePasswordBtn:", &C::actionOnChangePasswordBtn, kText},
      {&C::landscapeAccountSwitchBtn, &C::accountSwitchBtn,
       "actionOnSwitchAccountBtn:", &C::actionOnSwitchAccountBtn, kText},
      {&C::landscapeDeleteAccountBtn, &C::deleteAccountBtn,
       "actionOnDeleteAccountBtn:", &C::actionOnDeleteAccountBtn, ui::Color::rgb255(205, 33, 63)},
  };
  // Running top offset: rows sit at 0, 40 and 80, and the final value, 120, becomes the panel's
  // height.
  double y = 0;
  for (const Row& row : rows) {
    auto button = b.outlet(t.pick(row.landscape, row.portrait), makeTextButton(14, row.color));
    b.action(*button, row.selector, row.action);
    panel->addSubview(button);
    ui::constrain(*button, A::Top, panel.get(), A::Top, y);
    pinSides(*button, *panel, 8);
    ui::constrain(*button, A::Height, kPanelRow);
    y += kPanelRow;
  }
  ui::constrain(*panel, A::Height, y);
  return panel;
}

// A count block: title over count, the whole block a tap target.
ui::Ref<ui::View> buildCount(ui::ScreenBuilder& b, const ui::TreeVariant& t, bool coins) {
  // The block is the tap target and the card inside it is the visible part. Each card is inset 4
  // on the side facing the other block, leaving an 8-point gap between friends and points.
  auto block = ui::View::make();
  auto card = makeCard();
  // With interaction off on the card, touches on it go to the block, which carries the tap action.
  card->setUserInteractionEnabled(false);
  block->addSubview(card);
  ui::constrain(*card, A::Top, block.get(), A::Top, 0);
  ui::constrain(*card, A::Bottom, block.get(), A::Bottom, 0);
  ui::constrain(*card, A::Leading, block.get(), A::Leading, coins ? 4 : 0);
  ui::constrain(*card, A::Trailing, block.get(), A::Trailing, coins ? 0 : -4);

  // One layout serves both blocks; `coins` only chooses which outlets and handler it is wired to.
  auto title = coins ? b.outlet(t.pick(&C::landscapeCoinTitleLabel, &C::coinTitleLabel),
                                makeLabel(12, kBody))
                     : b.outlet(t.pick(&C::landscapeFriendsTitleLabel, &C::friendsTitleLabel),
                                makeLabel(12, kBody));
  card->addSubview(title);
  ui::constrain(*title, A::Top, card.get(), A::Top, 8);
  pinSides(*title, *card, 12);
  auto count = coins ? b.outlet(t.pick(&C::landscapeCoinCountLabel, &C::coinCountLabel),
                                makeLabel(16, kText, 1, true))
                     : b.outlet(t.pick(&C::landscapeFriendsCountLabel, &C::friendsCountLabel),
                                makeLabel(16, kText, 1, true));
  card->addSubview(count);
  ui::constrain(*count, A::Top, title.get(), A::Bottom, 4);
  pinSides(*count, *card, 12);

  if (coins) {
    b.tapAction(*block, "actionOnCoinsBtn:", &C::actionOnCoinsBtn);
  } else {
    b.tapAction(*block, "actionOnFriendsBtn:", &C::actionOnFriendsBtn);
  }
  return block;
}

// The friends block and, beside it, the points block; returns the friends
// block (the row's height and top are its).
ui::Ref<ui::View> addCounts(ui::ScreenBuilder& b, ui::View& parent, ui::View& leadingEdge,
                            ui::View& trailingEdge, double width, const ui::TreeVariant& t) {
  // Returns the friends block so the caller can set the row's top.
  auto friends = buildCount(b, t, false);
  parent.addSubview(friends);
  ui::constrain(*friends, A::Leading, &leadingEdge, A::Leading);
  ui::constrain(*friends, A::Height, kCountHeight);
  // The width constraint is kept as an outlet. configUserBlock sets it to the whole row when there
  // are no points and to half the row otherwise.
  b.outlet(t.pick(&C::landscapeFriendsViewWidth, &C::friendsViewWidth),
           ui::constrain(*friends, A::Width, width));

  auto coins = b.outlet(t.pick(&C::landscapeCoinView, &C::coinView), buildCount(b, t, true));
  parent.addSubview(coins);
  // The points block stretches from the friends block to the trailing edge. It takes whatever
  // width friends leaves, which is none when friends spans the row.
  ui::constrain(*coins, A::Leading, friends.get(), A::Trailing);
  ui::constrain(*coins, A::Trailing, &trailingEdge, A::Trailing);
  ui::constrain(*coins, A::Top, friends.get(), A::Top);
  ui::constrain(*coins, A::Height, kCountHeight);
  return friends;
}

// The no-data picture and text of a tile area.
void addNoData(ui::ScreenBuilder& b, ui::View& area, const ui::TreeVariant& t, double top) {
  // configTiles shows the picture and text when the reply has no tiles and hides them when it has
  // some. `top` is the picture's offset from the area's top.
  auto image =
      b.outlet(t.pick(&C::landscapeBottomViewNoDataImageView, &C::bottomViewNoDataImageView),
               ui::ImageView::make(orvelImgWithNamed("IconAccountUserCenter10.png")));
  image->setContentMode(ui::ContentMode::ScaleAspectFit);
  area.addSubview(image);
  ui::constrain(*image, A::Top, &area, A::Top, top);
  ui::constrain(*image, A::CenterX, &area, A::CenterX);
  ui::constrain(*image, A::Width, 56);
  ui::constrain(*image, A::Height, 56);

  auto text = b.outlet(t.pick(&C::landscapeBottomViewNoDataTipLabel, &C::bottomViewNoDataTipLabel),
                       makeLabel(13, kGrey, 2));
  text->setTextAlignment(ui::TextAlignment::Center);
  area.addSubview(text);
  ui::constrain(*text, A::Top, image.get(), A::Bottom, 8);
  pinSides(*text, area, 8);
}

// configMainView sets this line's text, and leaves it empty when branding is hidden.
ui::Ref<ui::Label> makeBrandingLine(ui::ScreenBuilder& b, const ui::TreeVariant& t) {
  auto line = b.outlet(t.pick(&C::landscapeMoreLabel, &C::moreLabel), makeLabel(14, kGrey, 2));
  line->setTextAlignment(ui::TextAlignment::Center);
  // Turned on so the tap action reaches the label.
  line->setUserInteractionEnabled(true);
  b.tapAction(*line, "actionOnMoreBtn:", &C::actionOnMoreBtn);
  return line;
}

// ---- portrait ---------------------------------------------------------------------

void buildPortraitMain(ui::ScreenBuilder& b, ui::View& main, const ui::TreeVariant& t,
                       const user_center::ScreenSides& sides) {
  // Starts hidden. configBanners either shows it with the banner height or keeps it hidden with
  // its height at 0.
  auto banners = b.outlet(&C::cycleBgView, makeCard());
  banners->setHidden(true);
  main.addSubview(banners);
  ui::constrain(*banners, A::Top, &main, A::Top, 8);
  pinSides(*banners, main, kSide);
  // Height outlet, so configBanners can collapse the banner row when no banner has an image.
  b.outlet(&C::cycleViewHeight,
           ui::constrain(*banners, A::Height, user_center::portraitBannerHeight(sides.shortSide)));

  auto card = buildAccountCard(b, t);
  main.addSubview(card);
  ui::constrain(*card, A::Top, banners.get(), A::Bottom, 8);
  pinSides(*card, main, kSide);
  ui::constrain(*card, A::Height, kCardHeight);

  // The friends block gets half the card's width. With shortSide 375: (375 - 2 * 16) / 2 = 171.5.
  auto friends = addCounts(b, main, *card, *card, (sides.shortSide - 2 * kSide) / 2, t);
  ui::constrain(*friends, A::Top, card.get(), A::Bottom, 8);

  // Tile tip line, 18 high. configTiles fills it when there are tiles and empties it when there
  // are none.
  auto tip = b.outlet(&C::bottomTipLabel, makeLabel(13, kBody));
  main.addSubview(tip);
  ui::constrain(*tip, A::Top, friends.get(), A::Bottom, 10);
  pinSides(*tip, main, kSide);
  ui::constrain(*tip, A::Height, 18);

  auto area = b.outlet(&C::bottomView, ui::View::make());
  main.addSubview(area);
  ui::constrain(*area, A::Top, tip.get(), A::Bottom, 0);
  pinSides(*area, main, kSide);
  // Height outlet. configTiles sets it to 280 when there are no tiles and to tileAreaHeight
  // otherwise, then sizes the portrait grid from it.
  b.outlet(&C::bottomViewHeight,
           ui::constrain(*area, A::Height, user_center::tileAreaHeight(sides.longSide)));
  addNoData(b, *area, t, 40);

  auto line = makeBrandingLine(b, t);
  main.addSubview(line);
  pinSides(*line, main, kSide);
  // Bottom-space outlet: 24 here, raised to 54 on notch phones by configMainView.
  b.outlet(&C::moreViewBottom, bottomSpace(*line, main, 24));

  // The logo sits 6 above the branding line; configMainView hides it when branding is hidden.
  auto logo = b.outlet(&C::velmoraLogo, ui::ImageView::make(orvelImgWithNamed("velmora_logo")));
  logo->setContentMode(ui::ContentMode::ScaleAspectFit);
  main.addSubview(logo);
  ui::constrain(*logo, A::Bottom, line.get(), A::Top, -6);
  ui::constrain(*logo, A::CenterX, &main, A::CenterX);
  ui::constrain(*logo, A::Width, 96);
  ui::constrain(*logo, A::Height, 20);

  // Over the counts, under the handle.
  auto panel = buildAccountPanel(b, t);
  // Added after the counts, tip and tile area so it draws over them. It is pinned 8 inside the
  // card's bottom and trailing edges.
  main.addSubview(panel);
  ui::constrain(*panel, A::Top, card.get(), A::Bottom, -8);
  ui::constrain(*panel, A::Trailing, card.get(), A::Trailing, -8);
  ui::constrain(*panel, A::Width, 200);
}

// Builds the portrait tree. Screen sides are read once here; the controller later resets the
// constraints it keeps as outlets.
ui::Ref<ui::View> buildPortrait(ui::ScreenBuilder& b, const ui::TreeVariant& t) {
  const user_center::ScreenSides sides = user_center::currentScreenSides();
  auto root = b.outlet(&C::backView, ui::View::make(b.bounds()));
  root->setBackgroundColor(kBackground);

  auto title = b.outlet(&C::titleLabel, makeLabel(18, kText, 1, true));
  title->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(title);
  // The title row starts 44 down on notch phones and 20 otherwise.
  ui::constrain(*title, A::Top, root.get(), A::Top, sides.notchPhone ? 44 : 20);
  // 56 on each side leaves room for the 44-point close button, placed 8 from the trailing edge.
  pinSides(*title, *root, 56);
  ui::constrain(*title, A::Height, 44);
  auto close = addCloseButton(b, *root, *title);
  ui::constrain(*close, A::Trailing, root.get(), A::Trailing, -8);

  // The no-network view and mainView fill the same space under the title; configUI keeps one of
  // them visible according to showNoNetView_.
  auto noNet = b.outlet(&C::noNetView, ui::View::make());
  noNet->setHidden(true);
  root->addSubview(noNet);
  ui::constrain(*noNet, A::Top, title.get(), A::Bottom);
  ui::constrain(*noNet, A::Bottom, root.get(), A::Bottom);
  pinSides(*noNet, *root, 0);
  user_center::buildNoNetContents<C>(b, *noNet, t);

  auto main = b.outlet(&C::mainView, ui::View::make());
  root->addSubview(main);
  ui::constrain(*main, A::Top, title.get(), A::Bottom);
  ui::constrain(*main, A::Bottom, root.get(), A::Bottom);
  pinSides(*main, *root, 0);
  buildPortraitMain(b, *main, t, sides);

  // Added last so the bind tip lies over everything. It stays hidden until configMainView shows it
  // for type 1.
  auto tipView = b.outlet(&C::topTipView, makeCard(kTip));
  tipView->setHidden(true);
  root->addSubview(tipView);
  // Top outlet; configMainView moves it to 88 on notch phones.
  b.outlet(&C::topTipViewTop, ui::constrain(*tipView, A::Top, root.get(), A::Top, 40));
  pinSides(*tipView, *root, kSide);
  auto tipText = b.outlet(&C::topTipLabel, makeLabel(13, kText, 2));
  tipText->setTextAlignment(ui::TextAlignment::Center);
  tipView->addSubview(tipText);
  ui::constrain(*tipText, A::Top, tipView.get(), A::Top, 8);
  pinSides(*tipText, *tipView, 12);
  // The tip view's bottom follows the label, so its height grows with one or two lines of text.
  ui::constrain(*tipView, A::Bottom, tipText.get(), A::Bottom, 8);
  return root;
}

// ---- landscape ----------------------------------------------------------------------

void buildLandscapeMain(ui::ScreenBuilder& b, ui::View& root, ui::View& main,
                        const ui::TreeVariant& t, const user_center::ScreenSides& sides) {
  // Same notch rule as configMainView, so the first layout matches what the controller sets later.
  const double leading = sides.notchPhone ? 48 : 24;
  // Left column: from the left margin to 4 before the middle.
  auto banners = b.outlet(&C::landscapeCycleBgView, makeCard());
  banners->setHidden(true);
  main.addSubview(banners);
  ui::constrain(*banners, A::Top, &main, A::Top, 0);
  // Left margin outlet, changed later by configMainView and configCycleViewWithIsLandscapeRight.
  b.outlet(&C::landscapeLeftLeading,
           ui::constrain(*banners, A::Leading, &main, A::Leading, leading));
  // The left column ends 4 before the middle of the screen.
  ui::constrain(*banners, A::Trailing, &main, A::CenterX, -4);
  // configBanners collapses this to 0 when no banner has an image.
  b.outlet(&C::landscapeCycleViewHeight,
           ui::constrain(*banners, A::Height,
                         user_center::landscapeBannerHeight(sides.longSide, leading)));

  auto card = buildAccountCard(b, t);
  main.addSubview(card);
  ui::constrain(*card, A::Top, banners.get(), A::Bottom, 8);
  ui::constrain(*card, A::Leading, banners.get(), A::Leading);
  ui::constrain(*card, A::Trailing, banners.get(), A::Trailing);
  ui::constrain(*card, A::Height, kLandscapeCardHeight);

  // The friends block gets half the left column. configUserBlock reuses landscapeColumnWidth with
  // the current left margin.
  auto friends = addCounts(b, main, *card, *card,
                           user_center::landscapeColumnWidth(sides.longSide, leading) / 2, t);
  ui::constrain(*friends, A::Top, card.get(), A::Bottom, 8);

  auto line = makeBrandingLine(b, t);
  main.addSubview(line);
  ui::constrain(*line, A::Leading, banners.get(), A::Leading);
  ui::constrain(*line, A::Trailing, banners.get(), A::Trailing);
  // Pinned 12 above the root's bottom, not main's.
  ui::constrain(*line, A::Bottom, &root, A::Bottom, -12);

  // Right column: from 8 after the middle to the right margin.
  auto right = ui::View::make();
  main.addSubview(right);
  ui::constrain(*right, A::Top, &main, A::Top, 0);
  ui::constrain(*right, A::Bottom, &main, A::Bottom, 0);
  // The right column starts 8 after the middle. Its trailing space is an outlet that
  // configCycleViewWithIsLandscapeRight sets for the notch.
  ui::constrain(*right, A::Leading, &main, A::CenterX, 8);
  b.outlet(&C::landscapeRightViewTrailing, trailingSpace(*right, main, 0));

  // The logo view at the foot of the column; configTiles shows it only when there are no tiles.
  auto more = b.outlet(&C::landscapeMoreView, ui::View::make());
  right->addSubview(more);
  pinSides(*more, *right, 0);
  ui::constrain(*more, A::Height, 32);
  // Measured from the root's bottom; configMainView resets it to the same 48 or 38.
  b.outlet(&C::landscapeMoreViewBottom, bottomSpace(*more, root, sides.notchPhone ? 48 : 38));
  auto logo = ui::ImageView::make(orvelImgWithNamed("velmora_logo"));
  logo->setContentMode(ui::ContentMode::ScaleAspectFit);
  more->addSubview(logo);
  ui::constrain(*logo, A::CenterX, more.get(), A::CenterX);
  ui::constrain(*logo, A::CenterY, more.get(), A::CenterY);
  ui::constrain(*logo, A::Width, 96);
  ui::constrain(*logo, A::Height, 20);

  auto area = b.outlet(&C::landscapeBottomView, ui::View::make());
  right->addSubview(area);
  ui::constrain(*area, A::Top, right.get(), A::Top, 0);
  ui::constrain(*area, A::Leading, right.get(), A::Leading, 0);
  // The tile area keeps 24 free on its right and ends 4 above the logo view.
  ui::constrain(*area, A::Trailing, right.get(), A::Trailing, -24);
  ui::constrain(*area, A::Bottom, more.get(), A::Top, -4);
  // In landscape the tile tip lies inside the tile area; in portrait it sits above it.
  auto tip = b.outlet(&C::landscapeBottomTipLabel, makeLabel(13, kBody));
  area->addSubview(tip);
  ui::constrain(*tip, A::Top, area.get(), A::Top, 8);
  pinSides(*tip, *area, 0);
  // The landscape no-data picture starts 48 down, below the tip line.
  addNoData(b, *area, t, 48);

  auto panel = buildAccountPanel(b, t);
  main.addSubview(panel);
  ui::constrain(*panel, A::Top, card.get(), A::Bottom, -8);
  ui::constrain(*panel, A::Trailing, card.get(), A::Trailing, -8);
  ui::constrain(*panel, A::Width, 200);
}

ui::Ref<ui::View> buildLandscape(ui::ScreenBuilder& b, const ui::TreeVariant& t) {
  const user_center::ScreenSides sides = user_center::currentScreenSides();
  // Same margin rule as buildLandscapeMain, kept here as the title's leading outlet.
  const double leading = sides.notchPhone ? 48 : 24;
  auto root = b.outlet(&C::landscapeBackView, ui::View::make(b.bounds()));
  root->setBackgroundColor(kBackground);

  auto title = b.outlet(&C::landscapeTitleLabel, makeLabel(18, kText, 1, true));
  root->addSubview(title);
  ui::constrain(*title, A::Top, root.get(), A::Top, 12);
  b.outlet(&C::landscapeTitleLabelLeading,
           ui::constrain(*title, A::Leading, root.get(), A::Leading, leading));
  ui::constrain(*title, A::Height, 32);
  auto close = addCloseButton(b, *root, *title);
  // The close button's trailing space starts at 0; configCycleViewWithIsLandscapeRight sets it
  // from the landscape margins.
  b.outlet(&C::landscapeCloseBtnTrailing, trailingSpace(*close, *root, 0));
  // The title fills the row up to 8 before the close button.
  ui::constrain(*title, A::Trailing, close.get(), A::Leading, -8);

  auto noNet = b.outlet(&C::landscapeNoNetView, ui::View::make());
  noNet->setHidden(true);
  root->addSubview(noNet);
  // Both the no-network view and main start 8 below the title.
  ui::constrain(*noNet, A::Top, title.get(), A::Bottom, 8);
  ui::constrain(*noNet, A::Bottom, root.get(), A::Bottom);
  pinSides(*noNet, *root, 0);
  user_center::buildNoNetContents<C>(b, *noNet, t);

  auto main = b.outlet(&C::landscapeMainView, ui::View::make());
  root->addSubview(main);
  ui::constrain(*main, A::Top, title.get(), A::Bottom, 8);
  ui::constrain(*main, A::Bottom, root.get(), A::Bottom);
  pinSides(*main, *root, 0);
  buildLandscapeMain(b, *root, *main, t, sides);
  return root;
}

// Picks the builder for the variant it is given.
ui::Ref<ui::View> buildTree(ui::ScreenBuilder& b, const ui::TreeVariant& t) {
  return t.landscape ? buildLandscape(b, t) : buildPortrait(b, t);
}

// Hands buildTree to buildTwinTrees; the screen's root view comes from there.
ui::Ref<ui::View> buildInterface(ui::ScreenBuilder& b) {
  return ui::buildTwinTrees(b, buildTree);
}

}  // namespace account_user_center_layout

// Registers this layout and a maker under the centre's screen name. The maker passes the request's
// type to the controller, where type 1 shows the bind tip.
void registerAccountUserCenterScreen() {
  SdkScreens::shared().registerScreen(
      screen_name::kRegisteredCentre, account_user_center_layout::buildInterface,
      [](const ScreenRequest& request) {
        return std::make_shared<AccountUserCenterViewController>(request.type);
      });
}

}  // namespace sdk
