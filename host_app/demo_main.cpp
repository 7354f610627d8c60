// The host program: a game stand-in that plays one short session with the
// account SDK, by itself:
//   1. the account service: by default the local one starts on a free port
//      of 127.0.0.1 (its store in the app's sandbox, so a run with the same
//      sandbox finds its accounts); with "--service URL" the demo uses the
//      service at URL instead;
//   2. the main bundle is a copy of resources/ whose style list points
//      "mainurl" at that service;
//   3. the application starts on the real clock; its delegate registers the
//      game's callback objects and initialises the SDK;
//   4. after the init success the game asks for the quick start (a guest the
//      first time, the last session re-validated later);
//   5. after the login it reports its role and buys the demo's product
//      (demo_purchase.h) in the simulated store, which sells what the main
//      bundle's StoreKitConfiguration.plist lists, until purchaseDoneProductId;
//      then it waits for the online-time
//      report: the local service's journal shows it; for another service the
//      SDK's log does (see log_report_watch.h);
//   6. it logs out, and the program ends by itself.
// Every callback the game hears is logged. Exit code 0 when every step
// happened; 1 when one did not within the time limit (the message names
// it); 2 for a command line the demo refuses (see demo_options.h).
//
//   demo [--headless] [--sandbox DIR] [--service URL] [--time-limit SECONDS]
//
// "--headless" is accepted (the demo opens no window). Without "--sandbox"
// (or SDK_SANDBOX_DIR) the app's state lives in a fresh temporary directory
// that is removed at the end. The service must accept the demo's product code
// (kProductCode) and use the key of the bundle's "ACCOUNT_API_SHARED_KEY"
// setting (the SDK's built-in key unless the bundle sets one).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "dev_service/dev_service.h"
#include "host_app/demo_options.h"
#include "host_app/demo_purchase.h"
#include "host_app/journal_report_watch.h"
#include "host_app/log_report_watch.h"
#include "host_app/report_watch.h"
#include "host_app/sdk_log_watch.h"
#include "host_app/session_steps.h"
#include "platform/app/application.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/value.h"
#include "platform/web/webkit_engine.h"
#include "sdk/include/virnel_login_kit.h"
#include "sdk/include/virnel_order_info.h"

