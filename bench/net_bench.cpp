// The account-service client on loopback, each figure beside a bare libcurl
// baseline sending the same bytes to the same local service in the same run,
// on warm kept-alive connections:
//  - one signed request built and sent by the SDK, its completion on the main
//    queue (codec, queue hops and all), against one curl_easy_perform;
//  - the platform's URL session alone with the same bytes (for the split);
//  - 100 requests at once through the SDK against a curl-multi batch of 100.
// Each ratio is measured in interleaved rounds (SDK, floor, SDK, floor ...;
// ratio_reporter.h). The single request also gives the SDK's own work beyond
// the two hand-overs (off the caller's thread, completion on the main
// queue): the CPU time of the caller's thread and of the session thread
// outside the transfer itself, less that of the two hand-overs made alone
// with empty blocks through the same queues and threads, over the
// exchange's wall time.
// For numbers, build in Release without sanitizers.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "codec_payloads.h"
#include "dev_service/dev_service.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/url_session.h"
#include "platform/foundation/url_session_observer.h"
#include "ratio_reporter.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/net/orvels_net_manager.h"

namespace {

constexpr const char* kPath = "v2/system/init";
constexpr int kBatch = 100;

dev_service::DevService* gService = nullptr;

std::string requestUrl() {
  return gService->baseUrl() + kPath;
}

// The body the SDK sends for the start-up payload.
std::string sameBody() {
  return sdk::OrvelsNetManager::sharedInstance().makeBodyWithDictionary(
      sdk::testing::initPayload());
}

size_t discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

// A curl handle that POSTs the body as the URL session does, header for
// header (its User-Agent and Accept-Encoding, no "Expect: 100-continue"
// round trip), and throws the reply away.
class BareRequest {
 public:
  BareRequest(const std::string& url, const std::string& body)
      : body_(body), easy_(curl_easy_init()), headers_(curl_slist_append(nullptr, "Expect:")) {
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.c_str());
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body_.size()));
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "URLSession/1.0 (Linux)");
    curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  }
  ~BareRequest() {
    curl_easy_cleanup(easy_);
    curl_slist_free_all(headers_);
  }
  BareRequest(const BareRequest&) = delete;
  BareRequest& operator=(const BareRequest&) = delete;
  CURL* easy() const { return easy_; }

 private:
  std::string body_;
  CURL* easy_;
  curl_slist* headers_;
};

// ---- one request -------------------------------------------------------------

// The session thread's CPU time spent inside transfers (from a transfer's
// start to its end, curl's own work), summed by the URL session's observer.
std::atomic<long long> gTransferCpuNs{0};
std::atomic<long long> gTransferStartNs{0};

long long threadCpuNs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void onTransferEdge(platform::TransferEdge edge) {
  const long long now = threadCpuNs(CLOCK_THREAD_CPUTIME_ID);
  if (edge == platform::TransferEdge::Started) {
    gTransferStartNs.store(now, std::memory_order_relaxed);
  } else {
    gTransferCpuNs.fetch_add(now - gTransferStartNs.load(std::memory_order_relaxed),
                             std::memory_order_relaxed);
  }
}

// The CPU clock of the session thread the SDK's requests go through.
clockid_t sessionThreadClock() {
  clockid_t clock = CLOCK_THREAD_CPUTIME_ID;
  platform::DispatchSemaphore done(0);
  sdk::OrvelsNetManager::urlSession().delegateQueue().async([&] {
    pthread_getcpuclockid(pthread_self(), &clock);
    done.signal();
  });
  done.wait();
  return clock;
}

// One signed request through the SDK, its completion on the main queue (this
// thread); false when it failed.
bool sdkRequest(const platform::Dictionary& params) {
  bool done = false;
  long long code = -1;
  sdk::OrvelsNetManager::sharedInstance().addRequest(
      kPath, params, [&](const sdk::RequestResult& result) {
        done = true;
        code = result.get("error_code")->integerValue();
      });
  platform::Scheduler::shared().pumpUntil([&] { return done; });
  return code == 0;
}

// The two hand-overs every request makes, alone: an empty block handed to
// the session thread (as a request is), which waits there for `idle` as if
// for a transfer (its sleep counted with the transfers, as a transfer's wait
// in curl is), then hands an empty block on to the main queue (as a
// completion is), run by this thread; false when it did not come back. The
// wait lets the main thread sleep as long as in a request, so that waking it
// costs what it costs then.
bool handOversAlone(std::chrono::microseconds idle) {
  bool done = false;
  sdk::OrvelsNetManager::urlSession().delegateQueue().async([&done, idle] {
    const long long sleepStart = threadCpuNs(CLOCK_THREAD_CPUTIME_ID);
    std::this_thread::sleep_for(idle);
    gTransferCpuNs.fetch_add(threadCpuNs(CLOCK_THREAD_CPUTIME_ID) - sleepStart);
    platform::DispatchQueue::main().async([&done] { done = true; });
  });
  return platform::Scheduler::shared().pumpUntil([&] { return done; });
}

