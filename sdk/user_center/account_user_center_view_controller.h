// AccountUserCenterViewController: the user centre of a player whose
// account is not a guest account. It loads the user-centre data from the
// gateway and shows the account (nickname, e-mail, id, head image), the
// friends and points counts, a banner carousel and a grid of activity tiles,
// and offers change password, delete account, switch account, links to web
// pages and a link to the maker's web site.
//
// Its interface ("AccountUserCenterViewController", built in code) holds a
// portrait tree (`backView`) and a landscape tree (`landscapeBackView`);
// nothing of either shows until the first reply has been handled, while a
// wait box covers the window. A transport failure or an empty reply shows
// the no-network view, whose "Try Again" loads again. Each load sets
// `refreshDataComplete` back to NO, so rotations during a load lay nothing
// out until its reply.
//
// `type` 1 (opened after a binding) adds the bind-success tip, which fades
// in as the screen appears and out 3 s later.
//
// The load's completion holds the screen weakly and the wait box strongly:
// when the screen has gone, the integration-check report and the dismissal
// of the wait box still happen. The screen reloads when a web page it
// opened pops back ("UserCenterNeedRefresh"). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/user_center_cycle_view.h"

namespace sdk {

class ActivityView;

class AccountUserCenterViewController : public platform::ui::ViewController {
 public:
  static constexpr const char* kInterfaceName = screen_name::kRegisteredCentre;
  static constexpr const char* kReportSlug = "enter-user-center";
  static constexpr const char* kRefreshNotification = "UserCenterNeedRefresh";
  static constexpr double kTipFadeDuration = 0.5;
  static constexpr double kTipStay = 3.0;

  explicit AccountUserCenterViewController(long long type = 0);
  ~AccountUserCenterViewController() override;

  // --- trees ---
  UI_OUTLET(platform::ui::View, backView);
  UI_OUTLET(platform::ui::View, landscapeBackView);
  UI_OUTLET(platform::ui::View, mainView);
  UI_OUTLET(platform::ui::View, landscapeMainView);
  // --- no-network view ---
  UI_OUTLET(platform::ui::View, noNetView);
  UI_OUTLET(platform::ui::View, landscapeNoNetView);
  UI_OUTLET(platform::ui::Label, noNetTopLabel);
  UI_OUTLET(platform::ui::Label, landscapeNoNetTopLabel);
  UI_OUTLET(platform::ui::Label, noNetSubLabel);
  UI_OUTLET(platform::ui::Label, landscapeNoNetSubLabel);
  UI_OUTLET(platform::ui::Button, refreshBtn);
  UI_OUTLET(platform::ui::Button, landscapeRefreshBtn);
  // --- title and bind-success tip ---
  UI_OUTLET(platform::ui::Label, titleLabel);
  UI_OUTLET(platform::ui::Label, landscapeTitleLabel);
  UI_OUTLET(platform::ui::View, topTipView);
  UI_OUTLET(platform::ui::Label, topTipLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, topTipViewTop);
  // --- banners ---
  UI_OUTLET(platform::ui::View, cycleBgView);
  UI_OUTLET(platform::ui::View, landscapeCycleBgView);
  UI_OUTLET(platform::ui::LayoutConstraint, cycleViewHeight);
  UI_OUTLET(platform::ui::LayoutConstraint, landscapeCycleViewHeight);
  // --- account block ---
  UI_OUTLET(platform::ui::Label, infoTitleLabel);
  UI_OUTLET(platform::ui::Label, landscapeInfoTitleLabel);
  UI_OUTLET(platform::ui::Button, headImageBtn);
  UI_OUTLET(platform::ui::Button, landscapeHeadImageBtn);
  UI_OUTLET(platform::ui::Label, accountLabel);
  UI_OUTLET(platform::ui::Label, landscapeAccountLabel);
  UI_OUTLET(platform::ui::Label, emailLabel);
  UI_OUTLET(platform::ui::Label, landscapeEmailLabel);
  UI_OUTLET(platform::ui::Label, statusLabel);
  UI_OUTLET(platform::ui::Label, landscapeStatusLabel);
  UI_OUTLET(platform::ui::Button, accountMoreBtn);
  UI_OUTLET(platform::ui::Button, landscapeAccountMoreBtn);
  UI_OUTLET(platform::ui::View, accountMoreView);
  UI_OUTLET(platform::ui::View, landscapeAccountMoreView);
  UI_OUTLET(platform::ui::Button, changePasswordBtn);
  UI_OUTLET(platform::ui::Button, landscapeChangePasswordBtn);
  UI_OUTLET(platform::ui::Button, deleteAccountBtn);
  UI_OUTLET(platform::ui::Button, landscapeDeleteAccountBtn);
  UI_OUTLET(platform::ui::Button, accountSwitchBtn);
  UI_OUTLET(platform::ui::Button, landscapeAccountSwitchBtn);
  // --- friends and points ---
  UI_OUTLET(platform::ui::Label, friendsTitleLabel);
  UI_OUTLET(platform::ui::Label, landscapeFriendsTitleLabel);
  UI_OUTLET(platform::ui::Label, friendsCountLabel);
  UI_OUTLET(platform::ui::Label, landscapeFriendsCountLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, friendsViewWidth);
  UI_OUTLET(platform::ui::LayoutConstraint, landscapeFriendsViewWidth);
  UI_OUTLET(platform::ui::View, coinView);
  UI_OUTLET(platform::ui::View, landscapeCoinView);
  UI_OUTLET(platform::ui::Label, coinTitleLabel);
  UI_OUTLET(platform::ui::Label, landscapeCoinTitleLabel);
  UI_OUTLET(platform::ui::Label, coinCountLabel);
  UI_OUTLET(platform::ui::Label, landscapeCoinCountLabel);
  // --- tile area ---
  UI_OUTLET(platform::ui::View, bottomView);
  UI_OUTLET(platform::ui::View, landscapeBottomView);
  UI_OUTLET(platform::ui::Label, bottomTipLabel);
  UI_OUTLET(platform::ui::Label, landscapeBottomTipLabel);
  UI_OUTLET(platform::ui::ImageView, bottomViewNoDataImageView);
  UI_OUTLET(platform::ui::ImageView, landscapeBottomViewNoDataImageView);
  UI_OUTLET(platform::ui::Label, bottomViewNoDataTipLabel);
  UI_OUTLET(platform::ui::Label, landscapeBottomViewNoDataTipLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, bottomViewHeight);
  // --- branding ---
  UI_OUTLET(platform::ui::Label, moreLabel);
  UI_OUTLET(platform::ui::Label, landscapeMoreLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, moreViewBottom);
  UI_OUTLET(platform::ui::LayoutConstraint, landscapeMoreViewBottom);
  UI_OUTLET(platform::ui::View, landscapeMoreView);
  UI_OUTLET(platform::ui::ImageView, velmoraLogo);
  // --- landscape margins ---
  UI_OUTLET(platform::ui::LayoutConstraint, landscapeTitleLabelLeading);
  UI_OUTLET(platform::ui::LayoutConstraint, landscapeLeftLeading);
  UI_OUTLET(platform::ui::LayoutConstraint, landscapeCloseBtnTrailing);
  UI_OUTLET(platform::ui::LayoutConstraint, landscapeRightViewTrailing);

