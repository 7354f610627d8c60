// The SDK's heaviest main-queue handlers, each with fixed inputs, against the
// 2 ms a main-queue task may take (none more than 4 ms):
//  - bind_reply: the e-mail binding screen of a guest (type 3, from the guest
//    centre) receiving the service's successful bind reply;
//  - login_reply: the login screen receiving a successful e-mail login reply;
//  - user_centre_reply: the registered user centre receiving its account data
//    and building its screen from it (its pictures arrive later, in tasks of
//    their own);
//  - complete_transaction: the purchase flow completing a purchased
//    transaction of the store stand-in (receipt read, receipt history
//    written, transaction finished).
// The screens come from the screen harness's cases (the same prepared state,
// the same way of showing them) with the real Pango text measurer, on a
// 4.7-inch phone in portrait, in English and in Chinese; each reply runs
// twice: "again", with the texts measured before (a second screen of the
// kind), and "new_texts", with the measurer's cache cleared just before the
// reply (its first showing in the language; the fonts are open already).
//
// Timed: what the main queue runs once the reply's task is queued (the
// reply's own task and whatever it queues at once, then the layout pass), or
// for the transaction the store's report of it. Not timed: the stage, the
// screen and the request before the reply, the reply's parsing (done on the
// transport's thread in the product), the follow-ups due later, and taking
// it all down. The figure is the main thread's CPU time. Beside it:
// "task_ms", the CPU time of the heaviest single main-queue task in the
// timed part (the handler's own task), and for the transaction
// "followup_task_ms", the heaviest main-queue task of what follows it (the
// transaction finished once its record is saved, then the game told of the
// purchase and the receipt uploaded), which is not in the timed part.
//
// For numbers, build in Release without sanitizers:
//   handler_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "account_screen_cases.h"
#include "case_support.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/io_queue.h"
#include "platform/foundation/log.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/user_defaults.h"
#include "platform/storekit/sk_payment.h"
#include "platform/storekit/sk_payment_queue.h"
#include "platform/storekit/store_configuration.h"
#include "platform/storekit/store_simulator.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/widgets/web_image.h"
#include "screen_bench_support.h"
#include "sdk/account_screens/login_view_controller.h"
#include "sdk/account_screens/user_center_register_view_controller.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/net/net_transport.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/user.h"
#include "sdk/purchases/iap_tool.h"
#include "sdk/purchases/order_number.h"
#include "sdk/purchases/receipt_uploader.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/time_count_manager.h"
#include "sdk/ui/view_tools.h"
#include "tests/support/product_code.h"
#include "tests/support/screen_harness.h"
#include "tests/support/scripted_transport.h"
#include "user_center_screen_cases.h"

#ifndef SDK_SOURCE_TREE
#define SDK_SOURCE_TREE "."
#endif

namespace {

namespace ui = platform::ui;
namespace sk = platform::storekit;
using bench_support::harnessFailed;
using bench_support::screenCase;
using bench_support::Texts;
using test_support::ScreenCase;
using test_support::ScreenStage;
using test_support::ScriptedTransport;

// The Pango measurer of the run, installed in main().
std::shared_ptr<ui::PangoTextMeasurer>& measurer() {
  static std::shared_ptr<ui::PangoTextMeasurer> installed;
  return installed;
}

// A transport that keeps every request until the benchmark answers it, so
// that a reply's task is queued exactly when the benchmark says.
class HeldTransport : public sdk::NetTransport {
 public:
  void send(sdk::TransportRequest request, sdk::TransportCompletion completion) override {
    std::lock_guard lock(mutex_);
    held_.push_back({std::move(request.url), std::move(completion)});
  }

  // Answers the first held request whose URL holds `fragment` with `body`
  // (on this thread; the client then queues the reply's task on the main
  // queue). False when none is held.
  bool answer(std::string_view fragment, const platform::Bytes& body) {
    sdk::TransportCompletion completion;
    {
      std::lock_guard lock(mutex_);
      for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->url.find(fragment) == std::string::npos) continue;
        completion = std::move(it->completion);
        held_.erase(it);
        break;
      }
    }
    if (!completion) return false;
    completion(sdk::TransportOutcome{body, std::nullopt});
    return true;
  }

 private:
  struct Held {
    std::string url;
    sdk::TransportCompletion completion;
  };
  std::mutex mutex_;
  std::vector<Held> held_;
};

