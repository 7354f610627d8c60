// MD5 + AES-128-ECB + Base64 over a 1 KiB JSON payload, through the platform
// wrappers and directly through OpenSSL's EVP calls, so the wrappers' cost
// shows as a ratio. Each pair is also measured in interleaved rounds
// (ratio_reporter.h); the summary printed at the end gives the median and
// spread of the per-round ratios of wrapper time to direct time.
//
// The direct side fetches its algorithms once (as the wrappers do) and reuses
// one cipher context, which is the fastest honest use of EVP; the wrappers
// make a context per call and copy into byte vectors.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/crypto/crypto.h"
#include "ratio_reporter.h"

namespace {

using platform::Bytes;
namespace crypto = platform::crypto;

// A request body of the kind the SDK signs and encrypts, padded to 1 KiB.
std::string makePayload() {
  // Fixed fields, then a "note" string padded with 'x' until the text is 1022 bytes long, then the
  // closing quote and brace; for any prefix of n < 1022 bytes that gives n + (1022 − n) + 2 = 1024
  // bytes, the size the cipher buffers in main() are sized for.
  std::string json =
      R"({"appId":"10086","channel":"ios","deviceId":"6F9619FF-8B86-D011-B42D-00C04FC964FF",)"
      R"("gameRole":{"roleId":"r-20240611-0007","roleName":"Lumen","serverId":"s42","level":57},)"
      R"("ts":"1767225600","token":"tk_3b1f0c9e8d7a6b5c4d3e2f1a0b9c8d7e","note":")";
  while (json.size() < 1024 - 2) json += 'x';
  json += "\"}";
  return json;
}

// Built during static initialisation; kPayloadBytes on the next line reads kPayload, which is
// defined above it in this file and so is initialised first.
const std::string kPayload = makePayload();
const Bytes kPayloadBytes(kPayload.begin(), kPayload.end());
// Sixteen bytes, the key length AES-128 needs; the direct side hands kAesKey.data() to OpenSSL,
// which reads exactly that many.
const Bytes kAesKey = {'0', '1', '2', '3', '4', '5', '6', '7',
                       '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

// --- wrappers ----------------------------------------------------------------

void Wrapper_Md5(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(crypto::md5Hex(kPayload));
  // Throughput is counted in payload bytes on both sides, so each wrapper and direct pair reports
  // comparable rates.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload.size()));
}

void Wrapper_Aes128Ecb(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(crypto::aes128Ecb(crypto::Op::Encrypt, kAesKey, kPayloadBytes));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload.size()));
}

void Wrapper_Base64(benchmark::State& state) {
  // The ciphertext is made once, outside the loop, so only the encoding is timed; the rate is then
  // counted in ciphertext bytes (1040 for the padded 1024-byte payload).
  const Bytes cipher = crypto::aes128Ecb(crypto::Op::Encrypt, kAesKey, kPayloadBytes).value();
  for (auto _ : state) benchmark::DoNotOptimize(crypto::base64Encode(cipher));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cipher.size()));
}

// The whole request step: sign, encrypt, encode.
void Wrapper_Pipeline(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(crypto::md5Hex(kPayload));
    const auto cipher = crypto::aes128Ecb(crypto::Op::Encrypt, kAesKey, kPayloadBytes);
    benchmark::DoNotOptimize(crypto::base64Encode(*cipher));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload.size()));
}

// --- direct EVP ----------------------------------------------------------------

struct Evp {
  // The algorithms and the context are fetched when the single instance is built; the destructor
  // frees them in reverse order.
  EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  EVP_CIPHER* aes = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  ~Evp() {
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(aes);
    EVP_MD_free(md5);
  }
};

// A function-local static, so the fetch happens on first use only and every benchmark reuses the
// same algorithms and context until exit.
Evp& evp() {
  static Evp instance;
  return instance;
}

// One-shot MD5 with the shared algorithm; each of the 16 digest bytes becomes two lowercase hex
// digits from its high and low nibble, so 0xa7 gives "a7" and the result is 32 characters.
std::string directMd5Hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(kPayload.data(), kPayload.size(), digest, &length, evp().md5, nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string hex(length * 2, '0');
  for (unsigned int i = 0; i < length; ++i) {
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 15];
  }
  return hex;
}

// Re-initialises the one shared context with the key and no IV on every call, so each call starts
// fresh. `out` must hold payload + 16 bytes: for 1024 input bytes the update writes 1024 and the
// final padding block 16, so 1040 is returned.
int directAes(unsigned char* out) {
  int updated = 0;
  int finished = 0;
  EVP_EncryptInit_ex2(evp().context, evp().aes, kAesKey.data(), nullptr, nullptr);
  EVP_EncryptUpdate(evp().context, out, &updated, kPayloadBytes.data(),
                    static_cast<int>(kPayloadBytes.size()));
  EVP_EncryptFinal_ex(evp().context, out + updated, &finished);
  return updated + finished;
}

void Direct_Md5(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(directMd5Hex());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload.size()));
}

