// The minimal game: starts the SDK, logs a guest in with the quick start (no
// screen) and then, as --exit-at says:
//   logout          logs out, and ends once the logout is done (the default)
//   in-login        ends inside its login callback
//   after-login     ends on the main-queue turn after its login callback
//   login+SECONDS   ends SECONDS after its login callback
//   in-purchase     buys a product, ends inside its purchaseDone callback
//   after-purchase  buys a product, ends on the main-queue turn after it
// To end, it stops the main loop and returns from main, whatever the SDK is
// still doing: the SDK finishes or drops its own work at exit.
//
// Built with a window (minimal_game_window, the desktop_shell component;
// needs a display) it shows the SDK's login screen instead: it opens a
// window, calls loginWithMenuShow, writes a PNG of the screen once the login
// screen is in front, taps the guest login as a player would and ends once
// the guest is logged in. Before it taps, it checks that the login screen is
// the screen in front and that the PNG shows it.
//
//   minimal_game [--sandbox DIR] [--exit-at POINT]
//   minimal_game_window [--sandbox DIR] --shot FILE.png
//
// Both choose their own shader cache before the SDK starts
// (MESA_SHADER_CACHE_DIR, "shader-cache" in the working directory) and check
// at the end that it was kept. Exit status 0 when all of that happened.
//
// It uses the installed SDK only: the public headers, the platform headers
// installed with them and VelmoraSDK::sdk (the window: the desktop_shell
// component's headers and VelmoraSDK::desktop_shell). The account service is
// the one the main bundle names (see CMakeLists.txt); the keychain is the one
// SDK_KEYCHAIN_STORE chooses.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app/application.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/sandbox.h"
#include "sdk/include/virnel_buy_callback.h"
#include "sdk/include/virnel_init_callback.h"
#include "sdk/include/virnel_login_callback.h"
#include "sdk/include/virnel_login_kit.h"
#include "sdk/include/virnel_order_info.h"

#ifdef MINIMAL_GAME_WINDOW
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/render/desktop_shell.h"
#include "platform/ui/graphics/image.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/simulator/simulated_device.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/simulator/view_query.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"
#endif

