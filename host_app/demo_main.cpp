// The demo: the host test app with the account SDK against an account
// service, as a player uses it.
//   1. the account service: by default the local one starts on a free port
//      of 127.0.0.1 (its store in the app's sandbox); with "--service URL"
//      the demo uses the service at URL (and its gateway at the same address
//      unless "--gateway URL" names another);
//   2. the main bundle is a copy of resources/ whose style list points
//      "mainurl" and whose Info.plist points "GATEWAY_BASE_URL" at it;
//   3. the host test app starts on a simulated phone on the real clock: its
//      delegate builds the test screen and initialises the SDK;
//   4. with a display (and without "--headless") it opens in a desktop
//      window for a person to use, until the window closes; otherwise the
//      scripted tour (demo_tour.h) plays every button and flow, writes a
//      PNG of every screen it passes, and the program ends by itself.
// Every callback the game hears is logged. Exit code 0 when every step
// played succeeded (or the window was closed); 1 when one did not (the
// message names it); 2 for a command line the demo refuses (see
// demo_options.h).
//
// demo_without_web is the same program leaving WebKitGTK out (it chooses
// the scriptable pages before the SDK's launch wiring would start the
// engine): its web pages stay on the placeholder pages.
//
// Without "--sandbox" (or SDK_SANDBOX_DIR) the app's state lives in a fresh
// temporary directory that is removed at the end. The service must accept
// the host's product code and use the key of the bundle's
// "ACCOUNT_API_SHARED_KEY" setting (the SDK's built-in key unless the bundle
// sets one).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "dev_service/dev_service.h"
#include "host_app/app_delegate.h"
#include "host_app/demo_options.h"
#include "host_app/demo_tour.h"
#include "host_app/journal_report_watch.h"
#include "host_app/log_report_watch.h"
#include "host_app/sdk_log_watch.h"
#include "host_app/tour.h"
#include "host_app/tour_hands.h"
#include "host_app/view_controller.h"
#include "platform/app/application.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/value.h"
#include "platform/render/desktop_shell.h"
#include "platform/ui/simulator/simulated_device.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/web/web_view.h"
#include "sdk/include/virnel_login_kit.h"