void Direct_Aes128Ecb(benchmark::State& state) {
  // Allocated once; ClobberMemory makes the writes into `out` count as observable, so the
  // encryption cannot be dropped.
  std::vector<unsigned char> out(kPayloadBytes.size() + 16);
  for (auto _ : state) {
    benchmark::DoNotOptimize(directAes(out.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload.size()));
}

void Direct_Base64(benchmark::State& state) {
  const Bytes cipher = crypto::aes128Ecb(crypto::Op::Encrypt, kAesKey, kPayloadBytes).value();
  // Four characters per started group of three bytes plus EVP_EncodeBlock's terminating NUL: 1040
  // bytes give (1042 / 3) × 4 + 1 = 1389.
  std::vector<unsigned char> out((cipher.size() + 2) / 3 * 4 + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        EVP_EncodeBlock(out.data(), cipher.data(), static_cast<int>(cipher.size())));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cipher.size()));
}

void Direct_Pipeline(benchmark::State& state) {
  std::vector<unsigned char> cipher(kPayloadBytes.size() + 16);
  std::vector<unsigned char> text((cipher.size() + 2) / 3 * 4 + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(directMd5Hex());
    const int length = directAes(cipher.data());
    benchmark::DoNotOptimize(EVP_EncodeBlock(text.data(), cipher.data(), length));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload.size()));
}

// Registered in pairs, so the plain output lists each wrapper next to its direct counterpart.
BENCHMARK(Wrapper_Md5);
BENCHMARK(Direct_Md5);
BENCHMARK(Wrapper_Aes128Ecb);
BENCHMARK(Direct_Aes128Ecb);
BENCHMARK(Wrapper_Base64);
BENCHMARK(Direct_Base64);
BENCHMARK(Wrapper_Pipeline);
BENCHMARK(Direct_Pipeline);

// The same pairs in interleaved rounds (wrapper, direct, wrapper, direct ...),
// in CPU time of this thread; shown without a goal.
void registerRounds(bench::RoundLog& log) {
  // Statics because the round lambdas below capture nothing yet use these buffers, and they run
  // after registerRounds has returned; `out` is shared by the AES and pipeline rounds, which run
  // one after the other.
  static std::vector<unsigned char> out(kPayloadBytes.size() + 16);
  static const Bytes cipher =
      crypto::aes128Ecb(crypto::Op::Encrypt, kAesKey, kPayloadBytes).value();
  static std::vector<unsigned char> text((cipher.size() + 2) / 3 * 4 + 1);
  // Each pair gets one figure in the log and exactly 40 iterations; `rounds` refers into `log`,
  // which must outlive the run.
  const auto add = [&log](const char* name, const char* figure, auto wrapper, auto direct) {
    bench::RoundFigure& rounds = log.ratio(figure, 0, bench::Clock::ThreadCpu);
    benchmark::RegisterBenchmark(name, [&rounds, wrapper, direct](benchmark::State& state) {
      bench::runRounds(state, rounds, wrapper, direct);
    })->Iterations(40);
  };
  add(
      "Rounds_Md5", "MD5 wrapper / direct",
      [] { benchmark::DoNotOptimize(crypto::md5Hex(kPayload)); },
      [] { benchmark::DoNotOptimize(directMd5Hex()); });
  add(
      "Rounds_Aes128Ecb", "AES-128-ECB wrapper / direct",
      [] {
        benchmark::DoNotOptimize(crypto::aes128Ecb(crypto::Op::Encrypt, kAesKey, kPayloadBytes));
      },
      [] {
        benchmark::DoNotOptimize(directAes(out.data()));
        benchmark::ClobberMemory();
      });
  add(
      "Rounds_Base64", "Base64 wrapper / direct",
      [] { benchmark::DoNotOptimize(crypto::base64Encode(cipher)); },
      [] {
        benchmark::DoNotOptimize(
            EVP_EncodeBlock(text.data(), cipher.data(), static_cast<int>(cipher.size())));
        benchmark::ClobberMemory();
      });
  add(
      "Rounds_Pipeline", "sign, encrypt, encode: wrapper / direct",
      [] {
        benchmark::DoNotOptimize(crypto::md5Hex(kPayload));
        const auto encrypted = crypto::aes128Ecb(crypto::Op::Encrypt, kAesKey, kPayloadBytes);
        benchmark::DoNotOptimize(crypto::base64Encode(*encrypted));
      },
      [] {
        benchmark::DoNotOptimize(directMd5Hex());
        const int length = directAes(out.data());
        // Encodes only the `length` bytes directAes actually wrote (1040), not the whole buffer.
        benchmark::DoNotOptimize(EVP_EncodeBlock(text.data(), out.data(), length));
        benchmark::ClobberMemory();
      });
}

}  // namespace

// Arguments the library did not recognise end the run with status 1 before anything is measured.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Both sides produce the same bytes before either is timed.
  unsigned char cipher[1024 + 16];
  const int length = directAes(cipher);
  const Bytes wrapped = crypto::aes128Ecb(crypto::Op::Encrypt, kAesKey, kPayloadBytes).value();
  unsigned char text[(sizeof cipher + 2) / 3 * 4 + 1];
  const int textLength = EVP_EncodeBlock(text, cipher, length);
  // All three stages are compared, the Base64 text without its NUL; on any mismatch nothing is
  // timed, so every ratio compares calls with identical output.
  if (directMd5Hex() != crypto::md5Hex(kPayload) || Bytes(cipher, cipher + length) != wrapped ||
      std::string(reinterpret_cast<char*>(text), textLength) != crypto::base64Encode(wrapped)) {
    std::fprintf(stderr, "wrapper and direct results differ\n");
    return 1;
  }
  // The log is filled by registerRounds before the run and read by the reporter when it prints the
  // summary.
  bench::RoundLog log;
  registerRounds(log);
  bench::RatioReporter reporter(log);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