namespace {

namespace fs = std::filesystem;
using demo::Step;
using sdk::VirnelLoginKit;

constexpr const char* kProductCode = "20240101000000000000000000000001";
constexpr double kPollInterval = 0.1;      // while waiting for the reports
constexpr double kSettleBeforeExit = 0.5;  // lets the last requests finish
// How long the online-time report's attempt must go without a logged
// failure before the demo takes it as delivered (another service only).
constexpr double kReportReplyWindow = 1.0;

void step(const std::string& text) {
  platform::logLine("demo: " + text);
}

// A token's first characters only: tokens are credentials.
std::string shortToken(std::string_view token) {
  if (token.size() <= 4) return "…";
  return std::string(token.substr(0, 4)) + "…";
}

// What the session script shares between the delegate and the game.
struct Session {
  demo::ReportWatch* reports = nullptr;
  demo::SessionSteps steps;
  std::optional<std::string> failure;  // why the session cannot complete
  bool quickStartAsked = false;
  bool loggedIn = false;
  bool ended = false;
  // initSDK called, and how long until the SDK said init succeeded (--stats).
  std::chrono::steady_clock::time_point initAsked;
  std::optional<std::chrono::nanoseconds> initTook;
};

void endSoon(Session& session) {
  if (session.ended) return;
  session.ended = true;
  platform::DispatchQueue::main().after(kSettleBeforeExit,
                                        [] { platform::Scheduler::shared().stopMainLoop(); });
}

void fail(Session& session, const std::string& why) {
  if (!session.failure) session.failure = why;
  step(why);
  endSoon(session);
}

// The game's screen: the login and purchase callbacks, as the host test
// screen answers them.
class TestScreen : public sdk::VirnelLoginCallback,
                   public sdk::VirnelLoginUidTokenTypeCallback,
                   public sdk::VirnelGameLogoutCompleteCallback,
                   public sdk::VirnelBuyCallback {
 public:
  explicit TestScreen(Session& session) : session_(session) {}

  void loginUid(const std::string& uid, const std::string& userToken, long long type) override {
    platform::logf("登录成功:\n用户ID:%s,验证码:%s type=%d", uid.c_str(),
                   shortToken(userToken).c_str(), static_cast<int>(type));
    const platform::Dictionary bindInfo = VirnelLoginKit::getUserBindInfo();
    const platform::Value* email = bindInfo.get("USERCENTER_TYPE_EMAIl");
    if (email != nullptr && email->boolValue()) platform::logLine("绑定了邮箱");
    platform::logLine(VirnelLoginKit::isUserGuest() ? "是游客登录" : "非游客登录");

    sdk::VirnelRoleInfo role;
    role.game_role_id = VirnelLoginKit::userID().value_or("");
    role.server_id = "serverId";
    role.server_name = "testServer";
    role.game_role_name = role.game_role_id + "roleName";
    role.game_role_level = "13";
    VirnelLoginKit::setGameRoleInfo(role);
    VirnelLoginKit::logEventWithName("vm_login_success", std::nullopt);
    VirnelLoginKit::logEvent("fb_login_success", 0, std::nullopt);
    VirnelLoginKit::trackEvent("login_success", std::nullopt);

    if (session_.loggedIn) return;
    session_.loggedIn = true;
    session_.steps.markDone(Step::Login);
    buyTheDemoProduct();
  }
  void userLogout() override {
    VirnelLoginKit::adjTrackEventWithToken("e9hn3c");
    VirnelLoginKit::logEvent("fb_logout", 0, std::nullopt);
    VirnelLoginKit::logTurorialComplete();
    VirnelLoginKit::logEventWithName("vm_logout", std::nullopt);
    platform::logLine("用户从个人中心手动登出");
  }
  void bindUid(const std::string& uid, const std::string&, long long type) override {
    step("heard bindUid " + uid + " type " + std::to_string(type));
    VirnelLoginKit::getUserBindInfo();
  }
  void unBindUid(const std::string& uid, const std::string&, long long type) override {
    step("heard unBindUid " + uid + " type " + std::to_string(type));
  }
  void gameLogoutComplete() override {
    step("heard gameLogoutComplete: the player is logged out");
    session_.steps.markDone(Step::Logout);
    endSoon(session_);
  }
  void purchaseDoneProductId(const std::string& productId, const std::string& orderNo) override {
    VirnelLoginKit::trackPurchaseEvent(
        orderNo, 0.99f, "USD",
        platform::Dictionary{{"product_id", productId}, {"order_no", orderNo}});
    platform::logf("支付成功，订单号：%s", orderNo.c_str());
    if (session_.steps.isDone(Step::Purchase)) return;
    session_.steps.markDone(Step::Purchase);
    step("bought " + productId + "; role reported; waiting for the online-time report");
    waitForReports();
  }
  void purchaseFail() override {
    platform::logLine("支付失败");
    if (!session_.steps.isDone(Step::Purchase)) fail(session_, "the demo's purchase failed");
  }

 private:
  // The "Pay" button's order.
  void buyTheDemoProduct() {
    step(std::string("buying ") + demo::kPurchaseProductId);
    auto order =
        sdk::VirnelOrderInfo::infoWithProductId(demo::kPurchaseProductId, demo::kPurchaseOrderNo,
                                                demo::kPurchaseSubject, demo::kPurchaseTotal);
    order->callback_url = demo::kPurchaseCallbackUrl;
    order->extras_params = demo::kPurchaseExtras;
    VirnelLoginKit::IAPWithParameter(*order);
  }

  // Polls until the role report has gone out and the online-time report has
  // arrived, then logs out.
  void waitForReports() {
    if (session_.ended) return;
    const demo::ReportProgress progress = session_.reports->poll();
    if (progress.roleSent) session_.steps.markDone(Step::RoleReport);
    if (progress.failure) return fail(session_, *progress.failure);
    if (progress.roleSent && progress.onlineDelivered) {
      session_.steps.markDone(Step::OnlineReport);
      step("the online-time report is delivered; logging out");
      VirnelLoginKit::logout();
      return;
    }
    platform::DispatchQueue::main().after(kPollInterval, [this] { waitForReports(); });
  }

  Session& session_;
};

// The application delegate: starts the SDK and forwards what the system
// delivers to it.
class AppDelegate : public platform::ApplicationDelegate,
                    public sdk::VirnelInitCallback,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  explicit AppDelegate(Session& session)
      : session_(session), screen_(std::make_shared<TestScreen>(session)) {}