// The CPU time of this thread and of the session thread, transfers aside.
struct SdkCpu {
  clockid_t session;
  long long caller = 0;
  long long sessionOwn = 0;

  void start() {
    caller = threadCpuNs(CLOCK_THREAD_CPUTIME_ID);
    sessionOwn = threadCpuNs(session) - gTransferCpuNs.load();
  }
  void stop() {
    caller = threadCpuNs(CLOCK_THREAD_CPUTIME_ID) - caller;
    sessionOwn = threadCpuNs(session) - gTransferCpuNs.load() - sessionOwn;
  }
  double seconds() const { return static_cast<double>(caller + sessionOwn) * 1e-9; }
};

struct OwnWorkFigures {
  bench::RoundFigure& net;        // beyond the two hand-overs: the goal
  bench::RoundFigure& gross;      // with them
  bench::RoundFigure& handOvers;  // the two hand-overs alone
  bench::RoundFigure& caller;     // gross, the caller's thread
  bench::RoundFigure& session;    // gross, the session thread, transfer aside
};

// Each round: a batch of signed requests through the SDK, the same number of
// empty hand-overs (handOversAlone) and of bare curl_easy_perform POSTs. The
// SDK's batch also gives the CPU time of this thread (the caller's, which
// also runs the completion from the main queue) and of the session thread
// outside the transfers themselves: with the CPU time of the hand-overs alone
// taken off, the SDK's own work beyond its two hand-overs, against the
// exchange's wall time.
void singleRequestRounds(benchmark::State& state, bench::RoundFigure& ratio,
                         const OwnWorkFigures& own) {
  constexpr int kBatch = 10;
  const auto params = sdk::testing::initPayload();
  BareRequest bare(requestUrl(), sameBody());
  auto& urlSession = sdk::OrvelsNetManager::urlSession();
  SdkCpu requests{sessionThreadClock()};
  SdkCpu handOvers{requests.session};
  platform::setTransferObserver(urlSession, &onTransferEdge);
  // As long as a bare transfer took in the round before.
  std::chrono::microseconds idle(200);
  for (int i = 0; i < 3; ++i) {  // warm connections
    sdkRequest(params);
    handOversAlone(idle);
  }
  for (auto _ : state) {
    bool ok = true;
    const double wallStart = bench::secondsNow(bench::Clock::Wall);
    requests.start();
    for (int i = 0; i < kBatch; ++i) ok &= sdkRequest(params);
    requests.stop();
    const double wallMiddle = bench::secondsNow(bench::Clock::Wall);
    handOvers.start();
    for (int i = 0; i < kBatch; ++i) ok &= handOversAlone(idle);
    handOvers.stop();
    const double bareStart = bench::secondsNow(bench::Clock::Wall);
    for (int i = 0; i < kBatch; ++i) ok &= curl_easy_perform(bare.easy()) == CURLE_OK;
    const double wallEnd = bench::secondsNow(bench::Clock::Wall);
    if (!ok) {
      state.SkipWithError("a request failed");
      break;
    }
    const double exchange = (wallMiddle - wallStart) / kBatch;
    const double bareExchange = (wallEnd - bareStart) / kBatch;
    ratio.addRound(exchange, bareExchange);
    idle = std::chrono::microseconds(static_cast<long long>(bareExchange * 1e6));
    own.net.addShare((requests.seconds() - handOvers.seconds()) / kBatch, exchange);
    own.gross.addShare(requests.seconds() / kBatch, exchange);
    own.handOvers.addShare(handOvers.seconds() / kBatch, exchange);
    own.caller.addShare(static_cast<double>(requests.caller) * 1e-9 / kBatch, exchange);
    own.session.addShare(static_cast<double>(requests.sessionOwn) * 1e-9 / kBatch, exchange);
  }
  platform::setTransferObserver(urlSession, nullptr);
}

// The platform's URL session alone with the same bytes, against bare curl.
void urlSessionRounds(benchmark::State& state, bench::RoundFigure& ratio) {
  platform::URLRequest request;
  request.url = requestUrl();
  request.method = "POST";
  request.body = platform::toBytes(sameBody());
  request.timeoutInterval = 10;
  BareRequest bare(requestUrl(), sameBody());
  bool failed = false;
  const auto viaSession = [&] {
    platform::DispatchSemaphore done(0);
    auto task = platform::URLSession::shared().dataTask(
        request, [&](auto, auto, std::optional<platform::URLError> error) {
          failed |= error.has_value();
          done.signal();
        });
    task->resume();
    done.wait();
  };
  const auto viaCurl = [&] { failed |= curl_easy_perform(bare.easy()) != CURLE_OK; };
  bench::runRounds(state, ratio, viaSession, viaCurl, 10);
  if (failed) state.SkipWithError("a transfer failed");
}

