/*
 * Supplies the device identifiers for request parameters: the advertising identifier only when
 * tracking is authorized, and an identifier for the vendor while that is marked available. Each
 * one is an upper-case random UUID kept in its own sandbox file and read back on later calls; a
 * value set through `setAuthorizedValue` takes precedence over the advertising file. Both
 * identifiers share one process-lifetime mutex, which serialises file reads and writes across
 * threads.
 */
#include "platform/app/advertising_identifier.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <random>

#include "platform/app/tracking_manager.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/sandbox.h"

namespace platform {
namespace {

// The identifier and its lock live for the whole process: request
// parameters may still be built on another thread while the process exits.
std::mutex& identifierMutex() {
  // Allocated once and never freed, so no static destructor runs at exit while another thread may
  // still lock it.
  static auto* const mutex = new std::mutex();
  return *mutex;
}

std::optional<std::string>& authorizedValue() {
  static auto* const value = new std::optional<std::string>();
  return *value;
}

std::atomic<bool> vendorAvailable{true};

bool looksLikeUUID(const std::string& text) {
  // Exactly 36 characters, dashes at positions 8, 13, 18 and 23 and hex digits elsewhere; both
  // letter cases pass.
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// A UUID kept in the sandbox file `name`, created on first use. Call with the
// identifier mutex held.
std::string sandboxUUID(const char* name) {
  const auto file = Sandbox::directory() / name;
  // A missing file and a damaged one both lead to a new UUID.
  if (auto saved = FileManager::stringWithContentsOfFile(file)) {
    if (looksLikeUUID(*saved)) return *saved;
    logf("identifier file %s is damaged; making a new identifier", name);
  }
  auto fresh = randomUUIDString();
  FileManager::createDirectory(Sandbox::directory());
  // Written atomically with owner-only permissions (0600); when the write fails the fresh value is
  // still returned, and the next call, finding no file, makes another one.
  if (!FileManager::writeAtomically(file, Bytes(fresh.begin(), fresh.end()), 0600)) {
    logf("could not keep identifier file %s", name);
  }
  return fresh;
}

}  // namespace

std::string randomUUIDString() {
  // Live for the whole process, as the identifiers do.
  static auto* const mutex = new std::mutex();
  static auto* const engine = new std::mt19937_64{std::random_device{}()};
  unsigned char bytes[16];
  {
    std::lock_guard lock(*mutex);
    for (auto& byte : bytes) byte = static_cast<unsigned char>((*engine)() & 0xff);
  }
  // These set the version nibble to 4 and the top two variant bits to 10, as a random (version 4)
  // UUID requires.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  // 32 hex digits plus 4 dashes plus the terminating NUL make 37 bytes.
  char text[37];
  std::snprintf(text, sizeof text,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

std::string AdvertisingIdentifier::uuidString() {
  if (TrackingManager::shared().trackingAuthorizationStatus() !=
      TrackingAuthorizationStatus::Authorized) {
    // Any status other than Authorized gives `kZeroIdentifier`, without touching the file or the
    // stored value.
    return kZeroIdentifier;
  }
  std::lock_guard lock(identifierMutex());
  // A stored value overrides the sandbox file; setting it to nothing brings the file's UUID back.
  if (authorizedValue()) return *authorizedValue();
  return sandboxUUID("advertising_identifier");
}

void AdvertisingIdentifier::setAuthorizedValue(std::optional<std::string> value) {
  std::lock_guard lock(identifierMutex());
  authorizedValue() = std::move(value);
}

std::optional<std::string> identifierForVendor() {
  // While marked unavailable the result is empty and no file is read or created.
  if (!vendorAvailable) return std::nullopt;
  std::lock_guard lock(identifierMutex());
  return sandboxUUID("identifier_for_vendor");
}

void setIdentifierForVendorAvailable(bool available) {
  vendorAvailable = available;
}

}  // namespace platform