platform::Bytes bodyOf(const ScriptedTransport::Reply& reply) {
  return reply.body.value_or(platform::Bytes{});
}

std::shared_ptr<HeldTransport> holdRequests() {
  auto transport = std::make_shared<HeldTransport>();
  sdk::OrvelsNetManager::sharedInstance().setTransport(transport);
  return transport;
}

// Pictures asked for are kept unanswered while timed, then answered from
// the resource bundle on the global queue, as the URL session would.
class HeldPictures {
 public:
  HeldPictures() {
    auto& images = platform::widgets::WebImageManager::shared();
    inner_ = images.fetcher();
    images.setFetcher(
        [this](const std::string& url, std::function<void(std::optional<platform::Bytes>)> done) {
          std::lock_guard lock(mutex_);
          asked_.emplace_back(url, std::move(done));
        });
  }
  ~HeldPictures() {
    std::vector<std::pair<std::string, Done>> asked;
    {
      std::lock_guard lock(mutex_);
      asked.swap(asked_);
    }
    for (auto& [url, done] : asked) {
      platform::DispatchQueue::global().async(
          [inner = inner_, url = url, done = std::move(done)]() mutable { inner(url, done); });
    }
    platform::Scheduler::shared().settle();
    platform::widgets::WebImageManager::shared().setFetcher(inner_);
  }
  HeldPictures(const HeldPictures&) = delete;
  HeldPictures& operator=(const HeldPictures&) = delete;

 private:
  using Done = std::function<void(std::optional<platform::Bytes>)>;
  platform::widgets::WebImageManager::Fetcher inner_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, Done>> asked_;
};

// What the timed part saw.
struct TimedPart {
  double heaviestTaskMs = 0;
  std::string heaviestTaskName;
};

// Runs the main queue and the layout pass with the clock running; the
// heaviest task's CPU time from the scheduler's records.
TimedPart runTimed(benchmark::State& state, ui::Simulator& sim, Texts texts) {
  auto& scheduler = platform::Scheduler::shared();
  if (texts == Texts::New) measurer()->clearCache();
  scheduler.resetMainTaskStats();
  state.ResumeTiming();
  sim.runUntilIdle();
  state.PauseTiming();
  const auto stats = scheduler.mainTaskStats();
  return {static_cast<double>(stats.longestCpu.count()) / 1e6, stats.longestCpuName};
}

// Sums the per-iteration figures into counters averaged over iterations.
class TaskCounters {
 public:
  void add(const char* name, double ms) { sums_[name] += ms; }
  void note(const std::string& taskName) {
    if (!taskName.empty()) names_[taskName] += 1;
  }
  void publish(benchmark::State& state) const {
    for (const auto& [name, sum] : sums_) {
      state.counters[name] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    }
    std::string label;
    for (const auto& [name, count] : names_) {
      if (count * 2 >= static_cast<int>(state.iterations())) label = name;
    }
    if (!label.empty()) state.SetLabel(shortName(label));
  }

 private:
  static std::string shortName(const std::string& name) {
    // "sdk::Foo::bar(...)::{lambda()#1}" is long: keep up to the first "(".
    const auto paren = name.find('(');
    return paren == std::string::npos ? name : name.substr(0, paren);
  }
  std::map<std::string, double> sums_;
  std::map<std::string, int> names_;
};

// Takes down what a showing left in the overlay and the countdowns.
void takeDown(ScreenStage& stage) {
  for (std::int64_t slot :
       {sdk::TimeCountManager::kBindRegister, sdk::TimeCountManager::kRegister}) {
    sdk::TimeCountManager::shareManager().cancelTimeCountWithType(slot);
  }
  sdk::OrvelsWindow::sharedInstance().dissmissWindow();
  stage.sim().advance(3.0);  // the follow-ups due (they find the window gone)
  platform::Scheduler::shared().settle();
}

