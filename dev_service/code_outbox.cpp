/*
 * Keeps verification codes behind one mutex in two places. issue writes the code both to live_,
 * keyed by lower-cased address and send type so that a reissue overwrites it, and to the
 * append-only history sent_. consume checks and erases only live_, while lastCodeFor and sent read
 * only the history, so used codes stay visible there.
 */
#include "dev_service/code_outbox.h"

#include <random>

namespace dev_service {

namespace {

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Only ASCII capitals are folded; every other byte, including non-ASCII ones, is kept as it
    // is.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string sixDigits() {
  // One engine serves every outbox, seeded once, with its own lock because handler threads can
  // issue at the same time; a code may start with zeros, e.g. "042917".
  static std::mutex engineMutex;
  static std::mt19937 engine{std::random_device{}()};
  std::uniform_int_distribution<int> digit(0, 9);
  std::lock_guard lock(engineMutex);
  std::string code;
  for (int i = 0; i < 6; ++i) code += static_cast<char>('0' + digit(engine));
  return code;
}

}  // namespace

bool knownSendType(int sendType) {
  return sendType == kSendTypeRegister || sendType == kSendTypeBind ||
         sendType == kSendTypeResetPassword;
}

std::string CodeOutbox::issue(std::string_view email, int sendType) {
  std::string code = fixedCode_.empty() ? sixDigits() : fixedCode_;
  std::string address = lowerCase(email);
  std::lock_guard lock(mutex_);
  live_[{address, sendType}] = code;
  sent_.push_back({std::move(address), sendType, code});
  return code;
}

bool CodeOutbox::consume(std::string_view email, int sendType, std::string_view code) {
  std::lock_guard lock(mutex_);
  auto it = live_.find({lowerCase(email), sendType});
  // An empty code never matches, and a wrong code leaves the live one in place, so a bad guess
  // does not use it up.
  if (it == live_.end() || code.empty() || it->second != code) return false;
  live_.erase(it);
  return true;
}

std::optional<std::string> CodeOutbox::lastCodeFor(std::string_view email) const {
  const std::string address = lowerCase(email);
  std::lock_guard lock(mutex_);
  // Searching from the newest entry, so after a reissue the latest code is answered whatever its
  // send type.
  for (auto it = sent_.rbegin(); it != sent_.rend(); ++it) {
    if (it->email == address) return it->code;
  }
  return std::nullopt;
}

std::vector<SentCode> CodeOutbox::sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

}  // namespace dev_service
