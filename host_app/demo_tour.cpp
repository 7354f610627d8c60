/*
 * Builds the scripted tour of the demo as an ordered list of TourStep records, each holding
 * optional skip, act, done, failed and close callbacks, a time limit and a screenshot name. Every
 * callback captures `this`, so the DemoTour must outlive the steps it returns, and the TourHands
 * it refers to must outlive both. Actions made with acting() clear log_ before they run, so a done
 * predicate that searches the log only sees lines written since the last such action. The bound_
 * flag, set once the binding step closes, switches later steps between the guest and
 * registered-account paths, so the four parts must run in the order steps() joins them.
 */
#include "host_app/demo_tour.h"

#include <utility>

#include "host_app/app_delegate.h"
#include "platform/services/facebook_share.h"
#include "sdk/include/virnel_login_kit.h"

namespace demo {

namespace {

using Action = std::function<std::optional<std::string>()>;

// Service round trips under the sanitizers and on a loaded machine.
constexpr double kServiceLimit = 30;

// Builds the failure text an action returns when the control it needs cannot be found; a null
// optional from an action means it succeeded.
std::optional<std::string> missing(const std::string& what) {
  return "no " + what + " on the screen";
}

// A player counts as logged in only when the SDK reports a user id that is present and non-empty.
bool loggedIn() {
  const auto uid = sdk::VirnelLoginKit::userID();
  return uid && !uid->empty();
}

}  // namespace

// Only a reference to the hands is kept; the service, address and password are moved in and used
// by the binding and login steps.
DemoTour::DemoTour(TourHands& hands, TourService service, std::string email, std::string password)
    : hands_(hands),
      service_(std::move(service)),
      email_(std::move(email)),
      password_(std::move(password)) {}

// Wraps an action so that log_ is emptied just before it runs. A later heard() check then cannot
// be satisfied by a line logged before the tap, for example an earlier login's success line.
DemoTour::Action DemoTour::acting(Action action) {
  return [this, action = std::move(action)]() -> std::optional<std::string> {
    log_.clear();
    return action();
  };
}

// The returned predicate searches log_ afresh on every call, so it turns true as soon as the
// fragment is logged after the last clearing action.
std::function<bool()> DemoTour::heard(const std::string& fragment) {
  return [this, fragment] { return log_.contains(fragment); };
}

// Compares the front screen's name exactly, so a screen shown over the expected one makes the
// check false.
std::function<bool()> DemoTour::inFront(const std::string& screen) {
  return [this, screen] { return hands_.frontScreen() == screen; };
}

// A tap that finds no control with this title fails the step at once instead of waiting out its
// time limit.
DemoTour::Action DemoTour::tap(const std::string& title) {
  return acting([this, title]() -> std::optional<std::string> {
    if (!hands_.tapText(title)) return missing("\"" + title + "\"");
    return std::nullopt;
  });
}

// Tries an outlet of that name first, then a visible title, and only when both taps fail falls
// back to the image button with the close icon.
std::function<void()> DemoTour::closeWith(const std::string& outletOrTitle) {
  return [this, outletOrTitle] {
    if (hands_.tapOutlet(outletOrTitle) || hands_.tapText(outletOrTitle)) return;
    hands_.tapImageButton("icon_close.png");
  };
}

// The service's noCodes value is the skip reason; when it holds nothing, steps that need a
// verification code run.
std::optional<std::string> DemoTour::skipWithoutCode() const {
  return service_.noCodes;
}

// Until the binding step has closed, the player is still a guest and every deletion step is
// skipped with this reason.
std::optional<std::string> DemoTour::skipForGuests() const {
  if (bound_) return std::nullopt;
  return std::string("the player is a guest: the SDK offers deletion to registered accounts only");
}

std::vector<TourStep> DemoTour::hostSteps() {
  std::vector<TourStep> steps;
  // Has no act, so the log has not been cleared and the init line logged at start-up can still be
  // found.
  steps.push_back({.name = "init (qgSDKInitDone)",
                   .done = heard(host::AppDelegate::kInitDoneLine),
                   .shot = "test-screen"});
  // Pressing Pay before anyone has logged in should only bring up the login prompt; its confirm
  // button closes it.
  steps.push_back({.name = "a player is needed before login",
                   .act = tap("Pay"),
                   .done = [this] { return hands_.visibleText("请先登录") != nullptr; },
                   .timeLimit = 5,
                   .shot = "needs-a-player",
                   .close = closeWith("确定")});
  // Both lines must appear after the tap, which tells a guest login apart from any other login.
  steps.push_back(
      {.name = "quick start: a guest logs in",
       .act = tap("FastBeginGame"),
       .done = [this] { return log_.contains("登录成功:") && log_.contains("是游客登录"); },
       .timeLimit = kServiceLimit});
  steps.push_back({.name = "role report and the \"login\" task event",
                   .done =
                       [this] {
                         // Polls the service's reports on each check; the task event is looked for
                         // in the log kept since the quick-start tap, because this step has no act
                         // of its own.
                         return service_.reports->poll().roleSent &&
                                log_.contains("logTaskEventSuccss");
                       },
                   .timeLimit = kServiceLimit});
  steps.push_back({.name = "purchase",
                   .act = tap("Pay"),
                   .done = heard("支付成功，订单号："),
                   .timeLimit = kServiceLimit});
  steps.push_back({.name = "the guest tip after the purchase",
                   .done = inFront("GuestTipViewController"),
                   .timeLimit = 10,
                   .shot = "guest-tip",
                   .close = closeWith("continueBtn")});
  // The failed callback passes on the report poll's failure value, so a delivery error shows up as
  // that value and not only as a timeout.
  steps.push_back({.name = "online-time report",
                   .done = [this] { return service_.reports->poll().onlineDelivered; },
                   .failed = [this] { return service_.reports->poll().failure; },
                   .timeLimit = kServiceLimit});
  steps.push_back({.name = "product look-up",
                   .act = tap("ProductsInfo"),
                   .done = heard("findproductsinfoend"),
                   .timeLimit = kServiceLimit});
  // Either the restored-purchase line or the restore-failure line ends the step, so a store with
  // nothing to restore still lets the tour go on.
  steps.push_back(
      {.name = "restore",
       .act = tap("Restore"),
       .done =
           [this] { return log_.contains("已购买非消耗品：") || log_.contains("恢复购买失败："); },
       .timeLimit = kServiceLimit});
  steps.push_back({.name = "sharing",
                   .act = acting([this]() -> std::optional<std::string> {
                     // Stands in for the player: it completes the first share dialog that opened
                     // after the tap.
                     if (!hands_.tapText("FBShare")) return missing("\"FBShare\"");
                     // The player posts in the sharing client's dialog.
                     const auto dialogs = platform::services::FacebookShareControls::openDialogs();
                     // When the tap opens no dialog, there is nothing to complete, and the step
                     // fails with its own message.
                     if (dialogs.empty()) return std::string("no share dialog opened");
                     dialogs.front()->complete();
                     return std::nullopt;
                   }),
                   .done =
                       [this] {
                         // Success, failure and cancellation all count, since any of them shows
                         // the share callback reached the game.
                         return log_.contains("分享成功") || log_.contains("分享失败") ||
                                log_.contains("用户取消了分享");
                       },
                   .timeLimit = 10});
  return steps;
}

std::vector<TourStep> DemoTour::pageSteps() {
  std::vector<TourStep> steps;
  // The notice may come up in any of three screen classes, so any one of them ends the step.
  const auto pageInFront = [this] {
    const std::string screen = hands_.frontScreen();
    return screen == "ShowNoticeViewController" || screen == "PopUpViewController" ||
           screen == "CustomWebViewController";
  };
  // Each page step is followed by a check that closing it returned to the test screen.
  steps.push_back({.name = "game notice",
                   .act = tap("GameNotice"),
                   .done = pageInFront,
                   .timeLimit = kServiceLimit,
                   .shot = "game-notice",
                   .close = closeWith("closeBtn")});
  steps.push_back(
      {.name = "back to the test screen", .done = inFront("ViewController"), .timeLimit = 5});
  // Any front screen other than the test screen is accepted as the task centre.
  steps.push_back({.name = "task centre",
                   .act = tap("TaskCenter"),
                   .done = [this] { return hands_.frontScreen() != "ViewController"; },
                   .timeLimit = kServiceLimit,
                   .shot = "task-centre",
                   .close = closeWith("closeBtn")});
  steps.push_back(
      {.name = "back to the test screen", .done = inFront("ViewController"), .timeLimit = 5});
  // The button is found by its class and not by a title, and the next step waits until no visible
  // view of that class remains.
  steps.push_back({.name = "floating button",
                   .act = tap("ShowMenuBtn"),
                   .done = [this] { return hands_.visibleOfClass("FloatButton") != nullptr; },
                   .timeLimit = 5,
                   .shot = "floating-button"});
  steps.push_back({.name = "floating button hidden",
                   .act = tap("HideMenuBtn"),
                   .done = [this] { return hands_.visibleOfClass("FloatButton") == nullptr; },
                   .timeLimit = 5});
  steps.push_back({.name = "binding test screen",
                   .act = tap("Bind/Unbind"),
                   .done = inFront("BindViewController"),
                   .timeLimit = 5,
                   .shot = "binding-test-screen",
                   .close = closeWith("closeBtn")});
  steps.push_back(
      {.name = "back to the test screen", .done = inFront("ViewController"), .timeLimit = 5});
  steps.push_back({.name = "advertising test screen",
                   .act = tap("AppLovin"),
                   .done = inFront("AppLovinAdViewController"),
                   .timeLimit = 5,
                   .shot = "advertising-test-screen",
                   .close = closeWith("dismiss")});
  steps.push_back(
      {.name = "back to the test screen", .done = inFront("ViewController"), .timeLimit = 5});
  return steps;
}

std::vector<TourStep> DemoTour::centreSteps() {
  std::vector<TourStep> steps;
  steps.push_back({.name = "guest user centre",
                   .act = tap("UserCenter"),
                   .done = inFront("UserCenterViewController"),
                   .timeLimit = kServiceLimit,
                   .shot = "guest-user-centre"});
  // This step and the three binding steps after it need a verification code, so they are all
  // skipped when the service gives none.
  steps.push_back({.name = "binding screen",
                   .skip = [this] { return skipWithoutCode(); },
                   .act = tap("Bind My Account!"),
                   .done = inFront("UserCenterBindViewController"),
                   .timeLimit = 10,
                   .shot = "binding-screen"});
  // The address is new to the service, so pressing bind should lead to the registration screen.
  // The keyboard is dismissed before the tap so it cannot cover the button.
  steps.push_back({.name = "a fresh address: registration in binding mode",
                   .skip = [this] { return skipWithoutCode(); },
                   .act = acting([this]() -> std::optional<std::string> {
                     if (!hands_.typeInto("accountTextField", email_))
                       return missing("address field");
                     if (!hands_.typeInto("passwordTextField", password_))
                       return missing("password field");
                     hands_.dismissKeyboard();
                     if (!hands_.tapOutlet("bindBtn")) return missing("bind button");
                     return std::nullopt;
                   }),
                   .done = inFront("UserCenterRegisterViewController"),
                   .timeLimit = kServiceLimit,
                   .shot = "register-to-bind"});
  // The step ends once the service holds a code for this address; the next step reads that same
  // code.
  steps.push_back({.name = "verification code sent",
                   .skip = [this] { return skipWithoutCode(); },
                   .act = acting([this]() -> std::optional<std::string> {
                     if (!hands_.tapOutlet("codeBtnView")) return missing("code button");
                     return std::nullopt;
                   }),
                   .done = [this] { return service_.codeFor(email_).has_value(); },
                   .timeLimit = kServiceLimit});
  steps.push_back({.name = "bound: the guest keeps playing with the address",
                   .skip = [this] { return skipWithoutCode(); },
                   .act = acting([this]() -> std::optional<std::string> {
                     // No code and no code field both give the same failure text.
                     const auto code = service_.codeFor(email_);
                     if (!code || !hands_.typeInto("codeTextField", *code))
                       return missing("code field");
                     hands_.dismissKeyboard();
                     if (!hands_.tapOutlet("sureBtn")) return missing("confirm button");
                     return std::nullopt;
                   }),
                   // The game hears the binding; the player is in the registered user centre.
                   .done =
                       [this] {
                         // Requires the game's binding callback as well as the registered user
                         // centre in front.
                         return log_.contains("Bind successfully:") &&
                                hands_.frontScreen() == "AccountUserCenterViewController";
                       },
                   .timeLimit = kServiceLimit,
                   .shot = "registered-user-centre"});
  // The only place that sets bound_; from then on the account menu runs, deletion steps run, and
  // the second login uses the address and password.
  steps.back().close = [this] { bound_ = true; };
  steps.push_back({.name = "account menu",
                   .skip = [this]() -> std::optional<std::string> {
                     // Without a binding this step is skipped and the tour goes straight on to
                     // Switch Account.
                     if (!bound_)
                       return std::string("the guest centre shows Switch Account itself");
                     return std::nullopt;
                   },
                   .act = acting([this]() -> std::optional<std::string> {
                     if (!hands_.tapOutlet("accountMoreBtn")) return missing("account menu");
                     return std::nullopt;
                   }),
                   // The menu is open and the binding's tip over the centre has faded.
                   .done =
                       [this] {
                         // Waiting for the tip to go away keeps it out of the screenshot and out
                         // of the way of the next tap.
                         return hands_.visibleText("Switch Account") != nullptr &&
                                hands_.visibleOutlet("topTipView") == nullptr;
                       },
                   .timeLimit = 10,
                   .shot = "account-menu"});
  steps.push_back({.name = "switch account: the player logs out",
                   .act = tap("Switch Account"),
                   .done =
                       [this] {
                         // The logout must be logged, the SDK must have no user, and the test
                         // screen must be back in front.
                         return log_.contains("用户从个人中心手动登出") && !loggedIn() &&
                                hands_.frontScreen() == "ViewController";
                       },
                   .timeLimit = kServiceLimit});
  steps.push_back({.name = "login screen",
                   .act = tap("Login"),
                   .done = inFront("LoginViewController"),
                   .timeLimit = kServiceLimit,
                   .shot = "login-screen"});
  steps.push_back({.name = "login again",
                   .act = acting([this]() -> std::optional<std::string> {
                     // A guest logs in again through the guest label; a bound player types the
                     // address and password.
                     if (!bound_) {
                       if (!hands_.tapOutlet("guestLabel")) return missing("guest login");
                       return std::nullopt;
                     }
                     if (!hands_.typeInto("accountTextField", email_))
                       return missing("address field");
                     if (!hands_.typeInto("passwordTextField", password_))
                       return missing("password field");
                     hands_.dismissKeyboard();
                     if (!hands_.tapOutlet("sureBtn")) return missing("login button");
                     return std::nullopt;
                   }),
                   // A guest from the login screen passes the guest tip first.
                   .done =
                       [this] {
                         // The guest tip in front is enough to end the step, and close then taps
                         // its continue button. Otherwise the log must show a login of the kind
                         // bound_ calls for.
                         return hands_.frontScreen() == "GuestTipViewController" ||
                                (log_.contains("登录成功:") &&
                                 log_.contains(bound_ ? "非游客登录" : "是游客登录"));
                       },
                   .timeLimit = kServiceLimit,
                   .close =
                       [this] {
                         // When the login went straight through, there is no tip and nothing needs
                         // closing.
                         if (hands_.frontScreen() == "GuestTipViewController")
                           hands_.tapOutlet("continueBtn");
                       }});
  // Confirms that once the tip is dismissed the player is logged in and back on the test screen.
  steps.push_back(
      {.name = "playing again",
       .done = [this] { return loggedIn() && hands_.frontScreen() == "ViewController"; },
       .timeLimit = 10,
       .shot = "playing-again"});
  return steps;
}

std::vector<TourStep> DemoTour::closingSteps() {
  std::vector<TourStep> steps;
  // Finished by the SDK having no user and not by a log line, so the logout's exact message does
  // not matter.
  steps.push_back({.name = "logout",
                   .act = tap("Logout"),
                   .done = [] { return !loggedIn(); },
                   .timeLimit = 10});
  // Any login-success line counts, whether the automatic login restores the bound account or a
  // guest.
  steps.push_back({.name = "quick start: automatic login",
                   .act = tap("FastBeginGame"),
                   .done = heard("登录成功:"),
                   .timeLimit = kServiceLimit});
  // Every deletion step checks bound_ when its skip runs, so all four are skipped together for a
  // guest.
  steps.push_back({.name = "account deletion screen",
                   .skip = [this] { return skipForGuests(); },
                   .act = tap("AccountDeletion"),
                   .done = [this] { return hands_.visibleText("Yes, Delete It") != nullptr; },
                   .timeLimit = kServiceLimit,
                   .shot = "account-deletion"});
  // The service answers with its support page, where deletion is asked for.
  steps.push_back({.name = "account deletion page",
                   .skip = [this] { return skipForGuests(); },
                   .act = tap("Yes, Delete It"),
                   .done = inFront("UserCenterMoreViewController"),
                   .timeLimit = kServiceLimit,
                   .shot = "account-deletion-page",
                   .close = [this] { hands_.tapImageButton("icon_close.png"); }});
  // Closing the support page should land back on the deletion screen, which is then left by
  // cancelling.
  steps.push_back({.name = "back at the deletion screen",
                   .skip = [this] { return skipForGuests(); },
                   .done = inFront("AccountDeleteViewController"),
                   .timeLimit = 5,
                   .close = closeWith("No, Cancel")});
  // Confirms that the cancel button went all the way back to the test screen.
  steps.push_back({.name = "back to the test screen",
                   .skip = [this] { return skipForGuests(); },
                   .done = inFront("ViewController"),
                   .timeLimit = 5});
  // Leaves the SDK with no logged-in user when the tour ends.
  steps.push_back({.name = "logout at the end",
                   .act = tap("Logout"),
                   .done = [] { return !loggedIn(); },
                   .timeLimit = 10});
  return steps;
}

// Joins the four parts in a fixed order: host checks, pages, user centre, closing.
std::vector<TourStep> DemoTour::steps() {
  std::vector<TourStep> all;
  // Each part's vector is copied out of the initializer list, and its steps are then moved into
  // `all` in their original order.
  for (auto part : {hostSteps(), pageSteps(), centreSteps(), closingSteps()}) {
    for (auto& step : part) all.push_back(std::move(step));
  }
  return all;
}

}  // namespace demo