namespace {

namespace fs = std::filesystem;

// How long the online-time report's attempt must go without a logged
// failure before the demo takes it as delivered (another service only).
constexpr double kReportReplyWindow = 1.0;
// Lets the last requests finish before the app terminates.
constexpr double kSettleBeforeExit = 0.5;
constexpr const char* kTourPassword = "tour1234";

void step(const std::string& text) {
  platform::logLine("demo: " + text);
}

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
// service and its "GATEWAY_BASE_URL" at the gateway.
std::optional<fs::path> installMainBundle(const fs::path& sandbox, const std::string& mainUrl,
                                          const std::string& gatewayUrl) {
  const fs::path resources = platform::Bundle::main().bundlePath();
  if (!fs::exists(resources / "Info.plist")) {
    step("no Info.plist in " + resources.string() +
         " (run from the build tree or set SDK_MAIN_BUNDLE)");
    return std::nullopt;
  }
  const fs::path bundle = sandbox / "SDKDemo.app";
  std::error_code error;
  fs::remove_all(bundle, error);
  // Owner-only before anything goes in, whatever modes the copy gives.
  if (!platform::FileManager::createDirectory(bundle, 0700)) {
    step("could not create " + bundle.string());
    return std::nullopt;
  }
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
  {
    const fs::path infoFile = bundle / "Info.plist";
    platform::Dictionary info;
    if (const auto read = platform::plist::readFile(infoFile); read && read->isDictionary()) {
      info = *read->asDictionary();
    }
    info.set("GATEWAY_BASE_URL", gatewayUrl);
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

const char* phaseName(platform::Phase phase) {
  return phase == platform::Phase::Launch ? "launch" : "play";
}

// The main-queue tasks by kind and phase, the other loop's stretches and the
// web engine's one-time start calls (--stats). A task's own CPU time leaves
// out the game's callbacks and the web engine's calls it made, given beside.
void printKinds(const platform::Scheduler::MainTaskStats& stats) {
  const auto ms = [](std::chrono::nanoseconds d) { return static_cast<double>(d.count()) / 1e6; };
  step(
      "main-queue tasks by kind (phase, tasks, own CPU ms: most, median; most CPU ms in the "
      "game's callbacks, in the web engine's calls; most real ms; kind):");
  for (const auto& kind : stats.kinds) {
    std::vector<std::chrono::nanoseconds> cpu = kind.cpu;
    std::sort(cpu.begin(), cpu.end());
    const auto most = cpu.empty() ? std::chrono::nanoseconds(0) : cpu.back();
    const auto median = cpu.empty() ? std::chrono::nanoseconds(0) : cpu[cpu.size() / 2];
    std::printf("  kind %-6s %5zu %8.3f %8.3f %8.3f %8.3f %8.3f  %s\n", phaseName(kind.phase),
                cpu.size(), ms(most), ms(median), ms(kind.longestGameCpu), ms(kind.longestWebCpu),
                ms(kind.longestWall), kind.name.c_str());
  }
  for (const auto phase : {platform::Phase::Launch, platform::Phase::Play}) {
    const auto& stretch = stats.stretches[static_cast<int>(phase)];
    std::printf(
        "  loop %-6s %5zu stretches, the longest %.3f ms, the most CPU %.3f ms, CPU in all %.3f "
        "ms\n",
        phaseName(phase), stretch.count, ms(stretch.longest), ms(stretch.longestCpu),
        ms(stretch.totalCpu));
  }
  for (const auto& call : stats.startCalls) {
    std::printf("  start %-6s %8.3f %8.3f  %s\n", phaseName(call.phase), ms(call.cpu),
                ms(call.wall), call.name.c_str());
  }
}

// The session's figures (--stats): the longest main-queue task, against the
// 2 ms a 16 ms game frame can spare for the SDK.
void printStats() {
  const auto ms = [](std::chrono::nanoseconds d) { return static_cast<double>(d.count()) / 1e6; };
  const auto stats = platform::Scheduler::shared().mainTaskStats();
  step(platform::stringf("longest main-queue task: %.2f ms (goal 2 ms; %zu tasks, %.1f ms in all)",
                         ms(stats.longest), stats.count, ms(stats.total)));
  if (!stats.longestName.empty()) step("the longest task was queued as " + stats.longestName);
  step(platform::stringf("most CPU time in one main-queue task: %.2f ms", ms(stats.longestCpu)));
  if (!stats.longestCpuName.empty()) step("that task was queued as " + stats.longestCpuName);
  step(
      platform::stringf("longest stretch of the web engine's loop between tasks: %.2f ms (CPU %.2f "
                        "ms; %zu stretches)",
                        ms(stats.longestPump), ms(stats.longestPumpCpu), stats.pumpCount));
  step("the main-queue tasks with the most CPU time (CPU ms, real ms, block):");
  for (const auto& task : stats.mostCpu) {
    std::printf("    %6.2f %7.2f  %s\n", ms(task.cpu), ms(task.wall), task.name.c_str());
  }
  printKinds(stats);
  std::fflush(stdout);
}

// The game's call of initSDK (at its launch, once its own window is made) to
// the init success, beyond the 0.2 s by which the SDK always delays it
// (--stats).
void printStartUp(std::chrono::steady_clock::duration took,
                  std::chrono::steady_clock::time_point initDone) {
  const double ms = std::chrono::duration<double, std::milli>(took).count();
  step(platform::stringf("SDK start-up: %.2f ms beyond the 0.2 s init delay (goal 15 ms)",
                         ms - 200.0));
  // From the process's start (as the program that started it noted it, on
  // the same monotonic clock) to the init success.
  if (const char* started = std::getenv("DEMO_STARTED_AT_NS")) {
    const auto now = initDone.time_since_epoch();
    const double sinceStart =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() -
                            std::strtoll(started, nullptr, 10)) /
        1e6;
    step(platform::stringf("process start to init success: %.2f ms", sinceStart));
  }
}

// scheme://host[:port] of `url`: where its gateway is unless named.
std::string originOf(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const auto path = url.find('/', scheme + 3);
  return path == std::string::npos ? url : url.substr(0, path);
}

// A fresh address for every run, so that a second run against the same
// service is not refused; short enough to show whole in the user centre.
std::string freshEmail() {
  std::random_device random;
  const unsigned mixed = static_cast<unsigned>(std::time(nullptr)) * 2654435761u ^ random();
  return platform::stringf("tour%06x@example.com", mixed & 0xffffff);
}

// Where the service is and how the tour reads what it cannot hear of
// through a callback.
struct ServiceAccess {
  std::string baseUrl;
  std::string gatewayUrl;
  demo::ReportWatch* reports = nullptr;
  demo::TourService tour;
};

// The host test app in a desktop window, until it closes.
int playInWindow(platform::ui::Simulator& simulator) {
  platform::render::DesktopShellOptions options;
  options.title = "Velmora host";
  platform::render::DesktopShell shell(simulator, options);
  if (!shell.open()) return -1;
  step("the host test app is in its window: close it to end the demo");
  simulator.launch(std::make_shared<host::AppDelegate>());
  shell.run();
  return 0;
}

// The scripted tour; the exit code.
int playTour(platform::ui::Simulator& simulator, const demo::DemoOptions& options,
             const ServiceAccess& service, const demo::SdkLogWatch& log) {
  host::ViewController::setAnimatesBackground(false);
  const fs::path shots = options.shotDirectory.value_or("demo-tour");
  demo::Tour tour(simulator, shots);
  tour.setTimeLimit(options.timeLimit);
  // The tour listens from before the launch, which starts the SDK: its init
  // success is the tour's first step.
  demo::TourHands hands(simulator);
  demo::DemoTour script(hands, service.tour, freshEmail(), kTourPassword);
  const platform::LogCapture initLog;
  // When the SDK posts its init success (the game hears it in the same
  // turn), not when the tour next looks: work queued behind it is not
  // counted.
  std::optional<std::chrono::steady_clock::time_point> initDone;
  const auto initWatch = platform::NotificationCenter::defaultCenter().addObserver(
      "CONST_INIT_SUCCESS", [&initDone](const platform::Notification&) {
        if (!initDone) initDone = std::chrono::steady_clock::now();
      });
  const auto delegate = std::make_shared<host::AppDelegate>();
  simulator.launch(delegate);
  if (tour.waitUntil([&initLog] { return initLog.contains(host::AppDelegate::kInitDoneLine); },
                     options.timeLimit) &&
      platform::Scheduler::shared().recordsMainTaskDurations() && delegate->sdkInitCalledAt()) {
    const auto done = initDone.value_or(std::chrono::steady_clock::now());
    printStartUp(done - *delegate->sdkInitCalledAt(), done);
  }
  const demo::TourResult result = tour.play(script.steps());
  tour.pause(kSettleBeforeExit);
  if (result.failure) {
    step("the tour stopped at " + *result.failure);
    if (const auto failure = log.lastTransportFailure()) {
      step("the last request failure the SDK logged: " + *failure);
    }
    return 1;
  }
  const std::string pictures = shots.empty() ? "not taken" : "in " + fs::absolute(shots).string();
  step(platform::stringf("the tour played %zu steps (%zu skipped); its pictures are %s",
                         result.played, result.skipped, pictures.c_str()));
  return 0;
}

// The host test app against `service`, in a window or on the tour.
int play(const demo::DemoOptions& options, const fs::path& sandbox, const ServiceAccess& service,
         const demo::SdkLogWatch& log) {
  if (!installMainBundle(sandbox, service.baseUrl, service.gatewayUrl)) return 1;
  platform::ui::Simulator simulator(platform::ui::SimulatedDevice::iPhone8());
  platform::runLoadHooks();
  int exitCode = -1;
  const char* display = std::getenv("DISPLAY");
  if (!options.headless && display != nullptr && *display != '\0') {
    exitCode = playInWindow(simulator);
    if (exitCode < 0) step("no window could open: playing the tour instead");
  }
  if (exitCode < 0) exitCode = playTour(simulator, options, service, log);
  // The app ends here: its queued writes reach the disk.
  platform::Application::shared().terminate();
  if (platform::Scheduler::shared().recordsMainTaskDurations()) printStats();
  return exitCode;
}

// The demo against the local service, started here on a free port.
int playWithLocalService(const demo::DemoOptions& options, const fs::path& sandbox,
                         const demo::SdkLogWatch& log) {
  dev_service::ServiceOptions serviceOptions;
  serviceOptions.databasePath = (sandbox / "dev_service.sqlite").string();
  serviceOptions.logRequests = true;
  if (options.code) serviceOptions.fixedCode = *options.code;
  dev_service::DevService service(serviceOptions);
  if (!service.start()) {
    step("the account service did not start");
    return 1;
  }
  step("account service at " + service.baseUrl());
  step("its /_dev/ admin routes take the header " + std::string(dev_service::kAdminSecretHeader) +
       ": " + service.adminSecret());
  demo::JournalReportWatch reports(service);
  ServiceAccess access{service.baseUrl(), service.origin(), &reports, {}};
  access.tour.reports = &reports;
  access.tour.codeFor = [&service](const std::string& email) { return service.lastCodeFor(email); };
  const int exitCode = play(options, sandbox, access, log);
  summarise(service);
  service.stop();
  return exitCode;
}

// The demo against the service the command line names.
int playWithService(const demo::DemoOptions& options, const fs::path& sandbox,
                    const demo::SdkLogWatch& log) {
  const std::string& url = *options.serviceUrl;
  const std::string gateway = options.gatewayUrl.value_or(originOf(url));
  step("account service at " + url + " (product code " + host::AppDelegate::kDefaultProductCode +
       "), gateway at " + gateway);
  demo::LogReportWatch reports(log, kReportReplyWindow);
  ServiceAccess access{url, gateway, &reports, {}};
  access.tour.reports = &reports;
  if (options.code) {
    // The service's fixed code, once the SDK has asked for it to be sent.
    access.tour.codeFor = [&log, code = *options.code](const std::string&) {
      return log.attemptLine("v2/user/sendCodeByEmail") ? std::optional<std::string>(code)
                                                        : std::nullopt;
    };
  } else {
    access.tour.codeFor = [](const std::string&) { return std::optional<std::string>(); };
    access.tour.noCodes =
        "no verification code: the service's codes reach only the address "
        "(give --code CODE for a test service with a fixed code)";
  }
  return play(options, sandbox, access, log);
}

}  // namespace

int main(int argc, char** argv) {
  platform::Scheduler::shared().adoptCurrentThreadAsMain();
  // Checked before anything starts: a refused service URL is never sent to.
  demo::DemoOptions options;
  if (const auto problem = demo::parseDemoOptions(argc, argv, options)) {
    step(*problem);
    std::fprintf(stderr,
                 "usage: demo [--headless] [--sandbox DIR] [--service URL [--gateway URL]] "
                 "[--code CODE] [--shots DIR] [--time-limit SECONDS] [--stats]\n");
    return 2;
  }
  if (options.stats) platform::Scheduler::shared().setRecordsMainTaskDurations(true);
  const demo::SdkLogWatch log;  // from before the SDK's first line
  bool temporarySandbox = false;
  const fs::path sandbox = chooseSandbox(options, temporarySandbox);
  step("sandbox " + sandbox.string());
  // Web pages (task centre, notices, links of the user centres) are in
  // WebKitGTK, which the SDK's launch wiring starts; this build keeps them on
  // the scriptable placeholder pages by choosing those first.
#ifdef DEMO_WITHOUT_WEB_ENGINE
  platform::web::WebView::useEngine({});
  step("web pages without WebKitGTK: this demo leaves it out");
#endif
  // The SDK's launch wiring, before anything starts a thread (the local
  // service's, and Pango's font loading, included): the web engine's start
  // sets the environment, which those threads read.
  sdk::VirnelLoginKit::prepareForLaunch();
  // Text is drawn with Pango: it is laid out with Pango's measures too.
  platform::ui::TextMeasurer::install(std::make_shared<platform::ui::PangoTextMeasurer>());

  const int exitCode = options.serviceUrl ? playWithService(options, sandbox, log)
                                          : playWithLocalService(options, sandbox, log);
  if (temporarySandbox) {
    std::error_code ignored;
    fs::remove_all(sandbox, ignored);
  }
  step(exitCode == 0 ? "demo finished" : "demo FAILED");
  return exitCode;
}