namespace {

constexpr const char* kProductCode = "20240101000000000000000000000007";
// The product the game buys: its StoreKitConfiguration.plist lists it.
constexpr const char* kProductId = "com.velmora.minimalgame.gems";
// How long the game waits for the SDK's answers before it gives up.
constexpr platform::Seconds kPatience = 60;

enum class ExitAt { Logout, InLogin, AfterLogin, LoginPlus, InPurchase, AfterPurchase };

struct Options {
  ExitAt exitAt = ExitAt::Logout;
  platform::Seconds secondsAfterLogin = 0;
  std::filesystem::path shot;  // the window's PNG
};

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--shot" && i + 1 < argc) {
      options.shot = argv[++i];
      continue;
    }
    if (arg != "--exit-at" || i + 1 >= argc) return std::nullopt;
    const std::string_view point = argv[++i];
    if (point == "logout") {
      options.exitAt = ExitAt::Logout;
    } else if (point == "in-login") {
      options.exitAt = ExitAt::InLogin;
    } else if (point == "after-login") {
      options.exitAt = ExitAt::AfterLogin;
    } else if (point.starts_with("login+")) {
      options.exitAt = ExitAt::LoginPlus;
      char* end = nullptr;
      const std::string seconds(point.substr(6));
      options.secondsAfterLogin = std::strtod(seconds.c_str(), &end);
      if (seconds.empty() || *end != '\0' || options.secondsAfterLogin < 0) return std::nullopt;
    } else if (point == "in-purchase") {
      options.exitAt = ExitAt::InPurchase;
    } else if (point == "after-purchase") {
      options.exitAt = ExitAt::AfterPurchase;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// The game's side of the SDK: its callbacks and how the run ended. The SDK
// calls it on the main queue (the logins, the init success, the purchase)
// or inside VirnelLoginKit::logout (the logout's completion), so everything
// here runs on the main thread.
class Game : public sdk::VirnelInitCallback,
             public sdk::VirnelLoginCallback,
             public sdk::VirnelLoginUidTokenTypeCallback,
             public sdk::VirnelGameLogoutCompleteCallback,
             public sdk::VirnelBuyCallback,
             public std::enable_shared_from_this<Game> {
 public:
  // `end` stops the loop main() runs (the main loop, or the window's).
  Game(Options options, std::function<void()> end)
      : options_(std::move(options)), end_(std::move(end)) {}

  int exitCode() const { return exitCode_; }

  // From the application delegate's launch. With a window, the login screen
  // comes after the init success; otherwise the quick start logs in.
  void start(bool withWindow) {
    withWindow_ = withWindow;
    sdk::VirnelLoginKit::setFunctionLoginCallback(weak_from_this());
    sdk::VirnelLoginKit::setFunctionBuyCallback(weak_from_this());
    sdk::VirnelLoginKit::initSDKWithProductCode(kProductCode, weak_from_this());
    if (!withWindow_) sdk::VirnelLoginKit::fastlyStartGame();
    platform::DispatchQueue::main().after(kPatience, [game = weak_from_this()] {
      if (auto self = game.lock()) self->finish(1, "the SDK did not answer in time");
    });
  }

  void qgSDKInitDone() override {
    std::printf("minimal_game: the SDK started\n");
    if (withWindow_ && !loginShown_) {
      loginShown_ = true;
      sdk::VirnelLoginKit::loginWithMenuShow(false);
      if (onLoginScreenAsked_) onLoginScreenAsked_();
    }
  }

  void loginUid(const std::string& uid, const std::string& /*userToken*/, long long type) override {
    if (loggedIn_) return;
    loggedIn_ = true;
    std::printf("minimal_game: logged in as %s (type %lld)\n", uid.c_str(), type);
    if (type != 0 || !sdk::VirnelLoginKit::isUserGuest()) {
      finish(1, "the login was not a guest's");
      return;
    }
    if (withWindow_) {
      finish(0, "the guest logged in from the login screen");
      return;
    }
    switch (options_.exitAt) {
      case ExitAt::InLogin:
        finish(0, "ends inside the login callback");
        break;
      case ExitAt::AfterLogin:
        later(0, "ends on the turn after the login callback");
        break;
      case ExitAt::LoginPlus:
        later(options_.secondsAfterLogin, "ends a while after the login callback");
        break;
      case ExitAt::InPurchase:
      case ExitAt::AfterPurchase:
        // Out of the SDK's call first, as a game's own button would.
        platform::DispatchQueue::main().async([game = shared_from_this()] { game->buy(); });
        break;
      case ExitAt::Logout:
        platform::DispatchQueue::main().async([game = shared_from_this()] { game->logOut(); });
        break;
    }
  }

  void purchaseDoneProductId(const std::string& productId, const std::string& orderNo) override {
    std::printf("minimal_game: bought %s (order %s)\n", productId.c_str(), orderNo.c_str());
    if (productId != kProductId) {
      finish(1, "another product was bought");
    } else if (options_.exitAt == ExitAt::InPurchase) {
      finish(0, "ends inside purchaseDone");
    } else {
      later(0, "ends on the turn after purchaseDone");
    }
  }
  void purchaseFail() override { finish(1, "the purchase failed"); }

  void gameLogoutComplete() override { loggedOut_ = true; }

  void bindUid(const std::string&, const std::string&, long long) override {}
  void unBindUid(const std::string&, const std::string&, long long) override {}
  void userLogout() override {}

  // Called once loginWithMenuShow has been called (the window's watch).
  void onLoginScreenAsked(std::function<void()> watch) { onLoginScreenAsked_ = std::move(watch); }

  void finish(int exitCode, const std::string& what) {
    if (finished_) return;
    finished_ = true;
    exitCode_ = exitCode;
    std::printf("minimal_game: %s\n", what.c_str());
    std::fflush(stdout);
    end_();
  }

 private:
  // Ends `delay` seconds from now; without a delay, on the main queue's next
  // turn.
  void later(platform::Seconds delay, std::string what) {
    auto end = [game = shared_from_this(), what = std::move(what)] { game->finish(0, what); };
    if (delay > 0) {
      platform::DispatchQueue::main().after(delay, std::move(end));
    } else {
      platform::DispatchQueue::main().async(std::move(end));
    }
  }

  void buy() {
    auto order =
        sdk::VirnelOrderInfo::infoWithProductId(kProductId, "minimal-game-order-1", "Gems", "0.99");
    sdk::VirnelLoginKit::IAPWithParameter(*order);
  }

  void logOut() {
    sdk::VirnelLoginKit::logout();
    if (!loggedOut_ || sdk::VirnelLoginKit::userID()) {
      finish(1, "the logout did not end the session");
    } else {
      finish(0, "logged out");
    }
  }

  Options options_;
  std::function<void()> end_;
  std::function<void()> onLoginScreenAsked_;
  bool withWindow_ = false;
  bool loginShown_ = false;
  bool loggedIn_ = false;
  bool loggedOut_ = false;
  bool finished_ = false;
  int exitCode_ = 1;
};

class GameDelegate : public platform::ApplicationDelegate {
 public:
  GameDelegate(std::shared_ptr<Game> game, bool withWindow)
      : game_(std::move(game)), withWindow_(withWindow) {}
  bool didFinishLaunching(const platform::Dictionary& /*launchOptions*/) override {
    game_->start(withWindow_);
    return true;
  }

 private:
  std::shared_ptr<Game> game_;
  bool withWindow_;
};

// The game's own shader cache, chosen before the SDK starts.
std::string chooseShaderCache() {
  const std::string cache = (std::filesystem::current_path() / "shader-cache").string();
  ::setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 1);
  return cache;
}

