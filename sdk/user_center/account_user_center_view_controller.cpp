/*
 * Runs the user-center screen: it fills the fixed texts of both layout trees, fetches the user's
 * info, and turns the reply into banners, the account card, the counts and the tile grids.
 * viewDidLoad hides both trees and starts refreshData. The reply goes through handleReply to
 * either showNoNet or configBanners, and both end in configUI, which does nothing until
 * refreshDataComplete_ is set. Most views exist twice, one per tree, and every change is applied
 * to the pair. dataDict_ holds the last good payload and feeds the link actions.
 */
#include "sdk/user_center/account_user_center_view_controller.h"

#include <algorithm>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/layout/twin_trees.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/widgets/web_image.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/sdk_resources.h"
#include "sdk/core/events/event_forwarding.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/activity_view.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/view_tools.h"
#include "sdk/user_center/user_center_grid.h"
#include "sdk/user_center/user_center_look.h"
#include "sdk/user_center/user_center_more_btn_view.h"

namespace sdk {

namespace ui = platform::ui;
using user_center::both;
using user_center::brandingLine;
using user_center::currentScreenSides;
using user_center::ScreenSides;
using user_center::setConstant;
using user_center::setHidden;

namespace account_user_center_screen {

// Shown, translated, on the no-network view when the reply has no usable data.
constexpr const char* kNetworkDataEmpty = "Network data is empty";
constexpr const char* kDefaultSiteAddress = "https://www.velmora.com";
// Style-list key for the maker site; makerSiteAddress falls back to the default when the key is
// missing.
constexpr const char* kSiteAddressKey = "makerSiteURL";

// Strips spaces, tabs and line breaks from both ends; an empty or all-blank string gives "".
// Example: "  ab \n" gives "ab".
std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Erases every occurrence of the brand word, then trims only the two ends. Spaces left between the
// surrounding words stay as they are.
std::string withoutBrand(std::string text) {
  const std::string brand = "Velmora";
  // Searching again from `at` is enough, since erasing shifts the rest of the text back to that
  // spot.
  for (auto at = text.find(brand); at != std::string::npos; at = text.find(brand, at)) {
    text.erase(at, brand.size());
  }
  return trim(text);
}

// Null when the key is missing or its value is not a dictionary; arrayAt does the same for arrays.
const platform::Dictionary* dictionaryAt(const platform::Dictionary& dict, const char* key) {
  const platform::Value* value = dict.get(key);
  return value ? value->asDictionary() : nullptr;
}

// The reply's "data" dictionary when its "success" is true; else null.
const platform::Dictionary* successfulReply(const RequestResult& result) {
  // The result's "data" is the reply. Its own "data" key holds the payload that handleReply reads.
  const platform::Value* body = result.get("data");
  const platform::Dictionary* reply = body ? body->asDictionary() : nullptr;
  const platform::Value* success = reply ? reply->get("success") : nullptr;
  return success && success->boolValue() ? reply : nullptr;
}

const platform::Array* arrayAt(const platform::Dictionary& dict, const char* key) {
  const platform::Value* value = dict.get(key);
  return value ? value->asArray() : nullptr;
}

// Writes one text to the portrait and landscape copies of a label through `both`; setTitle does
// the same for buttons.
void setText(const ui::Outlet<ui::Label>& portrait, const ui::Outlet<ui::Label>& landscape,
             const std::string& text) {
  both(portrait, landscape, [&](ui::Label& l) { l.setText(text); });
}

void setTitle(const ui::Outlet<ui::Button>& portrait, const ui::Outlet<ui::Button>& landscape,
              const std::string& title) {
  both(portrait, landscape, [&](ui::Button& b) { b.setTitle(title, ui::ControlState::Normal); });
}

// A missing constraint reads as 0.
double constantOf(const ui::Outlet<ui::LayoutConstraint>& constraint) {
  return constraint ? constraint->constant() : 0;
}

// Removes every scroll view under the area; configTiles uses this to clear old tile grids. It
// walks a local copy of the list, so removing views cannot disturb the loop.
void removeGrids(ui::View* area) {
  if (!area) return;
  const std::vector<ui::Ref<ui::View>> subviews = area->subviews();
  for (const auto& subview : subviews) {
    if (dynamic_cast<ui::ScrollView*>(subview.get())) subview->removeFromSuperview();
  }
}

// Returns the first scroll view under the area, which is the grid configTiles added. Returns null
// when there is no area or no grid.
ui::View* gridIn(ui::View* area) {
  if (!area) return nullptr;
  for (const auto& subview : area->subviews()) {
    if (dynamic_cast<ui::ScrollView*>(subview.get())) return subview.get();
  }
  return nullptr;
}

// Does nothing when no screen is made under that name or there is no navigation controller; the
// push is not animated.
void pushScreen(ui::ViewController& from, const char* name, const ScreenRequest& request = {}) {
  auto next = SdkScreens::shared().make(name, request);
  if (next && from.navigationController()) {
    from.navigationController()->pushViewController(next, false);
  }
}

}  // namespace account_user_center_screen

// type_ is read by configMainView and viewDidAppear; type 1 shows the bind tip.
AccountUserCenterViewController::AccountUserCenterViewController(long long type)
    : ViewController(kInterfaceName, "KQBundle.bundle"), type_(type) {}

// Removes the observers viewDidLoad adds, whose handlers capture this as a raw pointer.
AccountUserCenterViewController::~AccountUserCenterViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

unsigned AccountUserCenterViewController::supportedInterfaceOrientations() const {
  return static_cast<unsigned>(OrvelProduct::sharedInstance().supportedInterfaceOrientations());
}

// Falls back to the default when the style has no such key, the value is not a string, or the
// string is empty.
std::string AccountUserCenterViewController::makerSiteAddress() {
  const std::shared_ptr<const platform::Dictionary> style = styleList();
  const platform::Value* site = style->get(account_user_center_screen::kSiteAddressKey);
  const std::string* text = site ? site->asString() : nullptr;
  return text && !text->empty() ? *text : account_user_center_screen::kDefaultSiteAddress;
}

// ---- loading --------------------------------------------------------------------

void AccountUserCenterViewController::viewDidLoad() {
  // Cleared first, so link actions find nothing until a reply has been stored.
  dataDict_ = {};
  configMainView();
  // Both trees stay hidden until configUI runs after the reply; configUI returns early while
  // refreshDataComplete_ is false.
  setHidden(backView, true);
  setHidden(landscapeBackView, true);
  refreshData();
  auto& center = platform::NotificationCenter::defaultCenter();
  // A refresh notification reloads the data. configUI re-runs on status bar frame changes only
  // when the project allows every orientation.
  center.addObserver(this, kRefreshNotification,
                     [this](const platform::Notification&) { refreshData(); });
  if (OrvelProduct::sharedInstance().projectInterfaceOrientation() == kOrientationMaskAll) {
    center.addObserver(this, ui::kApplicationDidChangeStatusBarFrameNotification,
                       [this](const platform::Notification&) { configUI(); });
  }
}

// Sets the fixed texts and the notch-dependent constants. It runs once before any data arrives,
// and the reply later overwrites the account lines.
void AccountUserCenterViewController::configMainView() {
  const ScreenSides sides = currentScreenSides();
  const bool hideBranding = brandingHidden();

  // For type 1 the tip is unhidden at alpha 0, so showBindTip can fade it in from viewDidAppear.
  if (type_ == 1) {
    if (topTipView) {
      topTipView->setHidden(false);
      topTipView->setAlpha(0);
    }
    if (topTipLabel)
      topTipLabel->setText(tr("Bind Success! Check your email to claim your rewards!"));
    // 88 on notch phones and 40 otherwise; 40 is also the layout's starting value.
    setConstant(topTipViewTop, sides.notchPhone ? 88 : 40);
  } else {
    setHidden(topTipView, true);
    if (topTipLabel) topTipLabel->setText("");
  }

  account_user_center_screen::setText(titleLabel, landscapeTitleLabel, tr("User Center"));
  const std::string infoTitle = tr("Your Velmora Account");
  if (infoTitleLabel)
    infoTitleLabel->setText(hideBranding ? account_user_center_screen::withoutBrand(infoTitle)
                                         : infoTitle);
  if (landscapeInfoTitleLabel) landscapeInfoTitleLabel->setText(infoTitle);

  const auto user = User::sharedInstance().currentUser();
  // Until the reply arrives, the card shows the stored account name; configUserBlock replaces it
  // with the nickname, email and id.
  const std::string account = user->account().value_or("");
  account_user_center_screen::setText(accountLabel, landscapeAccountLabel, account);
  account_user_center_screen::setText(emailLabel, landscapeEmailLabel, account);
  account_user_center_screen::setText(statusLabel, landscapeStatusLabel, tr("Binded Account"));
  account_user_center_screen::setTitle(changePasswordBtn, landscapeChangePasswordBtn,
                                       tr("Change Password"));
  account_user_center_screen::setTitle(accountSwitchBtn, landscapeAccountSwitchBtn,
                                       tr("Switch Account"));
  account_user_center_screen::setTitle(deleteAccountBtn, landscapeDeleteAccountBtn,
                                       tr("Delete Account"));
  account_user_center_screen::setText(friendsTitleLabel, landscapeFriendsTitleLabel, tr("Friends"));
  account_user_center_screen::setText(coinTitleLabel, landscapeCoinTitleLabel, tr("Points"));
  account_user_center_screen::setText(bottomViewNoDataTipLabel, landscapeBottomViewNoDataTipLabel,
                                      tr("Wait for more exciting features!"));

  platform::logLine(platform::stringf("isBrandingHide is %d", hideBranding ? 1 : 0));
  // With branding hidden, the logo is hidden and both branding lines get empty attributed text.
  if (hideBranding) {
    if (velmoraLogo) velmoraLogo->setHidden(true);
    both(moreLabel, landscapeMoreLabel,
         [](ui::Label& l) { l.setAttributedText(ui::AttributedString()); });
  } else {
    const ui::AttributedString line = brandingLine();
    both(moreLabel, landscapeMoreLabel, [&](ui::Label& l) { l.setAttributedText(line); });
  }
  // On notch phones the portrait branding line moves up from 24 to 54.
  if (sides.notchPhone) setConstant(moreViewBottom, 54);

  account_user_center_screen::setText(noNetTopLabel, landscapeNoNetTopLabel,
                                      tr("Oops! The connection has interfered."));
  account_user_center_screen::setText(noNetSubLabel, landscapeNoNetSubLabel,
                                      tr("Please check your internet connections"));
  account_user_center_screen::setTitle(refreshBtn, landscapeRefreshBtn, tr("Try Again"));

  // Resets the landscape margins to the builder's notch values;
  // configCycleViewWithIsLandscapeRight later adjusts them per side.
  setConstant(landscapeLeftLeading, sides.notchPhone ? 48 : 24);
  setConstant(landscapeMoreViewBottom, sides.notchPhone ? 48 : 38);
  setConstant(landscapeTitleLabelLeading, sides.notchPhone ? 48 : 24);
}

void AccountUserCenterViewController::refreshData() {
  // Cleared so configUI holds off until this request is handled.
  refreshDataComplete_ = false;
  // Shared, so the reply handler can dismiss it whether or not the screen still exists.
  auto waitBox = std::make_shared<ActivityView>();
  if (ui::Window* window = OrvelsWindow::sharedInstance().getCurrentWindow()) {
    waitBox->showWait(*window, tr("Loading..."), 0);
  }
  const std::string uid = User::sharedInstance().currentUser()->uid().value_or("");
  // The request holds only a weak pointer, so a pending request does not keep a closed screen
  // alive.
  auto weak = std::weak_ptr<AccountUserCenterViewController>(
      std::static_pointer_cast<AccountUserCenterViewController>(ui::refOf(this)));
  OrvelsNetManager::sharedInstance().findUserInfoWithUid(
      uid, [weak, waitBox](const RequestResult& result) {
        if (auto self = weak.lock()) {
          self->handleReply(result, waitBox);
          return;
        }
        // The screen has gone: the report and the wait box still settle.
        if (!OrvelsNetErrorInterface::errorFromNetDictionary(result).result) {
          waitBox->dismiss();
          return;
        }
        const platform::Dictionary* reply = account_user_center_screen::successfulReply(result);
        if (!reply) {
          waitBox->dismiss();
          EventForwarding::eventChecker(false, kReportSlug);
          return;
        }
        const platform::Dictionary* data = account_user_center_screen::dictionaryAt(*reply, "data");
        // Reports whether the payload held entries, the same test handleReply makes, without
        // touching any views.
        EventForwarding::eventChecker(data && !data->empty(), kReportSlug);
        waitBox->dismiss();
      });
}

// Three outcomes. A network error shows the server's message on the no-network view. A reply
// without success, or with an empty payload, shows the empty-data message. A payload with entries
// is stored and rendered through configBanners. Every path dismisses the wait box, and all but the
// network error report to eventChecker.
void AccountUserCenterViewController::handleReply(const RequestResult& result,
                                                  const std::shared_ptr<ActivityView>& waitBox) {
  const OrvelsNetErrorInterface net = OrvelsNetErrorInterface::errorFromNetDictionary(result);
  if (!net.result) {
    waitBox->dismiss();
    showNoNet(net.errorMsg);
    return;
  }
  const platform::Dictionary* reply = account_user_center_screen::successfulReply(result);
  if (!reply) {
    waitBox->dismiss();
    showNoNet(tr(account_user_center_screen::kNetworkDataEmpty));
    EventForwarding::eventChecker(false, kReportSlug);
    return;
  }
  // Cleared before the check, so after an empty payload the links find no stale data.
  dataDict_ = {};
  const platform::Dictionary* data = account_user_center_screen::dictionaryAt(*reply, "data");
  bool good = false;
  if (data && !data->empty()) {
    // Copied into dataDict_ before configBanners, which reads the banners, user, buttons and link
    // keys from there.
    dataDict_ = *data;
    configBanners();
    good = true;
  } else {
    showNoNet(tr(account_user_center_screen::kNetworkDataEmpty));
  }
  EventForwarding::eventChecker(good, kReportSlug);
  waitBox->dismiss();
}

// The sub line is emptied so only `top` shows. Marking the refresh complete lets configUI switch
// the current tree to its no-network view.
void AccountUserCenterViewController::showNoNet(const std::string& top) {
  account_user_center_screen::setText(noNetTopLabel, landscapeNoNetTopLabel, top);
  account_user_center_screen::setText(noNetSubLabel, landscapeNoNetSubLabel, "");
  showNoNetView_ = true;
  refreshDataComplete_ = true;
  configUI();
}

// ---- rendering ------------------------------------------------------------------

UserCenterCycleView& AccountUserCenterViewController::cycleView() {
  // Made on first use at the portrait card width, shortSide minus two 16-point margins. Example:
  // shortSide 375 gives a frame 343 wide and 343 * 64 / 328 ≈ 66.9 high.
  if (!cycleView_) {
    const double w = currentScreenSides().shortSide - 32;
    cycleView_ = UserCenterCycleView::make({0, 0, w, w * 64 / 328}, 0);
    cycleView_->setPushViewController(ui::refOf(this));
    cycleView_->layer().cornerRadius = 8;
    cycleView_->setClipsToBounds(true);
  }
  return *cycleView_;
}

UserCenterCycleView& AccountUserCenterViewController::landscapeCycleView() {
  // The width is half the long side less the left margin and the 4-point gap. Example: long side
  // 812 on a notch phone gives 406 - 48 - 4 = 354, about 69.1 high.
  if (!landscapeCycleView_) {
    const ScreenSides sides = currentScreenSides();
    const double w = sides.longSide / 2 - (sides.notchPhone ? 48 : 24) - 4;
    landscapeCycleView_ = UserCenterCycleView::make({0, 0, w, w * 64 / 328}, 3);
    landscapeCycleView_->setPushViewController(ui::refOf(this));
    landscapeCycleView_->layer().cornerRadius = 8;
    landscapeCycleView_->setClipsToBounds(true);
  }
  return *landscapeCycleView_;
}

ui::View* AccountUserCenterViewController::portraitGridView() const {
  return account_user_center_screen::gridIn(bottomView.get());
}

ui::View* AccountUserCenterViewController::landscapeGridView() const {
  return account_user_center_screen::gridIn(landscapeBottomView.get());
}

// Renders a stored payload: the banners first, then the user block and tiles, then it marks the
// refresh complete and lays out.
void AccountUserCenterViewController::configBanners() {
  const ScreenSides sides = currentScreenSides();
  const double leftLeading = account_user_center_screen::constantOf(landscapeLeftLeading);

  // Banners with a usable image.
  platform::Array banners;
  // Keeps only entries that are dictionaries with a non-empty string "image"; the rest are dropped
  // before the carousels load.
  if (const platform::Array* list = account_user_center_screen::arrayAt(dataDict_, "banners")) {
    for (const platform::Value& entry : *list) {
      const platform::Dictionary* banner = entry.asDictionary();
      const platform::Value* image = banner ? banner->get("image") : nullptr;
      const std::string* text = image ? image->asString() : nullptr;
      if (text && !text->empty()) banners.push_back(entry);
    }
  }
  if (!banners.empty()) {
    // The cycleView() call also creates the carousel, so cycleView_ is set before addSubview reads
    // it. The superview check adds each carousel only once across refreshes.
    if (cycleBgView && !cycleView().superview()) cycleBgView->addSubview(cycleView_);
    if (landscapeCycleBgView && !landscapeCycleView().superview()) {
      landscapeCycleBgView->addSubview(landscapeCycleView_);
    }
    setConstant(cycleViewHeight, user_center::portraitBannerHeight(sides.shortSide));
    setConstant(landscapeCycleViewHeight,
                user_center::landscapeBannerHeight(sides.longSide, leftLeading));
    setHidden(cycleBgView, false);
    setHidden(landscapeCycleBgView, false);
    cycleView().loadImageArray(banners);
    landscapeCycleView().loadImageArray(banners);
  } else {
    // With no usable banner, the containers hide and their heights go to 0, so the account card
    // rises to just under the empty container.
    setHidden(cycleBgView, true);
    setHidden(landscapeCycleBgView, true);
    setConstant(cycleViewHeight, 0);
    setConstant(landscapeCycleViewHeight, 0);
  }

  // A missing "user" dictionary leaves the card as configMainView set it.
  if (const platform::Dictionary* user =
          account_user_center_screen::dictionaryAt(dataDict_, "user"))
    configUserBlock(*user);
  configTiles();

  showNoNetView_ = false;
  refreshDataComplete_ = true;
  configUI();
}

// Each field is applied only when its key is present, using the value's description text.
void AccountUserCenterViewController::configUserBlock(const platform::Dictionary& user) {
  const ScreenSides sides = currentScreenSides();
  const double leftLeading = account_user_center_screen::constantOf(landscapeLeftLeading);
  if (const platform::Value* nickname = user.get("nickname")) {
    account_user_center_screen::setText(accountLabel, landscapeAccountLabel,
                                        nickname->description());
  }
  if (const platform::Value* email = user.get("email")) {
    account_user_center_screen::setText(emailLabel, landscapeEmailLabel, email->description());
  }
  if (const platform::Value* id = user.get("id")) {
    account_user_center_screen::setText(statusLabel, landscapeStatusLabel,
                                        "Velmora ID:" + id->description());
  }
  // The head image loads only from an address that begins with "http".
  if (const platform::Dictionary* configuration =
          account_user_center_screen::dictionaryAt(user, "configuration")) {
    const platform::Value* image = configuration->get("image");
    const std::string* address = image ? image->asString() : nullptr;
    if (address && address->rfind("http", 0) == 0) {
      const auto placeholder = orvelImgWithNamed("defaultImageHead.png");
      both(headImageBtn, landscapeHeadImageBtn, [&](ui::Button& b) {
        platform::widgets::setImageWithURL(b, *address, ui::ControlState::Normal, placeholder);
      });
    }
  }
  if (const platform::Value* friends = user.get("friendCount")) {
    account_user_center_screen::setText(friendsCountLabel, landscapeFriendsCountLabel,
                                        friends->description());
  }
  // Row widths are the portrait card width and the landscape left column. Example: shortSide 375
  // gives 343, so the friends block is 171.5 wide when points are shown.
  const double portraitRow = sides.shortSide - 32;
  const double landscapeRow = user_center::landscapeColumnWidth(sides.longSide, leftLeading);
  const platform::Value* coins = user.get("totalCoin");
  // Missing or null points: friends spans the whole row and both points blocks hide. Otherwise
  // each block takes half the row.
  if (!coins || coins->isNull()) {
    setConstant(friendsViewWidth, portraitRow);
    setConstant(landscapeFriendsViewWidth, landscapeRow);
    setHidden(coinView, true);
    setHidden(landscapeCoinView, true);
  } else {
    setConstant(friendsViewWidth, portraitRow / 2);
    setConstant(landscapeFriendsViewWidth, landscapeRow / 2);
    account_user_center_screen::setText(coinCountLabel, landscapeCoinCountLabel,
                                        coins->description());
    setHidden(coinView, false);
    setHidden(landscapeCoinView, false);
  }
}

// Rebuilds both tile grids from the payload's "buttons" on every call, after removing the old
// grids.
void AccountUserCenterViewController::configTiles() {
  const ScreenSides sides = currentScreenSides();
  account_user_center_screen::removeGrids(bottomView.get());
  account_user_center_screen::removeGrids(landscapeBottomView.get());

  const platform::Array* buttons = account_user_center_screen::arrayAt(dataDict_, "buttons");
  // With no tiles, the tip line empties, the portrait area becomes 280 high, the no-data picture
  // and text show, and the landscape logo view returns.
  if (!buttons || buttons->empty()) {
    account_user_center_screen::setText(bottomTipLabel, landscapeBottomTipLabel, "");
    setConstant(bottomViewHeight, 280);
    for (const ui::Outlet<ui::ImageView>* image :
         {&bottomViewNoDataImageView, &landscapeBottomViewNoDataImageView}) {
      if (*image) (*image)->setHidden(false);
    }
    both(bottomViewNoDataTipLabel, landscapeBottomViewNoDataTipLabel,
         [](ui::Label& l) { l.setHidden(false); });
    setHidden(landscapeMoreView, false);
    return;
  }

  for (const ui::Outlet<ui::ImageView>* image :
       {&bottomViewNoDataImageView, &landscapeBottomViewNoDataImageView}) {
    if (*image) (*image)->setHidden(true);
  }
  both(bottomViewNoDataTipLabel, landscapeBottomViewNoDataTipLabel,
       [](ui::Label& l) { l.setHidden(true); });
  account_user_center_screen::setText(bottomTipLabel, landscapeBottomTipLabel,
                                      tr("Check out one of the activities below!"));
  // The portrait grid is then sized from this height through constantOf.
  const double areaHeight = user_center::tileAreaHeight(sides.longSide);
  setConstant(bottomViewHeight, areaHeight);

  auto weak = std::weak_ptr<AccountUserCenterViewController>(
      std::static_pointer_cast<AccountUserCenterViewController>(ui::refOf(this)));
  // Every tile in both grids shares this handler. The weak capture means tiles do not keep the
  // screen alive, and a tap opens the tile's address as a web page.
  auto click = [weak](const std::string& url) {
    if (auto self = weak.lock()) self->showMoreInfomation(platform::Value(url));
  };
  const std::size_t count = buttons->size();
  // Looked up once and given to every tile in both grids.
  const UserCenterMoreBtnView::Icons icons = UserCenterMoreBtnView::Icons::lookUp();

  const user_center::TileGrid portrait = user_center::portraitGrid(
      sides.shortSide, account_user_center_screen::constantOf(bottomViewHeight), count);
  auto portraitScroll = ui::ScrollView::make(portrait.frame);
  for (std::size_t i = 0; i < count; ++i) {
    auto tile = UserCenterMoreBtnView::make(portrait.tileFrame(i), icons);
    // Entry i goes to tile i in both grids, so each index is the same tile in portrait and
    // landscape.
    tile->setDataDict((*buttons)[i]);
    tile->setClickBlock(click);
    portraitScroll->addSubview(tile);
  }
  // A content width of 0 and a height from the grid, so the grid scrolls vertically.
  portraitScroll->setContentSize({0, portrait.contentHeight});
  if (bottomView) bottomView->addSubview(portraitScroll);

  const user_center::TileGrid landscape = user_center::landscapeGrid(
      sides.longSide, account_user_center_screen::constantOf(bottomViewHeight), count);
  auto landscapeScroll = ui::ScrollView::make(landscape.frame);
  for (std::size_t i = 0; i < count; ++i) {
    auto tile = UserCenterMoreBtnView::make(landscape.tileFrame(i), icons);
    // Landscape tiles use a 10-point content font.
    tile->contentLabel().setFont(ui::Font::systemFontOfSize(10));
    tile->setDataDict((*buttons)[i]);
    tile->setClickBlock(click);
    landscapeScroll->addSubview(tile);
  }
  landscapeScroll->setContentSize({0, landscape.contentHeight});
  if (landscapeBottomView) landscapeBottomView->addSubview(landscapeScroll);
  // When there are tiles, the landscape logo view is hidden.
  setHidden(landscapeMoreView, true);
}

// ---- layout ---------------------------------------------------------------------

void AccountUserCenterViewController::configUI() {
  // Nothing runs until a reply has been handled, so a rotation before then leaves both trees
  // hidden.
  if (!refreshDataComplete_) return;
  // Shows exactly one tree. Within it, the no-network view and the main view swap on
  // showNoNetView_, and the other tree is hidden whole.
  auto landscapeSet = [this] {
    setHidden(backView, true);
    setHidden(noNetView, true);
    setHidden(mainView, true);
    setHidden(landscapeBackView, false);
    setHidden(landscapeNoNetView, !showNoNetView_);
    setHidden(landscapeMainView, showNoNetView_);
  };
  auto portraitSet = [this] {
    setHidden(backView, false);
    setHidden(noNetView, !showNoNetView_);
    setHidden(mainView, showNoNetView_);
    setHidden(landscapeBackView, true);
    setHidden(landscapeNoNetView, true);
    setHidden(landscapeMainView, true);
  };

  const OrvelProduct& product = OrvelProduct::sharedInstance();
  // When the product sets its own orientation, value 1 picks the landscape tree with the
  // landscape-right margins and 2 picks portrait. Any other value falls through to the screen
  // check.
  if (product.hasCallSupportedInterfaceOrientations()) {
    if (product.interfaceOrientation() == 1) {
      landscapeSet();
      configCycleViewWithIsLandscapeRight(true);
      return;
    }
    if (product.interfaceOrientation() == 2) {
      portraitSet();
      configCycleViewWithIsLandscapeRight(false);
      return;
    }
  }
  const ui::Rect bounds = ui::Screen::mainScreen().bounds();
  // Otherwise a screen wider than it is tall picks landscape.
  if (bounds.width() > bounds.height()) {
    landscapeSet();
  } else {
    portraitSet();
  }
  // The device pose picks the margin side: device LandscapeLeft passes true and LandscapeRight
  // passes false. Unknown or flat poses ask the interface orientation instead, and portrait poses
  // leave the margins unchanged.
  switch (ui::Device::currentDevice().orientation()) {
    case ui::DeviceOrientation::LandscapeLeft:
      configCycleViewWithIsLandscapeRight(true);
      break;
    case ui::DeviceOrientation::LandscapeRight:
      configCycleViewWithIsLandscapeRight(false);
      break;
    case ui::DeviceOrientation::Unknown:
    case ui::DeviceOrientation::FaceUp:
    case ui::DeviceOrientation::FaceDown: {
      const ui::InterfaceOrientation io = ui::Screen::mainScreen().interfaceOrientation();
      if (io == ui::InterfaceOrientation::LandscapeRight) {
        configCycleViewWithIsLandscapeRight(true);
      } else if (io == ui::InterfaceOrientation::LandscapeLeft) {
        configCycleViewWithIsLandscapeRight(false);
      }
      break;
    }
    default:
      break;
  }
}

// Applies the notch margins for the given side and resizes the landscape carousel to match. The
// carousel is created here if it does not exist yet.
void AccountUserCenterViewController::configCycleViewWithIsLandscapeRight(bool isLandscapeRight) {
  const user_center::LandscapeMargins m =
      user_center::landscapeMargins(currentScreenSides(), isLandscapeRight);
  setConstant(landscapeLeftLeading, m.leftLeading);
  setConstant(landscapeTitleLabelLeading, m.titleLeading);
  setConstant(landscapeCloseBtnTrailing, m.closeTrailing);
  setConstant(landscapeRightViewTrailing, m.rightViewTrailing);
  UserCenterCycleView& carousel = landscapeCycleView();
  // The height keeps the 64 to 328 ratio used when the carousel was made.
  carousel.setFrame({0, 0, m.carouselWidth, m.carouselWidth * 64 / 328});
  carousel.configUI();
}

// ---- appearance -----------------------------------------------------------------

void AccountUserCenterViewController::viewDidAppear(bool /*animated*/) {
  // Any non-zero type fades the tip in once the screen appears.
  if (type_ != 0) showBindTip();
}

// Fades the tip in, then fades it out after kTipStay. The strong self in the delayed block keeps
// the screen alive until the fade-out runs.
void AccountUserCenterViewController::showBindTip() {
  if (!topTipView) return;
  ui::View::animateWithDuration(kTipFadeDuration, [this] {
    if (topTipView) topTipView->setAlpha(1);
  });
  auto self = std::static_pointer_cast<AccountUserCenterViewController>(ui::refOf(this));
  platform::DispatchQueue::main().after(kTipStay, [self] {
    ui::View::animateWithDuration(kTipFadeDuration, [self] {
      if (self->topTipView) self->topTipView->setAlpha(0);
    });
  });
}

// ---- links ----------------------------------------------------------------------

void AccountUserCenterViewController::showMoreInfomation(const platform::Value& info) {
  // Non-string or empty values do nothing; otherwise the text becomes a page address for the
  // web-page screen.
  const std::string* text = info.asString();
  if (!text || text->empty()) return;
  ScreenRequest request;
  request.type = 0;
  request.text = UserCenterCycleView::pageAddress(*text);
  account_user_center_screen::pushScreen(*this, screen_name::kWebPage, request);
}

void AccountUserCenterViewController::openLink(const char* key) {
  // A missing key passes an empty Value rather than a null pointer.
  const platform::Value* link = dataDict_.get(key);
  showMoreInfomation(link ? *link : platform::Value());
}

void AccountUserCenterViewController::actionOnMoreInfoBtn(ui::Object* /*sender*/) {
  openLink("profileURL");
}

void AccountUserCenterViewController::actionOnFriendsBtn(ui::Object* /*sender*/) {
  openLink("friendURL");
}

void AccountUserCenterViewController::actionOnCoinsBtn(ui::Object* /*sender*/) {
  openLink("coinURL");
}

void AccountUserCenterViewController::actionOnMoreBtn(ui::Object* /*sender*/) {
  const std::string site = makerSiteAddress();
  ui::Application& app = ui::Application::sharedApplication();
  // The site opens outside the app only when the application reports it can open it.
  if (app.canOpenURL(site)) app.openURL(site);
}

void AccountUserCenterViewController::actionOnRefreshBtn(ui::Object* /*sender*/) {
  refreshData();
}

// ---- account --------------------------------------------------------------------

void AccountUserCenterViewController::actionOnCloseBtn(ui::Object* /*sender*/) {
  // The window lets go of this screen here: keep it alive to the end.
  auto self = ui::refOf(this);
  OrvelsWindow::sharedInstance().dissmissWindow();
  // After the window closes, the floating button's top control is shown again.
  ViewTools::sharedInstance().floatButton()->showTopBtn();
}

void AccountUserCenterViewController::actionOnSwitchAccountBtn(ui::Object* /*sender*/) {
  // Held for the same reason as in actionOnCloseBtn.
  auto self = ui::refOf(this);
  User& store = User::sharedInstance();
  // The logout is marked as user-made before it happens; then the menu and window close, and the
  // logout notification goes out last.
  store.setIsLogoutByUser(true);
  store.logoutCurUser();
  ViewTools::sharedInstance().dismissMenu();
  OrvelsWindow::sharedInstance().dissmissWindow();
  platform::NotificationCenter::defaultCenter().post(kConstLogout);
}

void AccountUserCenterViewController::actionOnChangePasswordBtn(ui::Object* /*sender*/) {
  account_user_center_screen::pushScreen(*this, screen_name::kChangePassword);
}

void AccountUserCenterViewController::actionOnDeleteAccountBtn(ui::Object* /*sender*/) {
  ScreenRequest request;
  const platform::Value* address = dataDict_.get("deleteURL");
  const std::string* text = address ? address->asString() : nullptr;
  // A missing or non-string "deleteURL" sends an empty text.
  request.text = text ? *text : std::string();
  account_user_center_screen::pushScreen(*this, screen_name::kAccountDelete, request);
}

// Keeps both handles and both panels in step, so rotating with the panel open shows it open in the
// other tree too.
void AccountUserCenterViewController::setAccountPanelsOpen(bool open) {
  for (const ui::Outlet<ui::Button>* handle : {&accountMoreBtn, &landscapeAccountMoreBtn}) {
    if (*handle) (*handle)->setSelected(open);
  }
  setHidden(accountMoreView, !open);
  setHidden(landscapeAccountMoreView, !open);
}

void AccountUserCenterViewController::actionOnAccountHandleBtn(ui::Object* sender) {
  auto* pressed = dynamic_cast<ui::Button*>(sender);
  // Toggles from the pressed button's state. When the sender is not a button, the tree's own
  // handle is read instead, and with neither the panels open.
  ui::Button* button = pressed ? pressed : accountMoreBtn.get();
  setAccountPanelsOpen(button ? !button->isSelected() : true);
}

void AccountUserCenterViewController::actionOnLandscapeAccountHandleBtn(ui::Object* sender) {
  auto* pressed = dynamic_cast<ui::Button*>(sender);
  ui::Button* button = pressed ? pressed : landscapeAccountMoreBtn.get();
  setAccountPanelsOpen(button ? !button->isSelected() : true);
}

}  // namespace sdk
