/*
 * Builds and runs the document screen. buildAgreement lays out, in code, a dark title bar, a back
 * button, a read-only text view and a 2-point progress bar, and hands the outlets and constraints
 * to the builder. viewDidLoad then inserts the lazily made web view under the progress bar, pinned
 * to the text view's edges. Each viewDidAppear calls refreshData; its reply goes through
 * onAgreementReply and documentIn to showAgreement, which toggles the web view, the bar and the
 * text view so that only one of the two document surfaces shows. The web view's progress
 * observation drives progressChanged, which fades the bar out once a load completes.
 */
#include "sdk/account_screens/agreement_vc.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/utf16.h"
#include "platform/web/html_import.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"

namespace sdk {
namespace ui = platform::ui;
namespace web = platform::web;
using A = ui::LayoutAttribute;

namespace agreement_screen {

using C = AgreementVC;

constexpr double kTitleHeight = 44;
constexpr double kBackSide = 44;

const ui::Color kWebBackground = ui::Color::rgb255(245, 245, 246);
const ui::Color kBarColor = ui::Color::rgb255(28, 30, 38);
const ui::Color kTitleColor = ui::Color::rgb255(249, 249, 249);

ui::Ref<ui::View> buildAgreement(ui::ScreenBuilder& b) {
  auto root = ui::View::make(b.bounds());
  root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

  // A dark bar behind the title and the (light) back arrow.
  auto bar = ui::View::make();
  bar->setBackgroundColor(kBarColor);
  root->addSubview(bar);

  auto title = b.outlet(&C::topTitleLabel, ui::Label::make());
  title->setFont(ui::Font::boldSystemFontOfSize(C::kTitleSize));
  title->setTextColor(kTitleColor);
  title->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(title);
  ui::constrain(*bar, A::Top, root.get(), A::Top, 0);
  ui::constrain(*bar, A::Leading, root.get(), A::Leading, 0);
  ui::constrain(*bar, A::Trailing, root.get(), A::Trailing, 0);
  // The bar's bottom follows the title's bottom, so the bar also covers the space above the title
  // that titltleTop opens.
  ui::constrain(*bar, A::Bottom, title.get(), A::Bottom, 0);
  // configMainView rewrites this constant to 0, 20 or 44.
  b.outlet(&C::titltleTop, ui::constrain(*title, A::Top, root.get(), A::Top, 20));
  ui::constrain(*title, A::CenterX, root.get(), A::CenterX);
  ui::constrain(*title, A::Height, kTitleHeight);
  // The title leaves 74 points on each side (back button 44 plus 30), so a centred title never
  // runs under the back arrow.
  ui::constrain(*title, A::Width, root.get(), A::Width, -2 * (kBackSide + 30));

  auto back = b.outlet(&C::backBtn, ui::Button::make());
  back->setImage(orvelImgWithNamed("icon_back"), ui::ControlState::Normal);
  b.action(*back, "actionOnBackBtn:", &C::actionOnBackBtn);
  root->addSubview(back);
  // configMainView moves this constant to 20 for a notched phone held sideways.
  b.outlet(&C::backBtnLeading, ui::constrain(*back, A::Leading, root.get(), A::Leading, 0));
  ui::constrain(*back, A::CenterY, title.get(), A::CenterY);
  ui::constrain(*back, A::Width, kBackSide);
  ui::constrain(*back, A::Height, kBackSide);

  // The document's area: the text view, and (added while loading) the web
  // view over the same area; centred, so both sides keep the leading margin.
  auto text = b.outlet(&C::textView, ui::TextView::make());
  text->setEditable(false);
  root->addSubview(text);
  ui::constrain(*text, A::Top, title.get(), A::Bottom, 0);
  // Only the leading edge is pinned; with centreX the trailing margin mirrors it. Setting the
  // constant to 30 therefore narrows the document by 60.
  b.outlet(&C::textViewLeading, ui::constrain(*text, A::Leading, root.get(), A::Leading, 10));
  ui::constrain(*text, A::CenterX, root.get(), A::CenterX);
  ui::constrain(*text, A::Bottom, root.get(), A::Bottom, 0);

  auto progress = b.outlet(&C::progressView, ui::ProgressView::make());
  progress->setHidden(true);
  root->addSubview(progress);
  // The bar is pinned to the text view's top edge, which the web view shares, so it sits at the
  // top of either document surface.
  ui::constrain(*progress, A::Top, text.get(), A::Top, 0);
  ui::constrain(*progress, A::Leading, text.get(), A::Leading, 0);
  ui::constrain(*progress, A::Trailing, text.get(), A::Trailing, 0);
  ui::constrain(*progress, A::Height, 2);
  return root;
}

}  // namespace agreement_screen

AgreementVC::AgreementVC(long long type)
    : ViewController(kInterfaceName, "KQBundle.bundle"), type_(type) {}

AgreementVC::~AgreementVC() {
  // The progress observation is released first, then any status-bar observer added by viewDidLoad
  // is removed.
  progressObservation_.reset();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

unsigned AgreementVC::supportedInterfaceOrientations() const {
  return account::supportedOrientations();
}

void AgreementVC::viewDidLoad() {
  view().setBackgroundColor(ui::Color::whiteColor());
  activity_ = std::make_unique<ActivityView>();
  // Only type 1 gets the Privacy Policy title.
  topTitleLabel->setText(tr(type_ == 1 ? "Privacy Policy" : "Terms of Service"));
  configMainView();

  // Calling webView() here creates the view, because webView_ would otherwise still be null when
  // insertSubview uses it.
  web::WebView& page = webView();
  view().insertSubview(webView_, progressView.get());
  ui::constrain(page, A::Top, textView.get(), A::Top, 0);
  ui::constrain(page, A::Leading, textView.get(), A::Leading, 0);
  ui::constrain(page, A::Bottom, textView.get(), A::Bottom, 0);
  ui::constrain(page, A::Trailing, textView.get(), A::Trailing, 0);
  textView->setBackgroundColor(ui::Color::whiteColor());

  // Only when the project's mask is all orientations is the layout redone on each status-bar frame
  // change.
  if (OrvelProduct::sharedInstance().projectInterfaceOrientation() == kOrientationMaskAll) {
    platform::NotificationCenter::defaultCenter().addObserver(
        this, ui::kApplicationDidChangeStatusBarFrameNotification,
        [this](const platform::Notification&) { configMainView(); });
  }
}

void AgreementVC::viewDidLayoutSubviews() {
  // Skipped until layout gives the title a positive width, which the fitting needs.
  if (!topTitleLabel || topTitleLabel->bounds().width() <= 0) return;
  setBoldTextFittingWidth(*topTitleLabel, topTitleLabel->text(), topTitleLabel->bounds().width(),
                          kTitleSize, kSmallestTitleSize);
}

void AgreementVC::configMainView() {
  const ui::Rect status = ui::Application::sharedApplication().statusBarFrame();
  // All three constants are reset first, so a later call, for example after rotating back upright,
  // undoes the sideways notch offsets. Without a status bar (height 0) the title sits at the very
  // top.
  titltleTop->setConstant(status.height() > 0 ? 20 : 0);
  textViewLeading->setConstant(10);
  backBtnLeading->setConstant(0);

  if (isUprightNotchPhone()) {
    titltleTop->setConstant(44);  // upright: below the sensor housing
  }
  const ui::Rect bounds = ui::Screen::mainScreen().bounds();
  // The sideways test uses the main screen's bounds at the time of the call, so the result changes
  // only when configMainView runs again.
  if (isNotchPhone() && bounds.width() > bounds.height()) {
    textViewLeading->setConstant(30);  // sideways: clear of the sensor housing
    backBtnLeading->setConstant(20);
  }
}

web::WebView& AgreementVC::webView() {
  if (!webView_) {
    webView_ = web::WebView::make();
    webView_->setBackgroundColor(agreement_screen::kWebBackground);
    // The delegates and the progress callback get weak references, so the web view never keeps the
    // screen alive. A callback that arrives after the screen is gone is ignored.
    auto self = std::static_pointer_cast<AgreementVC>(ui::refOf(this));
    webView_->setNavigationDelegate(std::weak_ptr<web::NavigationDelegate>(self));
    webView_->setUIDelegate(std::weak_ptr<web::UIDelegate>(self));
    progressObservation_ = webView_->observeEstimatedProgress(
        [weak = std::weak_ptr<AgreementVC>(self)](double progress) {
          if (auto screen = weak.lock()) screen->progressChanged(progress);
        });
    webView_->setHidden(true);
  }
  return *webView_;
}

void AgreementVC::viewDidAppear(bool /*animated*/) {
  refreshData();
}

void AgreementVC::refreshData() {
  activity_->showWait(view(), tr("Loading..."), 0);
  // The reply keeps the screen alive until it arrives.
  auto self = std::static_pointer_cast<AgreementVC>(ui::refOf(this));
  // Each appearance sends a new request, so returning to the screen reloads the document.
  OrvelsNetManager::sharedInstance().getUserAgreements(
      [self](const RequestResult& result) { self->onAgreementReply(ServiceReply::check(result)); });
}

void AgreementVC::onAgreementReply(const ServiceReply& reply) {
  activity_->dismiss();
  std::string failure;
  // When a reply carries both, the refusal's message overrides the transport text. A non-accepted
  // reply with neither shows an empty message.
  if (const TransportFailure* transport = reply.transportFailure()) failure = transport->text;
  if (const ServiceRefusal* refusal = reply.refusal()) failure = refusal->message;
  if (!reply.accepted()) {
    OrvelsAlertView::initWithTitle(tr("Tips"), failure, tr("OK"))->OnKeyWindowshow();
    return;
  }
  // An accepted reply without the document's key shows empty text, not an alert.
  showAgreement(documentIn(reply, type_));
}

void AgreementVC::showAgreement(const std::string& text) {
  web::WebView& page = webView();
  if (text.rfind("http", 0) == 0) {
    page.setHidden(false);
    progressView->setHidden(false);
    textView->setHidden(true);
    platform::URLRequest request;
    request.url = text;
    page.loadRequest(request);
    return;
  }
  // The text branch hides the web view and the bar again, so switching from an address to HTML
  // leaves no page on top.
  page.setHidden(true);
  progressView->setHidden(true);
  textView->setHidden(false);
  textView->setAttributedText(attributedString(text));
}

ui::AttributedString AgreementVC::attributedString(const std::string& html) {
  ui::AttributedString text = web::attributedStringWithHTML(ui::toUtf16(html));
  ui::TextAttributes size;
  size.font = ui::Font::systemFontOfSize(kTextSize);
  // This font replaces every font the HTML set across the whole string; other attributes, such as
  // colour, remain.
  text.addAttributes(size, {0, text.length()});
  return text;
}

void AgreementVC::progressChanged(double progress) {
  progressView->setHidden(false);
  // The bar animates only when progress moves forward; a lower value jumps there at once.
  progressView->setProgress(progress, progress > progressView->progress());
  // Below 1.0 the bar stays. At completion the fade starts after 0.3 s and lasts 0.3 s.
  if (progress < 1.0) return;
  // The bar fades out and then empties; its alpha stays 0 afterwards.
  ui::Weak<ui::ProgressView> bar = progressView.lock();
  ui::View::animateWithDuration(
      kProgressFadeDuration, kProgressFadeDelay, ui::AnimationOptions::CurveEaseOut,
      [bar] {
        if (auto view = bar.lock()) view->setAlpha(0);
      },
      [bar](bool) {
        // Progress is reset only in the completion, after the bar is already invisible.
        if (auto view = bar.lock()) view->setProgress(0, false);
      });
}

void AgreementVC::webView(web::WebView& /*webView*/,
                          const web::NavigationAction& /*decidePolicyForNavigationAction*/,
                          DecisionHandler decisionHandler) {
  decisionHandler(web::NavigationActionPolicy::Allow);
}

void AgreementVC::actionOnBackBtn(ui::Object* /*sender*/) {
  // Without a navigation controller the back button does nothing.
  if (navigationController()) navigationController()->popViewControllerAnimated(false);
}

void registerAgreementScreen() {
  // The maker passes the request's type through unchanged, so the opener chooses the document.
  SdkScreens::shared().registerScreen(
      screen_name::kAgreement, agreement_screen::buildAgreement,
      [](const ScreenRequest& request) { return std::make_shared<AgreementVC>(request.type); });
}

std::string AgreementVC::documentIn(const ServiceReply& reply, long long type) {
  const ReplyPayload* payload = reply.payload();
  // A payload whose data is missing or is not a dictionary yields "", as does a key whose value is
  // not a string.
  const platform::Dictionary* documents =
      payload && payload->data ? payload->data->asDictionary() : nullptr;
  if (!documents) return {};
  // Any non-zero type reads "privacy"; 0 reads "agreement".
  const platform::Value* value = documents->get(type != 0 ? "privacy" : "agreement");
  const std::string* text = value ? value->asString() : nullptr;
  return text ? *text : std::string();
}

}  // namespace sdk
