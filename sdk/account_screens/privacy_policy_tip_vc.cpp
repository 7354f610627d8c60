/*
 * Builds and runs the consent card shown before login. buildConsent lays out the card, the logo,
 * the text view and the Agree button in code. viewDidLoad then picks the layout with or without
 * the logo and styles the button, after which configTipText builds the translated text with its
 * two links and configTextHeight sizes the text view and the card to that text. Link taps reach
 * shouldInteractWithURL through the LinkTaps delegate, which holds the screen weakly. Agree stores
 * the consent, closes the window and starts the login.
 */
#include "sdk/account_screens/privacy_policy_tip_vc.h"

#include <memory>

#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/font.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/label.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/ui/localized_color.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/view_tools.h"

namespace sdk {
namespace ui = platform::ui;
using A = ui::LayoutAttribute;

namespace privacy_policy_tip_screen {

using C = PrivacyPolicyTipVC;

constexpr const char* kConsentText =
    "Please make sure you have read our \"Terms of Service\" and \"Privacy Policy\" carefully, "
    "and press \"Agree\" to continue.";
constexpr const char* kTermsLinkText = "\"Terms of Service\"";
constexpr const char* kPrivacyLinkText = "\"Privacy Policy\"";

// Where the text's top sits in the card: 67 leaves room for the 36-point logo placed 20 below the
// card top, while 30 is used when the logo is hidden.
constexpr double kTextTopWithLogo = 67;
constexpr double kTextTopWithoutLogo = 30;
// The text view is this much taller than its text.
constexpr double kTextSlack = 40;
// Card layout: side margins, the logo, and the button under the text.
constexpr double kCardInset = 20;
// 280 + 2 × 20 = 320, so the text view's leading and trailing insets of 20 leave it exactly the
// width the text is measured at.
constexpr double kCardWidth = PrivacyPolicyTipVC::kTextWidth + 2 * kCardInset;
constexpr double kLogoTop = 20;
constexpr double kLogoSide = 36;
constexpr double kButtonGap = 4;
constexpr double kButtonHeight = 40;
constexpr double kCardBottom = 20;

const ui::Color kTextColor = ui::Color::rgb255(51, 51, 51);
const ui::Color kLinkColor = ui::Color::rgb255(0, 0, 200);

// The label that measures text heights: one per process, kept for the
// screen's next showing.
ui::Label& measuringLabel() {
  // The label is created on first use and never released, so later showings reuse it instead of
  // building a new one.
  static auto* label = new ui::Ref<ui::Label>([] {
    auto made = ui::Label::make();
    made->setNumberOfLines(0);
    return made;
  }());
  return **label;
}

// The link over the first occurrence of `linkText`; a translation without
// it keeps that part as plain text.
void addLink(ui::AttributedString& text, const std::string& linkText, const char* url) {
  // An empty translated link text would produce an empty range, so it is dropped before the
  // search.
  if (linkText.empty()) return;
  const ui::Range16 range = text.rangeOfString(linkText);
  if (!range.found()) return;
  ui::TextAttributes link;
  link.link = url;
  text.addAttributes(link, range);
}

ui::Ref<ui::View> buildConsent(ui::ScreenBuilder& b) {
  auto root = ui::View::make(b.bounds());
  root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

  // The card is centred in the root and has a fixed width; its height constraint starts at 240 and
  // is replaced by configTextHeight once the text is known.
  auto card = b.outlet(&C::mainView, ui::View::make());
  card->setBackgroundColor(ui::Color::whiteColor());
  card->setClipsToBounds(true);
  root->addSubview(card);
  ui::constrain(*card, A::CenterX, root.get(), A::CenterX);
  ui::constrain(*card, A::CenterY, root.get(), A::CenterY);
  ui::constrain(*card, A::Width, kCardWidth);
  b.outlet(&C::mainViewHeight, ui::constrain(*card, A::Height, 240));

  auto logo = b.outlet(&C::iconImgView, ui::ImageView::make());
  card->addSubview(logo);
  ui::constrain(*logo, A::Top, card.get(), A::Top, kLogoTop);
  ui::constrain(*logo, A::CenterX, card.get(), A::CenterX);
  ui::constrain(*logo, A::Width, kLogoSide);
  ui::constrain(*logo, A::Height, kLogoSide);

  auto text = b.outlet(&C::textView, ui::TextView::make());
  text->setBackgroundColor(ui::Color::clear());
  card->addSubview(text);
  b.outlet(&C::textViewTop, ui::constrain(*text, A::Top, card.get(), A::Top, kTextTopWithLogo));
  // The 100 is a starting value only; configTextHeight sets it to the measured text height plus
  // kTextSlack.
  b.outlet(&C::textViewHeight, ui::constrain(*text, A::Height, 100));
  ui::constrain(*text, A::Leading, card.get(), A::Leading, kCardInset);
  ui::constrain(*text, A::Trailing, card.get(), A::Trailing, -kCardInset);

  auto agree = b.outlet(&C::continueBtn, ui::Button::make());
  agree->titleLabel().setFont(ui::Font::boldSystemFontOfSize(16));
  b.action(*agree, "actionOnContinueBtn:", &C::actionOnContinueBtn);
  card->addSubview(agree);
  // The button hangs 4 points under the text view, which is why configTextHeight adds kButtonGap
  // and kButtonHeight to the card's height.
  ui::constrain(*agree, A::Top, text.get(), A::Bottom, kButtonGap);
  ui::constrain(*agree, A::Leading, card.get(), A::Leading, kCardInset);
  ui::constrain(*agree, A::Trailing, card.get(), A::Trailing, -kCardInset);
  ui::constrain(*agree, A::Height, kButtonHeight);
  return root;
}

}  // namespace privacy_policy_tip_screen

PrivacyPolicyTipVC::PrivacyPolicyTipVC() : ViewController(kInterfaceName, "KQBundle.bundle") {}

unsigned PrivacyPolicyTipVC::supportedInterfaceOrientations() const {
  return account::supportedOrientations();
}

void PrivacyPolicyTipVC::viewDidLoad() {
  view().setBackgroundColor(ui::Color::clear());
  mainView->layer().cornerRadius = 10;

  // The two branches keep textViewTop in step with the logo's visibility. configTextHeight reads
  // that constant, so it must be set before configTipText runs.
  if (orvelImgWithNamed("logo_head")) {
    iconImgView->setImage(orvelImgWithNamed("logo_head.png"));
    iconImgView->setContentMode(ui::ContentMode::ScaleAspectFit);
    textViewTop->setConstant(privacy_policy_tip_screen::kTextTopWithLogo);
  } else {
    iconImgView->setHidden(true);
    textViewTop->setConstant(privacy_policy_tip_screen::kTextTopWithoutLogo);
  }

  const LocalizedColor& theme = LocalizedColor::sharedInstance();
  continueBtn->setTitle(tr("Agree"), ui::ControlState::Normal);
  continueBtn->layer().cornerRadius = 3;
  continueBtn->setBackgroundColor(theme.colorForKey("主按钮可点击状态按钮背景色"));
  continueBtn->setTitleColor(theme.colorForKey("主按钮可点击状态按钮文字色"),
                             ui::ControlState::Normal);
  continueBtn->setEnabled(true);
  configTipText();
}

void PrivacyPolicyTipVC::configTipText() {
  textView->setEditable(false);
  textView->setScrollEnabled(false);
  // The delegate holds the screen weakly. This relies on refOf resolving this screen to a shared
  // reference, so it has to run after construction.
  linkTaps_->screen = std::static_pointer_cast<PrivacyPolicyTipVC>(ui::refOf(this));
  textView->setDelegate(linkTaps_);
  // Removing the padding and the inset lets the text view lay out text at the same width as the
  // measuring label, which has neither.
  textView->setLineFragmentPadding(0);
  textView->setTextContainerInset({});

  ui::TextAttributes base;
  base.font = ui::Font::systemFontOfSize(14);
  base.foregroundColor = privacy_policy_tip_screen::kTextColor;
  ui::ParagraphStyle spacing;
  spacing.lineSpacing = 3;
  base.paragraphStyle = spacing;
  // Both link texts are looked up inside the translated sentence. They must therefore appear in it
  // word for word, quotes included, or addLink leaves them as plain text.
  ui::AttributedString text(tr(privacy_policy_tip_screen::kConsentText), base);
  privacy_policy_tip_screen::addLink(text, tr(privacy_policy_tip_screen::kTermsLinkText),
                                     kTermsLink);
  privacy_policy_tip_screen::addLink(text, tr(privacy_policy_tip_screen::kPrivacyLinkText),
                                     kPrivacyLink);
  ui::TextAttributes linkLook;
  linkLook.foregroundColor = privacy_policy_tip_screen::kLinkColor;
  textView->setLinkTextAttributes(linkLook);
  configTextHeight(text);

  // Taps reach the links; selection and the long press stay off.
  for (const auto& recognizer : textView->gestureRecognizers()) {
    // Only the class name is compared, so any recogniser whose class is not exactly the tap
    // recogniser is switched off.
    if (recognizer->className() != "UITapGestureRecognizer") recognizer->setEnabled(false);
  }
}

void PrivacyPolicyTipVC::configTextHeight(const ui::AttributedString& text) {
  textView->setAttributedText(text);
  ui::Label& measure = privacy_policy_tip_screen::measuringLabel();
  measure.setFont(ui::Font::systemFontOfSize(14));
  measure.setAttributedText(text);
  // Measured with the width fixed and the height left open. For example, text that measures 60
  // gives a text view height of 100, and the card with the logo becomes 67 + 100 + 4 + 40 + 20 =
  // 231.
  const double height =
      measure.sizeThatFits({kTextWidth, 0}).height + privacy_policy_tip_screen::kTextSlack;
  textViewHeight->setConstant(height);
  // The card's height is only set when the outlet exists; otherwise only the text view is resized.
  if (mainViewHeight) {
    mainViewHeight->setConstant(
        textViewTop->constant() + height + privacy_policy_tip_screen::kButtonGap +
        privacy_policy_tip_screen::kButtonHeight + privacy_policy_tip_screen::kCardBottom);
  }
}

bool PrivacyPolicyTipVC::LinkTaps::textView(ui::TextView& /*textView*/, const std::string& url,
                                            ui::Range16 /*inRange*/,
                                            ui::TextItemInteraction /*interaction*/) {
  auto alive = screen.lock();
  // Once the screen has gone, the tap is handed back to the system by returning true.
  return alive ? alive->shouldInteractWithURL(url) : true;
}

bool PrivacyPolicyTipVC::shouldInteractWithURL(const std::string& url) {
  const std::string scheme = url.substr(0, url.find(':'));
  if (scheme == "yonghuxieyi") {
    platform::logLine("富文本点击 用户协议");
    pushAgreement(0);
    return false;
  }
  if (scheme == "yisizhengce") {
    platform::logLine("富文本点击 隐私政策");
    pushAgreement(1);
    return false;
  }
  return true;
}

// Type 0 opens the terms of service and 1 the privacy policy. Nothing is pushed if the maker
// returns nothing or the screen has no navigation controller.
void PrivacyPolicyTipVC::pushAgreement(long long type) {
  ScreenRequest request;
  request.type = type;
  auto agreement = SdkScreens::shared().make(screen_name::kAgreement, request);
  if (agreement && navigationController()) {
    navigationController()->pushViewController(agreement, false);
  }
}

void PrivacyPolicyTipVC::actionOnContinueBtn(ui::Object* /*sender*/) {
  // The window lets go of this screen here: keep it alive to the end.
  auto self = ui::refOf(this);
  platform::UserDefaults& defaults = platform::UserDefaults::standard();
  // The flag is written and synchronised before the window closes, so the consent is saved before
  // the login screen opens.
  defaults.setBool(kConsentKey, true);
  defaults.synchronize();
  OrvelsWindow::sharedInstance().dissmissWindow();
  ViewTools::sharedInstance().login();
}

void registerPrivacyPolicyTipScreen() {
  SdkScreens::shared().registerScreen(
      screen_name::kPrivacyPolicyTip, privacy_policy_tip_screen::buildConsent,
      [](const ScreenRequest&) { return std::make_shared<PrivacyPolicyTipVC>(); });
}

}  // namespace sdk
