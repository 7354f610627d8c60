// The interface "UserCenterBindViewController", built in code: the landscape
// form in a box (logo, headline, e-mail and password, forgot password and
// register, bind, switch account) inside the scroll view `mainView`, and the
// portrait form filling `portraitMainView` (title, headline, the same form,
// the register line and the invitation to the maker's site at the bottom),
// both from one builder, with the back and close buttons over both.
#include "platform/ui/graphics/image.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/layout/twin_trees.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/font.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/scroll_view.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/form_pieces.h"
#include "sdk/account_screens/user_center_bind_view_controller.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"

namespace sdk {
namespace ui = platform::ui;
using A = ui::LayoutAttribute;
using account::kBodyColor;
using account::kLinkColor;
using account::makeLogo;
using account::makeTextButton;

namespace user_center_bind_layout {

using C = UserCenterBindViewController;

// Insets and box width are used by the landscape form in its box, and the portrait inset by the
// full-width portrait form.
constexpr double kLandscapeInset = 30;
constexpr double kLandscapeBoxWidth = 440;
constexpr double kPortraitInset = 24;
// Gap between the portrait invitation's bottom and the root's bottom edge.
constexpr double kMoreBottomGap = 24;

// From the error line down to the switch-account button; returns that
// button.
ui::Ref<ui::Button> addFormBody(ui::ScreenBuilder& b, ui::View& parent, ui::View& above,
                                const ui::TreeVariant& t, double inset) {
  // The variant picks the landscape or portrait outlet for each piece, so the two trees wire the
  // same members under different outlet names.
  const bool land = t.landscape;
  // Portrait fields are 4 points taller, matching the 44-point portrait bind button.
  const double fieldHeight = land ? 40 : 44;
  // The error line sits directly under `above`, and the account field is placed under its icon.
  // When the error is hidden and the icon height shrinks, the form moves up.
  auto icon = account::addErrorLine<C>(b, parent, above,
                                       {t.pick(&C::errorLabel, &C::portraitErrorLabel),
                                        t.pick(&C::errorImageTop, &C::portraitErrorImageTop),
                                        t.pick(&C::errorImageHeight, &C::portraitErrorImageHeight)},
                                       inset);
  auto accountBox = account::addFieldBox(
      b, parent, t.pick(&C::accountView, &C::portraitAccountView), fieldHeight, inset);
  ui::constrain(*accountBox, A::Top, icon.get(), A::Bottom, land ? 12 : 20);
  account::addFormField(b, *accountBox, t.pick(&C::accountTextField, &C::portraitAccountTextField),
                        false);

  auto password = account::addFieldBox(
      b, parent, t.pick(&C::passwordView, &C::portraitPasswordView), fieldHeight, inset);
  ui::constrain(*password, A::Top, accountBox.get(), A::Bottom, 12);
  account::addFormField(b, *password, t.pick(&C::passwordTextField, &C::portraitPasswordTextField),
                        true);
  account::addEyeButton(b, *password, t, &C::showPasswordBtn, &C::portraitShowPasswordBtn);

  auto forget = b.outlet(t.pick(&C::forgetPasswrodBtn, &C::portraitForgetPasswrodBtn),
                         makeTextButton(13, kBodyColor));
  b.action(*forget, "actionOnForgetPasswordBtn:", &C::actionOnForgetPasswordBtn);
  parent.addSubview(forget);
  ui::constrain(*forget, A::Top, password.get(), A::Bottom, 4);
  ui::constrain(*forget, A::Height, 30);
  // Only landscape gets a register button beside "forgot password". Portrait instead has the
  // tappable register label added by buildPortrait, so "forgot password" is aligned to the right
  // there.
  if (land) {
    ui::constrain(*forget, A::Leading, password.get(), A::Leading);
    auto reg = b.outlet(&C::registerBtn, makeTextButton(13, kLinkColor));
    b.action(*reg, "actionOnRegisterBtn:", &C::actionOnRegisterBtn);
    parent.addSubview(reg);
    ui::constrain(*reg, A::Trailing, password.get(), A::Trailing);
    ui::constrain(*reg, A::CenterY, forget.get(), A::CenterY);
    ui::constrain(*reg, A::Height, 30);
  } else {
    ui::constrain(*forget, A::Trailing, password.get(), A::Trailing);
  }

  auto bind = b.outlet(t.pick(&C::bindBtn, &C::portraitBindBtn), ui::Button::make());
  account::styleSubmitButton(*bind, true);
  b.action(*bind, "actionOnBindBtn:", &C::actionOnBindBtn);
  parent.addSubview(bind);
  // The bind button spans the parent minus the inset on both sides: 440 − 2 × 30 = 380 wide in the
  // landscape box.
  pinSides(*bind, parent, inset);
  ui::constrain(*bind, A::Top, forget.get(), A::Bottom, land ? 4 : 12);
  ui::constrain(*bind, A::Height, land ? 40 : 44);

  auto change = b.outlet(t.pick(&C::switchAccountBtn, &C::portraitSwitchAccountBtn),
                         makeTextButton(14, kLinkColor));
  b.action(*change, "actionOnSwitchAccountBtn:", &C::actionOnSwitchAccountBtn);
  parent.addSubview(change);
  ui::constrain(*change, A::Top, bind.get(), A::Bottom, land ? 8 : 14);
  ui::constrain(*change, A::CenterX, &parent, A::CenterX);
  ui::constrain(*change, A::Height, 30);
  // The switch-account button is returned so callers can place content under it; both builders
  // here ignore it.
  return change;
}

void buildLandscape(ui::ScreenBuilder& b, ui::View& root) {
  // The box height is derived from the screen height through landscapeBoxHeight, and the box width
  // is fixed at 440.
  auto box = account::addLandscapeBox<C>(b, root, kLandscapeBoxWidth,
                                         account::landscapeBoxHeight(b.bounds().height()));

  auto logo = b.outlet(&C::velmoraLogo, makeLogo());
  box->addSubview(logo);
  ui::constrain(*logo, A::Top, box.get(), A::Top, 16);
  ui::constrain(*logo, A::CenterX, box.get(), A::CenterX);
  ui::constrain(*logo, A::Width, 96);
  ui::constrain(*logo, A::Height, 20);

  auto tip = b.outlet(&C::guestTipLabel, makeLabel(16, account::kFieldTextColor, 1, true));
  tip->setTextAlignment(ui::TextAlignment::Center);
  box->addSubview(tip);
  ui::constrain(*tip, A::Top, logo.get(), A::Bottom, 10);
  pinSides(*tip, *box, kLandscapeInset);
  // The headline above the form is the guest tip, centred on one line; the whole form body then
  // hangs below it.
  addFormBody(b, *box, *tip, ui::TreeVariant{true}, kLandscapeInset);
}

void buildPortrait(ui::ScreenBuilder& b, ui::View& root) {
  auto title = b.outlet(&C::portraitTitleLabel, makeLabel(24, account::kFieldTextColor, 1, true));
  root.addSubview(title);
  // The top of the portrait form is a chain: title at 96, tip 8 below it, then the form body under
  // the tip.
  ui::constrain(*title, A::Top, &root, A::Top, 96);
  pinSides(*title, root, kPortraitInset);

  auto tip = b.outlet(&C::portraitGuestTipLabel, makeLabel(16, kBodyColor, 0));
  root.addSubview(tip);
  ui::constrain(*tip, A::Top, title.get(), A::Bottom, 8);
  pinSides(*tip, root, kPortraitInset);
  addFormBody(b, root, *tip, ui::TreeVariant{false}, kPortraitInset);

  // The bottom of the portrait tree is a chain built upward from the edge: the invitation, the
  // logo 6 above it, and the register label 20 above the logo.
  auto more = b.outlet(&C::portraitMoreLabel, makeLabel(14, account::kGreyColor, 2));
  more->setTextAlignment(ui::TextAlignment::Center);
  more->setUserInteractionEnabled(true);
  b.tapAction(*more, "actionOnMoreBtn:", &C::actionOnMoreBtn);
  root.addSubview(more);
  pinSides(*more, root, kPortraitInset);
  // root.bottom = invitation's bottom + constant: its gap to the bottom edge.
  auto bottom = ui::LayoutConstraint::constraintWithItem(
      &root, A::Bottom, ui::LayoutRelation::Equal, more.get(), A::Bottom, 1, kMoreBottomGap);
  root.addConstraint(bottom);
  b.outlet(&C::portraitMoreViewBottom, bottom);

  auto logo = b.outlet(&C::velmoraLogo2, makeLogo());
  root.addSubview(logo);
  ui::constrain(*logo, A::Bottom, more.get(), A::Top, -6);
  ui::constrain(*logo, A::CenterX, &root, A::CenterX);
  ui::constrain(*logo, A::Width, 96);
  ui::constrain(*logo, A::Height, 20);

  auto reg = b.outlet(&C::portraitRegisterLabel, makeLabel(14, account::kGreyColor, 2));
  reg->setTextAlignment(ui::TextAlignment::Center);
  reg->setUserInteractionEnabled(true);
  b.tapAction(*reg, "actionOnRegisterBtn:", &C::actionOnRegisterBtn);
  root.addSubview(reg);
  pinSides(*reg, root, kPortraitInset);
  ui::constrain(*reg, A::Bottom, logo.get(), A::Top, -20);
}

ui::Ref<ui::View> buildBindInterface(ui::ScreenBuilder& b) {
  auto container = ui::buildTwinTrees(b, [](ui::ScreenBuilder& sb, const ui::TreeVariant& t) {
    return account::buildScrollOrPortraitRoot<C>(sb, t, buildLandscape, buildPortrait);
  });
  // A tap anywhere on the container that no control takes ends editing in both forms.
  b.tapAction(*container, "viewEndEdit", &C::viewEndEdit);
  // These buttons are added after both trees, so they lie over whichever tree is showing.
  account::addBackAndCloseButtons<C>(b, *container);
  return container;
}

}  // namespace user_center_bind_layout

void registerUserCenterBindScreen() {
  // Registers the builder and the maker together under the screen name kBind.
  SdkScreens::shared().registerScreen(screen_name::kBind,
                                      user_center_bind_layout::buildBindInterface,
                                      UserCenterBindViewController::make);
}

}  // namespace sdk
