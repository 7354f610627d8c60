/*
 * Shows one activity box per host view for a single request, then turns each box into a success or
 * error message or removes it.
 */
#include "sdk/account_screens/reply_boxes.h"

#include "sdk/account_screens/account_mechanics.h"
#include "sdk/ui/localized_language.h"

namespace sdk::account {

std::shared_ptr<ReplyBoxes> ReplyBoxes::showWait(const std::vector<platform::ui::View*>& hosts) {
  auto boxes = std::make_shared<ReplyBoxes>();
  for (platform::ui::View* host : hosts) {
    // Null hosts are skipped, so a screen showing only one of its trees can pass the other as
    // null.
    if (!host) continue;
    // The host is held weakly and the box owns its activity view.
    Box box{platform::ui::weakOf(host), std::make_unique<ActivityView>()};
    box.view->showWait(*host, LocalizedLanguage::langagelocalSr(kLoadingText), 0);
    boxes->boxes_.push_back(std::move(box));
  }
  return boxes;
}

void ReplyBoxes::dismiss() {
  for (Box& box : boxes_) box.view->dismiss();
}

void ReplyBoxes::showSuccess(const std::string& successText) {
  for (Box& box : boxes_) {
    // Boxes whose host view has gone are skipped, while dismiss still reaches every box.
    if (auto host = box.host.lock()) {
      box.view->showRightResult(*host, LocalizedLanguage::langagelocalSr(kMessageText), "",
                                platform::ui::Color::orange(),
                                LocalizedLanguage::langagelocalSr(successText), 0);
    }
  }
}

void ReplyBoxes::showError(const std::string& message) {
  for (Box& box : boxes_) {
    if (auto host = box.host.lock()) box.view->showNetError(*host, message);
  }
}

}  // namespace sdk::account
