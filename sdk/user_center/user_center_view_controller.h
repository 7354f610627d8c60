// UserCenterViewController: the user centre of a player logged in as a
// guest. It sends no request: four bundle banners that advertise binding an
// e-mail address (a carousel with page dots in each layout), a line under
// them that names the banner on screen, "Bind My Account!", "Switch
// Account", a close button and the maker's branding line.
//
//   type 0  the coordinator's centre (root of the window): Close dismisses
//           the window and shows the floating button again; Bind opens the
//           binding screen with type 0.
//   type 1  pushed by the task-centre web page: Close dismisses the window
//           when the centre is alone in its stack, else pops to the root;
//           Bind opens the binding screen with type 4, which returns to the
//           web page after binding.
//
// Its interface ("UserCenterViewController", built in code) holds a
// portrait tree (`backView`) and a landscape tree (`landscapeBackView`); the
// carousels and page controls are added by the controller. The banners are
// fixed, so the no-network views never show. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/widgets/dot_page_control.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/user_center_cycle_view.h"

namespace sdk {

class UserCenterViewController : public platform::ui::ViewController {
 public:
  static constexpr const char* kInterfaceName = screen_name::kGuestCentre;
  static constexpr const char* kMakerSiteUrl = "https://www.velmora.com";
  static constexpr double kLandscapeCycleHeight = 160;
  static constexpr double kLandscapePageControlY = 222;
  // The page control sits this far above the bind button's bottom edge.
  static constexpr double kPageControlAboveBind = 88;

  explicit UserCenterViewController(long long type = 0);
  ~UserCenterViewController() override;

  // --- portrait tree ---
  UI_OUTLET(platform::ui::View, backView);
  UI_OUTLET(platform::ui::View, mainView);
  UI_OUTLET(platform::ui::View, noNetView);
  UI_OUTLET(platform::ui::Label, noNetTopLabel);
  UI_OUTLET(platform::ui::Label, noNetSubLabel);
  UI_OUTLET(platform::ui::Button, refreshBtn);
  UI_OUTLET(platform::ui::Label, guestTitleLabel);
  UI_OUTLET(platform::ui::View, guestCycleBgView);
  UI_OUTLET(platform::ui::LayoutConstraint, guestCycleViewHeight);
  UI_OUTLET(platform::ui::Label, guestTipLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, guestTipLabelTop);
  UI_OUTLET(platform::ui::Button, bindBtn);
  UI_OUTLET(platform::ui::Button, switchAccountBtn);
  UI_OUTLET(platform::ui::Label, moreLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, moreViewBottom);
  UI_OUTLET(platform::ui::ImageView, velmoraLogo);
  UI_OUTLET(platform::ui::ImageView, velmoraLogo2);
  // --- landscape tree ---
  UI_OUTLET(platform::ui::View, landscapeBackView);
  UI_OUTLET(platform::ui::View, landscapeMainView);
  UI_OUTLET(platform::ui::View, landscapeNoNetView);
  UI_OUTLET(platform::ui::Label, landscapeNoNetTopLabel);
  UI_OUTLET(platform::ui::Label, landscapeNoNetSubLabel);
  UI_OUTLET(platform::ui::Button, landscapeRefreshBtn);
  UI_OUTLET(platform::ui::Label, landscapeTitleLabel);
  UI_OUTLET(platform::ui::View, landscapeBgCycleView);
  UI_OUTLET(platform::ui::LayoutConstraint, landscapeCycleViewWidth);
  UI_OUTLET(platform::ui::Label, landscapeTipLabel);
  UI_OUTLET(platform::ui::Button, landscapebindBtn);
  UI_OUTLET(platform::ui::Button, landscapeSwitchAccountBtn);
  UI_OUTLET(platform::ui::Label, landscapeMoreLabel);

  // --- lifecycle ---
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  unsigned supportedInterfaceOrientations() const override;

  // --- actions ---
  void actionOnCloseBtn(platform::ui::Object* sender);
  void actionOnSwitchAccountBtn(platform::ui::Object* sender);
  void actionOnBindBtn(platform::ui::Object* sender);
  void actionOnMoreBtn(platform::ui::Object* sender);
  void actionOnRefreshBtn(platform::ui::Object* sender);
  // Pushes the binding screen (type 0) onto this centre's own stack; a
  // centre in no stack shows nothing.
  void onBindEmail();

  // --- steps ---
  void configGuestMainView();
  void refreshData();
  void configBanners();
  void configUI();
  void configPortraitUI();
  void configLandscapeUI();
  // The carousels' page changes: the page dot and the tip line follow.
  void updatePageControlIndex(long long page);
  void updateLandscapePageControlIndex(long long page);
  // A dot of either page control was tapped: both carousels go to the page.
  void didSelectPage(int page);

  // The landscape carousel's width D for a screen's long side: 352 when half
  // of it exceeds 390, else half of it - 38.
  static double landscapeCycleWidth(double longSide);
  // The portrait page control's x for a screen's short side and n pages.
  static double portraitPageControlX(double shortSide, int pages);
  // The binding screen's type for a centre of `type`.
  static long long bindScreenType(long long type) { return type != 0 ? 4 : 0; }

  long long type() const { return type_; }
  const platform::Dictionary& dataDict() const { return dataDict_; }
  const std::vector<std::string>& bannerTitleArr() const { return bannerTitleArr_; }
  long long currentIndex() const { return currentIndex_; }
  UserCenterCycleView* guestCycleView() const { return guestCycleView_.get(); }
  UserCenterCycleView* landscapeCycleView() const { return landscapeCycleView_.get(); }
  platform::widgets::DotPageControl* pageContro() const { return pageContro_.get(); }
  platform::widgets::DotPageControl* landscapePageContro() const {
    return landscapePageContro_.get();
  }

 private:
  struct DotTaps;

  void configBranding();
  // Both tip lines, each shrunk to one line of its width when needed.
  void showTip(const std::string& portrait, const std::string& landscape);
  void makeCarousels(double shortSide, double landscapeWidth);
  void placePageControls(int pages, double shortSide, double landscapeWidth);
  void placePortraitPageControl();
  void removeBannerViews();
  void push(const std::shared_ptr<platform::ui::ViewController>& next);

  const long long type_;
  platform::Dictionary dataDict_;
  std::vector<std::string> bannerTitleArr_;
  long long currentIndex_ = 0;
  platform::ui::Ref<UserCenterCycleView> guestCycleView_;
  platform::ui::Ref<UserCenterCycleView> landscapeCycleView_;
  platform::ui::Ref<platform::widgets::DotPageControl> pageContro_;
  platform::ui::Ref<platform::widgets::DotPageControl> landscapePageContro_;
  std::shared_ptr<DotTaps> dotTaps_;
};

// Registers the guest centre: its interface and its maker (the request's
// type is the centre's type), in one call.
void registerGuestUserCenterScreen();

}  // namespace sdk
