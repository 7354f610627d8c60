// AccountDeleteViewController: asks a logged-in player to confirm the
// deletion of the account, then either opens the account service's deletion
// page or deletes the account directly.
//
// Its one input is `tipContent`, the deletion page's address:
//   - not empty: "Yes, Delete It" pushes the web page on that address (with
//     "https://" in front when it does not begin with "http"); the deletion
//     happens on the page, this screen sends nothing;
//   - empty (the coordinator opens it so): the screen first fetches the
//     address from the gateway's user-centre data, its form hidden until the
//     answer is there; a reply without "deleteURL" leaves it empty, and then
//     "Yes, Delete It" sends "v2/auth/rmUser".
// After a direct deletion the screen shows "write off success !" and stays
// untouchable; 2 s later the deleted account leaves the recent-accounts list
// in every case, and when it is still the logged-in account the player is
// logged out, the floating button and the window go and "CONST_LOGOUT" is
// posted (the game hears userLogout), whether or not the screen still exists.
//
// One layout, built in code ("AccountDeleteViewController"). Completions
// hold the screen weakly and their boxes strongly. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/net/service_reply.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/ui/activity_view.h"
#include "sdk/ui/screen_names.h"

namespace sdk {

class AccountDeleteViewController : public platform::ui::ViewController {
 public:
  static constexpr const char* kInterfaceName = screen_name::kAccountDelete;
  static constexpr double kAfterDeletionDelay = 2.0;

  explicit AccountDeleteViewController(std::string tipContent = {});

  UI_OUTLET(platform::ui::View, mainView);
  UI_OUTLET(platform::ui::Label, titleLabel);
  UI_OUTLET(platform::ui::Label, tipLabel);
  UI_OUTLET(platform::ui::Button, cancelBtn);
  UI_OUTLET(platform::ui::Button, sureBtn);
  UI_OUTLET(platform::ui::Button, closeBtn);

  const std::string& tipContent() const { return tipContent_; }
  // Before the screen loads.
  void setTipContent(std::string tipContent) { tipContent_ = std::move(tipContent); }

  void viewDidLoad() override;
  unsigned supportedInterfaceOrientations() const override;

  // --- actions ---
  void actionOnCloseBtn(platform::ui::Object* sender);
  void actionOnCancelBtn(platform::ui::Object* sender);
  void actionOnSureBtn(platform::ui::Object* sender);

  // --- steps ---
  // Fetches the deletion page's address (the form hidden meanwhile).
  void refreshData();
  // Closes the screen: dismissed when presented, popped when it lies over
  // another screen, else the overlay window goes.
  void dismissSelf();
  // The logout after a deletion of `deleted` (a copy taken when the service
  // accepted): it leaves the recent list; when it is still the logged-in
  // account the session ends, the button and the window go and
  // "CONST_LOGOUT" is posted. `screen` (null once it has gone) is dismissed
  // too when it was presented.
  static void afterAccountDeletion(const CurUserModel& deleted,
                                   AccountDeleteViewController* screen);

  // The address the web page opens for a deletion page address.
  static std::string deletionPageAddress(const std::string& tipContent);

 private:
  void onFetchReply(const RequestResult& result, ActivityView& box);
  void onDeletionReply(const ServiceReply& reply, ActivityView& box);
  void showConfirmation(bool fullStyling);

  std::string tipContent_;
};

// Registers the interface and the maker of "AccountDeleteViewController"
// (the request's text is the tipContent).
void registerAccountDeleteScreen();

}  // namespace sdk