// ---- 100 at once -------------------------------------------------------------

// Each round: 100 requests at once through the SDK, then a curl-multi batch
// of the same 100.
void concurrentRounds(benchmark::State& state, bench::RoundFigure& ratio) {
  auto& net = sdk::OrvelsNetManager::sharedInstance();
  const auto params = sdk::testing::initPayload();
  bool failedAny = false;
  const auto viaSdk = [&] {
    int done = 0;
    int failed = 0;
    for (int i = 0; i < kBatch; ++i) {
      net.addRequest(kPath, params, [&](const sdk::RequestResult& result) {
        ++done;
        if (result.get("error_code")->integerValue() != 0) ++failed;
      });
    }
    platform::Scheduler::shared().pumpUntil([&] { return done == kBatch; },
                                            std::chrono::seconds(30));
    failedAny |= done != kBatch || failed != 0;
  };
  const std::string url = requestUrl();
  const std::string body = sameBody();
  std::vector<std::unique_ptr<BareRequest>> requests;
  for (int i = 0; i < kBatch; ++i) requests.push_back(std::make_unique<BareRequest>(url, body));
  CURLM* multi = curl_multi_init();
  const auto viaCurlMulti = [&] {
    for (auto& request : requests) curl_multi_add_handle(multi, request->easy());
    int running = kBatch;
    while (running > 0) {
      curl_multi_perform(multi, &running);
      if (running > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg == CURLMSG_DONE && message->data.result != CURLE_OK) failedAny = true;
    }
    for (auto& request : requests) curl_multi_remove_handle(multi, request->easy());
  };
  bench::runRounds(state, ratio, viaSdk, viaCurlMulti, 1);
  curl_multi_cleanup(multi);
  if (failedAny) state.SkipWithError("requests failed");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  platform::Scheduler::shared().adoptCurrentThreadAsMain();

  const auto sandbox =
      std::filesystem::temp_directory_path() / ("net-bench-" + std::to_string(::getpid()));
  const auto app = sandbox / "HostApp.app";
  std::filesystem::create_directories(app / "KQBundle.bundle");
  platform::Sandbox::setDirectory(sandbox);

  dev_service::ServiceOptions options;
  options.keepAlive = true;
  dev_service::DevService service(options);
  if (!service.start()) return 1;
  gService = &service;

  platform::plist::writeFileAtomically(app / "Info.plist", platform::Dictionary{}, false);
  platform::plist::writeFileAtomically(app / "KQBundle.bundle" / "ColorStyle.plist",
                                       platform::Dictionary{{"mainurl", service.baseUrl()}}, false);
  platform::Bundle::setMainBundlePath(app);
  sdk::OrvelProduct::sharedInstance().setProductID("20240101000000000000000000000001");

  {
    platform::LogCapture quiet;  // keeps the per-request log lines in memory
    bench::RoundLog log;
    auto& single = log.ratio("signed request / bare libcurl", 1.1, bench::Clock::Wall);
    OwnWorkFigures own{
        log.share("  SDK's own work beyond hand-overs / exchange", 0.10, bench::Clock::Wall),
        log.share("    with its two hand-overs", 0, bench::Clock::Wall),
        log.share("    the two hand-overs alone", 0, bench::Clock::Wall),
        log.share("    with hand-overs: the caller's thread", 0, bench::Clock::Wall),
        log.share("    with hand-overs: the session thread", 0, bench::Clock::Wall)};
    auto& session = log.ratio("  URL session alone / bare libcurl", 0, bench::Clock::Wall);
    auto& concurrent = log.ratio("100 concurrent / curl-multi batch", 2.0, bench::Clock::Wall);
    // Wall time throughout: the benchmarking thread mostly waits.
    benchmark::RegisterBenchmark(
        "SingleRequest", [&](benchmark::State& state) { singleRequestRounds(state, single, own); })
        ->Iterations(30)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("UrlSessionAlone",
                                 [&](benchmark::State& state) { urlSessionRounds(state, session); })
        ->Iterations(30)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        "Concurrent100", [&](benchmark::State& state) { concurrentRounds(state, concurrent); })
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    bench::RatioReporter reporter(log);
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  benchmark::Shutdown();
  service.stop();
  std::error_code ignored;
  std::filesystem::remove_all(sandbox, ignored);
  return 0;
}