// Whether the SDK left the game's shader cache as the game set it.
bool shaderCacheKept(const std::string& cache) {
  const char* now = std::getenv("MESA_SHADER_CACHE_DIR");
  if (now != nullptr && cache == now) return true;
  std::printf("minimal_game: MESA_SHADER_CACHE_DIR is now %s, not %s\n", now ? now : "unset",
              cache.c_str());
  return false;
}

#ifdef MINIMAL_GAME_WINDOW

namespace ui = platform::ui;

// The screen in front: the top of the front visible window's stack, or what
// its root presents.
ui::ViewController* frontScreen() {
  const auto windows = ui::Application::sharedApplication().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    ui::Window* window = *it;
    if (window->isHidden() || window->alpha() <= 0.01) continue;
    ui::ViewController* controller = window->rootViewController();
    if (controller == nullptr) continue;
    while (controller->presentedViewController() != nullptr) {
      controller = controller->presentedViewController();
    }
    if (auto* stack = dynamic_cast<ui::NavigationController*>(controller)) {
      if (stack->topViewController() != nullptr) controller = stack->topViewController();
    }
    return controller;
  }
  return nullptr;
}

// The first visible view of an outlet, in whichever of the screen's
// orientation trees is shown ("guestLabel" is "portraitGuestLabel" in the
// portrait one).
ui::View* visibleOutlet(const ui::Simulator& simulator, const std::string& outlet) {
  std::string tail = outlet;
  tail.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(tail.front())));
  ui::ViewQuery query;
  query.predicate = [&](const ui::View& view) {
    const std::string& name = view.outletName();
    return name == outlet || name == "portrait" + tail || name == "landscape" + tail;
  };
  for (ui::View* view : simulator.findAll(query)) {
    bool shown = true;
    for (const ui::View* v = view; v != nullptr && shown; v = v->superview()) {
      shown = !v->isHidden() && v->alpha() > 0.01;
    }
    if (shown) return view;
  }
  return nullptr;
}

std::string frontScreenName() {
  const ui::ViewController* screen = frontScreen();
  return screen != nullptr ? screen->className() : std::string("nothing");
}

// The window's part: finds the login screen, shoots it, checks the shot and
// taps the guest login.
class LoginScreenWatch {
 public:
  LoginScreenWatch(Game& game, ui::Simulator& simulator, platform::render::DesktopShell& shell,
                   std::filesystem::path shot)
      : game_(game), simulator_(simulator), shell_(shell), shot_(std::move(shot)) {}

  // Looks again every tenth of a second until the guest is tapped.
  void watch() {
    platform::DispatchQueue::main().after(0.1, [this] { look(); });
  }

