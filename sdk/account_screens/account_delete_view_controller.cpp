/*
 * Runs the account deletion screen: a fixed-size card that asks the user to confirm, with Cancel,
 * Yes and Close buttons. When the opener passes an address in request.text, the confirmation shows
 * at once and Yes opens that address in the web page screen. Otherwise the card stays hidden while
 * the user info is fetched, and its deleteURL becomes the address. With no address at all, Yes
 * calls the deletion service directly; on success a message shows, and after kAfterDeletionDelay
 * the deleted user's record is removed and, if that user is still logged in, logged out. Cancel,
 * Close and failed deletions leave through dismissSelf.
 */
#include "sdk/account_screens/account_delete_view_controller.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/close_button.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/address_prefix.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"

namespace sdk {
namespace ui = platform::ui;
using A = ui::LayoutAttribute;

namespace account_delete_screen {

using C = AccountDeleteViewController;

// The box is at most this wide and is otherwise 32 points narrower than the screen's short side: a
// short side of 375 gives 343.
constexpr double kBoxMaxWidth = 400;
// A fixed height: the tip text and the buttons must fit inside it, because the box does not grow
// with its content.
constexpr double kBoxHeight = 320;
// Used both for the box's side insets and for the gap between the buttons and the box's bottom.
constexpr double kInset = 20;
constexpr double kButtonGap = 12;
constexpr double kKerning = -0.08;
constexpr double kLineHeightMultiple = 1.16;

constexpr const char* kFirstParagraph =
    "Are you sure? All game progress including your Velmora Account will also be deleted.";
constexpr const char* kSecondParagraph =
    "If so, we will direct you to our contact support to request an account deletion.";
constexpr const char* kHighlight = "Velmora Account";
constexpr const char* kDeletedText = "write off success !";
constexpr const char* kTipsText = "Tips";
constexpr const char* kDataErrorText = "data error";

const ui::Color kBackground = ui::Color::rgb255(18, 20, 26);
const ui::Color kBoxBackground = ui::Color::rgb255(28, 30, 38);
const ui::Color kBody = ui::Color::rgb255(194, 194, 194);
const ui::Color kHighlightColor = ui::Color::rgb255(226, 174, 41);

// Gives an empty uid when the current user has none.
std::string currentUid() {
  return User::sharedInstance().currentUser()->uid().value_or("");
}

// Only the title is translated here; the message is shown as given, so callers pass either
// translated text or the service's own text.
void showAlert(const std::string& title, const std::string& message) {
  OrvelsAlertView::initWithTitle(tr(title.c_str()), message, tr(account::kOkText))
      ->OnKeyWindowshow();
}

// ---- interface ------------------------------------------------------------------

ui::Ref<ui::Button> makeButton(ui::Color title, ui::Color background) {
  auto button = ui::Button::make();
  button->titleLabel().setFont(ui::Font::boldSystemFontOfSize(15));
  button->setTitleColor(title, ui::ControlState::Normal);
  button->setBackgroundColor(background);
  button->layer().cornerRadius = 4;
  return button;
}

// Places the two buttons side by side on the box's bottom edge. With a box 343 wide, each is (343
// - 40 - 12) / 2 = 145.5 wide, leaving a 12-point gap between them.
void buildButtons(ui::ScreenBuilder& b, ui::View& box, double boxWidth) {
  auto cancel =
      b.outlet(&C::cancelBtn, makeButton(account::kFieldTextColor, account::kSubmitEnabledColor));
  b.action(*cancel, "actionOnCancelBtn:", &C::actionOnCancelBtn);
  auto sure = b.outlet(&C::sureBtn, makeButton(account::kSubmitEnabledColor, ui::Color::clear()));
  b.action(*sure, "actionOnSureBtn:", &C::actionOnSureBtn);
  for (ui::View* button :
       {static_cast<ui::View*>(cancel.get()), static_cast<ui::View*>(sure.get())}) {
    box.addSubview(ui::refOf(button));
    ui::constrain(*button, A::Bottom, &box, A::Bottom, -kInset);
    ui::constrain(*button, A::Height, 40);
  }
  const double width = (boxWidth - 2 * kInset - kButtonGap) / 2;
  ui::constrain(*cancel, A::Leading, &box, A::Leading, kInset);
  ui::constrain(*cancel, A::Width, width);
  ui::constrain(*sure, A::Trailing, &box, A::Trailing, -kInset);
  ui::constrain(*sure, A::Width, width);
}

ui::Ref<ui::View> buildInterface(ui::ScreenBuilder& b) {
  auto root = ui::View::make(b.bounds());
  root->setBackgroundColor(kBackground);
  root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

  // Takes the builder's bounds at build time, so the box width becomes a constant constraint.
  const double shortSide = std::min(b.bounds().width(), b.bounds().height());
  auto box = b.outlet(&C::mainView, ui::View::make());
  box->setBackgroundColor(kBoxBackground);
  box->layer().cornerRadius = 8;
  root->addSubview(box);
  ui::constrain(*box, A::CenterX, root.get(), A::CenterX);
  ui::constrain(*box, A::CenterY, root.get(), A::CenterY);
  const double boxWidth = std::min(shortSide - 32, kBoxMaxWidth);
  ui::constrain(*box, A::Width, boxWidth);
  ui::constrain(*box, A::Height, kBoxHeight);

  auto title = b.outlet(&C::titleLabel, ui::Label::make());
  title->setFont(ui::Font::boldSystemFontOfSize(17));
  title->setTextColor(account::kFieldTextColor);
  title->setTextAlignment(ui::TextAlignment::Center);
  box->addSubview(title);
  ui::constrain(*title, A::Top, box.get(), A::Top, 22);
  ui::constrain(*title, A::Leading, box.get(), A::Leading, kInset);
  ui::constrain(*title, A::Trailing, box.get(), A::Trailing, -kInset);

  auto tip = b.outlet(&C::tipLabel, ui::Label::make());
  tip->setFont(ui::Font::systemFontOfSize(14));
  tip->setTextColor(kBody);
  tip->setNumberOfLines(0);
  box->addSubview(tip);
  ui::constrain(*tip, A::Top, title.get(), A::Bottom, 16);
  ui::constrain(*tip, A::Leading, box.get(), A::Leading, kInset);
  ui::constrain(*tip, A::Trailing, box.get(), A::Trailing, -kInset);
  buildButtons(b, *box, boxWidth);

  auto close = b.outlet(&C::closeBtn, makeCloseButton(b.bounds()));
  b.action(*close, "actionOnCloseBtn:", &C::actionOnCloseBtn);
  root->addSubview(close);
  return root;
}

}  // namespace account_delete_screen

// ---- the screen -------------------------------------------------------------------

AccountDeleteViewController::AccountDeleteViewController(std::string tipContent)
    : ViewController(kInterfaceName, "KQBundle.bundle"), tipContent_(std::move(tipContent)) {}

unsigned AccountDeleteViewController::supportedInterfaceOrientations() const {
  return account::supportedOrientations();
}

// An address that begins with "http" is used as it is; anything else, such as a path, goes through
// prefixedAddress.
std::string AccountDeleteViewController::deletionPageAddress(const std::string& tipContent) {
  return tipContent.rfind("http", 0) == 0 ? tipContent : prefixedAddress(tipContent);
}

// With an address from the opener, the card is styled and ready at once. Without one, it stays
// hidden and blank until refreshData's reply reveals it.
void AccountDeleteViewController::viewDidLoad() {
  titleLabel->setText(tr("Delete Account"));
  cancelBtn->setTitle(tr("No, Cancel"), ui::ControlState::Normal);
  sureBtn->setTitle(tr("Yes, Delete It"), ui::ControlState::Normal);
  sureBtn->layer().borderWidth = 1;
  sureBtn->layer().borderColor = account::kSubmitEnabledColor;
  if (!tipContent_.empty()) {
    showConfirmation(true);
    return;
  }
  tipLabel->setText("");
  mainView->setHidden(true);
  refreshData();
}

// The two paragraphs with a blank line between them; at load in the
// screen's own font and colours with "Velmora Account" highlighted, after a
// fetch only with the spacing.
void AccountDeleteViewController::showConfirmation(bool fullStyling) {
  const std::string text = tr(account_delete_screen::kFirstParagraph) + "\n\n" +
                           tr(account_delete_screen::kSecondParagraph);
  ui::TextAttributes spacing;
  spacing.kern = account_delete_screen::kKerning;
  ui::ParagraphStyle paragraph;
  paragraph.lineHeightMultiple = account_delete_screen::kLineHeightMultiple;
  spacing.paragraphStyle = paragraph;
  if (!fullStyling) {
    tipLabel->setAttributedText(ui::AttributedString(text, spacing));
    return;
  }
  ui::TextAttributes base = spacing;
  base.font = ui::Font::systemFontOfSize(14);
  base.foregroundColor = account_delete_screen::kBody;
  ui::AttributedString styled(text, base);
  // The highlight phrase is searched for in its translated form, so it is found only when the
  // translated paragraph contains that same translation; otherwise the text stays plain.
  const ui::Range16 mark = styled.rangeOfString(tr(account_delete_screen::kHighlight));
  if (mark.location != ui::Range16::npos) {
    ui::TextAttributes highlight;
    highlight.font = ui::Font::boldSystemFontOfSize(14);
    highlight.foregroundColor = account_delete_screen::kHighlightColor;
    styled.addAttributes(highlight, mark);
  }
  tipLabel->setAttributedText(styled);
}

// ---- fetching the address ------------------------------------------------------

void AccountDeleteViewController::refreshData() {
  // The wait box is shown only when there is a current window, but the reply dismisses it either
  // way.
  auto box = std::make_shared<ActivityView>();
  if (ui::Window* window = OrvelsWindow::sharedInstance().getCurrentWindow()) {
    box->showWait(*window, tr(account::kLoadingText), 0);
  }
  OrvelsNetManager::sharedInstance().findUserInfoWithUid(
      account_delete_screen::currentUid(),
      [weak = ui::weakOf(this), box](const RequestResult& result) {
        box->dismiss();
        if (auto self = weak.lock()) self->onFetchReply(result, *box);
      });
}

void AccountDeleteViewController::onFetchReply(const RequestResult& result, ActivityView&) {
  // Transport or service errors show their message and leave the card hidden.
  const auto net = OrvelsNetErrorInterface::errorFromNetDictionary(result);
  if (!net.result) {
    account_delete_screen::showAlert(account_delete_screen::kTipsText, net.errorMsg);
    return;
  }
  const platform::Value* body = result.get("data");
  const platform::Value* success = body ? body->get("success") : nullptr;
  const platform::Value* data = body ? body->get("data") : nullptr;
  // A reply without an object under "data" counts as a failure: falling back
  // to a direct deletion would skip the page the service asked for.
  if (!success || !success->boolValue() || !data || !data->asDictionary()) {
    // The service's errors.message is shown when it is a non-empty string; otherwise the
    // translated data error is shown.
    const platform::Value* message = body ? body->path({"errors", "message"}) : nullptr;
    const std::string* text = message ? message->asString() : nullptr;
    account_delete_screen::showAlert(
        account_delete_screen::kTipsText,
        text && !text->empty() ? *text : tr(account_delete_screen::kDataErrorText));
    return;
  }
  // Only a successful reply that carries a data object reveals the card.
  mainView->setHidden(false);
  showConfirmation(false);
  const platform::Value* address = data->get("deleteURL");
  const std::string* text = address ? address->asString() : nullptr;
  // A missing or non-string deleteURL leaves the address empty, so Yes then calls the deletion
  // service instead of opening a page.
  tipContent_ = text ? *text : std::string();
}

// ---- confirming -------------------------------------------------------------------

void AccountDeleteViewController::actionOnSureBtn(ui::Object* /*sender*/) {
  // The web page is pushed without animation only when the registry makes one and the screen sits
  // in a navigation controller; otherwise the tap does nothing.
  if (!tipContent_.empty()) {
    ScreenRequest request;
    request.text = deletionPageAddress(tipContent_);
    auto page = SdkScreens::shared().make(screen_name::kWebPage, request);
    if (page && navigationController()) navigationController()->pushViewController(page, false);
    return;
  }
  // The wait box covers this screen's view for the length of the service call.
  auto box = std::make_shared<ActivityView>();
  box->showWait(view(), tr(account::kLoadingText), 0);
  OrvelsNetManager::sharedInstance().accountDeletion(
      account_delete_screen::currentUid(),
      [weak = ui::weakOf(this), box](const RequestResult& result) {
        if (auto self = weak.lock()) {
          // ServiceReply::check sorts the raw result into transport failure, refusal or success,
          // which onDeletionReply checks in that order.
          self->onDeletionReply(ServiceReply::check(result), *box);
        } else {
          // When the screen is gone, the wait box is still closed, but nothing else in the reply
          // is acted on.
          box->dismiss();
        }
      });
}

void AccountDeleteViewController::onDeletionReply(const ServiceReply& reply, ActivityView& box) {
  // Closing may let go of this screen: keep it alive to the end.
  auto self = ui::refOf(this);
  // Both failure branches close the wait box and leave the screen before the alert appears.
  if (const TransportFailure* failure = reply.transportFailure()) {
    box.dismiss();
    dismissSelf();
    account_delete_screen::showAlert(account::kMessageText, failure->text);
    return;
  }
  if (const ServiceRefusal* refusal = reply.refusal()) {
    box.dismiss();
    dismissSelf();
    // When the refusal means the session has ended, the forced-logout handling takes over and no
    // second alert shows.
    if (showForcedLogoutOnSessionEnded(reply)) return;
    account_delete_screen::showAlert(account::kMessageText, refusal->message);
    return;
  }
  // The message box lies over the form, while the screen's view keeps the
  // touches the wait box took from it: nothing on the screen reacts any more.
  box.showNetError(*mainView, tr(account_delete_screen::kDeletedText));
  // The deleted account, taken now: the logout must follow whether or not
  // this screen is still there in 2 s.
  auto deleted = std::make_shared<CurUserModel>();
  // The copy is filled from the basic dictionary, so the later comparison does not depend on
  // whichever user is current by then.
  deleted->setValuesForPropertyWitDic(User::sharedInstance().currentUser()->getBasicDictionary());
  platform::DispatchQueue::main().after(kAfterDeletionDelay, [deleted, weak = ui::weakOf(this)] {
    afterAccountDeletion(*deleted, weak.lock().get());
  });
}

// Static, so it can run after the screen is gone, in which case `screen` is null.
void AccountDeleteViewController::afterAccountDeletion(const CurUserModel& deleted,
                                                       AccountDeleteViewController* screen) {
  User& store = User::sharedInstance();
  const auto current = store.currentUser();
  // A deleted record without a uid never counts as still logged in, even if the current user has
  // no uid either.
  const bool stillLoggedIn = deleted.uid() && current->uid() == deleted.uid();
  if (!stillLoggedIn) {
    // The game logged out or another account logged in meanwhile: only the
    // deleted account's record goes.
    store.deleteUserFromUserList(deleted);
    return;
  }
  store.setIsLogoutByUser(true);
  store.deleteUserFromUserList(*current);  // while the current user still has its uid
  store.logoutCurUser();
  // Tears down in this order: the menu, this screen if it was presented, the SDK window, and then
  // the logout notification to the game.
  HandOvers::screens().dismissMenu();
  if (screen && screen->presentingViewController()) screen->dismissViewControllerAnimated(false);
  OrvelsWindow::sharedInstance().dissmissWindow();
  platform::NotificationCenter::defaultCenter().post(kConstLogout);
}

// ---- closing ---------------------------------------------------------------------

void AccountDeleteViewController::dismissSelf() {
  // The window may let go of this screen here: keep it alive to the end.
  auto self = ui::refOf(this);
  // Reverses however the screen was shown: a presented screen is dismissed, one on a navigation
  // stack of two or more is popped, and a stack's only screen closes the whole SDK window.
  if (presentingViewController()) {
    dismissViewControllerAnimated(false);
    return;
  }
  ui::NavigationController* navigation = navigationController();
  if (navigation && navigation->viewControllers().size() >= 2) {
    navigation->popViewControllerAnimated(false);
    return;
  }
  OrvelsWindow::sharedInstance().dissmissWindow();
}

// Close leaves without any service call.
void AccountDeleteViewController::actionOnCloseBtn(ui::Object* /*sender*/) {
  dismissSelf();
}

// Cancel leaves the same way Close does, without any service call.
void AccountDeleteViewController::actionOnCancelBtn(ui::Object* /*sender*/) {
  dismissSelf();
}

// The opener's request.text becomes the deletion page address; an empty text makes the screen
// fetch it instead.
void registerAccountDeleteScreen() {
  SdkScreens::shared().registerScreen(
      screen_name::kAccountDelete, account_delete_screen::buildInterface,
      [](const ScreenRequest& request) {
        return std::make_shared<AccountDeleteViewController>(request.text);
      });
}

}  // namespace sdk
