// AgreementVC: one of the two documents of the consent screen, type 0 the
// terms of service, type 1 the privacy policy. Every time it appears it asks
// the account service for them ("v2/system/getAgreement") and shows its own:
// a value beginning with "http" is an address, opened in the web view with a
// progress bar; anything else is HTML, shown as text at size 15. A failed
// request shows the "Tips" alert and leaves the screen empty. Back pops to
// the consent screen.
//
// Its interface ("AgreementVC") is built in code; the web view is made on
// first use and lies under the progress bar over the text view's area. The
// request's completion keeps the screen alive until the reply. Main thread
// only.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/text_view.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/progress_view.h"
#include "platform/ui/views/signal.h"
#include "platform/web/web_view.h"
#include "platform/web/web_view_delegates.h"
#include "sdk/core/net/service_reply.h"
#include "sdk/ui/activity_view.h"
#include "sdk/ui/screen_names.h"

namespace sdk {

class AgreementVC : public platform::ui::ViewController,
                    public platform::web::NavigationDelegate,
                    public platform::web::UIDelegate {
 public:
  static constexpr const char* kInterfaceName = screen_name::kAgreement;
  static constexpr double kTextSize = 15;
  // The bar fades out this long after a load completes, over this long.
  static constexpr double kProgressFadeDelay = 0.3;
  static constexpr double kProgressFadeDuration = 0.3;
  // The title's bold size, and the least it shrinks to for a long
  // translation.
  static constexpr double kTitleSize = 17;
  static constexpr double kSmallestTitleSize = 14;

  explicit AgreementVC(long long type = 0);
  ~AgreementVC() override;

  UI_OUTLET(platform::ui::Button, backBtn);
  UI_OUTLET(platform::ui::Label, topTitleLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, titltleTop);
  UI_OUTLET(platform::ui::LayoutConstraint, backBtnLeading);
  UI_OUTLET(platform::ui::TextView, textView);
  UI_OUTLET(platform::ui::LayoutConstraint, textViewLeading);
  UI_OUTLET(platform::ui::ProgressView, progressView);

  // The document of a screen of `type` (0 the agreement, else the privacy
  // text) in a reply's payload; "" when there is none.
  static std::string documentIn(const ServiceReply& reply, long long type);

  long long type() const { return type_; }
  // Set by the opener before the screen loads.
  void setType(long long type) { type_ = type; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  // The title shrinks (bold 17 down to 14) to stay on one line of its width.
  void viewDidLayoutSubviews() override;
  unsigned supportedInterfaceOrientations() const override;
  bool prefersStatusBarHidden() const override { return true; }

  // Lays out the title, the back button and the document for the screen.
  void configMainView();
  // Asks for the documents (the wait box shows meanwhile).
  void refreshData();
  // An address opens in the web view; any other text is shown as HTML.
  void showAgreement(const std::string& text);
  // The HTML as attributed text at size 15.
  static platform::ui::AttributedString attributedString(const std::string& html);

  // The web view, made on first use (hidden until an address is shown).
  platform::web::WebView& webView();
  bool hasWebView() const { return webView_ != nullptr; }

  void actionOnBackBtn(platform::ui::Object* sender);

  // Every navigation of the document is allowed.
  void webView(platform::web::WebView& webView,
               const platform::web::NavigationAction& decidePolicyForNavigationAction,
               DecisionHandler decisionHandler) override;

 private:
  void onAgreementReply(const ServiceReply& reply);
  void progressChanged(double progress);

  long long type_;
  platform::ui::Ref<platform::web::WebView> webView_;
  platform::ui::Connection progressObservation_;
  std::unique_ptr<ActivityView> activity_;
};

// Registers the screen "AgreementVC" (the request's type is the document): its
// interface and its maker, in one call.
void registerAgreementScreen();

}  // namespace sdk