  bool didFinishLaunching(const platform::Dictionary&) override {
    platform::UserDefaults::standard().boolForKey("app_config_orientation_key");
    VirnelLoginKit::setFunctionLoginCallback(screen_);
    VirnelLoginKit::setFunctionBuyCallback(screen_);
    platform::logLine("初始化");
    session_.initAsked = std::chrono::steady_clock::now();
    VirnelLoginKit::initSDKWithProductCode(kProductCode, weak_from_this());
    VirnelLoginKit::guestBingTipDisable(true);
    VirnelLoginKit::configFireBase();
    VirnelLoginKit::getDeviceID();
    return true;
  }
  void didRegisterForRemoteNotificationsWithDeviceToken(const platform::Bytes& token) override {
    VirnelLoginKit::applicationRegisterForRemoteNotificationsWithDeviceToken(token);
  }
  void didFailToRegisterForRemoteNotifications(const platform::AppError&) override {
    VirnelLoginKit::applicationdidFailToRegisterForRemoteNotifications();
  }
  bool openURL(const std::string& url, const platform::Dictionary& options) override {
    VirnelLoginKit::application(platform::Application::shared(), url, options);
    return true;
  }
  bool openURL(const std::string& url, const std::string& sourceApplication,
               const platform::Value& annotation) override {
    VirnelLoginKit::application(platform::Application::shared(), url, sourceApplication,
                                annotation);
    return true;
  }
  bool continueUserActivity(const platform::Dictionary&) override { return true; }

  void qgSDKInitDone() override {
    platform::logLine("SDK初始化成功");
    platform::logf("nationCode: %s",
                   platform::Value(VirnelLoginKit::getNationCode()).description().c_str());
    session_.steps.markDone(Step::Init);
    if (!session_.initTook)
      session_.initTook = std::chrono::steady_clock::now() - session_.initAsked;
    if (session_.quickStartAsked) return;
    session_.quickStartAsked = true;
    step("quick start");
    VirnelLoginKit::fastlyStartGame();
  }

 private:
  Session& session_;
  std::shared_ptr<TestScreen> screen_;
};

// The app's sandbox; `temporary` is set when it is made here (and removed later).
fs::path chooseSandbox(const demo::DemoOptions& options, bool& temporary) {
  temporary = false;
  if (options.sandbox) {
    platform::Sandbox::setDirectory(*options.sandbox);
  } else if (const char* env = std::getenv("SDK_SANDBOX_DIR"); env == nullptr || *env == '\0') {
    std::string pattern = (fs::temp_directory_path() / "sdk-demo-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      platform::Sandbox::setDirectory(pattern);
      temporary = true;
      // A throw-away sandbox keeps its keychain in its own files: items put in
      // the desktop's Secret Service would outlive the directory removed at the end.
      setenv("SDK_KEYCHAIN_STORE", "files", 0);
    }
  }
  return platform::Sandbox::directory();
}

