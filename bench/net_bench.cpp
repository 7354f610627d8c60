// The account-service client's cost, each beside a bare baseline in the same
// run:
//  - one signed, encrypted request built and sent by the SDK to the local
//    account service on loopback, and the same body bytes POSTed by a bare
//    libcurl handle;
//  - the request codec alone (signature + JSON + AES-128-ECB + Base64), and the
//    same work written directly against OpenSSL.
// The ratios are printed after the table. For numbers, build without
// sanitizers in Release.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "dev_service/dev_service.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/url_session.h"
#include "sdk/core/orvel_product.h"
#include "sdk/core/orvels_net_manager.h"
#include "sdk/core/sdk_settings.h"

namespace {

dev_service::DevService* gService = nullptr;

// A parameter set of the size the start-up request carries.
platform::Dictionary typicalParams() {
  platform::Dictionary params;
  const char* keys[] = {"sdk_ver",     "sdkVersion",  "chanel_ckey",    "channelCode",
                        "device_id",   "deviceId",    "product_ckey",   "productCode",
                        "client_lang", "clientLang",  "sug_currency",   "suggestCurrecny",
                        "game_ver",    "gameVersion", "auth_token",     "authToken",
                        "time_stamp",  "time",        "idfa",           "idfv",
                        "osLanguage",  "dpi",         "imsi",           "deviceName",
                        "countryCode", "osVersion",   "ismobiledevice", "imei",
                        "osName"};
  int i = 0;
  for (const char* key : keys) params.set(key, "value-" + std::to_string(i++) + "-0123456789");
  params.set("platform", 2);
  return params;
}

// ---- request over loopback ---------------------------------------------------

void BM_SdkRequest(benchmark::State& state) {
  auto& net = sdk::OrvelsNetManager::sharedInstance();
  const auto params = typicalParams();
  for (auto _ : state) {
    bool done = false;
    long long code = -1;
    net.addRequest("v2/system/init", params, [&](const sdk::RequestResult& result) {
      done = true;
      code = result.get("error_code")->integerValue();
    });
    platform::Scheduler::shared().pumpUntil([&] { return done; });
    if (code != 0) state.SkipWithError("request failed");
  }
}

size_t discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

void BM_BareCurlSameBytes(benchmark::State& state) {
  const std::string body =
      sdk::OrvelsNetManager::sharedInstance().makeBodyWithDictionary(typicalParams());
  const std::string url = gService->baseUrl() + "v2/system/init";
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  // As the URL session sends it: no "Expect: 100-continue" round trip.
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  for (auto _ : state) {
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("curl failed");
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}

// The platform's URL session alone with the same bytes: separates the SDK's
// own share (codec, worker, main-queue hop) from the transfer's.
void BM_UrlSessionSameBytes(benchmark::State& state) {
  const std::string body =
      sdk::OrvelsNetManager::sharedInstance().makeBodyWithDictionary(typicalParams());
  platform::URLRequest request;
  request.url = gService->baseUrl() + "v2/system/init";
  request.method = "POST";
  request.body = platform::toBytes(body);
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

// ---- codec alone -------------------------------------------------------------

void BM_SdkCodec(benchmark::State& state) {
  auto& net = sdk::OrvelsNetManager::sharedInstance();
  const auto params = typicalParams();
  for (auto _ : state) benchmark::DoNotOptimize(net.makeBodyWithDictionary(params));
}

std::string md5Hex(const std::string& text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// The same steps written directly: sorted sign text and MD5, pretty JSON,
// AES-128-ECB, Base64, "+" escaping.
void BM_RawOpenSslCodec(benchmark::State& state) {
  const std::string key(sdk::SdkSettings::shared().accountApiSharedKey());
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  std::map<std::string, std::string> sorted;
  for (const auto& [k, v] : typicalParams()) {
    if (v.isInteger()) {
      json[k] = *v.asInteger();
    } else {
      json[k] = *v.asString();
    }
    sorted[k] = v.description();
  }
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  for (auto _ : state) {
    std::string signText;
    for (const auto& [k, v] : sorted) {
      if (!signText.empty()) signText += '&';
      signText += k + "=" + v;
    }
    signText += "&" + key;
    const std::string sign = md5Hex(signText);

    const std::string text = json.dump(2);
    std::string cipher(text.size() + 16, '\0');
    int n = 0;
    int last = 0;
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                       reinterpret_cast<const unsigned char*>(key.data()), nullptr);
    EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &n,
                      reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
    EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + n, &last);
    cipher.resize(n + last);
    std::string base64(4 * ((cipher.size() + 2) / 3) + 1, '\0');
    base64.resize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                  reinterpret_cast<const unsigned char*>(cipher.data()),
                                  static_cast<int>(cipher.size())));
    std::string data;
    for (char c : base64) data += c == '+' ? std::string("%2B") : std::string(1, c);
    benchmark::DoNotOptimize("data=" + data + "&sign=" + sign);
  }
}

BENCHMARK(BM_SdkRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UrlSessionSameBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCurlSameBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdkCodec)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawOpenSslCodec)->Unit(benchmark::kMicrosecond);

// Prints the table, then each SDK figure as a multiple of its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    printRatio("SDK request / bare libcurl", "BM_SdkRequest", "BM_BareCurlSameBytes");
    printRatio("SDK request / URL session", "BM_SdkRequest", "BM_UrlSessionSameBytes");
    printRatio("URL session / bare libcurl", "BM_UrlSessionSameBytes", "BM_BareCurlSameBytes");
    printRatio("SDK codec / raw OpenSSL", "BM_SdkCodec", "BM_RawOpenSslCodec");
  }

 private:
  void printRatio(const char* label, const std::string& sdk, const std::string& base) {
    if (!times_.count(sdk) || !times_.count(base) || times_[base] <= 0) return;
    std::printf("%-28s %.2fx\n", label, times_[sdk] / times_[base]);
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  platform::Scheduler::shared().adoptCurrentThreadAsMain();

  const auto sandbox =
      std::filesystem::temp_directory_path() / ("net-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(sandbox / "HostApp.app" / "KQBundle.bundle");
  platform::Sandbox::setDirectory(sandbox);

  dev_service::ServiceOptions options;
  options.keepAlive = true;
  dev_service::DevService service(options);
  if (!service.start()) return 1;
  gService = &service;

  const auto app = sandbox / "HostApp.app";
  platform::plist::writeFileAtomically(app / "Info.plist", platform::Dictionary{}, false);
  platform::plist::writeFileAtomically(app / "KQBundle.bundle" / "ColorStyle.plist",
                                       platform::Dictionary{{"mainurl", service.baseUrl()}}, false);
  platform::Bundle::setMainBundlePath(app);
  sdk::OrvelProduct::sharedInstance().setProductID("12345678901234567890123456789012");

  {
    platform::LogCapture quiet;  // keeps the per-request log lines in memory
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  benchmark::Shutdown();
  service.stop();
  std::error_code ignored;
  std::filesystem::remove_all(sandbox, ignored);
  return 0;
}
