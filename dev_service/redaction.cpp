/*
 * Tests keys for secret-naming substrings in any case, and uses that test to blank secret values,
 * both single values and those at any depth of a reply body. withTokenDigests works differently:
 * it replaces the values of the exact session-token keys with SHA-256 digests.
 */
#include "dev_service/redaction.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "dev_service/dev_service.h"
#include "dev_service/protocol_codec.h"

namespace dev_service {

namespace {

constexpr std::string_view kRedacted = "<redacted>";

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool isSessionTokenKey(std::string_view key) {
  return key == "auth_token" || key == "authToken";
}

}  // namespace

// Any key containing a mark matches: "token" covers "auth_token" and "authToken", "pwd" covers
// "user_pwd", and "tokenCount" matches too.
bool isSecretKey(std::string_view key) {
  static constexpr std::array<std::string_view, 5> kMarks = {"token", "pwd", "password", "passwd",
                                                             "secret"};
  const std::string lower = lowered(key);
  return std::any_of(kMarks.begin(), kMarks.end(),
                     [&](std::string_view mark) { return lower.find(mark) != std::string::npos; });
}

std::string shownValue(std::string_view key, std::string_view value) {
  if (!isSecretKey(key) || value.empty() || value == kPlaceholderAuthToken) {
    return std::string(value);
  }
  return std::string(kRedacted);
}

namespace {

void redactSecrets(nlohmann::json& value) {
  if (value.is_array()) {
    for (auto& item : value) redactSecrets(item);
    return;
  }
  if (!value.is_object()) return;
  for (auto it = value.begin(); it != value.end(); ++it) {
    // Only a scalar under a secret key is replaced; a number such as 1234 is first dumped as
    // "1234". An object or array under such a key is searched in turn.
    if (isSecretKey(it.key()) && !it->is_structured()) {
      const std::string text = it->is_string() ? it->get<std::string>() : it->dump();
      *it = shownValue(it.key(), text);
    } else {
      redactSecrets(*it);
    }
  }
}

}  // namespace

nlohmann::json shownReply(std::string_view body) {
  // With exceptions off, invalid or cut JSON gives a discarded value, and the body's whole text is
  // then tested as if it were a key.
  auto value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded()) {
    return isSecretKey(body) ? std::string(kRedacted) : std::string(body);
  }
  redactSecrets(value);
  return value;
}

nlohmann::json withTokenDigests(const nlohmann::json& object) {
  nlohmann::json copy = object;
  if (!copy.is_object()) return copy;
  for (auto it = copy.begin(); it != copy.end(); ++it) {
    // Only top-level keys spelled exactly so, with string values, are digested.
    if (isSessionTokenKey(it.key()) && it->is_string()) {
      *it = "sha256:" + sha256Hex(it->get_ref<const std::string&>());
    }
  }
  return copy;
}

}  // namespace dev_service