// A copy of the resources in the sandbox, its "mainurl" pointing at the
// service and, for the local service, its "GATEWAY_BASE_URL" at the local
// gateway.
std::optional<fs::path> installMainBundle(const fs::path& sandbox, const std::string& mainUrl,
                                          const std::optional<std::string>& gatewayUrl) {
  const fs::path resources = platform::Bundle::main().bundlePath();
  if (!fs::exists(resources / "Info.plist")) {
    step("no Info.plist in " + resources.string() +
         " (run from the build tree or set SDK_MAIN_BUNDLE)");
    return std::nullopt;
  }
  const fs::path bundle = sandbox / "SDKDemo.app";
  std::error_code error;
  fs::remove_all(bundle, error);
  fs::copy(resources, bundle, fs::copy_options::recursive, error);
  if (error) {
    step("could not copy the resources: " + error.message());
    return std::nullopt;
  }
  const fs::path styleFile = bundle / "KQBundle.bundle" / "ColorStyle.plist";
  platform::Dictionary style;
  if (const auto read = platform::plist::readFile(styleFile); read && read->isDictionary()) {
    style = *read->asDictionary();
  }
  style.set("mainurl", mainUrl);
  if (!platform::plist::writeFileAtomically(styleFile, platform::Value(style), false)) {
    step("could not write " + styleFile.string());
    return std::nullopt;
  }
  if (gatewayUrl) {
    const fs::path infoFile = bundle / "Info.plist";
    platform::Dictionary info;
    if (const auto read = platform::plist::readFile(infoFile); read && read->isDictionary()) {
      info = *read->asDictionary();
    }
    info.set("GATEWAY_BASE_URL", *gatewayUrl);
    if (!platform::plist::writeFileAtomically(infoFile, platform::Value(info), false)) {
      step("could not write " + infoFile.string());
      return std::nullopt;
    }
  }
  platform::Bundle::setMainBundlePath(bundle);
  return bundle;
}

// One line per request path the service answered, in first-seen order.
void summarise(const dev_service::DevService& service) {
  std::vector<std::pair<std::string, int>> counts;
  for (const auto& entry : service.journal()) {
    auto it = std::find_if(counts.begin(), counts.end(),
                           [&](const auto& c) { return c.first == entry.path; });
    if (it == counts.end()) {
      counts.emplace_back(entry.path, 1);
    } else {
      ++it->second;
    }
  }
  step("the account service answered:");
  for (const auto& [path, count] : counts) {
    std::printf("    %-32s %d\n", path.c_str(), count);
  }
  std::fflush(stdout);
}

// The session's figures (--stats): the longest main-queue task, against the
// 2 ms a 16 ms game frame can spare for the SDK, and the SDK's start-up
// beyond the 0.2 s by which it always delays its init success.
void printStats(const Session& session) {
  const auto ms = [](std::chrono::nanoseconds d) { return static_cast<double>(d.count()) / 1e6; };
  const auto stats = platform::Scheduler::shared().mainTaskStats();
  step(platform::stringf("longest main-queue task: %.2f ms (goal 2 ms; %zu tasks, %.1f ms in all)",
                         ms(stats.longest), stats.count, ms(stats.total)));
  if (!stats.longestName.empty()) step("the longest task was queued as " + stats.longestName);
  step(platform::stringf("most CPU time in one main-queue task: %.2f ms", ms(stats.longestCpu)));
  if (!stats.longestCpuName.empty()) step("that task was queued as " + stats.longestCpuName);
  if (session.initTook) {
    step(platform::stringf("SDK start-up: %.2f ms beyond the 0.2 s init delay (goal 15 ms)",
                           ms(*session.initTook) - 200.0));
  }
}

// Why the session did not complete: the failure seen, else the first step
// that did not happen in time, with the last request failure the SDK logged.
void explainFailure(const Session& session, const demo::SdkLogWatch& log, double timeLimit) {
  if (session.failure) return;
  const auto missing = session.steps.firstMissing();
  if (!missing) return;
  step(platform::stringf("the session did not finish within %g s: %s did not happen", timeLimit,
                         std::string(demo::SessionSteps::describe(*missing)).c_str()));
  if (const auto failure = log.lastTransportFailure()) {
    step("the last request failure the SDK logged: " + *failure);
  }
}

