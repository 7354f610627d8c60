// The request codec against its floor. The SDK's side turns a parameter
// dictionary into a request body: the sorted sign text and its MD5, the
// indented JSON text, AES-128-ECB, Base64 and "+" written "%2B". The baseline
// does only the OpenSSL part (MD5, AES, Base64, "%2B") on sign and JSON texts
// made beforehand, so the ratio shows what writing the texts and the SDK's
// own layers add. Payloads: the start-up request's (about 1.5 KB of JSON),
// one of about 300 keys, where any per-key look-up that grows with the key
// count would show, and the same mix of keys at 1 KB to 1 MB of JSON, where
// the codec must stay linear. Each ratio is measured in interleaved rounds
// (ratio_reporter.h), in CPU time of the benchmarking thread; the SDK's
// minor page faults per call are counted beside.
//
// For numbers, build in Release without sanitizers.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "codec_payloads.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/json.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/text_buffer.h"
#include "ratio_reporter.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/support/dictionary_json.h"

namespace {

// The sign text exactly as the SDK builds it, made once for the baseline.
std::string signTextOf(const platform::Dictionary& params, const std::string& key) {
  std::map<std::string, std::string> sorted;
  for (const auto& [name, value] : params) sorted[name] = value.description();
  std::string text;
  for (const auto& [name, value] : sorted) {
    if (!text.empty()) text += '&';
    text += name + "=" + value;
  }
  return text + "&" + key;
}

// MD5, AES-128-ECB, Base64 and "%2B" straight on OpenSSL, with its cipher
// fetched and its contexts made once. Like the SDK, which keeps its working
// buffers per thread, it keeps its cipher and Base64 buffers between calls
// and returns a new string: freeing two large buffers at every call would
// otherwise let glibc hand the heap's top back and take it again (page
// faults at every call) whenever they happen to lie at the top of the
// heap, which made a floor of some sizes ten times slower in some runs.
class RawCodec {
 public:
  explicit RawCodec(const std::string& key)
      : key_(key),
        cipher_(EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr), &EVP_CIPHER_free),
        md5_(EVP_MD_fetch(nullptr, "MD5", nullptr), &EVP_MD_free),
        cipherContext_(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free),
        digestContext_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {}

  std::string body(const std::string& json, const std::string& signText) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digestLength = 0;
    EVP_DigestInit_ex2(digestContext_.get(), md5_.get(), nullptr);
    EVP_DigestUpdate(digestContext_.get(), signText.data(), signText.size());
    EVP_DigestFinal_ex(digestContext_.get(), digest.data(), &digestLength);

    std::string& cipher = cipherText_;
    cipher.resize(json.size() + 16);
    int updated = 0;
    int finished = 0;
    EVP_EncryptInit_ex2(cipherContext_.get(), cipher_.get(),
                        reinterpret_cast<const unsigned char*>(key_.data()), nullptr, nullptr);
    EVP_EncryptUpdate(cipherContext_.get(), reinterpret_cast<unsigned char*>(cipher.data()),
                      &updated, reinterpret_cast<const unsigned char*>(json.data()),
                      static_cast<int>(json.size()));
    EVP_EncryptFinal_ex(cipherContext_.get(),
                        reinterpret_cast<unsigned char*>(cipher.data()) + updated, &finished);
    cipher.resize(static_cast<std::size_t>(updated + finished));

    std::string& base64 = base64Text_;
    base64.resize(4 * ((cipher.size() + 2) / 3) + 1);
    base64.resize(static_cast<std::size_t>(EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(base64.data()),
        reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size()))));

    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(base64.size() + 64);
    out += "data=";
    std::size_t start = 0;
    for (auto at = base64.find('+'); at != std::string::npos; at = base64.find('+', start)) {
      out.append(base64, start, at - start);
      out += "%2B";
      start = at + 1;
    }
    out.append(base64, start);
    out += "&sign=";
    for (unsigned i = 0; i < digestLength; ++i) {
      out += kHex[digest[i] >> 4];
      out += kHex[digest[i] & 15];
    }
    return out;
  }

 private:
  std::string key_;
  std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher_;
  std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md5_;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipherContext_;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digestContext_;
  std::string cipherText_;
  std::string base64Text_;
};

std::size_t jsonSize(const platform::Dictionary& params) {
  return platform::json::write(params, true)->size();
}

// A payload of that mix whose indented JSON text is about `bytes` long.
platform::Dictionary payloadOfSize(std::size_t bytes) {
  const double perKey = static_cast<double>(jsonSize(sdk::testing::keysPayload(1000))) / 1000.0;
  return sdk::testing::keysPayload(
      std::max(1, static_cast<int>(static_cast<double>(bytes) / perKey)));
}

