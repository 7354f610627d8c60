// The interface "LoginViewController", built in code: the landscape and
// portrait forms from one builder, the auto-login view as a full-screen
// sibling of both, and the close button over everything.
#include "sdk/account_screens/login_interface.h"

#include <memory>

#include "platform/ui/graphics/image.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/layout/twin_trees.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/font.h"
#include "platform/ui/views/image_view.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/close_button.h"
#include "sdk/account_screens/form_pieces.h"
#include "sdk/account_screens/login_view_controller.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"

namespace sdk {
namespace ui = platform::ui;
using A = ui::LayoutAttribute;
using account::kBodyColor;
using account::kFormBackground;
using account::kFormBoxBackground;
using account::kLinkColor;
using account::makeTextButton;

namespace login_layout {

using C = LoginViewController;

// Shared height for every field box, the submit buttons and the auto-login switch button.
constexpr double kFieldHeight = 40;
constexpr double kButtonHeight = 40;

// Makes a label act as a centred tap target. Interaction must be enabled, or the tap registered
// through b.tapAction never reaches the controller. The same label is returned so the call can sit
// directly inside b.outlet.
ui::Ref<ui::Label> addTapLabel(ui::ScreenBuilder& b, ui::Ref<ui::Label> label, std::string selector,
                               void (C::*action)(ui::Object*)) {
  label->setUserInteractionEnabled(true);
  label->setTextAlignment(ui::TextAlignment::Center);
  b.tapAction(*label, std::move(selector), action);
  return label;
}

// The part both forms share, from the error line down to the submit
// button; returns the submit button.
ui::Ref<ui::Button> addFormBody(ui::ScreenBuilder& b, ui::View& parent, ui::View& above,
                                const ui::TreeVariant& t, double inset) {
  // The error line goes under `above`. The three members picked through `t` are this tree's label,
  // icon-top and icon-height outlets, so each tree wires its own set. The returned icon is the
  // anchor for the account box.
  auto icon = account::addErrorLine<C>(b, parent, above,
                                       {t.pick(&C::errorLabel, &C::portraitErrorLabel),
                                        t.pick(&C::errorImageTop, &C::portraitErrorImageTop),
                                        t.pick(&C::errorImageHeight, &C::portraitErrorImageHeight)},
                                       inset);
  auto accountBox = account::addFieldBox(
      b, parent, t.pick(&C::accountView, &C::portraitAccountView), kFieldHeight, inset);
  ui::constrain(*accountBox, A::Top, icon.get(), A::Bottom, t.landscape ? 14 : 22);
  account::addFormField(b, *accountBox, t.pick(&C::accountTextField, &C::portraitAccountTextField),
                        false);

  auto password = account::addFieldBox(
      b, parent, t.pick(&C::passwordView, &C::portraitPasswordView), kFieldHeight, inset);
  ui::constrain(*password, A::Top, accountBox.get(), A::Bottom, 12);
  account::addFormField(b, *password, t.pick(&C::passwordTextField, &C::portraitPasswordTextField),
                        true);
  // The eye button sits inside the password box. Both member pointers are passed with the tree
  // variant instead of being picked here.
  account::addEyeButton(b, *password, t, &C::showPasswrodBtn, &C::portraitShowPasswrodBtn);

  auto forget = b.outlet(t.pick(&C::forgetPasswrodBtn, &C::portraitForgetPasswrodBtn),
                         makeTextButton(13, kBodyColor));
  b.action(*forget, "actionOnForgetPasswordBtn:", &C::actionOnForgetPasswordBtn);
  parent.addSubview(forget);
  ui::constrain(*forget, A::Top, password.get(), A::Bottom, 4);
  ui::constrain(*forget, A::Height, 30);
  // In landscape, forget-password goes on the left and a register button shares its row on the
  // right. In portrait it moves to the right edge, and the register link is a separate label that
  // buildPortrait adds below the form.
  if (t.landscape) {
    ui::constrain(*forget, A::Leading, password.get(), A::Leading);
    // registerBtn has only a landscape outlet, so it is not chosen through `t`.
    auto reg = b.outlet(&C::registerBtn, makeTextButton(13, kLinkColor));
    b.action(*reg, "actionOnRegisterBtn:", &C::actionOnRegisterBtn);
    parent.addSubview(reg);
    ui::constrain(*reg, A::Trailing, password.get(), A::Trailing);
    ui::constrain(*reg, A::CenterY, forget.get(), A::CenterY);
    ui::constrain(*reg, A::Height, 30);
  } else {
    ui::constrain(*forget, A::Trailing, password.get(), A::Trailing);
  }

  auto submit = b.outlet(t.pick(&C::sureBtn, &C::portraitSureBtn), ui::Button::make());
  account::styleSubmitButton(*submit, false);
  b.action(*submit, "actionOnLoginBtn:", &C::actionOnLoginBtn);
  parent.addSubview(submit);
  // Keeps the submit button `inset` from both sides of the parent, matching the field boxes above
  // it.
  pinSides(*submit, parent, inset);
  ui::constrain(*submit, A::Top, forget.get(), A::Bottom, t.landscape ? 4 : 12);
  ui::constrain(*submit, A::Height, kButtonHeight);

  // The guest entry is a tappable label rather than a button. It calls actionOnGuestLoginBtn in
  // both trees.
  auto guest = b.outlet(t.pick(&C::guestLabel, &C::portraitGuestLabel),
                        addTapLabel(b, makeLabel(14, kLinkColor),
                                    "actionOnGuestLoginBtn:", &C::actionOnGuestLoginBtn));
  parent.addSubview(guest);
  ui::constrain(*guest, A::Top, submit.get(), A::Bottom, t.landscape ? 12 : 20);
  pinSides(*guest, parent, inset);
  return submit;
}

// The brand row: the logo in the middle of the box's top with a thin line
// on either side.
ui::Ref<ui::View> buildLandscapeLogos(ui::ScreenBuilder& b, ui::View& box) {
  // This logo and the two side lines are the outlets that configUI hides when branding is hidden.
  // They exist only in the landscape tree.
  auto logo = b.outlet(&C::velmoraLogo, ui::ImageView::make());
  logo->setImage(orvelImgWithNamed("logo_head"));
  logo->setContentMode(ui::ContentMode::ScaleAspectFit);
  box.addSubview(logo);
  ui::constrain(*logo, A::Top, &box, A::Top, 16);
  ui::constrain(*logo, A::CenterX, &box, A::CenterX);
  ui::constrain(*logo, A::Width, 32);
  ui::constrain(*logo, A::Height, 32);

  auto left = b.outlet(&C::velmoraLogo2, ui::ImageView::make());
  auto right = b.outlet(&C::velmoraLogo3, ui::ImageView::make());
  for (auto* line : {left.get(), right.get()}) {
    // Each side line is a 1×1 grey image stretched by constraints: height 1, and width from the
    // leading and trailing pins below.
    line->setImage(ui::Image::solidColor({1, 1}, account::kGreyColor));
    box.addSubview(ui::refOf(line));
    ui::constrain(*line, A::CenterY, logo.get(), A::CenterY);
    ui::constrain(*line, A::Height, 1);
  }
  // Each line runs from 30 inside the box edge to 14 short of the logo. If the box is 440 wide,
  // each line is (440 − 30 − 30 − 32 − 14 − 14) / 2 = 160.
  ui::constrain(*left, A::Leading, &box, A::Leading, 30);
  ui::constrain(*left, A::Trailing, logo.get(), A::Leading, -14);
  ui::constrain(*right, A::Leading, logo.get(), A::Trailing, 14);
  ui::constrain(*right, A::Trailing, &box, A::Trailing, -30);
  return logo;
}

ui::Ref<ui::View> buildLandscape(ui::ScreenBuilder& b, ui::View& root) {
  // The box height comes from the builder bounds through landscapeBoxHeight. On each non-forced
  // landscape layout, configUI recomputes backViewHeight from the main screen's height with the
  // same function.
  auto box =
      account::addLandscapeBox<C>(b, root, 440, account::landscapeBoxHeight(b.bounds().height()));

  auto logo = buildLandscapeLogos(b, *box);
  auto tip = b.outlet(&C::tipLabel, makeLabel(14, kBodyColor, 2));
  tip->setTextAlignment(ui::TextAlignment::Center);
  box->addSubview(tip);
  ui::constrain(*tip, A::Top, logo.get(), A::Bottom, 10);
  pinSides(*tip, *box, 30);
  // TreeVariant{true} selects the landscape members. 30 is the side inset shared by the tip label
  // and the whole form body.
  addFormBody(b, *box, *tip, ui::TreeVariant{true}, 30);
  return box;
}

void buildPortrait(ui::ScreenBuilder& b, ui::View& root) {
  // Every portrait element keeps this gap from both sides of the root.
  const double inset = 24;
  auto welcome =
      b.outlet(&C::portraitWelcomeLabel, makeLabel(24, account::kFieldTextColor, 1, true));
  root.addSubview(welcome);
  // The portrait content starts 96 below the root's top. Everything below chains from here, and
  // the root's bottom is tied to the last line.
  ui::constrain(*welcome, A::Top, &root, A::Top, 96);
  pinSides(*welcome, root, inset);

  auto name = b.outlet(&C::portraitNameLabel, makeLabel(16, kBodyColor));
  root.addSubview(name);
  ui::constrain(*name, A::Top, welcome.get(), A::Bottom, 4);
  pinSides(*name, root, inset);

  auto tip = b.outlet(&C::portraitTipLabel, makeLabel(14, kBodyColor, 0));
  root.addSubview(tip);
  ui::constrain(*tip, A::Top, name.get(), A::Bottom, 8);
  pinSides(*tip, root, inset);
  addFormBody(b, root, *tip, ui::TreeVariant{false}, inset);

  auto reg = b.outlet(&C::portraitRegisterLabel,
                      addTapLabel(b, makeLabel(14, account::kGreyColor, 2),
                                  "actionOnRegisterBtn:", &C::actionOnRegisterBtn));
  root.addSubview(reg);
  pinSides(*reg, root, inset);
  // root.bottom = register line's bottom + 40: the constant is the gap the
  // line keeps from the bottom edge.
  auto bottom = ui::LayoutConstraint::constraintWithItem(
      &root, A::Bottom, ui::LayoutRelation::Equal, reg.get(), A::Bottom, 1, 40);
  // The constraint is also kept as portraitViewBottom, so configLoginView can swap the 40 for 74
  // on notch phones.
  root.addConstraint(bottom);
  b.outlet(&C::portraitViewBottom, bottom);
}

ui::Ref<ui::View> buildForm(ui::ScreenBuilder& b, const ui::TreeVariant& t) {
  // Each tree's root fills the builder bounds and is stored as mainView or portraitMainView. The
  // controller switches trees by hiding and showing these roots; autoLogin hides both.
  auto root = b.outlet(t.pick(&C::mainView, &C::portraitMainView), ui::View::make(b.bounds()));
  root->setBackgroundColor(kFormBackground);
  if (t.landscape) {
    buildLandscape(b, *root);
  } else {
    buildPortrait(b, *root);
  }
  return root;
}

// The auto-login view: a card in the middle of a full-screen dim view.
ui::Ref<ui::View> buildAutoLogin(ui::ScreenBuilder& b) {
  // Stored as automainView. viewDidLoad hides it and autoLogin shows it. The autoresizing mask
  // makes it follow the container's size without constraints.
  auto cover = b.outlet(&C::automainView, ui::View::make(b.bounds()));
  cover->setBackgroundColor(kFormBackground);
  cover->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

  auto card = ui::View::make();
  card->setBackgroundColor(kFormBoxBackground);
  card->layer().cornerRadius = 8;
  cover->addSubview(card);
  ui::constrain(*card, A::CenterX, cover.get(), A::CenterX);
  ui::constrain(*card, A::CenterY, cover.get(), A::CenterY);
  ui::constrain(*card, A::Width, 320);
  // The card is a fixed 320×230, centred. Top down it holds the title at 22, the tip 14 below
  // that, the spinner 16 below the tip, and the switch button 22 above the bottom.
  ui::constrain(*card, A::Height, 230);

  auto title = b.outlet(&C::autoTitleLabel, makeLabel(18, account::kFieldTextColor, 1, true));
  title->setTextAlignment(ui::TextAlignment::Center);
  card->addSubview(title);
  ui::constrain(*title, A::Top, card.get(), A::Top, 22);
  pinSides(*title, *card, 20);

  auto tip = b.outlet(&C::autoTipLabel, makeLabel(14, kBodyColor, 2));
  tip->setTextAlignment(ui::TextAlignment::Center);
  card->addSubview(tip);
  ui::constrain(*tip, A::Top, title.get(), A::Bottom, 14);
  pinSides(*tip, *card, 20);

  // autoLogin adds the endless rotation to this view's layer.
  auto spinner = b.outlet(&C::progressImageView, ui::ImageView::make());
  spinner->setImage(orvelImgWithNamed("indicatorwait"));
  spinner->setContentMode(ui::ContentMode::ScaleAspectFit);
  card->addSubview(spinner);
  ui::constrain(*spinner, A::Top, tip.get(), A::Bottom, 16);
  // The spinner sits 40 left of the card's centre, with the loading label starting 10 to its
  // right.
  ui::constrain(*spinner, A::CenterX, card.get(), A::CenterX, -40);
  ui::constrain(*spinner, A::Width, 24);
  ui::constrain(*spinner, A::Height, 24);

  auto loading = b.outlet(&C::loadingLabel, makeLabel(14, kBodyColor));
  card->addSubview(loading);
  ui::constrain(*loading, A::CenterY, spinner.get(), A::CenterY);
  ui::constrain(*loading, A::Leading, spinner.get(), A::Trailing, 10);
  ui::constrain(*loading, A::Trailing, card.get(), A::Trailing, -20);

  // The countdown rewrites this title every second as the translated "Switch Account" followed by
  // the seconds left.
  auto change = b.outlet(&C::switchBtn, ui::Button::make());
  change->titleLabel().setFont(ui::Font::boldSystemFontOfSize(15));
  change->setTitleColor(account::kFieldTextColor, ui::ControlState::Normal);
  change->setBackgroundColor(account::kSubmitEnabledColor);
  change->layer().cornerRadius = 4;
  b.action(*change, "actionOnSwitchBtn:", &C::actionOnSwitchBtn);
  card->addSubview(change);
  ui::constrain(*change, A::Bottom, card.get(), A::Bottom, -22);
  pinSides(*change, *card, 30);
  ui::constrain(*change, A::Height, kButtonHeight);
  return cover;
}

ui::Ref<ui::View> buildLoginInterface(ui::ScreenBuilder& b) {
  // buildForm takes the tree variant, so one builder produces both the landscape and portrait
  // trees.
  auto container = ui::buildTwinTrees(b, buildForm);
  // A tap anywhere on the container ends editing through viewEndEdit.
  b.tapAction(*container, "viewEndEdit", &C::viewEndEdit);
  // The cover is added after both forms so it draws over them. The close button is added last,
  // above the cover; autoLogin hides it while the countdown runs.
  container->addSubview(buildAutoLogin(b));

  auto close = b.outlet(&C::closeBtn, makeCloseButton(b.bounds()));
  b.action(*close, "actionOnCloseBtn:", &C::actionOnCloseBtn);
  container->addSubview(close);
  return container;
}

}  // namespace login_layout

// Registers the builder and a maker under screen_name::kLogin. The maker ignores the request and
// creates a new controller on each call.
void registerLoginScreen() {
  SdkScreens::shared().registerScreen(
      screen_name::kLogin, login_layout::buildLoginInterface,
      [](const ScreenRequest&) { return std::make_shared<LoginViewController>(); });
}

}  // namespace sdk
