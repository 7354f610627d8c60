/*
 * Runs the guest user centre, built from paired portrait and landscape views of which configUI
 * shows one set. viewDidLoad sets the texts, fills dataDict_ with the local banners and lets
 * configBanners size the carousels and page dots by the banner count before configUI picks the
 * orientation. The carousels report page changes through weak blocks that move the dots and swap
 * the tip line; a dot tap moves both carousels through DotTaps. The buttons close the window, log
 * out, open binding or open the maker's site.
 */
#include "sdk/user_center/user_center_view_controller.h"

#include <algorithm>

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/text_measurer.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/sdk_resources.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/guest_banners.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/view_tools.h"
#include "sdk/user_center/user_center_grid.h"
#include "sdk/user_center/user_center_look.h"

namespace sdk {
namespace ui = platform::ui;
namespace widgets = platform::widgets;
using user_center::both;
using user_center::brandingLine;
using user_center::setConstant;
using user_center::setHidden;

namespace user_center_screen {

// Translated into bannerTitleArr_ in viewDidLoad; titleIndex maps a carousel page onto this list.
constexpr const char* kBannerTitles[] = {"Bind Account & Get Rewards", "One Account For All Games",
                                         "Save Your Game Progress", "Access on Any Device"};
// The types handed to UserCenterCycleView for the portrait and landscape carousels.
constexpr long long kPortraitCarouselType = 1;
constexpr long long kLandscapeCarouselType = 4;
// The portrait carousel is the short side less 160 tall: on a 375 side it is 215, and the tip then
// sits at 215 + 26 = 241.
constexpr double kPortraitCarouselInset = 160;
constexpr double kTipBelowCarousel = 26;
// With no banners the carousel has zero height and the tip sits at 21 instead.
constexpr double kTipTopWithoutBanners = 21;
// On notch phones the more view's bottom constant is raised to 54.
constexpr double kNotchMoreBottom = 54;
// The tip lines' side insets: the portrait one spans the main view (16 in
// from the screen), the landscape one the carousel less 8 on either side.
constexpr double kTipInset = 16;
constexpr double kLandscapeTipInset = 8;

// The tip line in the largest bold size from 16 down to 11 that keeps it on
// one line of `width` (long translations shrink instead of being cut).
void setTipText(ui::Label& label, const std::string& text, double width) {
  setBoldTextFittingWidth(label, text, width, 16, 11);
}

// Wraps pages in both directions: with 4 titles page 5 gives 1 and page -1 gives ((-1 % 4) + 4) %
// 4 = 3. Callers pass a non-empty count.
std::size_t titleIndex(long long page, std::size_t count) {
  const auto n = static_cast<long long>(count);
  return static_cast<std::size_t>(((page % n) + n) % n);
}

}  // namespace user_center_screen

// The page controls' delegate: a dot tap moves both carousels.
struct UserCenterViewController::DotTaps : widgets::DotPageControlDelegate {
  // The owner holds this in dotTaps_, so the reference lives as long as it is used.
  explicit DotTaps(UserCenterViewController& owner) : owner(owner) {}
  void didSelectPageAtIndex(widgets::DotPageControl& /*control*/, int index) override {
    owner.didSelectPage(index);
  }
  UserCenterViewController& owner;  // owns this
};

// type_ is fixed here; type 1 changes what the close button does and which bind screen type opens.
UserCenterViewController::UserCenterViewController(long long type)
    : ViewController(kInterfaceName, "KQBundle.bundle"), type_(type) {}

UserCenterViewController::~UserCenterViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

unsigned UserCenterViewController::supportedInterfaceOrientations() const {
  return static_cast<unsigned>(OrvelProduct::sharedInstance().supportedInterfaceOrientations());
}

double UserCenterViewController::landscapeCycleWidth(double longSide) {
  return guest_banners::landscapeCycleWidth(longSide);
}

double UserCenterViewController::portraitPageControlX(double shortSide, int pages) {
  return guest_banners::portraitPageControlX(shortSide, pages);
}

// ---- loading --------------------------------------------------------------------

void UserCenterViewController::viewDidLoad() {
  dataDict_ = platform::Dictionary{};
  currentIndex_ = 0;
  bannerTitleArr_.clear();
  // bannerTitleArr_ must be filled before configGuestMainView, which shows its first title.
  for (const char* title : user_center_screen::kBannerTitles) bannerTitleArr_.push_back(tr(title));
  configGuestMainView();
  // Both back views stay hidden until configUI shows one of them.
  setHidden(backView, true);
  setHidden(landscapeBackView, true);
  refreshData();
  // Only a product allowing every orientation rotates, so only then does a status bar frame change
  // re-run configUI.
  if (OrvelProduct::sharedInstance().projectInterfaceOrientation() == kOrientationMaskAll) {
    platform::NotificationCenter::defaultCenter().addObserver(
        this, ui::kApplicationDidChangeStatusBarFrameNotification,
        [this](const platform::Notification&) { configUI(); });
  }
}

void UserCenterViewController::configGuestMainView() {
  const auto normal = ui::ControlState::Normal;
  const std::string title = tr("User Center");
  both(guestTitleLabel, landscapeTitleLabel, [&](ui::Label& l) { l.setText(title); });
  showTip(bannerTitleArr_.front(), bannerTitleArr_.front());
  both(bindBtn, landscapebindBtn,
       [&](ui::Button& b) { b.setTitle(tr("Bind My Account!"), normal); });
  both(switchAccountBtn, landscapeSwitchAccountBtn,
       [&](ui::Button& b) { b.setTitle(tr("Switch Account"), normal); });
  configBranding();
  const user_center::ScreenSides sides = user_center::currentScreenSides();
  // Other phones keep the constant from the interface.
  if (sides.notchPhone) setConstant(moreViewBottom, user_center_screen::kNotchMoreBottom);
  both(noNetTopLabel, landscapeNoNetTopLabel,
       [](ui::Label& l) { l.setText(tr("Oops! The connection has interfered.")); });
  both(noNetSubLabel, landscapeNoNetSubLabel,
       [](ui::Label& l) { l.setText(tr("Please check your internet connections")); });
  both(refreshBtn, landscapeRefreshBtn,
       [&](ui::Button& b) { b.setTitle(tr("Try Again"), normal); });
  // The landscape carousel's width comes from the long side through guest_banners.
  setConstant(landscapeCycleViewWidth, landscapeCycleWidth(sides.longSide));
}

void UserCenterViewController::showTip(const std::string& portrait, const std::string& landscape) {
  const user_center::ScreenSides sides = user_center::currentScreenSides();
  // The portrait tip spans the short side less 32: a 375 side gives 343.
  if (guestTipLabel)
    user_center_screen::setTipText(*guestTipLabel, portrait,
                                   sides.shortSide - 2 * user_center_screen::kTipInset);
  if (landscapeTipLabel) {
    // The landscape tip spans the carousel width less 16.
    user_center_screen::setTipText(
        *landscapeTipLabel, landscape,
        landscapeCycleWidth(sides.longSide) - 2 * user_center_screen::kLandscapeTipInset);
  }
}

void UserCenterViewController::configBranding() {
  // Hidden branding hides both logos and empties both more labels; otherwise both labels show the
  // branding line.
  const bool hidden = brandingHidden();
  platform::logLine(platform::stringf("isBrandingHide is %d", hidden ? 1 : 0));
  if (hidden) {
    for (auto* logo : {&velmoraLogo, &velmoraLogo2}) {
      if (*logo) (*logo)->setHidden(true);
    }
    both(moreLabel, landscapeMoreLabel, [](ui::Label& l) { l.setText(""); });
    return;
  }
  const ui::AttributedString line = brandingLine();
  both(moreLabel, landscapeMoreLabel, [&](ui::Label& l) { l.setAttributedText(line); });
}

// ---- banners --------------------------------------------------------------------

void UserCenterViewController::refreshData() {
  // Refreshing always rereads the local banner list, so Try Again rebuilds from the same source.
  dataDict_.set("banners", guest_banners::localBanners());
  configBanners();
}

void UserCenterViewController::configBanners() {
  // Only the banners guest_banners::bannersWithImage keeps are stored back, so every later step
  // sees the filtered list.
  const platform::Array banners = guest_banners::bannersWithImage(dataDict_.get("banners"));
  dataDict_.set("banners", banners);
  const user_center::ScreenSides sides = user_center::currentScreenSides();
  const double landscapeWidth = landscapeCycleWidth(sides.longSide);
  // No banners: zero carousel height, the tip moved up, carousels and dots taken off screen, and
  // then the layout.
  if (banners.empty()) {
    setConstant(guestCycleViewHeight, 0);
    setConstant(guestTipLabelTop, user_center_screen::kTipTopWithoutBanners);
    removeBannerViews();
    configUI();
    return;
  }
  const double height = sides.shortSide - user_center_screen::kPortraitCarouselInset;
  setConstant(guestCycleViewHeight, height);
  setConstant(guestTipLabelTop, height + user_center_screen::kTipBelowCarousel);
  // Carousels and dots are made once and reused, so a later refresh only reloads their images and
  // repositions.
  makeCarousels(sides.shortSide, landscapeWidth);
  placePageControls(static_cast<int>(banners.size()), sides.shortSide, landscapeWidth);
  guestCycleView_->loadLocalImageArray(banners);
  landscapeCycleView_->loadLocalImageArray(banners);
  configUI();
}

void UserCenterViewController::makeCarousels(double shortSide, double landscapeWidth) {
  // The index blocks hold the centre weakly, so a carousel never keeps it alive; the strong
  // reference below is what each carousel is given for pushing.
  auto weak = std::weak_ptr<UserCenterViewController>(
      std::static_pointer_cast<UserCenterViewController>(ui::refOf(this)));
  auto self = ui::refOf<ui::ViewController>(this);
  if (!guestCycleView_) {
    guestCycleView_ = UserCenterCycleView::make(
        {0, 0, shortSide, shortSide - user_center_screen::kPortraitCarouselInset},
        user_center_screen::kPortraitCarouselType);
    guestCycleView_->setPushViewController(self);
    guestCycleView_->setIndexDidChangeBlock([weak](long long page) {
      if (auto centre = weak.lock()) centre->updatePageControlIndex(page);
    });
  }
  if (!landscapeCycleView_) {
    landscapeCycleView_ = UserCenterCycleView::make({0, 0, landscapeWidth, kLandscapeCycleHeight},
                                                    user_center_screen::kLandscapeCarouselType);
    landscapeCycleView_->setPushViewController(self);
    landscapeCycleView_->setIndexDidChangeBlock([weak](long long page) {
      if (auto centre = weak.lock()) centre->updateLandscapePageControlIndex(page);
    });
  }
  // A carousel is attached only once and only when its background outlet exists.
  if (!guestCycleView_->superview() && guestCycleBgView) {
    guestCycleBgView->addSubview(guestCycleView_);
  }
  if (!landscapeCycleView_->superview() && landscapeBgCycleView) {
    landscapeBgCycleView->addSubview(landscapeCycleView_);
  }
}

void UserCenterViewController::placePageControls(int pages, double shortSide,
                                                 double landscapeWidth) {
  // One DotTaps serves both page controls.
  if (!dotTaps_) dotTaps_ = std::make_shared<DotTaps>(*this);
  for (auto* control : {&pageContro_, &landscapePageContro_}) {
    if (!*control) *control = guest_banners::makePageDots(dotTaps_);
  }
  // Zero or one page needs no dots: both controls come off screen but are kept for a later
  // refresh.
  if (pages < 2) {
    pageContro_->removeFromSuperview();
    landscapePageContro_->removeFromSuperview();
    return;
  }
  if (!pageContro_->superview() && mainView) mainView->addSubview(pageContro_);
  if (!landscapePageContro_->superview() && landscapeMainView) {
    landscapeMainView->addSubview(landscapePageContro_);
  }
  // The dots are kDotPitch wide each; the landscape control is centred in the carousel width at x
  // = (landscapeWidth - width) / 2.
  const double width = guest_banners::kDotPitch * pages;
  ui::Rect portrait = pageContro_->frame();
  portrait.origin.x = portraitPageControlX(shortSide, pages);
  portrait.size = {width, guest_banners::kDotHeight};
  pageContro_->setFrame(portrait);
  landscapePageContro_->setFrame(
      {(landscapeWidth - width) / 2, kLandscapePageControlY, width, guest_banners::kDotHeight});
  for (auto* control : {&pageContro_, &landscapePageContro_}) {
    (*control)->setNumberOfPages(pages);
    (*control)->setCurrentPage(static_cast<int>(currentIndex_));
  }
  // The portrait y depends on the bind button and is set again after each layout.
  placePortraitPageControl();
}

void UserCenterViewController::removeBannerViews() {
  for (auto* carousel : {&guestCycleView_, &landscapeCycleView_}) {
    if (*carousel) (*carousel)->removeFromSuperview();
  }
  for (auto* control : {&pageContro_, &landscapePageContro_}) {
    if (*control) (*control)->removeFromSuperview();
  }
}

// ---- layout ---------------------------------------------------------------------

void UserCenterViewController::configUI() {
  // dataDict_ gets its "banners" key in refreshData, so this returns only before the first
  // refresh.
  if (dataDict_.empty()) return;
  const OrvelProduct& product = OrvelProduct::sharedInstance();
  // A product-chosen orientation wins: 1 is landscape, 2 portrait; any other value falls back to
  // the screen's bounds.
  if (product.hasCallSupportedInterfaceOrientations()) {
    if (product.interfaceOrientation() == 1) return configLandscapeUI();
    if (product.interfaceOrientation() == 2) return configPortraitUI();
  }
  const ui::Rect bounds = ui::Screen::mainScreen().bounds();
  // A wider-than-tall screen is landscape; a square one counts as portrait.
  if (bounds.width() > bounds.height()) {
    configLandscapeUI();
  } else {
    configPortraitUI();
  }
}

void UserCenterViewController::configPortraitUI() {
  // Both no-net views are hidden as well, so a portrait layout never shows the no-connection
  // state.
  for (auto* view : {&landscapeBackView, &landscapeNoNetView, &landscapeMainView, &noNetView}) {
    setHidden(*view, true);
  }
  setHidden(backView, false);
  setHidden(mainView, false);
}

void UserCenterViewController::configLandscapeUI() {
  setHidden(landscapeBackView, false);
  setHidden(landscapeMainView, false);
  for (auto* view : {&landscapeNoNetView, &backView, &noNetView, &mainView}) {
    setHidden(*view, true);
  }
}

void UserCenterViewController::placePortraitPageControl() {
  if (!pageContro_ || !pageContro_->superview() || !bindBtn) return;
  ui::Rect frame = pageContro_->frame();
  // The dots sit kPageControlAboveBind above the bind button's bottom edge.
  frame.origin.y = bindBtn->frame().maxY() - kPageControlAboveBind;
  pageContro_->setFrame(frame);
}

void UserCenterViewController::viewDidLayoutSubviews() {
  // Auto layout may move the bind button, so the dots follow after every layout pass.
  placePortraitPageControl();
}

// ---- pages ----------------------------------------------------------------------

void UserCenterViewController::updatePageControlIndex(long long page) {
  // Dots update only while attached; the tip line always takes the title for that page.
  if (pageContro_ && pageContro_->superview()) pageContro_->setCurrentPage(static_cast<int>(page));
  if (!bannerTitleArr_.empty() && guestTipLabel) {
    const user_center::ScreenSides sides = user_center::currentScreenSides();
    user_center_screen::setTipText(
        *guestTipLabel,
        bannerTitleArr_[user_center_screen::titleIndex(page, bannerTitleArr_.size())],
        sides.shortSide - 2 * user_center_screen::kTipInset);
  }
}

void UserCenterViewController::updateLandscapePageControlIndex(long long page) {
  if (landscapePageContro_ && landscapePageContro_->superview()) {
    landscapePageContro_->setCurrentPage(static_cast<int>(page));
  }
  if (!bannerTitleArr_.empty() && landscapeTipLabel) {
    const user_center::ScreenSides sides = user_center::currentScreenSides();
    user_center_screen::setTipText(
        *landscapeTipLabel,
        bannerTitleArr_[user_center_screen::titleIndex(page, bannerTitleArr_.size())],
        landscapeCycleWidth(sides.longSide) - 2 * user_center_screen::kLandscapeTipInset);
  }
}

void UserCenterViewController::didSelectPage(int page) {
  // A dot tap scrolls both carousels, keeping portrait and landscape on the same page.
  if (guestCycleView_) guestCycleView_->scrollToTargetIndex(page);
  if (landscapeCycleView_) landscapeCycleView_->scrollToTargetIndex(page);
}

// ---- actions --------------------------------------------------------------------

void UserCenterViewController::actionOnCloseBtn(ui::Object* /*sender*/) {
  // The window lets go of this screen here: keep it alive to the end.
  auto self = ui::refOf(this);
  if (isViewLoaded()) view().endEditing(true);
  // Type 1 returns to its root when it has a stack of two or more, else dismisses; only the other
  // types show the float button again.
  if (type_ == 1) {
    ui::NavigationController* navigation = navigationController();
    if (!navigation || navigation->viewControllers().size() < 2) {
      OrvelsWindow::sharedInstance().dissmissWindow();
    } else {
      navigation->popToRootViewControllerAnimated(false);
    }
    return;
  }
  OrvelsWindow::sharedInstance().dissmissWindow();
  ViewTools::sharedInstance().floatButton()->showTopBtn();
}

void UserCenterViewController::actionOnSwitchAccountBtn(ui::Object* /*sender*/) {
  auto self = ui::refOf(this);
  if (isViewLoaded()) view().endEditing(true);
  User& store = User::sharedInstance();
  // The flag is set before the logout, then the menu and window close before kConstLogout is
  // posted.
  store.setIsLogoutByUser(true);
  store.logoutCurUser();
  ViewTools::sharedInstance().dismissMenu();
  OrvelsWindow::sharedInstance().dissmissWindow();
  platform::NotificationCenter::defaultCenter().post(kConstLogout);
}

void UserCenterViewController::actionOnBindBtn(ui::Object* /*sender*/) {
  ScreenRequest request;
  // bindScreenType derives the bind screen's type from this centre's type.
  request.type = bindScreenType(type_);
  push(SdkScreens::shared().make(screen_name::kBind, request));
}

void UserCenterViewController::onBindEmail() {
  push(SdkScreens::shared().make(screen_name::kBind));
}

void UserCenterViewController::push(const std::shared_ptr<ui::ViewController>& next) {
  // Without a screen or a navigation controller nothing is pushed.
  if (next && navigationController()) navigationController()->pushViewController(next, false);
}

void UserCenterViewController::actionOnMoreBtn(ui::Object* /*sender*/) {
  if (isViewLoaded()) view().endEditing(true);
  ui::Application& application = ui::Application::sharedApplication();
  // The maker's site opens only when the system reports it can open it.
  if (application.canOpenURL(kMakerSiteUrl)) application.openURL(kMakerSiteUrl);
}

void UserCenterViewController::actionOnRefreshBtn(ui::Object* /*sender*/) {
  refreshData();
}

}  // namespace sdk
