/*
 * Builds and runs a minimal guest notice screen: a dark full-screen root with a fixed 320 by 240
 * card holding a title, a tip and a Continue button, plus a close button on the root. buildTip is
 * registered under the controller's interface name, so the registry builds this tree for the
 * controller and binds each outlet to it. viewDidLoad then fills the texts, marking the localized
 * word "GUEST" in amber bold inside the tip. Continue and Close both run finish, which dismisses
 * the shared overlay window and, only for type 0, posts kConstLogin afterwards.
 */
#include "sdk/account_screens/guest_tip_stand_in.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/attributed_string.h"
#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/screen_registry.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/close_button.h"
#include "sdk/core/pelnor_manager.h"
#include "sdk/ui/localized_language.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/orvels_window.h"

namespace sdk {
namespace {

namespace ui = platform::ui;
using A = ui::LayoutAttribute;
using C = GuestTipViewController;

// Passes the key straight to LocalizedLanguage::langagelocalSr. Because the English text is the
// key, the word to highlight must be looked up through the same call as the sentence that holds
// it.
std::string tr(const char* key) {
  return LocalizedLanguage::langagelocalSr(key);
}

// A line count of 0 lets the label wrap onto as many lines as its text needs, and each line is
// centred.
ui::Ref<ui::Label> centredLabel(double size, ui::Color color, bool bold) {
  auto label = ui::Label::make();
  label->setFont(bold ? ui::Font::boldSystemFontOfSize(size) : ui::Font::systemFontOfSize(size));
  label->setTextColor(color);
  label->setNumberOfLines(0);
  label->setTextAlignment(ui::TextAlignment::Center);
  return label;
}

// Runs when the registry builds the screen. Each b.outlet stores the view in the named controller
// member and returns it, so viewDidLoad can use titleLabel, tipLabel and continueBtn directly.
ui::Ref<ui::View> buildTip(ui::ScreenBuilder& b) {
  auto root = b.outlet(&C::mainView, ui::View::make(b.bounds()));
  root->setBackgroundColor(ui::Color::rgb255(18, 20, 26));

  auto card = ui::View::make();
  card->setBackgroundColor(ui::Color::rgb255(28, 30, 38));
  card->layer().cornerRadius = 8;
  root->addSubview(card);
  // The card's size stays fixed and it stays centred on the root whatever the screen's orientation
  // or size.
  ui::constrain(*card, A::CenterX, root.get(), A::CenterX);
  ui::constrain(*card, A::CenterY, root.get(), A::CenterY);
  ui::constrain(*card, A::Width, 320);
  ui::constrain(*card, A::Height, 240);

  auto title = b.outlet(&C::titleLabel, centredLabel(18, account::kFieldTextColor, true));
  card->addSubview(title);
  ui::constrain(*title, A::Top, card.get(), A::Top, 24);
  ui::constrain(*title, A::Leading, card.get(), A::Leading, 20);
  ui::constrain(*title, A::Trailing, card.get(), A::Trailing, -20);

  auto tip = b.outlet(&C::tipLabel, centredLabel(14, ui::Color::rgb255(194, 194, 194), false));
  card->addSubview(tip);
  ui::constrain(*tip, A::Top, title.get(), A::Bottom, 18);
  ui::constrain(*tip, A::Leading, card.get(), A::Leading, 24);
  ui::constrain(*tip, A::Trailing, card.get(), A::Trailing, -24);

  auto go = b.outlet(&C::continueBtn, ui::Button::make());
  go->titleLabel().setFont(ui::Font::boldSystemFontOfSize(15));
  account::setSubmitState(*go, true);
  go->layer().cornerRadius = 4;
  // The selector string and the member pointer are registered together, so a tap calls
  // actionOnContinueBtn.
  b.action(*go, "actionOnContinueBtn:", &C::actionOnContinueBtn);
  card->addSubview(go);
  ui::constrain(*go, A::Bottom, card.get(), A::Bottom, -24);
  ui::constrain(*go, A::Leading, card.get(), A::Leading, 24);
  ui::constrain(*go, A::Trailing, card.get(), A::Trailing, -24);
  ui::constrain(*go, A::Height, 40);

  // The close button is added to the root, not the card, and is made from the builder's bounds, so
  // its place follows the screen rather than the card.
  auto close = b.outlet(&C::closeBtn, makeCloseButton(b.bounds()));
  b.action(*close, "actionOnCloseBtn:", &C::actionOnCloseBtn);
  root->addSubview(close);
  return root;
}

}  // namespace

GuestTipViewController::GuestTipViewController(long long type)
    : ViewController(kInterfaceName, "KQBundle.bundle"), type_(type) {}

unsigned GuestTipViewController::supportedInterfaceOrientations() const {
  return account::supportedOrientations();
}

void GuestTipViewController::viewDidLoad() {
  // The outlets are used without null checks, so this relies on buildTip having bound every one of
  // them before the view loads.
  titleLabel->setText(tr("Notification"));
  ui::TextAttributes base;
  base.font = ui::Font::systemFontOfSize(14);
  base.foregroundColor = ui::Color::rgb255(194, 194, 194);
  ui::AttributedString tip(tr("⚠️ You are playing as GUEST. Let’s bind your account!"), base);
  // Only the first occurrence is found. If a translation lacks the translated "GUEST", the result
  // is npos and the tip keeps its base grey style.
  const ui::Range16 mark = tip.rangeOfString(tr("GUEST"));
  if (mark.location != ui::Range16::npos) {
    ui::TextAttributes highlight;
    highlight.font = ui::Font::boldSystemFontOfSize(14);
    highlight.foregroundColor = ui::Color::rgb255(226, 174, 41);
    tip.addAttributes(highlight, mark);
  }
  tipLabel->setAttributedText(tip);
  continueBtn->setTitle(tr("Continue with Guest Account"), ui::ControlState::Normal);
}

void GuestTipViewController::actionOnContinueBtn(ui::Object* /*sender*/) {
  // Continue and Close behave the same way on this screen.
  finish();
}

void GuestTipViewController::actionOnCloseBtn(ui::Object* /*sender*/) {
  finish();
}

void GuestTipViewController::finish() {
  // The window lets go of this screen here: copy what is still needed.
  auto self = ui::refOf(this);
  const long long type = type_;
  OrvelsWindow::sharedInstance().dissmissWindow();
  // The post comes after the dismissal, so observers of kConstLogin find the overlay window
  // already closed. Any nonzero type closes without posting.
  if (type == 0) platform::NotificationCenter::defaultCenter().post(kConstLogin);
}

void registerGuestTipStandInInterface() {
  // Links the name passed to the ViewController constructor with buildTip. Without this call, the
  // screen has no view tree to load.
  ui::ScreenRegistry::shared().registerScreen(GuestTipViewController::kInterfaceName, buildTip);
}

}  // namespace sdk