// Runs `body` once per iteration on a fresh stage of the case (the 4.7-inch
// phone in portrait, the case's language), taken down after it; the
// iteration's timing is paused but for the part `body` times itself
// (runTimed). Stops after a body that returns false.
template <typename Body>
void onFreshStages(benchmark::State& state, const ScreenCase& c, const std::string& language,
                   Body&& body) {
  for (auto _ : state) {
    state.PauseTiming();
    bool goOn = true;
    {
      ScreenStage stage(ui::SimulatedDevice::iPhone8(), ui::InterfaceOrientation::Portrait,
                        language);
      c.prepare(stage);
      c.useLanguage(stage.language());
      goOn = body(stage);
      takeDown(stage);
    }
    state.ResumeTiming();
    if (!goOn) break;
  }
}

// ---- the replies -------------------------------------------------------------------

// Times the task a screen's reply queues, once per iteration on a fresh
// stage: `show` presents the screen and makes it send its request, which
// the held transport keeps; the reply to the request whose URL holds `path`
// is then answered and the main queue run with the clock running. Pictures
// the screen asks for are held until the timed part is over.
using ShowScreen = std::function<std::shared_ptr<ui::ViewController>(ScreenStage&)>;

void timeReply(benchmark::State& state, const std::string& caseName, const std::string& language,
               Texts texts, const std::string& path, const platform::Bytes& reply,
               const ShowScreen& show) {
  TaskCounters counters;
  onFreshStages(state, screenCase(caseName), language, [&](ScreenStage& stage) {
    auto transport = holdRequests();
    std::shared_ptr<ui::ViewController> screen;  // outlives the held pictures
    HeldPictures pictures;
    screen = show(stage);
    platform::Scheduler::shared().settle();
    stage.sim().runUntilIdle();
    if (!transport->answer(path, reply)) {
      state.SkipWithError(("no request to " + path + " was sent").c_str());
      return false;
    }
    const TimedPart timed = runTimed(state, stage.sim(), texts);
    counters.add("task_ms", timed.heaviestTaskMs);
    counters.note(timed.heaviestTaskName);
    return true;
  });
  counters.publish(state);
}

// The bind reply: a guest binds an e-mail address in the user centre.
void bindReply(benchmark::State& state, const std::string& language, Texts texts) {
  const platform::Bytes reply = bodyOf(
      ScriptedTransport::accepted(ScriptedTransport::emailAccount("7007", "player@example.com")));
  timeReply(state, "UserCenterRegisterViewController_Bind", language, texts, "v2/auth/bindMail",
            reply, [](ScreenStage& stage) -> std::shared_ptr<ui::ViewController> {
              sdk::User::sharedInstance().updateCurrentUser(test_support::guestAccount());
              sdk::ScreenRequest request;
              request.type = 3;
              auto screen = std::dynamic_pointer_cast<sdk::UserCenterRegisterViewController>(
                  sdk::SdkScreens::shared().make("UserCenterRegisterViewController", request));
              test_support::presentInOverlay(stage, screen);
              screen->accountTextField->setText("player@example.com");
              screen->passwordTextField->setText("secret1");
              screen->codeTextField->setText("123456");
              screen->action("actionOnTextFieldChanged:")(screen->accountTextField.get());
              screen->action("actionOnSureBtn:")(nullptr);
              return screen;
            });
}

// The login reply: an e-mail login on the login screen.
void loginReply(benchmark::State& state, const std::string& language, Texts texts) {
  const platform::Bytes reply = bodyOf(
      ScriptedTransport::accepted(ScriptedTransport::emailAccount("1001", "player@example.com")));
  timeReply(state, "LoginViewController", language, texts, "v2/user/loginByName", reply,
            [](ScreenStage& stage) -> std::shared_ptr<ui::ViewController> {
              sdk::OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
              auto screen = std::dynamic_pointer_cast<sdk::LoginViewController>(
                  screenCase("LoginViewController").make(stage));
              test_support::presentInOverlay(stage, screen);
              screen->accountTextField->setText("player@example.com");
              screen->passwordTextField->setText("secret1");
              screen->action("actionOnTextFieldChanged:")(screen->passwordTextField.get());
              screen->action("actionOnLoginBtn:")(nullptr);
              return screen;
            });
}

