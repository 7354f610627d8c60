/*
 * Helpers for notice web pages turn a link and a notice dictionary into task-centre arguments,
 * dismiss the SDK window before opening the task centre, build notice addresses, open some links
 * outside and show load errors.
 */
#include "sdk/user_center/notice_web_mechanics.h"

#include <utility>

#include "platform/ui/scene/application.h"
#include "platform/ui/views/view.h"
#include "sdk/core/support/text_codec.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/view_tools.h"
#include "sdk/user_center/web_page_links.h"

namespace sdk::notice {
namespace ui = platform::ui;
namespace web = platform::web;

namespace notice_web_mechanics {

// Used when the link's query has no string redirectType.
constexpr const char* kDefaultRedirectType = "reward";

// "%@" of a notice entry; absent and null give the empty text.
std::string idText(const platform::Dictionary& dict, const char* key) {
  const platform::Value* value = dict.get(key);
  // An absent or null entry gives the empty text instead of a description.
  if (!value || value->isNull()) return {};
  return value->description();
}

}  // namespace notice_web_mechanics

TaskCenterLink taskCenterLinkFrom(const std::string& link, const platform::Dictionary& noticeDict) {
  TaskCenterLink out;
  out.accountID = notice_web_mechanics::idText(noticeDict, "accountID");
  out.serverID = notice_web_mechanics::idText(noticeDict, "serverID");
  // Every other notice key passes through as an extra parameter; for example {accountID, serverID,
  // x} leaves extras {x}.
  out.extraParams = noticeDict;
  out.extraParams.erase("accountID");
  out.extraParams.erase("serverID");
  out.redirectType = notice_web_mechanics::kDefaultRedirectType;
  if (const auto query = getURLParameters(link)) {
    if (const platform::Value* type = query->get("redirectType")) {
      // A non-string redirectType keeps the default.
      if (auto text = type->stringValue()) out.redirectType = *text;
    }
  }
  return out;
}

void openTaskCenter(const TaskCenterLink& link) {
  ViewTools::sharedInstance().showGameTaskCenterAccountID(
      link.accountID, link.serverID, link.redirectType, link.extraParams, nullptr);
}

void leaveForTaskCenter(const std::string& link, const platform::Dictionary& noticeDict) {
  const TaskCenterLink taskCenter = taskCenterLinkFrom(link, noticeDict);
  OrvelsWindow::sharedInstance().dissmissWindow();
  openTaskCenter(taskCenter);
}

std::string noticeAddress(const std::string& notice) {
  // Addresses starting with "http", so also "https", are kept; anything else is prefixed.
  return notice.rfind("http", 0) == 0 ? notice : web_links::prefixedAddress(notice);
}

bool openOutside(const std::string& link, const std::string& pageAddress,
                 const std::string& openedAddress) {
  // Returns true only when showsTrustedPage and opensOutside both pass and the application can
  // open the link; false means nothing was opened.
  if (!web_links::showsTrustedPage(pageAddress, openedAddress)) return false;
  if (!web_links::opensOutside(link)) return false;
  auto& application = ui::Application::sharedApplication();
  if (!application.canOpenURL(link)) return false;
  application.openURL(link);
  return true;
}

void showLoadFailureAlert(const web::WebError& error) {
  OrvelsAlertView::initWithTitle(tr("Message"), error.localizedDescription, tr("OK"))
      ->OnKeyWindowshow();
}

}  // namespace sdk::notice
