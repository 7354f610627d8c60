/*
 * Compiles a UTF-8 pattern once into an ICU pattern held in a shared, immutable Impl, which copies
 * of a Regex share. Each match call converts its input to UTF-16 and builds a fresh matcher with a
 * step limit. It then converts positions and texts back to UTF-8, so callers see only byte
 * offsets. Because matchers are never shared, concurrent calls touch only the read-only pattern.
 */
#include "platform/foundation/regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace platform {

namespace {

// In ICU's match-engine steps; on the order of a tenth of a second. Inputs
// that honest patterns see finish in microseconds.
constexpr int32_t kTimeLimitSteps = 1000;

// Used both for returned texts and to measure UTF-8 byte lengths of UTF-16 slices.
std::string toUTF8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

struct Regex::Impl {
  std::string source;
  std::unique_ptr<icu::RegexPattern> pattern;

  // The matcher keeps a reference to its input, so the caller's
  // UnicodeString must stay alive while the matcher is used.
  std::unique_ptr<icu::RegexMatcher> matcherFor(const icu::UnicodeString& input) const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status)) return nullptr;
    // A matcher whose limit cannot be set is not used, so the call reports no match.
    matcher->setTimeLimit(kTimeLimitSteps, status);
    if (U_FAILURE(status)) return nullptr;
    return matcher;
  }
};

Regex::Regex(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

std::optional<Regex> Regex::compile(std::string_view pattern) {
  return compile(pattern, {});
}

std::optional<Regex> Regex::compile(std::string_view pattern, Options options) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError{};
  const uint32_t flags = options.caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
  const auto text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
  std::unique_ptr<icu::RegexPattern> compiled(
      icu::RegexPattern::compile(text, flags, parseError, status));
  // A syntax error sets a failure status; parseError is not passed on.
  if (U_FAILURE(status) || !compiled) return std::nullopt;
  auto impl = std::make_shared<Impl>();
  impl->source = std::string(pattern);
  impl->pattern = std::move(compiled);
  return Regex(std::move(impl));
}

const std::string& Regex::pattern() const {
  return impl_->source;
}

bool Regex::fullMatch(std::string_view utf8) const {
  const auto input = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  const auto matcher = impl_->matcherFor(input);
  if (!matcher) return false;
  UErrorCode status = U_ZERO_ERROR;
  const bool matched = matcher->matches(status);
  // Running out of time leaves a failure status, which turns a match into false.
  return U_SUCCESS(status) && matched;
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view utf8) const {
  const auto input = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  const auto matcher = impl_->matcherFor(input);
  if (!matcher) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  if (!matcher->find(status) || U_FAILURE(status)) return std::nullopt;

  const int32_t start = matcher->start(status);
  const int32_t end = matcher->end(status);
  if (U_FAILURE(status)) return std::nullopt;
  RegexMatch match;
  // ICU positions are UTF-16 units; the prefix is re-encoded to count bytes. For input "é1"
  // matching "1", start is 1 unit, the prefix "é" is 2 bytes, so offset is 2.
  match.offset = toUTF8(input.tempSubString(0, start)).size();
  match.text = toUTF8(input.tempSubString(start, end - start));
  match.length = match.text.size();
  for (int32_t group = 1; group <= matcher->groupCount(); ++group) {
    const int32_t groupStart = matcher->start(group, status);
    // A group that did not take part starts at -1. The status is reset so that the remaining
    // groups are still read.
    if (U_FAILURE(status) || groupStart < 0) {
      match.groups.emplace_back(std::nullopt);
      status = U_ZERO_ERROR;
      continue;
    }
    match.groups.emplace_back(toUTF8(matcher->group(group, status)));
  }
  return match;
}

}  // namespace platform
