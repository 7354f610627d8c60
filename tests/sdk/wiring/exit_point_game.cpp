// A game that returns from main at a named moment of its session, on the
// real clock, with the SDK wired as a game wires it (prepareForLaunch, the
// Pango text measurer, the entry point) against the account service the
// main bundle names. It calls neither settle() nor terminate().
//
//   sdk_exit_point_game SANDBOX MAIN_BUNDLE POINT
//
// Just before it leaves it prints "exit-point: leaving <ms>" (the monotonic
// clock in milliseconds), and "exit-point: statics-gone <ms>" once exit has
// destroyed every static object made in main, so that the test can time the
// exit itself. Exit
// status 0 when it reached the point; 1 when the session never got there.
//
// The points named "Held..." run one kind of the SDK's background work from
// a global-queue block that waits until static destruction has run (the
// hold is the program's first static object, so it is destroyed last) and
// then until the work has run: the work certainly runs with everything exit
// destroys gone.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/app/application.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/io_queue.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/url_session.h"
#include "platform/foundation/user_defaults.h"
#include "platform/storekit/sk_products_request.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/web/webkit_engine.h"
#include "platform/widgets/web_image.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/orvels_key_chain_manager.h"
#include "sdk/core/session/user.h"
#include "sdk/include/virnel_buy_callback.h"
#include "sdk/include/virnel_init_callback.h"
#include "sdk/include/virnel_login_callback.h"
#include "sdk/include/virnel_login_kit.h"
#include "sdk/include/virnel_order_info.h"
#include "sdk/purchases/purchase_step_hook.h"
#include "sdk/purchases/receipt_history_store.h"
#include "sdk/ui/circular_progress_view.h"
#include "sdk/ui/guest_banner_warm_up.h"
#include "sdk/ui/screen_font_warm_up.h"
#include "sdk/ui/time_count_manager.h"
#include "tests/support/product_code.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kGold = "com.velmora.gold100";
// How long a point may take to come before the game gives up.
constexpr platform::Seconds kPatience = 60;
// How long the hold waits for its work once released.
constexpr auto kHeldWorkLimit = 3s;

std::string point;

// A line with the monotonic clock's milliseconds, for the test to time the exit.
void mark(const char* what) {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  std::printf("exit-point: %s %lld\n", what, static_cast<long long>(now.count()));
  std::fflush(stdout);
}
void leave() {
  mark("leaving");
}

void stopNow() {
  platform::Scheduler::shared().stopMainLoop();
}
void stopOnNextTurn() {
  platform::DispatchQueue::main().async(stopNow);
}

// A global-queue block held until this object is destroyed, which then
// waits (bounded) until the block's work has run.
class Hold {
 public:
  void run(std::function<void()> work) {
    {
      std::lock_guard lock(mutex_);
      holding_ = true;
    }
    platform::DispatchQueue::global().async([this, work = std::move(work)] {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return released_; });
      }
      mark("held-work-began");
      work();
      mark("held-work-ended");
      std::lock_guard lock(mutex_);
      done_ = true;
      changed_.notify_all();
    });
  }
  ~Hold() {
    std::unique_lock lock(mutex_);
    released_ = true;
    changed_.notify_all();
    if (holding_) changed_.wait_for(lock, kHeldWorkLimit, [this] { return done_; });
    // Every other static object of the program is gone, and every exit
    // handler registered after this one was made has run: the program's own
    // part of the exit is over (what follows is the C library's and the
    // sanitizers').
    mark("statics-gone");
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool released_ = false;
  bool done_ = false;
};

// Made before every other object of the program with a static lifetime
// (namespace-scope ones included), so destroyed after all of them.
Hold hold __attribute__((init_priority(101)));

// Background work, by the name of its held point.
const std::map<std::string, std::function<void()>>& heldWork() {
  static const auto* const work = new std::map<std::string, std::function<void()>>{
      {"HeldBannerDecode", [] { sdk::guest_banners::decodeBannerImages(); }},
      {"HeldIconDecode", [] { sdk::screen_fonts::decodeScreenIcons(); }},
      {"HeldTextTableCharacters", [] { (void)sdk::screen_fonts::screenCharacters(); }},
      {"HeldFontWarmUp",
       [] {
         auto& measurer = platform::ui::TextMeasurer::current();
         measurer.warmUpCharacters("abc");
         measurer.warmUp(sdk::screen_fonts::screenFonts());
       }},
      {"HeldOnlineReport",
       [] { sdk::OrvelsNetManager::sharedInstance().logEventUserOnlineTime(); }},
      {"HeldCountdown",
       [] {
         sdk::TimeCountManager::shareManager().showCountdownSecond(
             60, sdk::TimeCountManager::kRegister);
       }},
      {"HeldHeadImage",
       [] {
         sdk::User::sharedInstance().restoreUserImage({1, 2, 3});
       }},
      {"HeldWebImageFetch",
       [] {
         // As the web images fetch: a transfer on the shared session and its
         // cancel timer on the global queue.
         platform::URLRequest request;
         request.url = platform::describe(platform::Bundle::main()
                                              .objectForInfoDictionaryKey("GATEWAY_BASE_URL")
                                              .value_or(platform::Value(""))) +
                       "images/exit.png";
         auto task = platform::URLSession::shared().dataTask(request, [](auto&&...) {});
         task->resume();
         platform::DispatchQueue::global().after(0.2, [task] { task->cancel(); });
       }},
      {"HeldKeychainWrite",
       [] {
         // Queued writes of the keychain and the user defaults; the I/O
         // queue is flushed (bounded) by the waits below.
         sdk::OrvelsKeyChainManager::sharedInstance().writeToKeychainWithData(
             platform::Value("held"), "exit-point", sdk::KeychainWriteTiming::Behind);
         platform::UserDefaults::standard().setObject("exit-point", platform::Value("held"));
         platform::UserDefaults::standard().synchronize();
         platform::IoQueue::shared().flushFor(std::chrono::seconds(2));
       }},
      {"HeldProductsRequest",
       [] { platform::storekit::SKProductsRequest::make({kGold})->start(); }},
  };
  return *work;
}

