// The account screens in the harness. They are shown as the SDK shows them,
// as the root of the overlay window's stack; each showing starts from a
// prepared state: the shipped resources, a reset session store, a scripted
// transport (nothing leaves the process), and no stack left by an earlier
// showing.
#include "account_screen_cases.h"

#include <cstdint>
#include <memory>
#include <string>

#include "case_support.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/views/window.h"
#include "platform/web/web_engine.h"
#include "sdk/account_screens/account_screens.h"
#include "sdk/account_screens/bind_account_second_view_controller.h"
#include "sdk/account_screens/user_center_register_view_controller.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/time_count_manager.h"
#include "sdk/ui/view_tools.h"
#include "tests/support/product_code.h"
#include "tests/support/screen_harness.h"
#include "tests/support/scripted_transport.h"

namespace test_support {
namespace {

namespace ui = platform::ui;

void prepareAccountScreen(ScreenStage& stage) {
  prepareOverlayShowing(stage);
  sdk::OrvelsNetManager::sharedInstance().setTransport(std::make_shared<ScriptedTransport>());
  sdk::User& store = sdk::User::sharedInstance();
  store.setCurrentUser(nullptr);
  store.setLastUser(std::make_shared<sdk::CurUserModel>());
  store.setIsLogoutByUser(false);
  sdk::ViewTools::sharedInstance().setNeedAutoLogin(true);
  sdk::registerAccountScreens();
}

ScreenCase accountCase(std::string controllerClass, std::string screenName) {
  ScreenCase c = overlayCase(std::move(controllerClass), std::move(screenName));
  c.prepare = prepareAccountScreen;
  return c;
}

// The consent screen's documents: an address (on the scripted web engine) or
// HTML text, as the account service's reply gives them.
constexpr const char* kTermsAddress = "http://127.0.0.1:9/pages/terms";
constexpr const char* kPrivacyHtml =
    "<h2>Privacy Policy</h2><p>This policy explains what Velmora keeps about you when you play, "
    "and why.</p><ul><li>Your account: its e-mail address.</li><li>Your purchases, to deliver "
    "what you bought.</li></ul><p>We never sell your data &mdash; not to anyone.</p>";

void prepareAgreementScreen(ScreenStage& stage) {
  prepareAccountScreen(stage);
  sdk::OrvelProduct::sharedInstance().setProductID(kProductCode);  // requests need it
  auto transport = std::make_shared<ScriptedTransport>();
  transport->script("v2/system/getAgreement",
                    {ScriptedTransport::accepted(platform::Dictionary{{"agreement", kTermsAddress},
                                                                      {"privacy", kPrivacyHtml}})});
  sdk::OrvelsNetManager::sharedInstance().setTransport(transport);
  platform::web::WebPage terms;
  terms.title = "Terms of Service";
  terms.links = {{"Fair play", "http://127.0.0.1:9/pages/terms#fair-play"},
                 {"Purchases", "http://127.0.0.1:9/pages/terms#purchases"}};
  platform::web::WebEngine::shared().definePage(kTermsAddress, terms);
}

// An agreement screen of `type`, pushed over the consent screen as the
// consent's link does; shown once its reply (and page) has arrived.
ScreenCase agreementCase(std::string controllerClass, long long type) {
  ScreenCase c = accountCase(std::move(controllerClass), "AgreementVC");
  c.prepare = prepareAgreementScreen;
  c.make = [type](ScreenStage&) {
    sdk::ScreenRequest request;
    request.type = type;
    return sdk::SdkScreens::shared().make("AgreementVC", request);
  };
  c.present = [](ScreenStage& stage, const std::shared_ptr<ui::ViewController>& controller) {
    sdk::OrvelsWindow::sharedInstance().showWithRootViewController(
        sdk::SdkScreens::shared().make("PrivacyPolicyTipVC"));
    ui::Window* window = sdk::OrvelsWindow::sharedInstance().loginWindow();
    auto* stack = dynamic_cast<ui::NavigationController*>(window->rootViewController());
    stack->pushViewController(controller, false);
    stage.sim().advance(1.0);  // faded in, the reply and the page loaded, the bar faded
  };
  c.dismissAction = "actionOnBackBtn:";
  return c;
}

// The forgot-password steps start with the reset countdown idle.
void prepareForgotPasswordScreen(ScreenStage& stage) {
  prepareAccountScreen(stage);
  sdk::TimeCountManager::shareManager().cancelTimeCountWithType(0);
  stage.sim().runUntilIdle();
}

ScreenCase forgotPasswordStepTwo(std::string controllerClass) {
  ScreenCase c = accountCase(std::move(controllerClass), "BindAccountSecondViewController");
  c.prepare = prepareForgotPasswordScreen;
  c.make = [](ScreenStage&) {
    sdk::ScreenRequest request;
    request.text = "player@example.com";
    return sdk::SdkScreens::shared().make("BindAccountSecondViewController", request);
  };
  return c;
}

void registerForgotPasswordCases() {
  // Step 1 on the login road, the last address filled in.
  ScreenCase stepOne = accountCase("BindAccountViewController", "BindAccountViewController");
  stepOne.prepare = [](ScreenStage& stage) {
    prepareForgotPasswordScreen(stage);
    platform::UserDefaults::standard().setObject("lastemail",
                                                 platform::Value("player@example.com"));
  };
  registerScreenCase(std::move(stepOne));
  // Step 2 before a code was asked for.
  registerScreenCase(forgotPasswordStepTwo("BindAccountSecondViewController"));
  // Step 2 counting down after a send, with a refused reset on its lines.
  ScreenCase counting = forgotPasswordStepTwo("BindAccountSecondViewController_Countdown");
  counting.prepare = [](ScreenStage& stage) {
    prepareForgotPasswordScreen(stage);
    sdk::OrvelProduct::sharedInstance().setProductID(kProductCode);  // requests need it
    auto transport = std::make_shared<ScriptedTransport>();
    transport->script("v2/user/sendCodeByEmail", {ScriptedTransport::accepted()});
    transport->script("v2/user/findPassByEmail",
                      {ScriptedTransport::refusal(
                          40000, "This code has expired. Ask for a new one and try again.")});
    sdk::OrvelsNetManager::sharedInstance().setTransport(transport);
  };
  counting.present = presentInOverlayThen(
      [](ScreenStage& stage, const std::shared_ptr<ui::ViewController>& controller) {
        auto* step2 = dynamic_cast<sdk::BindAccountSecondViewController*>(controller.get());
        step2->codeTextField->setText("123456");
        step2->passwordTextField->setText("newpass1");
        step2->action("actionOnTextFieldChanged:")(step2->passwordTextField.get());
        step2->action("actionOnCodeBtn:")(nullptr);
        step2->action("actionOnSureBtn:")(nullptr);
        stage.sim().advance(0.5);
      });
  registerScreenCase(std::move(counting));
}

// Registration and binding start with both of their countdowns idle and no
// stored address.
void prepareBindingScreen(ScreenStage& stage) {
  prepareAccountScreen(stage);
  for (std::int64_t slot :
       {sdk::TimeCountManager::kBindRegister, sdk::TimeCountManager::kRegister}) {
    sdk::TimeCountManager::shareManager().cancelTimeCountWithType(slot);
  }
  platform::UserDefaults::standard().removeObject("registerAccount");
  stage.sim().runUntilIdle();
}

// A screen made by name with a type and the binding screen's texts.
ScreenCase bindingCase(std::string controllerClass, std::string screenName, long long type,
                       platform::Dictionary extraParams = {}) {
  ScreenCase c = accountCase(std::move(controllerClass), screenName);
  c.prepare = prepareBindingScreen;
  c.make = [screenName, type, extraParams](ScreenStage&) {
    sdk::ScreenRequest request;
    request.type = type;
    request.extraParams = extraParams;
    return sdk::SdkScreens::shared().make(screenName, request);
  };
  return c;
}

void registerBindingCases() {
  // Registration from the login screen, nothing typed yet.
  registerScreenCase(
      bindingCase("UserCenterRegisterViewController", "UserCenterRegisterViewController", 0));
  // Binding after the address check, prefilled, counting down after a send,
  // with a too-short code refused on the code line.
  ScreenCase bind =
      bindingCase("UserCenterRegisterViewController_Bind", "UserCenterRegisterViewController", 1,
                  platform::Dictionary{{"account", "player@example.com"}, {"password", "secret1"}});
  bind.prepare = [](ScreenStage& stage) {
    prepareBindingScreen(stage);
    sdk::OrvelProduct::sharedInstance().setProductID(kProductCode);  // requests need it
    auto transport = std::make_shared<ScriptedTransport>();
    transport->script("v2/user/sendCodeByEmail", {ScriptedTransport::accepted()});
    sdk::OrvelsNetManager::sharedInstance().setTransport(transport);
  };
  bind.present = presentInOverlayThen(
      [](ScreenStage& stage, const std::shared_ptr<ui::ViewController>& controller) {
        controller->action("actionOnCodeBtn:")(nullptr);
        auto* screen = dynamic_cast<sdk::UserCenterRegisterViewController*>(controller.get());
        screen->codeTextField->setText("12");
        controller->action("actionOnTextFieldChanged:")(screen->codeTextField.get());
        controller->action("actionOnSureBtn:")(nullptr);
        stage.sim().advance(0.5);
      });
  registerScreenCase(std::move(bind));
  // The guest-binding tip after a guest login, and after a purchase.
  registerScreenCase(bindingCase("GuestTipViewController", "GuestTipViewController", 0));
  registerScreenCase(bindingCase("GuestTipViewController_AfterOrder", "GuestTipViewController", 1));
  // The tip for an address registered in this game already.
  registerScreenCase(bindingCase("AccountBindedTipViewController", "AccountBindedTipViewController",
                                 0, platform::Dictionary{{"account", "player@example.com"}}));
}

void registerConsentScreenCases() {
  // The consent before the first login; "Agree" takes it away.
  ScreenCase consent = accountCase("PrivacyPolicyTipVC", "PrivacyPolicyTipVC");
  consent.prepare = [](ScreenStage& stage) {
    prepareAccountScreen(stage);
    platform::UserDefaults::standard().removeObject("PrivacyPolicyTip");
  };
  consent.dismissAction = "actionOnContinueBtn:";
  registerScreenCase(std::move(consent));
  // The privacy policy as HTML text, and the terms as a web page.
  registerScreenCase(agreementCase("AgreementVC", 1));
  registerScreenCase(agreementCase("AgreementVC_WebPage", 0));
}

}  // namespace

void registerAccountScreenCases() {
  registerConsentScreenCases();
  // The login form, nobody logged in before.
  registerScreenCase(accountCase("LoginViewController", "LoginViewController"));

  // The auto-login view: a last e-mail account with a session token, so the
  // countdown starts as the screen appears.
  ScreenCase autoLogin = accountCase("LoginViewController_AutoLogin", "LoginViewController");
  autoLogin.prepare = [](ScreenStage& stage) {
    prepareAccountScreen(stage);
    auto last = std::make_shared<sdk::CurUserModel>();
    last->setUid(std::string("1001"));
    last->setAccount(std::string("player@example.com"));
    last->setAuthToken(std::string("0123456789abcdef"));
    last->setIsGuest(false);
    sdk::User::sharedInstance().setLastUser(last);
  };
  registerScreenCase(std::move(autoLogin));

  // The login form after a guest login that found no connection: the row
  // form of the alert with its one "OK".
  ScreenCase guestOffline =
      accountCase("LoginViewController_GuestNoConnection", "LoginViewController");
  guestOffline.prepare = [](ScreenStage& stage) {
    prepareAccountScreen(stage);
    sdk::OrvelProduct::sharedInstance().setProductID(kProductCode);  // requests need it
    auto transport = std::make_shared<ScriptedTransport>();
    transport->script("v2/user/registerVisitor", {ScriptedTransport::failure()});
    sdk::OrvelsNetManager::sharedInstance().setTransport(transport);
  };
  guestOffline.present = presentInOverlayThen(
      [](ScreenStage& stage, const std::shared_ptr<ui::ViewController>& controller) {
        controller->action("actionOnGuestLoginBtn:")(nullptr);
        stage.sim().advance(0.5);
      });
  registerScreenCase(std::move(guestOffline));

  registerBindingCases();

  registerForgotPasswordCases();
}

}  // namespace test_support
