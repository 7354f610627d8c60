// Secrets in log lines: a session token or a password is never logged whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sdk {

// The first 4 characters followed by "…" ("abcd…"); a text of 4 characters
// or fewer gives "…" alone, so a short secret is not shown whole. An absent
// text gives "(null)", as "%@" prints it.
std::string redactedSecret(std::string_view secret);
std::string redactedSecret(const std::optional<std::string>& secret);

}  // namespace sdk