  // --- lifecycle ---
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  unsigned supportedInterfaceOrientations() const override;

  // --- actions ---
  void actionOnCloseBtn(platform::ui::Object* sender);
  void actionOnSwitchAccountBtn(platform::ui::Object* sender);
  void actionOnChangePasswordBtn(platform::ui::Object* sender);
  void actionOnDeleteAccountBtn(platform::ui::Object* sender);
  void actionOnAccountHandleBtn(platform::ui::Object* sender);
  void actionOnLandscapeAccountHandleBtn(platform::ui::Object* sender);
  void actionOnMoreInfoBtn(platform::ui::Object* sender);
  void actionOnFriendsBtn(platform::ui::Object* sender);
  void actionOnCoinsBtn(platform::ui::Object* sender);
  void actionOnMoreBtn(platform::ui::Object* sender);
  void actionOnRefreshBtn(platform::ui::Object* sender);

  // --- steps ---
  // Loads the user-centre data (also on "UserCenterNeedRefresh").
  void refreshData();
  // Opens the web page screen at `info` when it is a non-empty string.
  void showMoreInfomation(const platform::Value& info);
  void configMainView();
  void configBanners();
  void configUI();
  void configCycleViewWithIsLandscapeRight(bool isLandscapeRight);

  // --- state ---
  long long type() const { return type_; }
  void setType(long long type) { type_ = type; }
  const platform::Dictionary& dataDict() const { return dataDict_; }
  bool showNoNetView() const { return showNoNetView_; }
  bool refreshDataComplete() const { return refreshDataComplete_; }
  // Created on first use.
  UserCenterCycleView& cycleView();
  UserCenterCycleView& landscapeCycleView();
  // The current tile grids (null before the first rendering with tiles).
  platform::ui::View* portraitGridView() const;
  platform::ui::View* landscapeGridView() const;

  // The maker's web site, opened by actionOnMoreBtn.
  static std::string makerSiteAddress();

 private:
  // The reply of a load; `boxes` is the load's wait box.
  void handleReply(const RequestResult& result, const std::shared_ptr<ActivityView>& waitBox);
  // The no-network view with `top` and an empty second line.
  void showNoNet(const std::string& top);
  void configUserBlock(const platform::Dictionary& user);
  void configTiles();
  void setAccountPanelsOpen(bool open);
  void openLink(const char* key);
  void showBindTip();

  long long type_ = 0;
  platform::Dictionary dataDict_;
  bool showNoNetView_ = false;
  bool refreshDataComplete_ = false;
  platform::ui::Ref<UserCenterCycleView> cycleView_;
  platform::ui::Ref<UserCenterCycleView> landscapeCycleView_;
};

}  // namespace sdk
