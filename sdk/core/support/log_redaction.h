// Secrets in log lines: a session token or a password is never logged whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace sdk {

// The first 4 characters followed by "…" ("abcd…"); a text of 4 characters
// or fewer gives "…" alone, so a short secret is not shown whole. An absent
// text gives "(null)", as "%@" prints it.
std::string redactedSecret(std::string_view secret);
std::string redactedSecret(const std::optional<std::string>& secret);

// What a log line may say about a reply body that could carry a session
// token: its length and the top-level keys of the JSON object it parsed
// into, never a value: "57 bytes" or "57 bytes, keys: data, token".
// Keys are cut to 64 characters and control characters shown as "?".
std::string replyOutline(const platform::Bytes& body, const platform::Dictionary& object);

// What a log line may say of a web address whose query could carry a token
// (a task-centre address): the text before its query and fragment.
std::string addressWithoutQuery(std::string_view address);

}  // namespace sdk