// Plays the session against the service at `baseUrl`; the exit code.
int playSession(int argc, char** argv, const fs::path& sandbox, const std::string& baseUrl,
                const std::optional<std::string>& gatewayUrl, demo::ReportWatch& reports,
                const demo::SdkLogWatch& log, double timeLimit) {
  if (!installMainBundle(sandbox, baseUrl, gatewayUrl)) return 1;
  Session session;
  session.reports = &reports;
  platform::DispatchQueue::main().after(timeLimit, [&session] {
    session.ended = true;
    platform::Scheduler::shared().stopMainLoop();
  });
  sdk::VirnelLoginKit::prepareForLaunch();
  platform::ApplicationMain(argc, argv,
                            [&session] { return std::make_shared<AppDelegate>(session); });
  // The app ends here: its queued writes reach the disk.
  platform::Application::shared().terminate();
  if (platform::Scheduler::shared().recordsMainTaskDurations()) printStats(session);
  // A report failure logged while the session settled still counts.
  if (!session.failure && session.steps.isDone(Step::OnlineReport)) {
    if (auto failure = reports.poll().failure) fail(session, *failure);
  }
  explainFailure(session, log, timeLimit);
  return !session.failure && !session.steps.firstMissing() ? 0 : 1;
}

// The session against the local service, started here on a free port.
int playWithLocalService(int argc, char** argv, const fs::path& sandbox,
                         const demo::SdkLogWatch& log, double timeLimit) {
  dev_service::ServiceOptions serviceOptions;
  serviceOptions.databasePath = (sandbox / "dev_service.sqlite").string();
  serviceOptions.logRequests = true;
  dev_service::DevService service(serviceOptions);
  if (!service.start()) {
    step("the account service did not start");
    return 1;
  }
  step("account service at " + service.baseUrl());
  step("its /_dev/ admin routes take the header " + std::string(dev_service::kAdminSecretHeader) +
       ": " + service.adminSecret());
  demo::JournalReportWatch reports(service);
  const int exitCode = playSession(argc, argv, sandbox, service.baseUrl(), service.origin(),
                                   reports, log, timeLimit);
  summarise(service);
  service.stop();
  return exitCode;
}

// The session against the service the command line names.
int playWithService(int argc, char** argv, const fs::path& sandbox, const std::string& url,
                    const demo::SdkLogWatch& log, double timeLimit) {
  step("account service at " + url + " (product code " + kProductCode + ")");
  demo::LogReportWatch reports(log, kReportReplyWindow);
  return playSession(argc, argv, sandbox, url, std::nullopt, reports, log, timeLimit);
}

}  // namespace

int main(int argc, char** argv) {
  platform::Scheduler::shared().adoptCurrentThreadAsMain();
  // Checked before anything starts: a refused service URL is never sent to.
  demo::DemoOptions options;
  if (const auto problem = demo::parseDemoOptions(argc, argv, options)) {
    step(*problem);
    std::fprintf(stderr,
                 "usage: demo [--headless] [--sandbox DIR] [--service URL] "
                 "[--time-limit SECONDS] [--stats]\n");
    return 2;
  }
  if (options.stats) platform::Scheduler::shared().setRecordsMainTaskDurations(true);
  const demo::SdkLogWatch log;  // from before the SDK's first line
  bool temporarySandbox = false;
  const fs::path sandbox = chooseSandbox(options, temporarySandbox);
  step("sandbox " + sandbox.string());
  // Web pages (task centre, notices, links of the user centres) in
  // WebKitGTK; without it they stay on the scriptable placeholder pages.
  if (const std::string problem = platform::web::WebKitEngine::start(); !problem.empty()) {
    step("web pages without WebKitGTK: " + problem);
  }

  const int exitCode =
      options.serviceUrl
          ? playWithService(argc, argv, sandbox, *options.serviceUrl, log, options.timeLimit)
          : playWithLocalService(argc, argv, sandbox, log, options.timeLimit);
  if (temporarySandbox) {
    std::error_code ignored;
    fs::remove_all(sandbox, ignored);
  }
  step(exitCode == 0 ? "demo finished: init, quick start, purchase, role, online time, logout"
                     : "demo FAILED");
  return exitCode;
}
