// ICU regular expressions over UTF-8 text.
//
// ICU syntax: \w, \d and friends are Unicode-aware ("é@ü.çom" is made of
// word characters). Matching runs under a time limit; a match that runs out
// of time counts as no match. A Regex is immutable and may be used from
// several threads at once.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RegexMatch {
  std::size_t offset = 0;  // in bytes of the UTF-8 input
  std::size_t length = 0;  // in bytes
  std::string text;
  // Capture groups 1..n; empty for a group that did not take part.
  std::vector<std::optional<std::string>> groups;
};

class Regex {
 public:
  struct Options {
    bool caseInsensitive = false;
  };

  // nullopt when the pattern is not valid ICU syntax.
  static std::optional<Regex> compile(std::string_view pattern);
  static std::optional<Regex> compile(std::string_view pattern, Options options);

  // True when the whole text matches (MATCHES semantics).
  bool fullMatch(std::string_view utf8) const;
  // The first match anywhere in the text.
  std::optional<RegexMatch> firstMatch(std::string_view utf8) const;

  const std::string& pattern() const;

 private:
  struct Impl;
  explicit Regex(std::shared_ptr<const Impl> impl);
  std::shared_ptr<const Impl> impl_;
};

}  // namespace platform
