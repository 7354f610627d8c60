/*
 * Implements the screen coordinator: each entry point checks the current user or a product switch,
 * fills a ScreenRequest and shows the named screen through showScreen, which hands it to the
 * overlay window. Guest status and uid are read from the current user on each call, so they follow
 * sign-ins without cached state. The floating button sits behind mutex_ and is replaced by a
 * NotWiredFloatButton when none is installed, so floatButton() always returns a non-null button.
 * The singleton is a shared_ptr that is never freed, so sharedPointer() can give the button a
 * delegate that stays valid.
 */
#include "sdk/ui/view_tools.h"

#include <utility>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/url.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/orvels_message.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/events/event_forwarding.h"
#include "sdk/core/facade/game_ui.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/user.h"
#include "sdk/core/support/text_codec.h"
#include "sdk/ui/notice_day.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/ui_main_thread.h"

namespace sdk {
namespace {

constexpr const char* kTaskCenterPath = "/account/v1/public/user-center/redirect";
constexpr const char* kInvisibleBackground = "invisible-background";
constexpr const char* kPopupCheck = "in-game-popup-integration";
constexpr const char* kSpecialButtonCheck = "special-button";

bool currentUserIsGuest() {
  auto user = User::sharedInstance().currentUser();
  // A user whose guest flag is unset counts as not a guest.
  return user && user->isGuest().value_or(false);
}

std::string currentUid() {
  auto user = User::sharedInstance().currentUser();
  // Empty when no user is signed in or the user has no uid; callers treat empty as having no known
  // user.
  return user && user->uid() ? *user->uid() : std::string();
}

// Shows the named screen in the overlay window; a missing screen shows
// nothing (SdkScreens logs it).
void showScreen(const char* name, const ScreenRequest& request = {}) {
  if (auto screen = SdkScreens::shared().make(name, request)) {
    OrvelsWindow::sharedInstance().showWithRootViewController(std::move(screen));
  }
}

std::string queryValue(const std::string& text) {
  // Only letters, digits and -._~ stay as they are: "a&b=c" becomes "a%26b%3Dc".
  return platform::percentEncode(text, platform::URLCharacterSet::unreserved());
}

}  // namespace

struct ViewToolsMaker {
  // A friend helper is needed because the constructor is private, which std::make_shared cannot
  // reach.
  static std::shared_ptr<ViewTools> make() { return std::shared_ptr<ViewTools>(new ViewTools()); }
};

ViewTools::ViewTools() : floatButton_(std::make_shared<NotWiredFloatButton>()) {}

std::shared_ptr<ViewTools> ViewTools::sharedPointer() {
  // Never destroyed: the floating button holds it weakly as its delegate.
  static auto* instance = new std::shared_ptr<ViewTools>(ViewToolsMaker::make());
  return *instance;
}

ViewTools& ViewTools::sharedInstance() {
  return *sharedPointer();
}

// --- screens -------------------------------------------------------------------

void ViewTools::login() {
  SDK_UI_ASSERT_MAIN_THREAD();
  if (!OrvelsMessage::sharedInstance().emilLogEnable()) return;
  showScreen(screen_name::kLogin);
}

void ViewTools::userCenter() {
  SDK_UI_ASSERT_MAIN_THREAD();
  floatButton()->dismissTopBtn();
  showScreen(currentUserIsGuest() ? screen_name::kGuestCentre : screen_name::kRegisteredCentre);
}

void ViewTools::showAccountDeletionView() {
  SDK_UI_ASSERT_MAIN_THREAD();
  // Returns early for guests, and for a missing user or one without a uid.
  if (currentUserIsGuest() || currentUid().empty()) return;
  showScreen(screen_name::kAccountDelete, ScreenRequest{});  // empty tipContent
}

void ViewTools::showGuestBindTipView() {
  SDK_UI_ASSERT_MAIN_THREAD();
  // The tip is skipped whenever guestBindAfterOrder() is true, or when the user is not a guest,
  // which includes having no user.
  if (OrvelProduct::sharedInstance().guestBindAfterOrder() || !currentUserIsGuest()) return;
  ScreenRequest request;
  request.type = 1;
  showScreen(screen_name::kGuestTip, request);
}

void ViewTools::gamePopUpNotice(const platform::Dictionary& extraParams) {
  SDK_UI_ASSERT_MAIN_THREAD();
  OrvelsNetManager::sharedInstance().findNoticeWithDict(
      extraParams, [extraParams](const RequestResult& result) {
        if (!OrvelsNetErrorInterface::errorFromNetDictionary(result).result) {
          EventForwarding::eventChecker(false, kPopupCheck);
          return;
        }
        const platform::Value* body = result.get("data");
        const platform::Dictionary* reply = body ? body->asDictionary() : nullptr;
        const platform::Value* success = reply ? reply->get("success") : nullptr;
        if (!success || !success->boolValue()) {
          EventForwarding::eventChecker(false, kPopupCheck);
          return;
        }
        const platform::Value* address = reply->get("data");
        const std::string* url = address ? address->asString() : nullptr;
        // A successful reply without an address string ends here with no report at all, neither
        // success nor failure.
        if (!url || url->empty()) return;
        sharedInstance().showGameNotice(*url, extraParams);
        EventForwarding::eventChecker(true, kPopupCheck);
      });
}

void ViewTools::showGameNotice(const std::string& url, const platform::Dictionary& noticeDict) {
  SDK_UI_ASSERT_MAIN_THREAD();
  ScreenRequest request;
  request.text = url;
  request.extraParams = noticeDict;
  // The marker may appear anywhere in the address, query included.
  if (url.find(kInvisibleBackground) != std::string::npos) {
    showScreen(screen_name::kPopUp, request);
    return;
  }
  // The hidden-for-today check applies only to the notice screen, not to the pop-up.
  if (noticeHiddenToday()) return;
  showScreen(screen_name::kNotice, request);
}

void ViewTools::showGameTaskCenterAccountID(const std::string& accountID,
                                            const std::string& serverID,
                                            const std::string& redirectType,
                                            const platform::Dictionary& extraParams,
                                            TaskCenterEventHandler handleEvent) {
  SDK_UI_ASSERT_MAIN_THREAD();
  ScreenRequest request;
  request.type = 1;
  request.text = taskCenterAddress(accountID, serverID, redirectType, extraParams);
  // The wrapper lets an empty handler be passed without being called.
  request.handleEvent = [handleEvent = std::move(handleEvent)](const platform::Value& body) {
    if (handleEvent) handleEvent(body);
  };
  showScreen(screen_name::kWebPage, request);
  EventForwarding::eventChecker(true, kSpecialButtonCheck);
}

std::string ViewTools::taskCenterAddress(const std::string& accountID, const std::string& serverID,
                                         const std::string& redirectType,
                                         const platform::Dictionary& extraParams) {
  // Whole seconds with the fraction rounded away by %.0f, so 12.6 becomes "13".
  const std::string ts = platform::stringf("%.0f", platform::Scheduler::shared().since1970());
  const std::string uid = currentUid();
  const std::string code = OrvelProduct::sharedInstance().productID();
  // The token hashes the raw uid and code, not their encoded forms, and uses the same ts string
  // that is sent in the query.
  const std::string token = md5String("userId=" + uid + "&ts=" + ts + "&" + code);
  std::string address = SdkSettings::shared().gatewayBaseUrl() + kTaskCenterPath +
                        "?productCode=" + queryValue(code) + "&ts=" + ts +
                        "&userID=" + queryValue(uid) + "&token=" + token;
  if (!accountID.empty()) address += "&accountID=" + queryValue(accountID);
  if (!serverID.empty()) address += "&serverID=" + queryValue(serverID);
  // Each value is turned into text with description() before encoding.
  for (const auto& [key, value] : extraParams) {
    address += "&" + queryValue(key) + "=" + queryValue(value.description());
  }
  // An empty redirectType appends "&redirectType=reward".
  address += "&redirectType=" + queryValue(redirectType.empty() ? "reward" : redirectType);
  return address;
}

std::optional<std::string> ViewTools::makeSignStringWithDic(const platform::Dictionary& dic) {
  return GameUI::makeSignStringWithDic(dic);
}

// --- floating button -------------------------------------------------------------

void ViewTools::showFloatButton(bool left, double buttonOriginalY) {
  SDK_UI_ASSERT_MAIN_THREAD();
  const auto button = floatButton();
  // The button is hidden first and then shown at the new side and height; the delegate is set
  // after it is shown.
  button->dismissTopBtnByUser();
  button->showWithIsLeft(left, buttonOriginalY);
  button->setButtonDelegate(sharedPointer());
}

void ViewTools::dismissMenu() {
  SDK_UI_ASSERT_MAIN_THREAD();
  floatButton()->dismissTopBtnByUser();
}

void ViewTools::userDidClickedFloatBtn() {
  SDK_UI_ASSERT_MAIN_THREAD();
  // With no known user id the tap only hides the button.
  if (!currentUid().empty()) userCenter();
  floatButton()->dismissTopBtn();
}

void ViewTools::setFloatButton(std::shared_ptr<FloatButtonControl> button) {
  // The lock keeps an install from racing with floatButton() readers; a null argument falls back
  // to the logging button.
  std::lock_guard lock(mutex_);
  floatButton_ = button ? std::move(button) : std::make_shared<NotWiredFloatButton>();
}

std::shared_ptr<FloatButtonControl> ViewTools::floatButton() {
  std::lock_guard lock(mutex_);
  return floatButton_;
}

}  // namespace sdk
