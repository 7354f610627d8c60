// The minimal game: starts the SDK, logs a guest in with the quick start (no
// screen), logs out and ends; exit status 0 when all of that happened.
//
//   minimal_game [--sandbox DIR]
//
// It uses the installed SDK only: the public headers, the platform headers
// installed with them (the application entry and the main loop) and
// VelmoraSDK::sdk. The account service is the one the main bundle names
// (see CMakeLists.txt); the keychain is the one SDK_KEYCHAIN_STORE chooses.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/app/application.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/sandbox.h"
#include "sdk/include/virnel_init_callback.h"
#include "sdk/include/virnel_login_callback.h"
#include "sdk/include/virnel_login_kit.h"

namespace {

constexpr const char* kProductCode = "20240101000000000000000000000007";
// How long the game waits for the guest's login before it gives up.
constexpr platform::Seconds kLoginPatience = 60;

// The game's side of the SDK: its callbacks and how the run ended. The SDK
// calls it on the main queue (the quick start's login, the init success) or
// inside VirnelLoginKit::logout (the logout's completion), so everything here
// runs on the main thread.
class Game : public sdk::VirnelInitCallback,
             public sdk::VirnelLoginCallback,
             public sdk::VirnelLoginUidTokenTypeCallback,
             public sdk::VirnelGameLogoutCompleteCallback,
             public std::enable_shared_from_this<Game> {
 public:
  int exitCode() const { return exitCode_; }

  // From the application delegate's launch.
  void start() {
    sdk::VirnelLoginKit::setFunctionLoginCallback(weak_from_this());
    sdk::VirnelLoginKit::initSDKWithProductCode(kProductCode, weak_from_this());
    sdk::VirnelLoginKit::fastlyStartGame();
    platform::DispatchQueue::main().after(kLoginPatience, [game = weak_from_this()] {
      if (auto self = game.lock()) self->finish(1, "no login came");
    });
  }

  void qgSDKInitDone() override { std::printf("minimal_game: the SDK started\n"); }

  void loginUid(const std::string& uid, const std::string& /*userToken*/, long long type) override {
    if (loggedIn_) return;
    loggedIn_ = true;
    std::printf("minimal_game: logged in as %s (type %lld)\n", uid.c_str(), type);
    if (type != 0 || !sdk::VirnelLoginKit::isUserGuest()) {
      finish(1, "the quick start did not log a guest in");
      return;
    }
    // Out of the SDK's call first, as a game's own button would.
    platform::DispatchQueue::main().async([game = shared_from_this()] { game->logOut(); });
  }

  void gameLogoutComplete() override { loggedOut_ = true; }

  void bindUid(const std::string&, const std::string&, long long) override {}
  void unBindUid(const std::string&, const std::string&, long long) override {}
  void userLogout() override {}

 private:
  void logOut() {
    sdk::VirnelLoginKit::logout();
    if (!loggedOut_ || sdk::VirnelLoginKit::userID()) {
      finish(1, "the logout did not end the session");
    } else {
      finish(0, "logged out");
    }
  }

  void finish(int exitCode, const char* what) {
    if (finished_) return;
    finished_ = true;
    exitCode_ = exitCode;
    std::printf("minimal_game: %s\n", what);
    platform::Scheduler::shared().stopMainLoop();
  }

  bool loggedIn_ = false;
  bool loggedOut_ = false;
  bool finished_ = false;
  int exitCode_ = 1;
};

class GameDelegate : public platform::ApplicationDelegate {
 public:
  explicit GameDelegate(std::shared_ptr<Game> game) : game_(std::move(game)) {}
  bool didFinishLaunching(const platform::Dictionary& /*launchOptions*/) override {
    game_->start();
    return true;
  }

 private:
  std::shared_ptr<Game> game_;
};

}  // namespace

int main(int argc, char** argv) {
  platform::Sandbox::configureFromArguments(argc, argv);
  sdk::VirnelLoginKit::prepareForLaunch();
  auto game = std::make_shared<Game>();
  platform::ApplicationMain(argc, argv, [game] { return std::make_shared<GameDelegate>(game); });
  // The game ends once the SDK's work in flight is done (the logout tells
  // the service in the background), and its queued writes are on disk.
  platform::Scheduler::shared().settle(std::chrono::seconds(10));
  platform::Application::shared().terminate();
  return game->exitCode();
}