// The user centre's reply: the account's page data, its pictures held.
void userCentreReply(benchmark::State& state, const std::string& language, Texts texts) {
  const platform::Bytes reply = bodyOf(ScriptedTransport::json(
      platform::Dictionary{{"success", true}, {"data", test_support::userCentreReplyData()}}));
  timeReply(state, "AccountUserCenterViewController", language, texts, "/user-center/", reply,
            [](ScreenStage& stage) {
              std::shared_ptr<ui::ViewController> screen =
                  screenCase("AccountUserCenterViewController").make(stage);
              test_support::presentInOverlay(stage, screen);
              return screen;
            });
}

// ---- the guest tip after a purchase ------------------------------------------------

// The binding tip a guest's purchase brings up: the task the hub queues once
// the game heard of the purchase (`PelnorManager::completedPurchaseFollowUp`,
// "guest tip after a purchase"), then the layout pass. The guest screens'
// banners are decoded before, as the guest's login has them decoded off the
// main thread.
void guestTip(benchmark::State& state, const std::string& language, Texts texts) {
  TaskCounters counters;
  onFreshStages(state, screenCase("GuestTipViewController_AfterOrder"), language,
                [&](ScreenStage& stage) {
                  sdk::User::sharedInstance().updateCurrentUser(test_support::guestAccount());
                  platform::Scheduler::shared().settle();
                  stage.sim().runUntilIdle();
                  platform::DispatchQueue::main().async(
                      [] { sdk::ViewTools::sharedInstance().showGuestBindTipView(); },
                      "guest tip after a purchase");
                  const TimedPart timed = runTimed(state, stage.sim(), texts);
                  counters.add("task_ms", timed.heaviestTaskMs);
                  counters.note(timed.heaviestTaskName);
                  return true;
                });
  counters.publish(state);
}

// ---- the transaction's completion --------------------------------------------------

constexpr const char* kGold = "com.velmora.gold100";

std::filesystem::path storeConfigurationFile() {
  return std::filesystem::path(SDK_SOURCE_TREE) / "tests" / "fixtures" / "storekit" /
         sk::StoreConfiguration::kResourceName;
}

// A store stand-in of its own, with no purchase made yet, so that every
// receipt holds one purchase (a store's receipt lists every purchase made).
std::shared_ptr<sk::SKPaymentQueue> freshStore() {
  platform::IoQueue::shared().flush();
  sk::SKPaymentQueue::resetDefaultQueueForTesting();
  sk::StoreSimulator::resetSharedForTesting();
  std::error_code ignored;
  std::filesystem::remove_all(sk::StoreSimulator::defaultDirectory(), ignored);
  auto queue = sk::SKPaymentQueue::defaultQueue();
  queue->store().configure(sk::StoreConfiguration::load(storeConfigurationFile()));
  queue->store().setReceiptBaseSize(9 * 1024);
  return queue;
}

// A purchased transaction of the store stand-in that nobody has handled yet,
// with the order records the flow stores before it pays.
std::shared_ptr<sk::SKPaymentTransaction> purchasedTransaction(sk::SKPaymentQueue& queue,
                                                               int serial) {
  const std::string orderNo = platform::stringf("%022d", 4200000 + serial);
  sdk::storeEncryptedOrderNo(kGold, orderNo);
  platform::UserDefaults::standard().setObject(
      orderNo,
      platform::Value(platform::Dictionary{{"gameOrderNo", "game-order-1"}, {"productId", kGold}}));
  auto payment = sk::SKMutablePayment::paymentWithProduct(*queue.store().product(kGold));
  payment.setApplicationUsername(sdk::handleOrderNoToUUIDString(orderNo).value_or(""));
  queue.addPayment(payment);
  platform::Scheduler::shared().settle();
  platform::Scheduler::shared().advance(queue.store().paymentDelay());
  platform::Scheduler::shared().settle();
  for (const auto& t : queue.transactions()) {
    if (t->transactionState() == sk::SKPaymentTransactionState::Purchased) return t;
  }
  return nullptr;
}