class Game : public sdk::VirnelInitCallback,
             public sdk::VirnelLoginCallback,
             public sdk::VirnelLoginUidTokenTypeCallback,
             public sdk::VirnelBuyCallback,
             public std::enable_shared_from_this<Game> {
 public:
  void start() {
    sdk::VirnelLoginKit::setFunctionLoginCallback(weak_from_this());
    sdk::VirnelLoginKit::setFunctionBuyCallback(weak_from_this());
    sdk::VirnelLoginKit::initSDKWithProductCode(test_support::kProductCode, weak_from_this());
    if (point == "DuringInit") stopOnNextTurn();
    if (point == "IconWarmUp") platform::DispatchQueue::main().after(1.25, stopNow);
    if (point == "DuringWebEngineStart") {
      if (!platform::web::WebKitEngine::isStarting()) reached_ = false;
      stopOnNextTurn();
    }
    platform::DispatchQueue::main().after(kPatience, [] {
      std::printf("exit-point: %s never came\n", point.c_str());
      std::exit(1);
    });
  }

  bool reached() const { return reached_; }

  void qgSDKInitDone() override {
    if (point == "AtInitSuccess") return stopNow();
    if (point == "LoginScreenShown") {
      sdk::VirnelLoginKit::loginWithMenuShow(true);
      platform::DispatchQueue::main().after(0.5, stopNow);
      return;
    }
    if (point == "DuringWebEngineStart") return;
    sdk::VirnelLoginKit::fastlyStartGame();
  }

  void loginUid(const std::string& /*uid*/, const std::string& /*token*/, long long) override {
    if (loggedIn_) return;
    loggedIn_ = true;
    if (point == "InsideLoginCallback") return stopNow();
    if (point == "ExitInsideLoginCallback") {
      leave();
      std::exit(0);
    }
    if (point == "AfterLoginCallback") return stopOnNextTurn();
    if (point == "CountdownTicks") {
      sdk::TimeCountManager::shareManager().showCountdownSecond(60,
                                                                sdk::TimeCountManager::kRegister);
      auto ring = sdk::CircularProgressView::make({0, 0, 40, 40}, 2);
      ring->beginTimeCount(10, nullptr);
      platform::DispatchQueue::main().after(1.5, [ring] { stopNow(); });
      return;
    }
    if (point.rfind("Held", 0) == 0) {
      const auto work = heldWork().find(point);
      if (work == heldWork().end()) std::exit(2);
      hold.run(work->second);
      return stopOnNextTurn();
    }
    if (point == "NextStart") return waitForReceipts();
    // The purchase points.
    const auto order = sdk::VirnelOrderInfo::infoWithProductId(kGold, "exit-order", "Gold", "0.99");
    sdk::VirnelLoginKit::IAPWithParameter(*order);
    if (point == "DuringOrderRequest") stopOnNextTurn();
  }

  void purchaseDoneProductId(const std::string&, const std::string&) override {
    if (point == "InsidePurchaseDone") return stopNow();
    if (point == "AfterPurchaseDone") return stopOnNextTurn();
  }
  void purchaseFail() override {
    std::printf("exit-point: the purchase failed\n");
    std::exit(1);
  }

  void bindUid(const std::string&, const std::string&, long long) override {}
  void unBindUid(const std::string&, const std::string&, long long) override {}
  void userLogout() override {}

 private:
  // The next start: ends once the receipts left by the earlier one are
  // uploaded (the history is empty).
  void waitForReceipts() {
    platform::DispatchQueue::main().after(0.1, [self = shared_from_this()] {
      if (sdk::ReceiptHistoryStore().read().records.empty()) return stopNow();
      self->waitForReceipts();
    });
  }

  bool loggedIn_ = false;
  bool reached_ = true;
};

class GameDelegate : public platform::ApplicationDelegate {
 public:
  explicit GameDelegate(std::shared_ptr<Game> game) : game_(std::move(game)) {}
  bool didFinishLaunching(const platform::Dictionary&) override {
    game_->start();
    return true;
  }

 private:
  std::shared_ptr<Game> game_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SANDBOX MAIN_BUNDLE POINT\n", argv[0]);
    return 2;
  }
  point = argv[3];
  platform::Sandbox::setDirectory(argv[1]);
  platform::Bundle::setMainBundlePath(argv[2]);
  sdk::VirnelLoginKit::prepareForLaunch();
  if (point == "AfterPrepareForLaunch") {
    leave();
    return 0;
  }
  platform::ui::TextMeasurer::install(std::make_shared<platform::ui::PangoTextMeasurer>());
  if (point == "DuringReceiptUpload") {
    sdk::setPurchaseStepHookForTesting([](sdk::PurchaseStep step) {
      if (step == sdk::PurchaseStep::UploadSent) stopOnNextTurn();
    });
  }
  auto game = std::make_shared<Game>();
  platform::ApplicationMain(argc, argv, [game] { return std::make_shared<GameDelegate>(game); });
  leave();
  return game->reached() ? 0 : 1;
}
