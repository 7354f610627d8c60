// The interface "UserCenterRegisterViewController", built in code: the
// landscape form in a box inside the scroll view `mainView` and the portrait
// form filling `portraitMainView`, both from one builder, with the back and
// close buttons over both. Each form has three error lines (general, under
// the e-mail box, under the code box) whose icons open to top 8 / height 12.
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/layout/twin_trees.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/font.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/scroll_view.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/form_pieces.h"
#include "sdk/account_screens/user_center_register_view_controller.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"

namespace sdk {
namespace ui = platform::ui;
using A = ui::LayoutAttribute;
using account::kBodyColor;

namespace user_center_register_layout {

using C = UserCenterRegisterViewController;

// The landscape box: the measuring width plus its insets.
constexpr double kLandscapeInset = 30;
// With a measuring width W, the box is W + 60 wide. Since addForm pins the form 30 in on each
// side, the landscape content is exactly W wide.
constexpr double kLandscapeBoxWidth = C::kMeasureWidth + 2 * kLandscapeInset;
constexpr double kPortraitInset = 24;
// The code box's trailing edge sits 8 points before this width.
constexpr double kSendCodeWidth = 96;
constexpr double kBottomTipGap = 40;

// The send-code view beside the code box: a tap target holding "Send Code"
// (or the seconds left) and the never-driven "Resend" line.
ui::Ref<ui::View> addSendCodeView(ui::ScreenBuilder& b, ui::View& parent, ui::View& codeBox,
                                  const ui::TreeVariant& t, double inset) {
  // t.pick chooses the landscape or the portrait member, so one builder fills both outlet sets.
  auto send = b.outlet(t.pick(&C::codeBtnView, &C::portraitCodeBtnView), ui::View::make());
  send->layer().cornerRadius = 4;
  send->layer().borderWidth = 1;
  // The view starts in the disabled colour with a grey border.
  send->setBackgroundColor(account::kSubmitDisabledColor);
  send->layer().borderColor = account::kGreyColor;
  // The send view is a plain view, so it gets a tap action rather than a button action.
  b.tapAction(*send, "actionOnCodeBtn:", &C::actionOnCodeBtn);
  parent.addSubview(send);
  ui::constrain(*send, A::Trailing, &parent, A::Trailing, -inset);
  ui::constrain(*send, A::Top, &codeBox, A::Top);
  ui::constrain(*send, A::Bottom, &codeBox, A::Bottom);
  ui::constrain(*send, A::Width, kSendCodeWidth);
  // addForm pins only the code box's leading edge. Its trailing edge comes from here, 8 points
  // before the send view.
  ui::constrain(codeBox, A::Trailing, send.get(), A::Leading, -8);

  // Two lines: a long translation of "Send Code" breaks in two inside the
  // box's height rather than being cut.
  auto label = b.outlet(t.pick(&C::codeLabel, &C::portraitCodeLabel),
                        makeLabel(13, account::kGreyColor, 2, true));
  label->setTextAlignment(ui::TextAlignment::Center);
  send->addSubview(label);
  ui::constrain(*label, A::CenterY, send.get(), A::CenterY);
  // Centred vertically, with 4 points of side inset inside the send view.
  pinSides(*label, *send, 4);

  auto resend = b.outlet(t.pick(&C::resendLabel, &C::portraitResendLabel),
                         makeLabel(10, account::kGreyColor));
  // Hidden from the start, with its top placed just under the "Send Code" line.
  resend->setHidden(true);
  send->addSubview(resend);
  ui::constrain(*resend, A::Top, label.get(), A::Bottom, 0);
  ui::constrain(*resend, A::CenterX, send.get(), A::CenterX);
  return send;
}

// The form from the title down to the submit button; returns the button.
ui::Ref<ui::Button> addForm(ui::ScreenBuilder& b, ui::View& parent, const ui::TreeVariant& t,
                            double inset, double top) {
  const bool land = t.landscape;
  // Landscape fields are 36 high with 10-point gaps, and portrait fields 44 high with 12-point
  // gaps.
  const double fieldHeight = land ? 36 : 44;
  const double gap = land ? 10 : 12;
  auto title = b.outlet(t.pick(&C::titleLabel, &C::portraitTitleLabel),
                        makeLabel(land ? 18 : 24, account::kFieldTextColor, 1, true));
  if (land) title->setTextAlignment(ui::TextAlignment::Center);
  parent.addSubview(title);
  ui::constrain(*title, A::Top, &parent, A::Top, top);
  pinSides(*title, parent, inset);

  auto tip = b.outlet(t.pick(&C::tipLabel, &C::portraitTipLabel), makeLabel(13, kBodyColor, 0));
  if (land) tip->setTextAlignment(ui::TextAlignment::Center);
  parent.addSubview(tip);
  ui::constrain(*tip, A::Top, title.get(), A::Bottom, 6);
  pinSides(*tip, parent, inset);

  // Each box hangs from the error line above it, so when an error icon opens (top 8, height 12),
  // everything below moves down.
  auto general =
      account::addErrorLine<C>(b, parent, *tip,
                               {t.pick(&C::errorLabel, &C::portraitErrorLabel),
                                t.pick(&C::errorImageTop, &C::portraitErrorImageTop),
                                t.pick(&C::errorImageHeight, &C::portraitErrorImageHeight)},
                               inset);
  auto email = account::addFieldBox(b, parent, t.pick(&C::accountView, &C::portraitAccountView),
                                    fieldHeight, std::nullopt);
  ui::constrain(*email, A::Top, general.get(), A::Bottom, gap);
  pinSides(*email, parent, inset);
  account::addFormField(b, *email, t.pick(&C::accountTextField, &C::portraitAccountTextField),
                        false);
  auto emailLine = account::addErrorLine<C>(
      b, parent, *email,
      {t.pick(&C::accountErrorLabel, &C::portraitAccountErrorLabel),
       t.pick(&C::accountErrorImageTop, &C::portraitAccountErrorImageTop),
       t.pick(&C::accountErrorImageHeight, &C::portraitAccountErrorImageHeight)},
      inset);

  auto password = account::addFieldBox(
      b, parent, t.pick(&C::passwordView, &C::portraitPasswordView), fieldHeight, std::nullopt);
  // The password box hangs from the e-mail error line, but it has no error line of its own.
  ui::constrain(*password, A::Top, emailLine.get(), A::Bottom, gap);
  pinSides(*password, parent, inset);
  account::addFormField(b, *password, t.pick(&C::passwordTextField, &C::portraitPasswordTextField),
                        true);
  account::addEyeButton(b, *password, t, &C::showPasswordBtn, &C::portraitShowPasswordBtn);

  auto code = account::addFieldBox(b, parent, t.pick(&C::codeView, &C::portraitCodeView),
                                   fieldHeight, std::nullopt);
  // The code box therefore hangs straight from the password box.
  ui::constrain(*code, A::Top, password.get(), A::Bottom, gap);
  ui::constrain(*code, A::Leading, &parent, A::Leading, inset);
  account::addFormField(b, *code, t.pick(&C::codeTextField, &C::portraitCodeTextField), false);
  // The send view needs the code box already in place, because it pins to the box's top and
  // bottom.
  addSendCodeView(b, parent, *code, t, inset);
  auto codeLine =
      account::addErrorLine<C>(b, parent, *code,
                               {t.pick(&C::codeErrorLabel, &C::portraitCodeErrorLabel),
                                t.pick(&C::codeErrorImageTop, &C::portraitCodeErrorImageTop),
                                t.pick(&C::codeErrorImageHeight, &C::portraitCodeErrorImageHeight)},
                               inset);

  auto codeTip = b.outlet(t.pick(&C::codeTipLabel, &C::portraitCodeTipLabel),
                          makeLabel(12, account::kGreyColor, 0));
  parent.addSubview(codeTip);
  ui::constrain(*codeTip, A::Top, codeLine.get(), A::Bottom, 6);
  pinSides(*codeTip, parent, inset);

  auto submit = b.outlet(t.pick(&C::sureBtn, &C::portraitSureBtn), ui::Button::make());
  account::styleSubmitButton(*submit, true);
  b.action(*submit, "actionOnSureBtn:", &C::actionOnSureBtn);
  parent.addSubview(submit);
  pinSides(*submit, parent, inset);
  // The submit button sits 12 or 16 below the code tip and is 40 or 44 high, in landscape or
  // portrait.
  ui::constrain(*submit, A::Top, codeTip.get(), A::Bottom, land ? 12 : 16);
  ui::constrain(*submit, A::Height, land ? 40 : 44);
  return submit;
}

void buildLandscape(ui::ScreenBuilder& b, ui::View& root) {
  // The controller sets the measured height while it loads.
  auto box = account::addLandscapeBox<C>(b, root, kLandscapeBoxWidth, 349);
  // The landscape form starts 14 points below the box top. The portrait form starts 70 points
  // below the root top.
  addForm(b, *box, ui::TreeVariant{true}, kLandscapeInset, 14);
}

void buildPortrait(ui::ScreenBuilder& b, ui::View& root) {
  addForm(b, root, ui::TreeVariant{false}, kPortraitInset, 70);
  // Only the portrait tree has the bottom tip line.
  auto bottom = b.outlet(&C::portraitBottomTipLabel, makeLabel(13, account::kGreyColor));
  bottom->setTextAlignment(ui::TextAlignment::Center);
  root.addSubview(bottom);
  pinSides(*bottom, root, kPortraitInset);
  // root.bottom = bottom line's bottom + constant: the gap to the bottom edge.
  auto gap = ui::LayoutConstraint::constraintWithItem(&root, A::Bottom, ui::LayoutRelation::Equal,
                                                      bottom.get(), A::Bottom, 1, kBottomTipGap);
  root.addConstraint(gap);
  // The constraint is stored as an outlet so the controller can change the gap.
  b.outlet(&C::portraitBottomTipBottom, gap);
}

ui::Ref<ui::View> buildRegisterInterface(ui::ScreenBuilder& b) {
  // The lambda gets a tree variant, and buildScrollOrPortraitRoot builds that variant's root with
  // buildLandscape or buildPortrait.
  auto container = ui::buildTwinTrees(b, [](ui::ScreenBuilder& sb, const ui::TreeVariant& t) {
    return account::buildScrollOrPortraitRoot<C>(sb, t, buildLandscape, buildPortrait);
  });
  // A tap anywhere on the container ends editing.
  b.tapAction(*container, "viewEndEdit", &C::viewEndEdit);
  // The back and close buttons are added after both trees, so they sit above them.
  account::addBackAndCloseButtons<C>(b, *container);
  return container;
}

}  // namespace user_center_register_layout

void registerUserCenterRegisterScreen() {
  // Registers under kRegister the interface builder together with the controller's maker.
  SdkScreens::shared().registerScreen(screen_name::kRegister,
                                      user_center_register_layout::buildRegisterInterface,
                                      UserCenterRegisterViewController::make);
}

}  // namespace sdk
