// BindViewController: the host's binding test screen. One row shows whether
// an e-mail address is bound to the player's account ("BindEmail" or
// "unBindEmail"); a tap binds or unbinds it through the SDK, then the screen
// closes. Without bind information it shows "BindEmail". Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/table_view.h"

namespace host {

class BindViewController : public platform::ui::ViewController,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "123";

  std::string className() const override { return "BindViewController"; }
  void viewDidLoad() override;

  // Reads the bind state and rebuilds the one entry.
  void reloadData();
  void actionOnCloseBtn();

  platform::ui::TableView* tableView() const { return tableView_.lock().get(); }

  int tableView(platform::ui::TableView& tableView, int numberOfRowsInSection) override;
  platform::ui::Ref<platform::ui::TableViewCell> tableView(
      platform::ui::TableView& tableView, platform::ui::IndexPath cellForRowAtIndexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                               platform::ui::IndexPath indexPath) override;

 private:
  // {kind number as text: [bound flag, kind name]}.
  struct Entry {
    std::string kind;
    bool bound = false;
    std::string name;
  };
  std::vector<Entry> bindStatusArr_;
  std::weak_ptr<platform::ui::TableView> tableView_;
};

}  // namespace host
