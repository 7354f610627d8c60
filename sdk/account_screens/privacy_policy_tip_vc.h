// PrivacyPolicyTipVC: the consent screen shown before the first login when
// the style switch "privacyPolicyTip" is on and the player has not agreed
// yet. A card with the logo, a short text whose two links open the terms of
// service and the privacy policy (AgreementVC, pushed on this stack), and
// "Agree", which records the consent ("PrivacyPolicyTip" in the user
// defaults), closes the window and opens the login screen in a new one.
// "Agree" is the only way out.
//
// Its interface ("PrivacyPolicyTipVC") is built in code. The text view takes
// taps only (every other recogniser is switched off), so its text can be
// tapped but not selected. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/text_view.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "sdk/ui/screen_names.h"

namespace sdk {

class PrivacyPolicyTipVC : public platform::ui::ViewController {
 public:
  static constexpr const char* kInterfaceName = screen_name::kPrivacyPolicyTip;
  // The user-defaults flag that "Agree" sets.
  static constexpr const char* kConsentKey = "PrivacyPolicyTip";
  // The link addresses of the two documents.
  static constexpr const char* kTermsLink = "yonghuxieyi://";
  static constexpr const char* kPrivacyLink = "yisizhengce://";
  // The width the consent text is measured at.
  static constexpr double kTextWidth = 280;

  PrivacyPolicyTipVC();

  UI_OUTLET(platform::ui::View, mainView);
  UI_OUTLET(platform::ui::ImageView, iconImgView);
  UI_OUTLET(platform::ui::TextView, textView);
  UI_OUTLET(platform::ui::LayoutConstraint, textViewTop);
  UI_OUTLET(platform::ui::LayoutConstraint, textViewHeight);
  // The card's height, which follows the text's.
  UI_OUTLET(platform::ui::LayoutConstraint, mainViewHeight);
  UI_OUTLET(platform::ui::Button, continueBtn);

  void viewDidLoad() override;
  unsigned supportedInterfaceOrientations() const override;

  // The consent text with its two links.
  void configTipText();
  // Sets the text and sizes the text view (and the card) to it.
  void configTextHeight(const platform::ui::AttributedString& text);

  // A link tap on the text view: the terms or the privacy policy is pushed
  // and the tap consumed (false); any other link is left to the system.
  bool shouldInteractWithURL(const std::string& url);

  // "Agree".
  void actionOnContinueBtn(platform::ui::Object* sender);

 private:
  // The text view's delegate: its link taps come to shouldInteractWithURL.
  // (The outlet takes the name the delegate method would have.)
  struct LinkTaps : platform::ui::TextViewDelegate {
    platform::ui::Weak<PrivacyPolicyTipVC> screen;
    bool textView(platform::ui::TextView& textView, const std::string& shouldInteractWithURL,
                  platform::ui::Range16 inRange,
                  platform::ui::TextItemInteraction interaction) override;
  };

  void pushAgreement(long long type);

  std::shared_ptr<LinkTaps> linkTaps_ = std::make_shared<LinkTaps>();
};

// Registers the screen "PrivacyPolicyTipVC": its interface and its maker, in
// one call.
void registerPrivacyPolicyTipScreen();

}  // namespace sdk