// Minor page faults of the calling thread so far.
long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// The SDK's body and the floor's, interleaved, in CPU time of this thread
// (the work stays on it). Also counts each side's page faults per call.
void codecRounds(benchmark::State& state, bench::RoundFigure& figure,
                 const platform::Dictionary& params) {
  auto& net = sdk::OrvelsNetManager::sharedInstance();
  const std::string key(sdk::SdkSettings::shared().accountApiSharedKey());
  const std::string json = *platform::json::write(params, true);
  const std::string signText = signTextOf(params, key);
  RawCodec raw(key);
  if (raw.body(json, signText) != net.makeBodyWithDictionary(params)) {
    state.SkipWithError("the baseline does not produce the SDK's body");
    return;
  }
  bench::runRounds(
      state, figure, [&] { benchmark::DoNotOptimize(net.makeBodyWithDictionary(params)); },
      [&] { benchmark::DoNotOptimize(raw.body(json, signText)); });
  constexpr int kFaultCalls = 20;
  const long faults = minorFaults();
  for (int i = 0; i < kFaultCalls; ++i)
    benchmark::DoNotOptimize(net.makeBodyWithDictionary(params));
  const long floorFaults = minorFaults();
  for (int i = 0; i < kFaultCalls; ++i) benchmark::DoNotOptimize(raw.body(json, signText));
  state.counters["sdk_faults_per_call"] = static_cast<double>(floorFaults - faults) / kFaultCalls;
  state.counters["floor_faults_per_call"] =
      static_cast<double>(minorFaults() - floorFaults) / kFaultCalls;
  state.counters["json_bytes"] = static_cast<double>(json.size());
  state.counters["keys"] = static_cast<double>(params.size());
}

// The codec's parts for 300 keys, to show where its time goes: the
// signature (sign text and MD5) and the JSON text alone.
void BM_SdkSignature_300Keys(benchmark::State& state) {
  const platform::Dictionary params = sdk::testing::manyKeysPayload();
  auto& net = sdk::OrvelsNetManager::sharedInstance();
  for (auto _ : state) benchmark::DoNotOptimize(net.makeSignStringWithDic(params));
}
void BM_SdkJsonText_300Keys(benchmark::State& state) {
  const platform::Dictionary params = sdk::testing::manyKeysPayload();
  platform::TextBuffer text;
  for (auto _ : state) {
    text.clear();
    benchmark::DoNotOptimize(sdk::appendJsonString(text, params));
  }
}

BENCHMARK(BM_SdkSignature_300Keys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdkJsonText_300Keys)->Unit(benchmark::kMicrosecond);

// Rounds per repetition of each ratio.
constexpr int kRounds = 40;

// Registers one interleaved ratio of the codec against its floor.
// The payload is made when the benchmark runs (not when it is filtered out).
void registerRatio(bench::RoundLog& log, const std::string& name, const std::string& figure,
                   std::function<platform::Dictionary()> payload) {
  bench::RoundFigure& rounds = log.ratio(figure, 1.5, bench::Clock::ThreadCpu);
  benchmark::RegisterBenchmark(name.c_str(),
                               [&rounds, payload = std::move(payload)](benchmark::State& state) {
                                 codecRounds(state, rounds, payload());
                               })
      ->Iterations(kRounds)
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // An empty main bundle: the SDK's built-in shared key.
  const auto sandbox =
      std::filesystem::temp_directory_path() / ("codec-bench-" + std::to_string(::getpid()));
  const auto app = sandbox / "HostApp.app";
  std::filesystem::create_directories(app / "KQBundle.bundle");
  platform::Sandbox::setDirectory(sandbox);
  platform::plist::writeFileAtomically(app / "Info.plist", platform::Dictionary{}, false);
  platform::plist::writeFileAtomically(app / "KQBundle.bundle" / "ColorStyle.plist",
                                       platform::Dictionary{}, false);
  platform::Bundle::setMainBundlePath(app);

  bench::RoundLog log;
  registerRatio(log, "Codec_Init", "codec, start-up payload (~1.5 KB) / OpenSSL",
                sdk::testing::initPayload);
  registerRatio(log, "Codec_300Keys", "codec, ~300 keys / OpenSSL", sdk::testing::manyKeysPayload);
  // Linear from 1 KB to 1 MB of JSON: the same mix of keys at each size.
  for (const std::size_t kb : {1, 4, 16, 64, 128, 256, 512, 1024}) {
    registerRatio(log, "Codec_Sized/" + std::to_string(kb) + "KB",
                  "codec, " + std::to_string(kb) + " KB of JSON / OpenSSL",
                  [kb] { return payloadOfSize(kb * 1024); });
  }
  bench::RatioReporter reporter(log);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(sandbox, ignored);
  return 0;
}
