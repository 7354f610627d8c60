// URL parsing and percent-encoding on any text. A parsed URL's own text
// parses again to the same parts; valid UTF-8 survives every escape set.
#include "fuzz/fuzz_check.h"
#include "platform/foundation/url.h"

namespace {

// A URL that does not parse is skipped. Any accepted URL must survive a trip through its own
// absoluteString: the text, scheme, host, port, path, query, fragment and loopback answer must all
// match.
void checkUrl(std::string_view text) {
  const auto url = platform::URL::parse(text);
  if (!url) return;
  const auto again = platform::URL::parse(url->absoluteString());
  // check aborts when its condition is false, so the dereferences of again below run only when the
  // second parse succeeded.
  fuzz::check(again.has_value(), "a URL's own text does not parse");
  fuzz::check(again->absoluteString() == url->absoluteString() &&
                  again->scheme() == url->scheme() && again->host() == url->host() &&
                  again->port() == url->port() && again->path() == url->path() &&
                  again->query() == url->query() && again->fragment() == url->fragment(),
              "a URL's own text parses to other parts");
  fuzz::check(again->isLoopbackHost() == url->isLoopbackHost(),
              "the loopback answer changes with a second parse");
}

// Decoding is tried on every input, and whatever it yields must be UTF-8. The encode and decode
// round trip is only required for input that is already valid UTF-8.
void checkPercentEncoding(std::string_view text) {
  const auto decoded = platform::percentDecode(text);
  if (decoded) fuzz::check(platform::isValidUTF8(*decoded), "decoded text is not UTF-8");
  if (!platform::isValidUTF8(text)) return;
  for (auto set : {platform::EscapeSet::LegacyURL, platform::EscapeSet::Gateway13,
                   platform::EscapeSet::QueryAllowed}) {
    const std::string escaped = platform::percentEncode(text, set);
    // For each of the three escape sets, a NUL byte in the input must come out escaped.
    fuzz::check(escaped.find('\0') == std::string::npos, "a NUL byte was left unescaped");
    fuzz::check(platform::percentDecode(escaped) == std::string(text),
                "escaped text does not decode back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::asText(data, size);
  checkUrl(text);
  checkPercentEncoding(text);
  return 0;
}
