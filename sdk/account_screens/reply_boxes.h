// The boxes of one request on an account screen: a wait box over each host
// view (one per tree on a twin-layout screen) that later turns into the
// success box or goes. A request's completion holds its ReplyBoxes strongly
// and its screen weakly, so the boxes can still be closed when the screen's
// reply is dropped. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/views/view.h"
#include "sdk/ui/activity_view.h"

namespace sdk::account {

class ReplyBoxes {
 public:
  // "Loading..." (translated) over each host.
  static std::shared_ptr<ReplyBoxes> showWait(const std::vector<platform::ui::View*>& hosts);

  // Every wait box goes.
  void dismiss();
  // Every box becomes the success box: "Message", an empty orange line and
  // `successText` (a text-table key).
  void showSuccess(const std::string& successText);
  // Every box becomes the error box with `message` (already translated).
  void showError(const std::string& message);

 private:
  struct Box {
    platform::ui::Weak<platform::ui::View> host;
    std::unique_ptr<ActivityView> view;
  };
  std::vector<Box> boxes_;
};

}  // namespace sdk::account
