#include "platform/crypto/openssl_algorithms.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/provider.h>

#include <climits>
#include <vector>

namespace platform::crypto {

// A private library context keeps the process-wide default context (and the
// TLS code that shares it) free of the legacy provider: only our DES sees it.
void initialiseForWholeProcess() {
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

OpenSslAlgorithms::OpenSslAlgorithms() {
  initialiseForWholeProcess();
  context_ = OSSL_LIB_CTX_new();
  if (context_) {
    defaultProvider_ = OSSL_PROVIDER_load(context_, "default");
    legacyProvider_ = OSSL_PROVIDER_load(context_, "legacy");
  }
  // Without a usable private context, MD5 and AES come from the default one.
  OSSL_LIB_CTX* mainContext = defaultProvider_ ? context_ : nullptr;
  md5_ = EVP_MD_fetch(mainContext, "MD5", nullptr);
  aes128Ecb_ = EVP_CIPHER_fetch(mainContext, "AES-128-ECB", nullptr);
  if (legacyProvider_) desEcb_ = EVP_CIPHER_fetch(context_, "DES-ECB", nullptr);
  // A missing legacy module leaves errors behind; they are expected.
  ERR_clear_error();
}

OpenSslAlgorithms::~OpenSslAlgorithms() {
  EVP_CIPHER_free(desEcb_);
  EVP_CIPHER_free(aes128Ecb_);
  EVP_MD_free(md5_);
  if (legacyProvider_) OSSL_PROVIDER_unload(legacyProvider_);
  if (defaultProvider_) OSSL_PROVIDER_unload(defaultProvider_);
  OSSL_LIB_CTX_free(context_);
}

const OpenSslAlgorithms& OpenSslAlgorithms::shared() {
  // Lives for the whole process: a request body may still be signed or
  // encrypted on another thread while the process exits.
  static const OpenSslAlgorithms* const algorithms = new OpenSslAlgorithms();
  return *algorithms;
}

namespace {

// Cipher contexts kept per thread, one per cipher: making and freeing a
// context (and the cipher's state inside it) for each call costs about as
// much as encrypting a whole request. A context is initialised with its
// cipher once; later calls only set the key and direction, which resets
// everything a previous call left behind.
class ThreadCipherContexts {
 public:
  ~ThreadCipherContexts() {
    for (auto& slot : slots_) EVP_CIPHER_CTX_free(slot.context);
  }

  // The thread's context for `cipher`, initialised with `key` for `op`; null
  // when OpenSSL refuses.
  EVP_CIPHER_CTX* prepared(const EVP_CIPHER* cipher, const unsigned char* key, int encrypt) {
    Slot& slot = slotFor(cipher);
    if (!slot.context) slot.context = EVP_CIPHER_CTX_new();
    if (!slot.context) return nullptr;
    const EVP_CIPHER* fresh = slot.initialised ? nullptr : cipher;
    if (EVP_CipherInit_ex2(slot.context, fresh, key, nullptr, encrypt, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(slot.context, 1) != 1) {
      discard(cipher);
      return nullptr;
    }
    slot.initialised = true;
    return slot.context;
  }

  // Drops the context of `cipher` after a failure, so the next call starts
  // from a new one.
  void discard(const EVP_CIPHER* cipher) {
    Slot& slot = slotFor(cipher);
    EVP_CIPHER_CTX_free(slot.context);
    slot = Slot{cipher, nullptr, false};
  }

 private:
  struct Slot {
    const EVP_CIPHER* cipher = nullptr;
    EVP_CIPHER_CTX* context = nullptr;
    bool initialised = false;
  };

  Slot& slotFor(const EVP_CIPHER* cipher) {
    for (auto& slot : slots_) {
      if (slot.cipher == cipher) return slot;
    }
    return slots_.emplace_back(Slot{cipher, nullptr, false});
  }

  std::vector<Slot> slots_;  // AES and DES: at most two
};

ThreadCipherContexts& threadCipherContexts() {
  thread_local ThreadCipherContexts contexts;
  return contexts;
}

}  // namespace

std::optional<std::size_t> runEcbCipherInto(const EVP_CIPHER* cipher, Op op, const Bytes& key,
                                            std::span<const std::uint8_t> data, std::uint8_t* out) {
  if (!cipher) return std::nullopt;
  const auto keyLength = static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher));
  const int blockSize = EVP_CIPHER_get_block_size(cipher);
  if (key.size() != keyLength || blockSize <= 0) return std::nullopt;
  const auto block = static_cast<std::size_t>(blockSize);
  if (data.size() > static_cast<std::size_t>(INT_MAX) - block) return std::nullopt;
  // A ciphertext is one or more whole blocks (the padding always adds one).
  if (op == Op::Decrypt && (data.empty() || data.size() % block != 0)) return std::nullopt;

  ThreadCipherContexts& contexts = threadCipherContexts();
  EVP_CIPHER_CTX* context = contexts.prepared(cipher, key.data(), op == Op::Encrypt ? 1 : 0);
  int updated = 0;
  int finished = 0;
  const bool ok = context &&
                  (data.empty() || EVP_CipherUpdate(context, out, &updated, data.data(),
                                                    static_cast<int>(data.size())) == 1) &&
                  EVP_CipherFinal_ex(context, out + updated, &finished) == 1;
  if (!ok) {
    contexts.discard(cipher);
    // Bad padding lands on the thread's error queue; don't leave it for the
    // next OpenSSL user on this thread (the TLS code reads that queue).
    ERR_clear_error();
    return std::nullopt;
  }
  return static_cast<std::size_t>(updated) + static_cast<std::size_t>(finished);
}

std::optional<Bytes> runEcbCipher(const EVP_CIPHER* cipher, Op op, const Bytes& key,
                                  std::span<const std::uint8_t> data) {
  const int blockSize = cipher ? EVP_CIPHER_get_block_size(cipher) : 0;
  if (blockSize <= 0) return std::nullopt;
  Bytes out(data.size() + static_cast<std::size_t>(blockSize));
  const auto length = runEcbCipherInto(cipher, op, key, data, out.data());
  if (!length) return std::nullopt;
  out.resize(*length);
  return out;
}

}  // namespace platform::crypto
