// The account-service client on loopback, each figure beside a bare libcurl
// baseline sending the same bytes to the same local service in the same run,
// on warm kept-alive connections:
//  - one signed request built and sent by the SDK, its completion on the main
//    queue (codec, queue hops and all), against one curl_easy_perform;
//  - the platform's URL session alone with the same bytes (for the split);
//  - 100 requests at once through the SDK against a curl-multi batch of 100.
// The figures, as ratios with their goals, follow the table. For numbers,
// build in Release without sanitizers.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codec_payloads.h"
#include "dev_service/dev_service.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/url_session.h"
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

void BM_SdkRequest(benchmark::State& state) {
  auto& net = sdk::OrvelsNetManager::sharedInstance();
  const auto params = sdk::testing::initPayload();
  for (auto _ : state) {
    bool done = false;
    long long code = -1;
    net.addRequest(kPath, params, [&](const sdk::RequestResult& result) {
      done = true;
      code = result.get("error_code")->integerValue();
    });
    platform::Scheduler::shared().pumpUntil([&] { return done; });
    if (code != 0) state.SkipWithError("request failed");
  }
}

void BM_BareCurlRequest(benchmark::State& state) {
  BareRequest request(requestUrl(), sameBody());
  for (auto _ : state) {
    if (curl_easy_perform(request.easy()) != CURLE_OK) state.SkipWithError("curl failed");
  }
}

void BM_UrlSessionRequest(benchmark::State& state) {
  platform::URLRequest request;
  request.url = requestUrl();
  request.method = "POST";
  request.body = platform::toBytes(sameBody());
  request.timeoutInterval = 10;
  for (auto _ : state) {
    platform::DispatchSemaphore done(0);
    bool failed = false;
    auto task = platform::URLSession::shared().dataTask(
        request, [&](auto, auto, std::optional<platform::URLError> error) {
          failed = error.has_value();
          done.signal();
        });
    task->resume();
    done.wait();
    if (failed) state.SkipWithError("transfer failed");
  }
}

// ---- 100 at once -------------------------------------------------------------

void BM_Sdk100Concurrent(benchmark::State& state) {
  auto& net = sdk::OrvelsNetManager::sharedInstance();
  const auto params = sdk::testing::initPayload();
  for (auto _ : state) {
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
    if (done != kBatch || failed != 0) state.SkipWithError("requests failed");
  }
}

void BM_CurlMulti100(benchmark::State& state) {
  const std::string url = requestUrl();
  const std::string body = sameBody();
  std::vector<std::unique_ptr<BareRequest>> requests;
  for (int i = 0; i < kBatch; ++i) requests.push_back(std::make_unique<BareRequest>(url, body));
  CURLM* multi = curl_multi_init();
  for (auto _ : state) {
    for (auto& request : requests) curl_multi_add_handle(multi, request->easy());
    int running = kBatch;
    while (running > 0) {
      curl_multi_perform(multi, &running);
      if (running > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg == CURLMSG_DONE && message->data.result != CURLE_OK)
        state.SkipWithError("curl failed");
    }
    for (auto& request : requests) curl_multi_remove_handle(multi, request->easy());
  }
  curl_multi_cleanup(multi);
}

// Wall time throughout, also for how many iterations make a run: the
// benchmarking thread mostly waits, so its CPU time would call for
// thousands of iterations more than the wall time needs.
BENCHMARK(BM_SdkRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UrlSessionRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareCurlRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Sdk100Concurrent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlMulti100)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    bench::RatioReporter reporter({
        {"signed request / bare libcurl", "BM_SdkRequest", "BM_BareCurlRequest", 1.1},
        {"  of which URL session / bare libcurl", "BM_UrlSessionRequest", "BM_BareCurlRequest", 0},
        {"100 concurrent / curl-multi batch", "BM_Sdk100Concurrent", "BM_CurlMulti100", 2.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  benchmark::Shutdown();
  service.stop();
  std::error_code ignored;
  std::filesystem::remove_all(sandbox, ignored);
  return 0;
}
