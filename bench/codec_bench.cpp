// The request codec against its floor. The SDK's side turns a parameter
// dictionary into a request body: the sorted sign text and its MD5, the
// indented JSON text, AES-128-ECB, Base64 and "+" written "%2B". The baseline
// does only the OpenSSL part (MD5, AES, Base64, "%2B") on sign and JSON texts
// made beforehand, so the ratio shows what writing the texts and the SDK's
// own layers add. Two payloads: the start-up request's (about 1.5 KB of JSON)
// and one of about 300 keys, where any per-key look-up that grows with the
// key count would show.
//
// For numbers, build in Release without sanitizers.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <filesystem>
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
// fetched and its contexts made once.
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

    std::string cipher(json.size() + 16, '\0');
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

    std::string base64(4 * ((cipher.size() + 2) / 3) + 1, '\0');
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
};

void sdkCodec(benchmark::State& state, const platform::Dictionary& params) {
  auto& net = sdk::OrvelsNetManager::sharedInstance();
  for (auto _ : state) benchmark::DoNotOptimize(net.makeBodyWithDictionary(params));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(platform::json::write(params, true)->size()));
}

void rawCodec(benchmark::State& state, const platform::Dictionary& params) {
  const std::string key(sdk::SdkSettings::shared().accountApiSharedKey());
  const std::string json = *platform::json::write(params, true);
  const std::string signText = signTextOf(params, key);
  RawCodec raw(key);
  if (raw.body(json, signText) !=
      sdk::OrvelsNetManager::sharedInstance().makeBodyWithDictionary(params)) {
    state.SkipWithError("the baseline does not produce the SDK's body");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(raw.body(json, signText));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(json.size()));
}

void BM_SdkCodec_Init(benchmark::State& state) {
  sdkCodec(state, sdk::testing::initPayload());
}
void BM_RawOpenSsl_Init(benchmark::State& state) {
  rawCodec(state, sdk::testing::initPayload());
}
void BM_SdkCodec_300Keys(benchmark::State& state) {
  sdkCodec(state, sdk::testing::manyKeysPayload());
}
void BM_RawOpenSsl_300Keys(benchmark::State& state) {
  rawCodec(state, sdk::testing::manyKeysPayload());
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

BENCHMARK(BM_SdkCodec_Init)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawOpenSsl_Init)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdkCodec_300Keys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawOpenSsl_300Keys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdkSignature_300Keys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdkJsonText_300Keys)->Unit(benchmark::kMicrosecond);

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

  bench::RatioReporter reporter({
      {"codec, start-up payload (~1.5 KB) / OpenSSL", "BM_SdkCodec_Init", "BM_RawOpenSsl_Init", 1.5,
       true},
      {"codec, ~300 keys / OpenSSL", "BM_SdkCodec_300Keys", "BM_RawOpenSsl_300Keys", 1.5, true},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(sandbox, ignored);
  return 0;
}
