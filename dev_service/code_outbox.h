// The verification codes the service has "e-mailed": the service sends no
// mail, it keeps every code here, where tests read it back and the console
// shows it. One live code per address and send type; a new request replaces
// it, and a successful use ends it. Addresses are compared in lower case.
// Thread-safe: handlers write while tests read.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dev_service/dev_service.h"

namespace dev_service {

// The send types of "v2/user/sendCodeByEmail".
inline constexpr int kSendTypeRegister = 1;
inline constexpr int kSendTypeBind = 2;
inline constexpr int kSendTypeResetPassword = 4;

class CodeOutbox {
 public:
  // `fixedCode`, when not empty, is every code issued; else six random digits.
  explicit CodeOutbox(std::string fixedCode = {}) : fixedCode_(std::move(fixedCode)) {}

  // A new code for the address and type; it replaces the live one.
  std::string issue(std::string_view email, int sendType);
  // True when `code` is the live code of the address and type; a match ends
  // it, so a code works once.
  bool consume(std::string_view email, int sendType, std::string_view code);
  // The code sent last to the address (of any type), live or not.
  std::optional<std::string> lastCodeFor(std::string_view email) const;
  // Every code sent, oldest first.
  std::vector<SentCode> sent() const;

 private:
  const std::string fixedCode_;
  mutable std::mutex mutex_;
  std::vector<SentCode> sent_;
  std::map<std::pair<std::string, int>, std::string> live_;
};

// True for the send types the service knows (1, 2 and 4).
bool knownSendType(int sendType);

}  // namespace dev_service