 private:
  void look() {
    if (tapped_) return;
    const std::string front = frontScreenName();
    if (front != lastFront_) {
      lastFront_ = front;
      std::printf("minimal_game: the screen in front is now %s\n", front.c_str());
    }
    ui::View* guest = visibleOutlet(simulator_, "guestLabel");
    if (front != "LoginViewController" || guest == nullptr) {
      turnsInFront_ = 0;
      return watch();
    }
    // A second in front: its presentation is over and the window has drawn it.
    if (++turnsInFront_ < 10) return watch();
    std::printf("minimal_game: in front: %s\n", front.c_str());
    if (auto problem = shootAndCheck(*guest)) return game_.finish(1, *problem);
    tapped_ = true;
    if (!simulator_.tap(*guest)) return game_.finish(1, "the guest login did not take the tap");
    std::printf("minimal_game: tapped the guest login\n");
    continueAfterTip();
  }

  // A guest from the login screen passes the guest tip first.
  void continueAfterTip() {
    platform::DispatchQueue::main().after(0.1, [this] {
      if (frontScreenName() == "GuestTipViewController") {
        if (ui::View* next = visibleOutlet(simulator_, "continueBtn")) simulator_.tap(*next);
      }
      continueAfterTip();
    });
  }

  // The PNG of the window, and whether it shows the login screen: the
  // screen's size, the login panel's own colour at its middle, something
  // else drawn beside it, and the guest login's text in its place. A
  // problem, or nothing.
  std::optional<std::string> shootAndCheck(const ui::View& guest) {
    const std::filesystem::path saved = shell_.saveScreenshot();
    if (saved.empty()) return "the window could not be saved";
    std::error_code error;
    std::filesystem::rename(saved, shot_, error);
    if (error) return "could not move the shot to " + shot_.string();
    std::ifstream in(shot_, std::ios::binary);
    const platform::Bytes data{std::istreambuf_iterator<char>(in), {}};
    const auto image = ui::Image::imageWithData(data);
    if (!image) return "the shot is not a PNG";
    std::printf("minimal_game: wrote %s (%dx%d)\n", shot_.string().c_str(), image->pixelWidth(),
                image->pixelHeight());
    return checkShot(*image, guest);
  }