void completeTransaction(benchmark::State& state) {
  auto& scheduler = platform::Scheduler::shared();
  ScreenStage stage(ui::SimulatedDevice::iPhone8(), ui::InterfaceOrientation::Portrait, "en");
  test_support::prepareOverlayShowing(stage);
  sdk::OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
  sdk::User::sharedInstance().updateCurrentUser(test_support::emailAccount());
  auto transport = holdRequests();
  // The flow does not observe the queues: the benchmark hands it each
  // transaction itself, as the queue's report would.
  auto flow = sdk::IAPTool::sharedManager();
  sk::SKPaymentQueue::defaultQueue()->removeTransactionObserver(flow);
  scheduler.settle();
  const platform::Bytes accepted = bodyOf(ScriptedTransport::accepted());
  TaskCounters counters;
  int serial = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto queue = freshStore();
    auto transaction = purchasedTransaction(*queue, ++serial);
    if (!transaction) {
      state.SkipWithError("the store did not sell the product");
      break;
    }
    scheduler.resetMainTaskStats();
    state.ResumeTiming();
    flow->updatedTransactions(*queue, {transaction});
    state.PauseTiming();
    // The success, once the store has the finish on disk; the receipt's
    // upload is accepted.
    scheduler.resetMainTaskStats();
    scheduler.settle();
    stage.sim().runUntilIdle();
    counters.add("followup_task_ms",
                 static_cast<double>(scheduler.mainTaskStats().longestCpu.count()) / 1e6);
    transport->answer(sdk::kReceiptUploadPath, accepted);
    scheduler.settle();
    state.ResumeTiming();
  }
  if (!flow->history().transactionHistory().empty()) {
    state.SkipWithError("a receipt record was left in the history");
  }
  sdk::IAPTool::resetSharedForTesting();
  counters.publish(state);
}

// ---- the table ---------------------------------------------------------------------

struct Handler {
  std::string name;
  std::function<void(benchmark::State&)> run;
};

std::vector<Handler> allHandlers() {
  std::vector<Handler> all;
  using Reply = void (*)(benchmark::State&, const std::string&, Texts);
  const std::pair<const char*, Reply> replies[] = {{"bind_reply", bindReply},
                                                   {"login_reply", loginReply},
                                                   {"user_centre_reply", userCentreReply},
                                                   {"guest_tip", guestTip}};
  for (const auto& [name, reply] : replies) {
    for (const char* language : {"en", "zh-Hans-CN"}) {
      const std::string tag = std::string(name) + (std::string(language) == "en" ? "/en" : "/zh");
      all.push_back({tag + "/again", [reply = reply, language](benchmark::State& s) {
                       reply(s, language, Texts::MeasuredBefore);
                     }});
      all.push_back({tag + "/new_texts", [reply = reply, language](benchmark::State& s) {
                       reply(s, language, Texts::New);
                     }});
    }
  }
  all.push_back({"complete_transaction", completeTransaction});
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  bench_support::BenchStage stage;
  auto& scheduler = platform::Scheduler::shared();
  measurer() = std::make_shared<ui::PangoTextMeasurer>();
  ui::TextMeasurer::install(measurer());
  scheduler.setRecordsMainTaskDurations(true);

  std::vector<std::string> names;
  for (const Handler& handler : allHandlers()) {
    // Each iteration's untimed stage costs many times its timed part: a
    // shorter timed stretch keeps a run to minutes.
    names.push_back(handler.name);
    benchmark::RegisterBenchmark(handler.name.c_str(), handler.run)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.1);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench_support::BudgetReporter reporter("handler (main-thread cpu)", names);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (harnessFailed()) {
    std::fprintf(stderr, "the harness cases reported a failure\n");
  }

  scheduler.setRecordsMainTaskDurations(false);
  ui::TextMeasurer::install(nullptr);
  return harnessFailed() ? 1 : 0;
}
