// GuestTipViewController: asks a guest to bind the account to an e-mail
// address, with a carousel of four local banners in each of its two trees
// (portrait `mainView`, landscape `landscapeMainView`), page controls under
// them and a line that names the banner shown. The carousels are the user
// centres' banner carousels (UserCenterCycleView) of type 2 in portrait (a
// square page area between two arrow buttons) and type 4 in landscape (a
// 160-wide page area); they page by themselves every 4 s, and a swipe, an
// arrow or a dot tap moves them.
//
//   type 0  after a guest login (pushed above the login screen): Continue
//           and Close complete the login with "CONST_LOGIN"; Bind opens the
//           binding screen with type 1.
//   type 1  after a purchase (root of its own stack): Continue and Close
//           post nothing; Bind opens the binding screen with type 2.
//
// Until the player continues, closes or binds, the game has not heard of a
// type-0 login. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/graphics/geometry.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/widgets/dot_page_control.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/user_center_cycle_view.h"

namespace sdk {

class GuestTipViewController : public platform::ui::ViewController {
 public:
  static constexpr const char* kInterfaceName = screen_name::kGuestTip;
  static constexpr double kCycleViewHeight = 160;
  // The titles' bold size, and the least they shrink to so that a long
  // translation stays on one line.
  static constexpr double kTitleSize = 18;
  static constexpr double kSmallestTitleSize = 14;

  explicit GuestTipViewController(long long type = 0);
  ~GuestTipViewController() override;

  // --- portrait tree ---
  UI_OUTLET(platform::ui::View, mainView);
  UI_OUTLET(platform::ui::Label, titleLabel);
  UI_OUTLET(platform::ui::Label, tipLabel);
  UI_OUTLET(platform::ui::View, cycleBgView);
  UI_OUTLET(platform::ui::LayoutConstraint, guestCycleViewHeight);
  UI_OUTLET(platform::ui::LayoutConstraint, bottomTipLabelTop);
  UI_OUTLET(platform::ui::Label, bottomTipLabel);
  UI_OUTLET(platform::ui::Button, bindBtn);
  UI_OUTLET(platform::ui::Label, continueLabel);
  UI_OUTLET(platform::ui::Button, continueBtn);
  UI_OUTLET(platform::ui::ImageView, velmoraLogo);
  // --- landscape tree ---
  UI_OUTLET(platform::ui::View, landscapeMainView);
  UI_OUTLET(platform::ui::Label, landscapeTitleLabel);
  UI_OUTLET(platform::ui::View, landscapeLogoView);
  UI_OUTLET(platform::ui::Label, landscapeTopTipLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, landscapeCycleViewTop);
  // The room added above the landscape carousel when the tip over it needs
  // more height than the carousel's top leaves (0 otherwise).
  UI_OUTLET(platform::ui::LayoutConstraint, landscapeTipRoom);
  UI_OUTLET(platform::ui::Label, landscapeTipLabel);
  UI_OUTLET(platform::ui::View, landscapecycleBgView);
  UI_OUTLET(platform::ui::LayoutConstraint, landscapeCycleViewWidth);
  UI_OUTLET(platform::ui::Label, landscapeBottomTipLabel);
  UI_OUTLET(platform::ui::Button, landscapeBindBtn);
  UI_OUTLET(platform::ui::LayoutConstraint, landscapeBindBtnTop);
  UI_OUTLET(platform::ui::View, landscapeMoreView);
  UI_OUTLET(platform::ui::View, landscapeMoreLineView);
  UI_OUTLET(platform::ui::LayoutConstraint, landscapeContinueBtnTop);
  UI_OUTLET(platform::ui::Label, landscapeContinueLabel);
  UI_OUTLET(platform::ui::Button, landscapeContinueBtn);
  UI_OUTLET(platform::ui::Label, landscapeMoreLabel);
  // --- over both trees ---
  UI_OUTLET(platform::ui::Button, closeBtn);

  // --- lifecycle ---
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  unsigned supportedInterfaceOrientations() const override;

  // --- actions ---
  void actionOnCloseBtn(platform::ui::Object* sender);
  void actionOnBindBtn(platform::ui::Object* sender);
  void actionOnContinueBtn(platform::ui::Object* sender);
  void actionOnMoreBtn(platform::ui::Object* sender);

  // --- steps ---
  void refreshData();
  void configBanners();
  void configUI();
  void updatePageControlIndex(long long index);
  void updateLandscapePageControlIndex(long long index);
  // A dot of either page control was tapped: both carousels go to the page.
  void didSelectPage(int page);

  // `text` in the system font 14 and grey, the first occurrence of each
  // mark in amber and bold (a translation without a mark shows it plain).
  static platform::ui::AttributedString markTipContent(const std::string& text,
                                                       const std::vector<std::string>& marks);
  // The landscape carousel's width for a screen's long side: 352 when half
  // of it exceeds 390, else half of it - 38.
  static double landscapeCycleWidth(double longSide);
  // The portrait page control's x for a screen's short side and n pages.
  static double portraitPageControlX(double shortSide, int pages);

  long long type() const { return type_; }
  const platform::Dictionary& dataDict() const { return dataDict_; }
  const std::vector<std::string>& bannerTitleArr() const { return bannerTitleArr_; }
  UserCenterCycleView* cycleView() const { return cycleView_.get(); }
  UserCenterCycleView* landscapeCycleView() const { return landscapeCycleView_.get(); }
  platform::widgets::DotPageControl* pageContro() const { return pageContro_.get(); }
  platform::widgets::DotPageControl* landscapePageContro() const {
    return landscapePageContro_.get();
  }

 private:
  struct Paging;

  void configPurchaseTexts();
  void configLoginTexts();
  void makeCarousels(double landscapeWidth);
  void placePageControls(int pages, double landscapeWidth);
  void placePortraitPageControl();
  void makeRoomForLandscapeTip();
  void fitTitles();
  double landscapeDotsY() const;
  void fitCarousels();
  void finish();

  const long long type_;
  platform::Dictionary dataDict_;
  std::vector<std::string> bannerTitleArr_;
  platform::ui::Ref<UserCenterCycleView> cycleView_;
  platform::ui::Ref<UserCenterCycleView> landscapeCycleView_;
  platform::ui::Ref<platform::widgets::DotPageControl> pageContro_;
  platform::ui::Ref<platform::widgets::DotPageControl> landscapePageContro_;
  std::shared_ptr<Paging> paging_;
};

// Registers the screen "GuestTipViewController" (the request's type is the
// tip's type): its interface and its maker, in one call.
void registerGuestTipScreen();

}  // namespace sdk