  std::optional<std::string> checkShot(const ui::Image& image, const ui::View& guest) const {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    const ui::Size window = shell_.windowSize();
    if (image.pixelWidth() != static_cast<int>(window.width) ||
        image.pixelHeight() != static_cast<int>(window.height)) {
      return "the shot is not the window's size";
    }
    const double scale = image.pixelWidth() / screen.width();
    // The RGBA bytes of the pixel under a point of the screen.
    const auto pixel = [&image, scale](ui::Point at) {
      const auto x = static_cast<std::size_t>(at.x * scale);
      const auto y = static_cast<std::size_t>(at.y * scale);
      const std::size_t i = (y * static_cast<std::size_t>(image.pixelWidth()) + x) * 4;
      const auto& rgba = image.pixels();
      return std::array<int, 4>{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    };
    // The login panel's own colour beside its contents, at the middle of its
    // left and right edges.
    const ui::View* panel = opaquePanel();
    if (panel == nullptr) return "the login screen has no opaque panel";
    const ui::Rect box = panel->convertRect(panel->bounds(), nullptr);
    const ui::Color colour = panel->backgroundColor();
    const std::array<int, 3> expected = {static_cast<int>(colour.r * 255 + 0.5),
                                         static_cast<int>(colour.g * 255 + 0.5),
                                         static_cast<int>(colour.b * 255 + 0.5)};
    for (const ui::Point at :
         {ui::Point{box.minX() + 3, box.midY()}, ui::Point{box.maxX() - 3, box.midY()}}) {
      const auto drawn = pixel(at);
      for (std::size_t c = 0; c < 3; ++c) {
        if (std::abs(drawn[c] - expected[c]) > 3) {
          return "the login panel's colour is not drawn at (" + std::to_string(at.x) + ", " +
                 std::to_string(at.y) + ")";
        }
      }
    }
    // Text drawn in the guest login's place: some of its pixels differ from
    // the others.
    const ui::Rect label = guest.convertRect(guest.bounds(), nullptr);
    const auto first = pixel({label.minX() + 1, label.minY() + 1});
    bool textDrawn = false;
    for (double y = label.minY() + 1; y < label.maxY() - 1 && !textDrawn; ++y) {
      for (double x = label.minX() + 1; x < label.maxX() - 1 && !textDrawn; ++x) {
        textDrawn = pixel({x, y}) != first;
      }
    }
    if (!textDrawn) return "nothing is drawn where the guest login is";
    return std::nullopt;
  }

  // The largest shown view of the screen in front with a colour of its own.
  static const ui::View* opaquePanel() {
    ui::ViewController* screen = frontScreen();
    if (screen == nullptr) return nullptr;
    const ui::View* best = nullptr;
    double bestArea = 0;
    std::vector<const ui::View*> pending = {&screen->view()};
    while (!pending.empty()) {
      const ui::View* view = pending.back();
      pending.pop_back();
      if (view->isHidden() || view->alpha() <= 0.01) continue;
      const double area = view->bounds().width() * view->bounds().height();
      if (view->backgroundColor().a >= 1 && area > bestArea) {
        best = view;
        bestArea = area;
      }
      for (const auto& child : view->subviews()) pending.push_back(child.get());
    }
    return best;
  }

  Game& game_;
  ui::Simulator& simulator_;
  platform::render::DesktopShell& shell_;
  std::filesystem::path shot_;
  std::string lastFront_;
  int turnsInFront_ = 0;
  bool tapped_ = false;
};

// As host_test_app: the SDK's wiring, Pango's text measures, the simulated
// phone in a desktop window, the load hooks, the launch, the window's loop.
int runInWindow(const Options& options) {
  platform::Scheduler::shared().adoptCurrentThreadAsMain();
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::printf("minimal_game: no window (no display is set)\n");
    return 1;
  }
  if (options.shot.empty()) {
    std::printf("minimal_game: --shot FILE.png names the window's picture\n");
    return 2;
  }
  const std::string cache = chooseShaderCache();
  sdk::VirnelLoginKit::prepareForLaunch();
  ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>());
  ui::Simulator simulator(ui::SimulatedDevice::iPhone12());
  platform::render::DesktopShellOptions shellOptions;
  shellOptions.title = "Minimal game";
  shellOptions.deviceChrome = false;
  shellOptions.screenshotDirectory =
      options.shot.parent_path().empty() ? std::filesystem::path(".") : options.shot.parent_path();
  platform::render::DesktopShell shell(simulator, shellOptions);
  if (!shell.open()) {
    std::printf("minimal_game: no window (%s)\n", shell.error().c_str());
    return 1;
  }
  auto game = std::make_shared<Game>(options, [&shell] { shell.stop(); });
  LoginScreenWatch watch(*game, simulator, shell, options.shot);
  game->onLoginScreenAsked([&watch] { watch.watch(); });
  platform::runLoadHooks();
  simulator.launch(std::make_shared<GameDelegate>(game, /*withWindow=*/true));
  shell.run();
  return shaderCacheKept(cache) ? game->exitCode() : 1;
}

#endif

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The sandbox first: the SDK's launch puts its web engine's caches there.
  platform::Sandbox::configureFromArguments(argc, argv);
  const std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: minimal_game [--sandbox DIR] [--exit-at logout|in-login|after-login|"
                 "login+SECONDS|in-purchase|after-purchase] [--shot FILE.png]\n");
    return 2;
  }
#ifdef MINIMAL_GAME_WINDOW
  return runInWindow(*options);
#else
  // Before anything of the SDK, as a GL game would.
  const std::string cache = chooseShaderCache();
  sdk::VirnelLoginKit::prepareForLaunch();
  auto game =
      std::make_shared<Game>(*options, [] { platform::Scheduler::shared().stopMainLoop(); });
  platform::ApplicationMain(
      argc, argv, [game] { return std::make_shared<GameDelegate>(game, /*withWindow=*/false); });
  // No settle and no Application::terminate(): the SDK needs neither to end
  // cleanly. (terminate() flushes the SDK's queued writes at a moment of the
  // game's choosing; the exit flushes them too.)
  return shaderCacheKept(cache) ? game->exitCode() : 1;
#endif
}
