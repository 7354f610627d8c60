/*
 * Drives a guest-binding prompt that has a portrait tree and a landscape tree, with one banner
 * carousel and one row of page dots in each. viewDidLoad fills the texts for the login or purchase
 * case, sizes the landscape carousel, loads the local banners through refreshData and
 * configBanners, and then lets configUI show the tree that account::chooseTree picks. Every layout
 * pass refits the titles, the dot positions, the room above the landscape carousel and the
 * carousel frames. A carousel's page change updates its own dots and the banner line under it,
 * while a dot tap goes through Paging to didSelectPage, which scrolls both carousels. Bind pushes
 * the binding screen, and Continue and Close dismiss the overlay window, posting kConstLogin for
 * type 0 only.
 */
#include "sdk/account_screens/guest_tip_view_controller.h"

#include <algorithm>

#include "platform/foundation/notification_center.h"
#include "platform/ui/graphics/image.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/font.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/branding.h"
#include "sdk/account_screens/guest_tip_config.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/ui/guest_banners.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"

namespace sdk {
namespace ui = platform::ui;
namespace widgets = platform::widgets;

namespace guest_tip_screen {

// These numbers are passed to UserCenterCycleView::make for the portrait and landscape carousels.
constexpr long long kPortraitCarouselType = 2;
constexpr long long kLandscapeCarouselType = 4;
constexpr double kPortraitCarouselWidth = 320;
// Where the page controls sit: above the bind button in portrait, at a
// fixed height of the landscape tree.
constexpr double kPortraitDotsAboveBind = 88;
// landscapeDotsY uses the first value for type 0 and the second for any other type, then adds the
// current tip room.
constexpr double kLandscapeDotsY = 280;
constexpr double kLandscapeDotsYAfterOrder = 299;
// The least gap between the landscape tip's last line and the carousel.
constexpr double kLandscapeTipGap = 4;

const ui::Color kTipColor = ui::Color::rgb255(194, 194, 194);
const ui::Color kMarkColor = ui::Color::rgb255(226, 174, 41);
const ui::Color kLinkColor = ui::Color::rgb255(80, 153, 252);

ui::TextAttributes tipAttributes(bool bold, ui::Color color) {
  ui::TextAttributes attributes;
  attributes.font = bold ? ui::Font::boldSystemFontOfSize(14) : ui::Font::systemFontOfSize(14);
  attributes.foregroundColor = color;
  return attributes;
}

// An unbound constraint outlet is skipped quietly, so the same setup runs whichever constraints
// the loaded tree provides.
void setConstant(ui::Outlet<ui::LayoutConstraint>& constraint, double value) {
  if (constraint) constraint->setConstant(value);
}

// These are the main screen's bounds, not the view's bounds. Width and height swap with
// orientation, so callers use the min for the short side and the max for the long side.
ui::Rect screenBounds() {
  return ui::Screen::mainScreen().bounds();
}

}  // namespace guest_tip_screen

// The page controls' delegate: a dot tap moves both carousels.
struct GuestTipViewController::Paging : widgets::DotPageControlDelegate {
  // Only paging_ holds this delegate. The controller owns it, so the plain reference stays valid
  // for as long as the page controls call it through the controller.
  explicit Paging(GuestTipViewController& owner) : owner(owner) {}
  void didSelectPageAtIndex(widgets::DotPageControl& /*control*/, int index) override {
    owner.didSelectPage(index);
  }
  GuestTipViewController& owner;  // owns this
};

GuestTipViewController::GuestTipViewController(long long type)
    : ViewController(kInterfaceName, "KQBundle.bundle"), type_(type) {}

GuestTipViewController::~GuestTipViewController() {
  // The status bar observer's lambda holds a raw this. Removing it here stops a later notification
  // from calling configUI on a destroyed controller.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

unsigned GuestTipViewController::supportedInterfaceOrientations() const {
  return account::supportedOrientations();
}

double GuestTipViewController::landscapeCycleWidth(double longSide) {
  return guest_banners::landscapeCycleWidth(longSide);
}

double GuestTipViewController::portraitPageControlX(double shortSide, int pages) {
  return guest_banners::portraitPageControlX(shortSide, pages);
}

ui::AttributedString GuestTipViewController::markTipContent(const std::string& text,
                                                            const std::vector<std::string>& marks) {
  ui::AttributedString attributed(
      text, guest_tip_screen::tipAttributes(false, guest_tip_screen::kTipColor));
  // Each mark gets only its first occurrence styled. An empty mark is skipped, because its range
  // would otherwise style text that is not a mark.
  for (const std::string& mark : marks) {
    const ui::Range16 range = attributed.rangeOfString(mark);
    if (!mark.empty() && range.location != ui::Range16::npos) {
      attributed.addAttributes(guest_tip_screen::tipAttributes(true, guest_tip_screen::kMarkColor),
                               range);
    }
  }
  return attributed;
}

// ---- loading --------------------------------------------------------------------

void GuestTipViewController::viewDidLoad() {
  // The dictionary is reset first, and configUI returns at once while it is empty. The tree
  // therefore stays as loaded until refreshData has stored the banners.
  dataDict_ = platform::Dictionary{};
  // Four titles, matched to the carousel page by the index modulo 4. configPurchaseTexts reads
  // front(), so this must be filled before the texts are configured.
  bannerTitleArr_ = {tr("Bind Account & Get Rewards"), tr("One Account For All Games"),
                     tr("Save Your Game Progress"), tr("Access on Any Device")};
  // Every nonzero type gets the purchase texts, not only type 1.
  if (type_ != 0) {
    configPurchaseTexts();
  } else {
    configLoginTexts();
  }
  const auto normal = ui::ControlState::Normal;
  for (auto* bind : {&bindBtn, &landscapeBindBtn}) {
    if (*bind) (*bind)->setTitle(tr("Bind Your Account"), normal);
  }
  for (auto* label : {&continueLabel, &landscapeContinueLabel}) {
    if (*label) (*label)->setText(tr("Continue with Guest Account"));
  }
  const ui::Rect bounds = guest_tip_screen::screenBounds();
  guest_tip_screen::setConstant(landscapeCycleViewWidth,
                                landscapeCycleWidth(std::max(bounds.width(), bounds.height())));
  refreshData();
  // The observer is added only when the product supports every orientation, so that configUI can
  // switch trees after a rotation changes the status bar frame.
  if (OrvelProduct::sharedInstance().projectInterfaceOrientation() == kOrientationMaskAll) {
    platform::NotificationCenter::defaultCenter().addObserver(
        this, ui::kApplicationDidChangeStatusBarFrameNotification,
        [this](const platform::Notification&) { configUI(); });
  }
}

void GuestTipViewController::configPurchaseTexts() {
  const std::string title = tr("Thank you for your purchase");
  // Unlike the loops below, this and the labels that follow are used without null checks.
  titleLabel->setText(title);
  landscapeTitleLabel->setText(title);
  const ui::AttributedString tip = markTipContent(
      tr("Oh, wait! You're using Guest Account? Let's bind it to Velmora to secure your item "
         "purchases!"),
      {tr("Guest Account"), tr("secure"), tr("purchases")});
  // In the purchase case the tip sits in the top landscape label and the lower one is emptied.
  // configLoginTexts does the reverse.
  tipLabel->setAttributedText(tip);
  landscapeTopTipLabel->setAttributedText(tip);
  landscapeTipLabel->setText("");
  bottomTipLabel->setText(bannerTitleArr_.front());
  landscapeBottomTipLabel->setText(bannerTitleArr_.front());
  // These three offsets differ from the login case (132, 72, 20), since the landscape "more" row,
  // line and logo are hidden below.
  guest_tip_screen::setConstant(landscapeBindBtnTop, 147);
  guest_tip_screen::setConstant(landscapeCycleViewTop, 91);
  guest_tip_screen::setConstant(landscapeContinueBtnTop, 34);
  for (auto* view : {&landscapeMoreView, &landscapeMoreLineView, &landscapeLogoView}) {
    if (*view) (*view)->setHidden(true);
  }
}

void GuestTipViewController::configLoginTexts() {
  const std::string title = tr("Notification");
  titleLabel->setText(title);
  landscapeTitleLabel->setText(title);
  const ui::AttributedString tip = markTipContent(
      tr("⚠️ You are playing as GUEST. Let’s bind your account!"), {tr("GUEST")});
  tipLabel->setAttributedText(tip);
  landscapeTipLabel->setAttributedText(tip);
  landscapeTopTipLabel->setText("");
  bottomTipLabel->setText(tr("Bind Account & Get Rewards"));
  landscapeBottomTipLabel->setText(tr("Bind Account & Get Rewards"));
  // With branding hidden, the more label is emptied and the logo is hidden, but the loop below
  // still shows the more row and line views.
  if (brandingHidden()) {
    landscapeMoreLabel->setText("");
    if (velmoraLogo) velmoraLogo->setHidden(true);
  } else {
    ui::AttributedString more(tr(guest_tip::kMoreInvitationKey),
                              guest_tip_screen::tipAttributes(false, account::kGreyColor));
    // The translated domain is searched inside the translated invitation. If it is not found, the
    // invitation stays grey with no link color.
    const ui::Range16 domain = more.rangeOfString(tr(guest_tip::kSiteDomainKey));
    if (domain.location != ui::Range16::npos) {
      ui::TextAttributes link;
      link.foregroundColor = guest_tip_screen::kLinkColor;
      more.addAttributes(link, domain);
    }
    landscapeMoreLabel->setAttributedText(more);
  }
  guest_tip_screen::setConstant(landscapeBindBtnTop, 132);
  guest_tip_screen::setConstant(landscapeCycleViewTop, 72);
  guest_tip_screen::setConstant(landscapeContinueBtnTop, 20);
  for (auto* view : {&landscapeMoreView, &landscapeMoreLineView, &landscapeLogoView}) {
    if (*view) (*view)->setHidden(false);
  }
}

// ---- banners --------------------------------------------------------------------

void GuestTipViewController::refreshData() {
  // The stored banners are replaced by the local list on each call, and configBanners then
  // processes them.
  dataDict_.set("banners", guest_banners::localBanners());
  configBanners();
}

void GuestTipViewController::configBanners() {
  // The stored list is replaced by the bannersWithImage result, so the count and both carousels
  // use that result.
  const platform::Array banners = guest_banners::bannersWithImage(dataDict_.get("banners"));
  dataDict_.set("banners", banners);
  const int count = static_cast<int>(banners.size());
  const ui::Rect bounds = guest_tip_screen::screenBounds();
  const double shortSide = std::min(bounds.width(), bounds.height());
  const double landscapeWidth = landscapeCycleWidth(std::max(bounds.width(), bounds.height()));

  if (count >= 1) {
    // For example, a short side of 390 gives the portrait carousel host a height of 190, and the
    // banner line sits 206 from its top anchor.
    guest_tip_screen::setConstant(guestCycleViewHeight, shortSide - 200);
    guest_tip_screen::setConstant(bottomTipLabelTop, shortSide - 200 + 16);
    makeCarousels(landscapeWidth);
    placePageControls(count, landscapeWidth);
    cycleView_->loadLocalImageArray(banners);
    landscapeCycleView_->loadLocalImageArray(banners);
  } else {
    // With no banners, the portrait carousel host collapses, the line moves up to 21, and the
    // portrait carousel and dots leave the view tree.
    guest_tip_screen::setConstant(guestCycleViewHeight, 0);
    guest_tip_screen::setConstant(bottomTipLabelTop, 21);
    if (cycleView_) cycleView_->removeFromSuperview();
    if (pageContro_) pageContro_->removeFromSuperview();
  }
  // Runs last, when dataDict_ is no longer empty, so the tree choice takes effect.
  configUI();
}

void GuestTipViewController::makeCarousels(double landscapeWidth) {
  // Created here so that placePageControls, which runs after this, can give the new dots their
  // delegate.
  if (!paging_) paging_ = std::make_shared<Paging>(*this);
  // The index callbacks hold only a weak reference. The controller owns the carousels, so a strong
  // capture would keep both alive.
  std::weak_ptr<GuestTipViewController> weak =
      std::static_pointer_cast<GuestTipViewController>(ui::refOf(this));
  auto self = ui::refOf<ui::ViewController>(this);
  // Carousels are made once and reused by later configBanners calls, so their callbacks are set
  // only once.
  if (!cycleView_) {
    cycleView_ = UserCenterCycleView::make(
        {0, 0, guest_tip_screen::kPortraitCarouselWidth, kCycleViewHeight},
        guest_tip_screen::kPortraitCarouselType);
    cycleView_->setPushViewController(self);
    cycleView_->setIndexDidChangeBlock([weak](long long page) {
      if (auto tip = weak.lock()) tip->updatePageControlIndex(page);
    });
  }
  if (!landscapeCycleView_) {
    landscapeCycleView_ = UserCenterCycleView::make({0, 0, landscapeWidth, kCycleViewHeight},
                                                    guest_tip_screen::kLandscapeCarouselType);
    landscapeCycleView_->setPushViewController(self);
    landscapeCycleView_->setIndexDidChangeBlock([weak](long long page) {
      if (auto tip = weak.lock()) tip->updateLandscapePageControlIndex(page);
    });
  }
  // A carousel already in a view is left where it is. With no host outlet, it stays out of the
  // view tree.
  if (!cycleView_->superview() && cycleBgView) cycleBgView->addSubview(cycleView_);
  if (!landscapeCycleView_->superview() && landscapecycleBgView) {
    landscapecycleBgView->addSubview(landscapeCycleView_);
  }
}

void GuestTipViewController::placePageControls(int pages, double landscapeWidth) {
  for (auto* control : {&pageContro_, &landscapePageContro_}) {
    if (!*control) *control = guest_banners::makePageDots(paging_);
  }
  // With fewer than two pages, both rows of dots leave the view tree, and the later placement code
  // skips them because their superview is unset.
  if (pages < 2) {
    pageContro_->removeFromSuperview();
    landscapePageContro_->removeFromSuperview();
    return;
  }
  if (!pageContro_->superview() && mainView) mainView->addSubview(pageContro_);
  if (!landscapePageContro_->superview() && landscapeMainView) {
    landscapeMainView->addSubview(landscapePageContro_);
  }
  const ui::Rect bounds = guest_tip_screen::screenBounds();
  const double shortSide = std::min(bounds.width(), bounds.height());
  // The row is one dot pitch per page. The landscape row is centred in the carousel's width: x =
  // (landscapeWidth - width) / 2.
  const double width = guest_banners::kDotPitch * pages;
  const double bindBottom = bindBtn ? bindBtn->frame().maxY() : 0;
  pageContro_->setFrame({portraitPageControlX(shortSide, pages),
                         bindBottom - guest_tip_screen::kPortraitDotsAboveBind, width,
                         guest_banners::kDotHeight});
  landscapePageContro_->setFrame(
      {(landscapeWidth - width) / 2, landscapeDotsY(), width, guest_banners::kDotHeight});
  // Every configuration resets both rows of dots to the first page and the new page count.
  for (auto* control : {&pageContro_, &landscapePageContro_}) {
    (*control)->setNumberOfPages(pages);
    (*control)->setCurrentPage(0);
  }
}

// ---- layout ---------------------------------------------------------------------

void GuestTipViewController::configUI() {
  if (dataDict_.empty()) return;
  const account::TreeChoice choice = account::chooseTree();
  // Only one tree is visible at a time. Each visibility call is skipped if that tree's root outlet
  // is unbound.
  if (landscapeMainView) landscapeMainView->setHidden(!choice.landscape);
  if (mainView) mainView->setHidden(choice.landscape);
  // The bind button may have moved with the tree change, so the portrait dots are placed again.
  placePortraitPageControl();
}

void GuestTipViewController::placePortraitPageControl() {
  // Does nothing while the dots are out of the view tree or there is no bind button to measure
  // from.
  if (!pageContro_ || !pageContro_->superview() || !bindBtn) return;
  ui::Rect frame = pageContro_->frame();
  // Keeps the dots 88 above the bind button's bottom edge as layout moves the button.
  frame.origin.y = bindBtn->frame().maxY() - guest_tip_screen::kPortraitDotsAboveBind;
  pageContro_->setFrame(frame);
}

// The carousel's column moves down (carousel, banner line and dots together)
// by what the tip's lines need beyond the room the carousel's top leaves.
void GuestTipViewController::makeRoomForLandscapeTip() {
  if (!landscapeTipRoom || !landscapeTipLabel || !landscapeCycleViewTop) return;
  const double needed = landscapeTipLabel->frame().maxY() + guest_tip_screen::kLandscapeTipGap;
  // For example, a tip ending at y 80 needs 84. With a carousel top of 72, that gives 12 of room.
  // A tip that fits gives 0, never a negative value.
  const double room = std::max(0.0, needed - landscapeCycleViewTop->constant());
  // The constraint is only set again when the room has changed, so passes that find the same room
  // leave it as it is.
  if (room != landscapeTipRoom->constant()) landscapeTipRoom->setConstant(room);
  if (!landscapePageContro_ || !landscapePageContro_->superview()) return;
  ui::Rect frame = landscapePageContro_->frame();
  frame.origin.y = landscapeDotsY();
  landscapePageContro_->setFrame(frame);
}

double GuestTipViewController::landscapeDotsY() const {
  const double room = landscapeTipRoom ? landscapeTipRoom->constant() : 0;
  // For example, type 0 with 12 of room gives 292, and type 1 with no room gives 299.
  return (type_ == 0 ? guest_tip_screen::kLandscapeDotsY
                     : guest_tip_screen::kLandscapeDotsYAfterOrder) +
         room;
}

void GuestTipViewController::fitCarousels() {
  const std::pair<UserCenterCycleView*, ui::View*> pairs[] = {
      {cycleView_.get(), cycleBgView.get()},
      {landscapeCycleView_.get(), landscapecycleBgView.get()}};
  for (const auto& [carousel, host] : pairs) {
    // Only a carousel that sits in its own host is fitted.
    if (!carousel || !host || carousel->superview() != host) continue;
    const ui::Rect fitted{0, 0, host->bounds().width(), host->bounds().height()};
    // The carousel redoes its own layout only when its frame really changes, not on every layout
    // pass.
    if (carousel->frame() == fitted) continue;
    carousel->setFrame(fitted);
    carousel->configUI();
  }
}

// A title too long for one line shrinks, down to kSmallestTitleSize.
void GuestTipViewController::fitTitles() {
  for (auto* title : {&titleLabel, &landscapeTitleLabel}) {
    // A title with no width yet, before the first layout, is skipped.
    if (!*title || (*title)->bounds().width() <= 0) continue;
    setBoldTextFittingWidth(**title, (*title)->text(), (*title)->bounds().width(), kTitleSize,
                            kSmallestTitleSize);
  }
}

void GuestTipViewController::viewDidLayoutSubviews() {
  // The dots follow the bind button's new frame, and the landscape dots' y depends on the room
  // just computed, so the calls run in this order.
  fitTitles();
  placePortraitPageControl();
  makeRoomForLandscapeTip();
  fitCarousels();
}

// ---- pages ----------------------------------------------------------------------

void GuestTipViewController::updatePageControlIndex(long long index) {
  if (pageContro_ && pageContro_->superview()) pageContro_->setCurrentPage(static_cast<int>(index));
  const auto count = static_cast<long long>(bannerTitleArr_.size());
  if (count > 0 && bottomTipLabel) {
    bottomTipLabel->setText(
        bannerTitleArr_[static_cast<std::size_t>(((index % count) + count) % count)]);
  }
}

void GuestTipViewController::updateLandscapePageControlIndex(long long index) {
  if (landscapePageContro_ && landscapePageContro_->superview()) {
    landscapePageContro_->setCurrentPage(static_cast<int>(index));
  }
  const auto count = static_cast<long long>(bannerTitleArr_.size());
  if (count > 0 && landscapeBottomTipLabel) {
    landscapeBottomTipLabel->setText(
        bannerTitleArr_[static_cast<std::size_t>(((index % count) + count) % count)]);
  }
}

void GuestTipViewController::didSelectPage(int page) {
  // Both carousels scroll to stay in step, and each one's index callback then updates its own dots
  // and banner line.
  if (cycleView_) cycleView_->scrollToTargetIndex(page);
  if (landscapeCycleView_) landscapeCycleView_->scrollToTargetIndex(page);
}

// ---- actions --------------------------------------------------------------------

void GuestTipViewController::actionOnBindBtn(ui::Object* /*sender*/) {
  ScreenRequest request;
  // The binding screen is requested with type 1 after a login and type 2 otherwise. It is pushed
  // without animation, and only when this screen is inside a navigation stack.
  request.type = type_ == 0 ? 1 : 2;
  auto bind = SdkScreens::shared().make(screen_name::kBind, request);
  if (bind && navigationController()) navigationController()->pushViewController(bind, false);
}

void GuestTipViewController::actionOnContinueBtn(ui::Object* /*sender*/) {
  finish();
}

void GuestTipViewController::actionOnCloseBtn(ui::Object* /*sender*/) {
  // Ends any editing in the view before the window closes. Continue does not do this.
  if (isViewLoaded()) view().endEditing(true);
  finish();
}

void GuestTipViewController::finish() {
  // The window lets go of this screen here: copy what is still needed.
  auto self = ui::refOf(this);
  const long long type = type_;
  OrvelsWindow::sharedInstance().dissmissWindow();
  // The post comes after the dismissal. Any type other than 0 closes without posting.
  if (type == 0) platform::NotificationCenter::defaultCenter().post(kConstLogin);
}

void GuestTipViewController::actionOnMoreBtn(ui::Object* /*sender*/) {
  if (isViewLoaded()) view().endEditing(true);
  ui::Application& application = ui::Application::sharedApplication();
  // The URL is opened only when the application reports that it can open it.
  if (application.canOpenURL(guest_tip::kMakerSiteUrl)) {
    application.openURL(guest_tip::kMakerSiteUrl);
  }
}

}  // namespace sdk
