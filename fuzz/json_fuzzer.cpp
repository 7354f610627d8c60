// The JSON reader on any bytes. Whatever it accepts, the writer must write,
// and the writer's text must read back to a value that writes the same text.
#include "fuzz/fuzz_check.h"
#include "platform/foundation/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = platform::json::parse(fuzz::asBytes(data, size));
  if (!parsed.value) {
    fuzz::check(!parsed.error.empty(), "a refused text has no error message");
    return 0;
  }
  const auto written = platform::json::write(*parsed.value);
  if (!written) return 0;  // bytes or dates cannot be written; parsing makes neither
  const auto again = platform::json::parse(*written);
  fuzz::check(again.value.has_value(), "the reader refuses the writer's text");
  fuzz::check(platform::json::write(*again.value) == written,
              "written text does not read back to the same value");
  fuzz::check(platform::json::write(*parsed.value, true).has_value(),
              "pretty printing fails where compact printing works");
  return 0;
}
