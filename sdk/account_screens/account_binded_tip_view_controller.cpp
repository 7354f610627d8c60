/*
 * Builds and runs the card that tells a guest the address they want to bind is already registered
 * in this game. buildTip lays out the card in code and, through the ScreenBuilder, gives its views
 * to the controller's outlets and its buttons to the three actions. make reads the request, and
 * viewDidLoad fills in the texts once those outlets are set. The login action stores the address,
 * logs out and closes the SDK window; the other two actions go back to the binding screen.
 */
#include "sdk/account_screens/account_binded_tip_view_controller.h"

#include <memory>
#include <utility>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/close_button.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/view_tools.h"

namespace sdk {
namespace ui = platform::ui;
using A = ui::LayoutAttribute;

namespace account_binded_tip_screen {

using C = AccountBindedTipViewController;

// User-defaults key under which the login action stores the address, for a later login to read.
constexpr const char* kContinueLoginAccountKey = "continueloginaccount";
// The card's top sits this far above the root's vertical centre, so a card about 300 points tall
// is centred; a longer tip makes the card grow downwards only.
constexpr double kCardHalfHeight = 150;
const ui::Color kTipColor = ui::Color::rgb255(194, 194, 194);
const ui::Color kMarkColor = ui::Color::rgb255(226, 174, 41);
const ui::Color kLinkColor = ui::Color::rgb255(80, 153, 252);

// Replaces every occurrence of `what`. An empty `what` returns the text unchanged, because an
// empty match would be found at every position.
std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  if (what.empty()) return text;
  // The next search starts after the inserted text, so a replacement that itself contains `what`
  // is not matched again: replacing "ab" with "xab" in "abab" gives "xabxab".
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// A filled button takes its look from the shared submit state (enabled). An outlined one only gets
// a link-coloured title here; its border is added in viewDidLoad.
ui::Ref<ui::Button> makeButton(bool filled) {
  auto button = ui::Button::make();
  button->titleLabel().setFont(ui::Font::boldSystemFontOfSize(15));
  button->layer().cornerRadius = 4;
  if (filled) {
    account::setSubmitState(*button, true);
  } else {
    button->setTitleColor(kLinkColor, ui::ControlState::Normal);
  }
  return button;
}

ui::Ref<ui::View> buildTip(ui::ScreenBuilder& b) {
  auto root = ui::View::make(b.bounds());
  root->setBackgroundColor(ui::Color::rgb255(18, 20, 26));
  root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

  auto card = b.outlet(&C::mainView, ui::View::make());
  card->setBackgroundColor(ui::Color::rgb255(28, 30, 38));
  card->layer().cornerRadius = 8;
  root->addSubview(card);
  ui::constrain(*card, A::CenterX, root.get(), A::CenterX);
  // Centred for a four-line tip; the card's bottom follows its content.
  ui::constrain(*card, A::Top, root.get(), A::CenterY, -kCardHalfHeight);
  ui::constrain(*card, A::Width, 320);

  auto title = b.outlet(&C::titleLabel, ui::Label::make());
  title->setFont(ui::Font::boldSystemFontOfSize(18));
  title->setTextColor(account::kFieldTextColor);
  title->setTextAlignment(ui::TextAlignment::Center);
  card->addSubview(title);
  ui::constrain(*title, A::Top, card.get(), A::Top, 24);
  ui::constrain(*title, A::Leading, card.get(), A::Leading, 20);
  ui::constrain(*title, A::Trailing, card.get(), A::Trailing, -20);

  auto tip = b.outlet(&C::tipLabel, ui::Label::make());
  tip->setNumberOfLines(0);
  tip->setTextAlignment(ui::TextAlignment::Center);
  card->addSubview(tip);
  ui::constrain(*tip, A::Top, title.get(), A::Bottom, 16);
  ui::constrain(*tip, A::Leading, card.get(), A::Leading, 24);
  ui::constrain(*tip, A::Trailing, card.get(), A::Trailing, -24);

  auto login = b.outlet(&C::loginBtn, makeButton(true));
  b.action(*login, "actionOnLoginBtn:", &C::actionOnLoginBtn);
  card->addSubview(login);
  ui::constrain(*login, A::Top, tip.get(), A::Bottom, 22);
  auto change = b.outlet(&C::bindBtn, makeButton(false));
  b.action(*change, "actionOnBindBtn:", &C::actionOnBindBtn);
  card->addSubview(change);
  ui::constrain(*change, A::Top, login.get(), A::Bottom, 12);
  // Both buttons share the card's 24-point side insets and a 40-point height.
  for (ui::Button* button : {login.get(), change.get()}) {
    ui::constrain(*button, A::Leading, card.get(), A::Leading, 24);
    ui::constrain(*button, A::Trailing, card.get(), A::Trailing, -24);
    ui::constrain(*button, A::Height, 40);
  }
  // card.bottom = change button's bottom + 24.
  card->addConstraint(ui::LayoutConstraint::constraintWithItem(
      card.get(), A::Bottom, ui::LayoutRelation::Equal, change.get(), A::Bottom, 1, 24));

  // The close button sits on the root, not on the card, at a place makeCloseButton works out from
  // the screen bounds.
  auto close = b.outlet(&C::closeBtn, makeCloseButton(b.bounds()));
  b.action(*close, "actionOnCloseBtn:", &C::actionOnCloseBtn);
  root->addSubview(close);
  return root;
}

}  // namespace account_binded_tip_screen

AccountBindedTipViewController::AccountBindedTipViewController(long long type, std::string account,
                                                               std::string password)
    : ViewController(kInterfaceName, "KQBundle.bundle"),
      type_(type),
      account_(std::move(account)),
      password_(std::move(password)) {}

std::shared_ptr<AccountBindedTipViewController> AccountBindedTipViewController::make(
    const ScreenRequest& request) {
  // A missing key or a non-string value gives an empty string, so the screen still opens, with an
  // empty address.
  const auto text = [&request](const char* key) {
    const platform::Value* value = request.extraParams.get(key);
    return value && value->isString() ? *value->asString() : std::string();
  };
  return std::make_shared<AccountBindedTipViewController>(request.type, text("account"),
                                                          text("password"));
}

// Uses the orientations shared by the account screens.
unsigned AccountBindedTipViewController::supportedInterfaceOrientations() const {
  return account::supportedOrientations();
}

void AccountBindedTipViewController::viewDidLoad() {
  // Runs after buildTip has set the outlets, so every label and button used here exists.
  titleLabel->setText(tr("Notification"));
  ui::TextAttributes base;
  base.font = ui::Font::systemFontOfSize(14);
  base.foregroundColor = account_binded_tip_screen::kTipColor;
  // The translated word for username is swapped for the address inside the translated sentence, so
  // the address lands wherever each language places that word.
  ui::AttributedString tip(
      account_binded_tip_screen::replaceAll(
          tr("You have registered username in this game, do you wish to continue? You’ll "
             "lose your progress in this guest account."),
          tr("username"), account_),
      base);
  // Only the first place the address appears is highlighted. With an empty address, or one the
  // sentence does not contain, the tip keeps the plain grey style.
  const ui::Range16 mark = tip.rangeOfString(account_);
  if (!account_.empty() && mark.location != ui::Range16::npos) {
    ui::TextAttributes highlight;
    highlight.foregroundColor = account_binded_tip_screen::kMarkColor;
    tip.addAttributes(highlight, mark);
  }
  tipLabel->setAttributedText(tip);
  const auto normal = ui::ControlState::Normal;
  loginBtn->setTitle(tr("Re-Login with This Email"), normal);
  bindBtn->setTitle(tr("Change  Email"), normal);
  bindBtn->layer().borderWidth = 1;
  bindBtn->layer().borderColor = account_binded_tip_screen::kLinkColor;
}

void AccountBindedTipViewController::actionOnLoginBtn(ui::Object* /*sender*/) {
  // The window lets go of this screen here: keep it alive to the end.
  auto self = ui::refOf(this);
  // The address is written and synchronised before the logout starts.
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObject(account_binded_tip_screen::kContinueLoginAccountKey,
                     platform::Value(account_));
  defaults.synchronize();
  User& store = User::sharedInstance();
  // The logout is flagged as user-made before logoutCurUser runs, the same order the account
  // deletion path keeps.
  store.setIsLogoutByUser(true);
  store.logoutCurUser();
  // Closing the menu and then the SDK window removes the SDK screens, this one included; the ref
  // above keeps it alive for the notification that follows.
  ViewTools::sharedInstance().dismissMenu();
  OrvelsWindow::sharedInstance().dissmissWindow();
  // Type 1: the game never heard of this guest's login.
  if (type_ != 1) platform::NotificationCenter::defaultCenter().post(kConstLogout);
}

// Goes back to the binding screen so the guest can enter another address.
void AccountBindedTipViewController::actionOnBindBtn(ui::Object* /*sender*/) {
  auto self = ui::refOf(this);
  account::navigateBack(*this);
}

void AccountBindedTipViewController::actionOnCloseBtn(ui::Object* /*sender*/) {
  auto self = ui::refOf(this);
  // Any editing is ended before going back, but only on a view that is already loaded.
  if (isViewLoaded()) view().endEditing(true);
  account::navigateBack(*this);
}

// Must run before anything opens the screen by name; make supplies the controller and buildTip its
// interface.
void registerAccountBindedTipScreen() {
  SdkScreens::shared().registerScreen(screen_name::kRegisteredEmailTip,
                                      account_binded_tip_screen::buildTip,
                                      AccountBindedTipViewController::make);
}

}  // namespace sdk
