// Digests and ciphers over OpenSSL: MD5, AES-128-ECB and single DES-ECB with
// PKCS#7 padding, Base64. Failures are empty results, never exceptions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace platform::crypto {

enum class Op { Encrypt, Decrypt };

// Lower-case hexadecimal MD5 of the bytes.
std::string md5Hex(std::string_view data);
std::string md5Hex(const Bytes& data);

// key: exactly 16 bytes. PKCS#7 padding, no IV.
std::optional<Bytes> aes128Ecb(Op op, const Bytes& key, const Bytes& data);
// The same over a text's bytes, without copying them first.
std::optional<Bytes> aes128EcbText(Op op, const Bytes& key, std::string_view data);
// Encrypts the first `length` bytes of `buffer` where they lie; the buffer
// has room for the padding block (at least `length` + 16 bytes). The
// ciphertext's length; nothing on a bad key or size.
std::optional<std::size_t> aes128EcbEncryptInPlace(const Bytes& key, std::span<std::uint8_t> buffer,
                                                   std::size_t length);
// key: exactly 8 bytes. PKCS#7 padding, no IV.
std::optional<Bytes> desEcb(Op op, const Bytes& key, const Bytes& data);

// Standard alphabet, "=" padding, no line breaks.
std::string base64Encode(const Bytes& data);
// The same text appended to `out`, with every "+" written "%2B" (as a form
// body carries it).
void appendBase64EscapingPlus(std::string& out, std::span<const std::uint8_t> data);
// The room appendBase64EscapingPlus() makes past the string's end for `bytes`
// bytes of data: a string reserved with this much more is not allocated
// again (unless its text has far more "+" than usual).
std::size_t base64EscapingPlusRoom(std::size_t bytes);
// Empty on any character outside the alphabet or a bad length/padding.
std::optional<Bytes> base64Decode(std::string_view text);

// Initialises OpenSSL for the whole process, without the clean-up it would
// otherwise run at exit: work may still hash or encrypt while the process
// exits (the I/O queue's last keychain writes, a request body), and
// OpenSSL's own exit handler would have freed its state by then. Only the
// first initialisation of OpenSSL in the process decides, libcurl's
// included: call it before anything else uses OpenSSL (the SDK's launch
// wiring does). Any thread; later calls change nothing.
void initialiseForWholeProcess();

}  // namespace platform::crypto
