/*
 * Wraps a value in a binary property list envelope that also carries a format name and a version,
 * and unwraps only data whose envelope matches both. The root comes back unchanged.
 */
#include "platform/foundation/keyed_archive.h"

#include <algorithm>
#include <string_view>

#include "platform/foundation/property_list.h"

namespace platform::archive {

namespace {

constexpr std::string_view kFormat = "sdk-archive";
constexpr long long kVersion = 1;
constexpr std::string_view kBinaryMagic = "bplist00";

}  // namespace

Bytes archivedData(const Value& value) {
  Dictionary envelope;
  envelope.set("$format", Value(kFormat));
  envelope.set("$version", Value(kVersion));
  envelope.set("root", value);
  return plist::writeBinary(Value(std::move(envelope)));
}

std::optional<Value> unarchive(const Bytes& data) {
  // Only our binary envelope: text or foreign property lists are refused.
  if (data.size() < kBinaryMagic.size() ||
      !std::equal(kBinaryMagic.begin(), kBinaryMagic.end(), data.begin())) {
    return std::nullopt;
  }
  // The magic check above runs first, so plist::read is only reached for binary property lists.
  std::optional<Value> envelope = plist::read(data);
  if (!envelope) return std::nullopt;
  const Value* format = envelope->get("$format");
  const Value* version = envelope->get("$version");
  const Value* root = envelope->get("root");
  // A missing key, a key of another type or a different value each gives empty, so a newer version
  // is refused rather than misread.
  if (!format || !format->asString() || *format->asString() != kFormat) return std::nullopt;
  if (!version || !version->asInteger() || *version->asInteger() != kVersion) return std::nullopt;
  if (!root) return std::nullopt;
  return *root;
}

}  // namespace platform::archive
