/*
 * Shows a game notice as a rounded panel over a dimmed screen: a web view with a thin progress
 * bar, a "don't show again today" check-box row and a close button. viewDidLoad hides the panel,
 * wires the web view to a NoticePageDelegate forwarder and the progress, status-bar and keyboard
 * observers, sizes the panel for the orientation, and loads the notice only when it is non-empty.
 * Two check-box rows are built, one per orientation; setViewWithOrientation shows one, and a tap
 * on either keeps both in step and stores the choice. Link markers are answered in
 * decidePolicyForNavigationAction.
 */
#include "sdk/user_center/show_notice_view_controller.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/keyboard.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/ui/notice_day.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/user_center/web_page_links.h"

namespace sdk {
namespace ui = platform::ui;
namespace web = platform::web;
using A = ui::LayoutAttribute;

namespace show_notice_screen {

using C = ShowNoticeViewController;

constexpr const char* kDontShowText = "Don't show again today";
constexpr double kWebViewLeading = 12;
constexpr double kCloseSide = 20;
// The box's image is 16 points; its button takes taps on a larger square
// around it.
constexpr double kBoxImageSide = 16;
// With a 16-point image, the overhang below is (30 - 16) / 2 = 7 points on each side.
constexpr double kBoxTapSide = 30;
constexpr double kRowInset = 12;

const ui::Color kDimColor = ui::Color::black().withAlpha(0.5);
const ui::Color kPanelColor = ui::Color::rgb255(33, 35, 45);
const ui::Color kPageBackColor = ui::Color::rgb255(66, 66, 66);
const ui::Color kRowTextColor = ui::Color::rgb255(194, 194, 194);

// One check-box row: the box and its text, vertically centred in the space
// below the web view.
void buildRow(ui::ScreenBuilder& b, ui::View& panel, ui::View& web, bool landscape) {
  // Both rows sit in the same strip under the web view; only the one matching the current layout
  // is shown.
  auto row = b.outlet(landscape ? &C::landscapeShowView : &C::portraitShowView, ui::View::make());
  panel.addSubview(row);
  ui::constrain(*row, A::Top, &web, A::Bottom, 0);
  ui::constrain(*row, A::Bottom, &panel, A::Bottom, 0);
  ui::constrain(*row, A::Leading, &panel, A::Leading, kRowInset);
  ui::constrain(*row, A::Trailing, &panel, A::Trailing, -kRowInset);

  auto box = b.outlet(landscape ? &C::landscapeShowBtn : &C::portraitShowBtn, ui::Button::make());
  box->setImage(orvelImgWithNamed("checkbox_normal.png"), ui::ControlState::Normal);
  box->setImage(orvelImgWithNamed("checkbox_selected.png"), ui::ControlState::Selected);
  b.action(*box, landscape ? "actionOnLandscapeShowBtn:" : "actionOnShowBtn:",
           landscape ? &C::actionOnLandscapeShowBtn : &C::actionOnShowBtn);
  row->addSubview(box);
  // The box starts 7 points left of the row, so its image lines up with the row's inset; the
  // label's 6 - 7 = -1 offset from the box's trailing edge puts the text 6 points right of the
  // image.
  const double overhang = (kBoxTapSide - kBoxImageSide) / 2;
  ui::constrain(*box, A::Leading, row.get(), A::Leading, -overhang);
  ui::constrain(*box, A::CenterY, row.get(), A::CenterY, 0);
  ui::constrain(*box, A::Width, kBoxTapSide);
  ui::constrain(*box, A::Height, kBoxTapSide);

  auto label =
      b.outlet(landscape ? &C::landscapeShowLabel : &C::portraitShowLabel, ui::Label::make());
  label->setFont(ui::Font::systemFontOfSize(12));
  label->setTextColor(kRowTextColor);
  row->addSubview(label);
  ui::constrain(*label, A::Leading, box.get(), A::Trailing, 6 - overhang);
  ui::constrain(*label, A::Trailing, row.get(), A::Trailing, 0);
  ui::constrain(*label, A::CenterY, row.get(), A::CenterY, 0);
}

ui::Ref<ui::View> buildNotice(ui::ScreenBuilder& b) {
  auto root = ui::View::make(b.bounds());
  root->setBackgroundColor(kDimColor);

  auto panel = b.outlet(&C::mainView, ui::View::make());
  panel->setBackgroundColor(kPanelColor);
  panel->layer().cornerRadius = 8;
  panel->setClipsToBounds(true);
  root->addSubview(panel);
  ui::constrain(*panel, A::CenterX, root.get(), A::CenterX, 0);
  ui::constrain(*panel, A::CenterY, root.get(), A::CenterY, 0);
  // These starting constants (555 by 314) are replaced by setViewWithOrientation before the panel
  // is shown.
  b.outlet(&C::mainViewWidth, ui::constrain(*panel, A::Width, 555));
  b.outlet(&C::mainViewHeight, ui::constrain(*panel, A::Height, 314));

  auto page = b.outlet(&C::webView, CustomWebView::make());
  panel->addSubview(page);
  ui::constrain(*page, A::Leading, panel.get(), A::Leading, kWebViewLeading);
  // Written panel-to-page, so a positive constant is the gap. The starting 20, 14 and 38 match the
  // landscape layout, and the bottom gap is the strip that holds the check-box row.
  b.outlet(&C::webViewTrailing, ui::constrain(*panel, A::Trailing, page.get(), A::Trailing, 20));
  b.outlet(&C::webviewTop, ui::constrain(*page, A::Top, panel.get(), A::Top, 14));
  b.outlet(&C::webviewBottom, ui::constrain(*panel, A::Bottom, page.get(), A::Bottom, 38));

  // A 2-point bar laid over the top edge of the web view.
  auto bar = b.outlet(&C::progressView, ui::ProgressView::make());
  panel->addSubview(bar);
  ui::constrain(*bar, A::Top, page.get(), A::Top, 0);
  ui::constrain(*bar, A::Leading, page.get(), A::Leading, 0);
  ui::constrain(*bar, A::Trailing, page.get(), A::Trailing, 0);
  ui::constrain(*bar, A::Height, 2);

  buildRow(b, *panel, *page, true);
  buildRow(b, *panel, *page, false);

  // In the corner strip the web view leaves free in either layout.
  auto close = b.outlet(&C::closeBtn, ui::Button::make());
  close->setImage(orvelImgWithNamed("icon_close"), ui::ControlState::Normal);
  b.action(*close, "acitonOnCloseBtn:", &C::acitonOnCloseBtn);
  panel->addSubview(close);
  // A 20-point square in the panel's top-right corner.
  ui::constrain(*close, A::Top, panel.get(), A::Top, 0);
  ui::constrain(*close, A::Trailing, panel.get(), A::Trailing, 0);
  ui::constrain(*close, A::Width, kCloseSide);
  ui::constrain(*close, A::Height, kCloseSide);
  return root;
}

}  // namespace show_notice_screen

ShowNoticeViewController::ShowNoticeViewController(std::string notice,
                                                   platform::Dictionary extraParams)
    : ViewController(kInterfaceName, "KQBundle.bundle"),
      notice_(std::move(notice)),
      extraParams_(std::move(extraParams)) {}

ShowNoticeViewController::~ShowNoticeViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

unsigned ShowNoticeViewController::supportedInterfaceOrientations() const {
  return static_cast<unsigned>(OrvelProduct::sharedInstance().supportedInterfaceOrientations());
}

void ShowNoticeViewController::viewDidLoad() {
  // Kept hidden until showContent runs, so an empty notice leaves only the dimmed background.
  mainView->setHidden(true);
  closeBtn->setHidden(true);
  portraitShowView->setHidden(true);
  landscapeShowView->setHidden(true);
  portraitShowLabel->setText(tr(show_notice_screen::kDontShowText));
  landscapeShowLabel->setText(tr(show_notice_screen::kDontShowText));

  webView->scrollView().setBackgroundColor(show_notice_screen::kPageBackColor);
  webView->setOpaque(false);
  webView->setClipsToBounds(true);
  // The forwarder holds this screen only weakly and the web view holds the forwarder weakly, so
  // this member keeps it alive.
  pageDelegate_ = std::make_shared<notice::NoticePageDelegate<ShowNoticeViewController>>(
      std::static_pointer_cast<ShowNoticeViewController>(ui::refOf(this)));
  webView->setNavigationDelegate(pageDelegate_);
  webView->setUIDelegate(pageDelegate_);
  progressConnection_ = webView->observeEstimatedProgress([this](double progress) {
    if (progressView) web_page::showLoadProgress(*progressView, progress);
  });

  auto& center = platform::NotificationCenter::defaultCenter();
  // The panel is re-laid out on status-bar frame changes only when the project allows every
  // orientation.
  if (OrvelProduct::sharedInstance().projectInterfaceOrientation() == kOrientationMaskAll) {
    center.addObserver(this, ui::kApplicationDidChangeStatusBarFrameNotification,
                       [this](const platform::Notification&) { setViewWithOrientation(); });
  }
  for (const char* name : {ui::kKeyboardDidShowNotification, ui::kKeyboardWillShowNotification}) {
    center.addObserver(
        this, name, [](const platform::Notification&) { web_page::cleanUpKeyboardAccessories(); });
  }

  // Sizes the panel before showContent makes it visible.
  setViewWithOrientation();
  if (!notice_.empty()) showContent();
}

void ShowNoticeViewController::showContent() {
  mainView->setHidden(false);
  closeBtn->setHidden(false);
  openedAddress_ = notice::noticeAddress(notice_);
  platform::URLRequest request;
  request.url = openedAddress_;
  webView->loadRequest(request);
}

// ---- layout ---------------------------------------------------------------------

ShowNoticeViewController::PanelLayout ShowNoticeViewController::panelLayout(
    bool hostAsked, long long interfaceOrientation, ui::Rect bounds) {
  // The host-asked branches size from the long and short sides, so they give the same result
  // whichever way the bounds are currently reported.
  const double longSide = std::max(bounds.width(), bounds.height());
  const double shortSide = std::min(bounds.width(), bounds.height());
  // Sizes stay zero here and are filled in by the chosen branch; the portrait layout moves the web
  // view lower and leaves a deeper bottom strip (58) for its row.
  const PanelLayout landscape{0, 0, 20, 14, 38, true};
  const PanelLayout portrait{0, 0, 12, 22, 58, false};
  // With the host's orientation set, 1 forces the landscape layout and 2 the portrait one; any
  // other value falls through to comparing the bounds.
  if (hostAsked && interfaceOrientation == 1) {
    PanelLayout out = landscape;
    out.width = longSide / 800 * 555;
    out.height = shortSide / 360 * 314;
    return out;
  }
  if (hostAsked && interfaceOrientation == 2) {
    PanelLayout out = portrait;
    out.width = shortSide / 360 * 320;
    out.height = longSide / 800 * 480;
    return out;
  }
  // Example: bounds of 800 by 360 take the landscape branch, giving 800/800*555 = 555 by
  // 360/360*314 = 314; bounds of 360 by 800 give 320 by 480. Square bounds are not wider than tall
  // and get the portrait layout.
  const float w = static_cast<float>(bounds.width());
  const float h = static_cast<float>(bounds.height());
  if (w > h) {
    PanelLayout out = landscape;
    out.width = w / 800.0f * 555.0f;
    out.height = h / 360.0f * 314.0f;
    return out;
  }
  PanelLayout out = portrait;
  out.width = w / 360.0f * 320.0f;
  out.height = h / 800.0f * 480.0f;
  return out;
}

void ShowNoticeViewController::setViewWithOrientation() {
  const OrvelProduct& product = OrvelProduct::sharedInstance();
  const PanelLayout layout =
      panelLayout(product.hasCallSupportedInterfaceOrientations(), product.interfaceOrientation(),
                  ui::Screen::mainScreen().bounds());
  // Applies every constraint of the chosen layout and swaps which check-box row is visible.
  mainViewWidth->setConstant(layout.width);
  mainViewHeight->setConstant(layout.height);
  webViewTrailing->setConstant(layout.webViewTrailing);
  webviewTop->setConstant(layout.webviewTop);
  webviewBottom->setConstant(layout.webviewBottom);
  landscapeShowView->setHidden(!layout.landscapeRow);
  portraitShowView->setHidden(layout.landscapeRow);
}

// ---- check box and close ----------------------------------------------------------

void ShowNoticeViewController::flipCheckBoxes(ui::Button& tapped, ui::Button* twin) {
  // The new state comes from the tapped box and is copied to the other row's box, so both agree
  // after a rotation; a null twin is skipped.
  const bool selected = !tapped.isSelected();
  tapped.setSelected(selected);
  if (twin) twin->setSelected(selected);
  saveNeedShowNotice(selected);
}

void ShowNoticeViewController::actionOnShowBtn(ui::Object* /*sender*/) {
  flipCheckBoxes(*portraitShowBtn, landscapeShowBtn.get());
}

void ShowNoticeViewController::actionOnLandscapeShowBtn(ui::Object* /*sender*/) {
  flipCheckBoxes(*landscapeShowBtn, portraitShowBtn.get());
}

void ShowNoticeViewController::saveNeedShowNotice(bool flag) {
  auto& defaults = platform::UserDefaults::standard();
  // Checked: hideNoticesForToday records the choice and the defaults are written at once.
  // Unchecked: the key is removed only when present, with no synchronize.
  if (flag) {
    hideNoticesForToday();
    defaults.synchronize();
    return;
  }
  if (defaults.objectForKey(kNeedShowGameNoticeKey)) defaults.removeObject(kNeedShowGameNoticeKey);
}

void ShowNoticeViewController::acitonOnCloseBtn(ui::Object* /*sender*/) {
  // The window lets go of this screen here: keep it alive to the end.
  auto self = ui::refOf(this);
  OrvelsWindow::sharedInstance().dissmissWindow();
}

// ---- web view -------------------------------------------------------------------------

void ShowNoticeViewController::decidePolicyForNavigationAction(
    web::WebView& view, const web::NavigationAction& action,
    web::NavigationDelegate::DecisionHandler decisionHandler) {
  // Held because leaveForTaskCenter closes the SDK window, which can let go of this screen while
  // it is still answering.
  auto self = ui::refOf(this);
  const std::string& link = action.request.url;
  // The task-centre marker is tested first, then the open-outside marker; unlike the pop-up, there
  // is no close marker here.
  if (web_links::hasMarker(link, web_links::kTaskCenterMarker)) {
    notice::leaveForTaskCenter(link, extraParams_);
    decisionHandler(web::NavigationActionPolicy::Cancel);
    return;
  }
  if (web_links::hasMarker(link, web_links::kOpenOutsideMarker)) {
    // openOutside's result is not used: the navigation is cancelled whether or not the browser
    // took the link.
    notice::openOutside(link, view.URL(), openedAddress_);
    decisionHandler(web::NavigationActionPolicy::Cancel);
    return;
  }
  // Any other link loads only when web_links::navigationAllowed accepts it, and it is cancelled
  // otherwise.
  decisionHandler(web_links::navigationAllowed(link) ? web::NavigationActionPolicy::Allow
                                                     : web::NavigationActionPolicy::Cancel);
}

void ShowNoticeViewController::didFailProvisionalNavigation(const web::WebError& /*error*/) {
  // The page never showed: the panel stays with its close button, no alert.
}

void ShowNoticeViewController::didFailNavigation(const web::WebError& error) {
  // A load replaced by another one is no failure the player needs to hear of.
  if (error.code == platform::kURLErrorCancelled) return;
  // The alert is shown over the panel, which keeps its close button, so the player can still
  // leave.
  notice::showLoadFailureAlert(error);
}

void registerShowNoticeScreen() {
  SdkScreens::shared().registerScreen(
      screen_name::kNotice, show_notice_screen::buildNotice, [](const ScreenRequest& request) {
        // The request's text becomes the notice address, and its dictionary becomes the game's
        // notice that task-centre links read from.
        return std::make_shared<ShowNoticeViewController>(request.text, request.extraParams);
      });
}

}  // namespace sdk
