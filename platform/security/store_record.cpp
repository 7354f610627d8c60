/*
 * Reads, writes and creates the keychain's store record. read() sorts the file into three cases:
 * absent (None), well formed (SecretService with its id) or anything else (Unreadable).
 * writeSecretService() checks the id, prepares the directory and replaces the file in one step.
 * newSandboxId() draws 16 random bytes and renders them as 32 lowercase hex digits, the only shape
 * isSandboxId() accepts, so a non-empty new id passes both read and write.
 */
#include "platform/security/store_record.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/security/private_file.h"

namespace platform::security {

namespace {

constexpr std::string_view kStoreLine = "store=secret-service\n";
constexpr std::string_view kSandboxPrefix = "sandbox=";
constexpr std::size_t kIdBytes = 16;

// True only for exactly 32 characters, each one 0-9 or a-f. Uppercase hex is rejected, so an id
// must be spelled exactly as newSandboxId() writes it.
bool isSandboxId(std::string_view text) {
  return text.size() == 2 * kIdBytes && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

StoreRecord StoreRecord::read(const std::filesystem::path& directory) {
  StoreRecord record;
  const FileRead file = readPrivateFile(directory / kFileName);
  if (file.presence == Presence::Absent) return record;
  // From here on every failed check returns Unreadable, so a file that exists but cannot be read
  // or parsed never looks like no record.
  record.state = State::Unreadable;
  if (!file.contents) return record;
  const std::string text(file.contents->begin(), file.contents->end());
  std::string_view rest = text;
  if (!rest.starts_with(kStoreLine)) return record;
  rest.remove_prefix(kStoreLine.size());
  // The remainder must be the sandbox line alone, ending in one newline. A missing final newline
  // fails here; an extra line stays inside rest and fails the length check in isSandboxId().
  if (!rest.starts_with(kSandboxPrefix) || !rest.ends_with('\n')) return record;
  rest.remove_prefix(kSandboxPrefix.size());
  rest.remove_suffix(1);
  if (!isSandboxId(rest)) return record;
  record.state = State::SecretService;
  record.sandboxId = std::string(rest);
  return record;
}

bool StoreRecord::writeSecretService(const std::filesystem::path& directory,
                                     const std::string& sandboxId) {
  // A malformed id is refused before the disk is touched, so a record written here parses back in
  // read().
  if (!isSandboxId(sandboxId) || !preparePrivateDirectory(directory)) return false;
  const std::string text = std::string(kStoreLine) + std::string(kSandboxPrefix) + sandboxId + "\n";
  return replaceFileAtomically(directory / kFileName, Bytes(text.begin(), text.end()));
}

std::string StoreRecord::newSandboxId() {
  std::array<std::uint8_t, kIdBytes> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may fill fewer bytes than asked or be interrupted. The loop retries on EINTR and
    // adds up partial reads until all 16 bytes are filled.
    const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    // Any other error, or a zero return, gives an empty id rather than a partly random one.
    if (n <= 0) return {};
    filled += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (const std::uint8_t b : bytes) {
    // High nibble first: byte 0x3c becomes "3c".
    id += kHex[b >> 4];
    id += kHex[b & 0x0f];
  }
  return id;
}

}  // namespace platform::security
