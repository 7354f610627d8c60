// What the service shows outside the process: the admin routes and the
// console never carry session tokens, passwords or their digests. The
// in-process journal that tests read keeps exact values.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace dev_service {

// Keys whose values are secrets: anything naming a token, a password or a
// secret, in any case ("auth_token", "authToken", "user_pwd", "password").
bool isSecretKey(std::string_view key);

// The value as shown outside: a secret key's value becomes "<redacted>",
// except an empty value or the no-session placeholder, which say nothing.
std::string shownValue(std::string_view key, std::string_view value);

// A reply body as shown outside: its JSON with the value of every secret key,
// at any depth, shown as shownValue() gives it (the account data carries
// session tokens); a body that is not JSON (or was cut) is shown as text
// only when it names no secret, else as "<redacted>".
nlohmann::json shownReply(std::string_view body);

// A copy of a JSON object whose session-token keys ("auth_token",
// "authToken") hold "sha256:<hex>" of their value instead: what the store
// may keep of a request.
nlohmann::json withTokenDigests(const nlohmann::json& object);

}  // namespace dev_service
