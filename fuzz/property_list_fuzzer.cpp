// The property-list reader (XML and binary) on any bytes. What it accepts
// must write in both forms, and a value written and read back must stay the
// same through a second write and read. Values are compared, not bytes: the
// writer does not promise the same bytes for equal values (equal items may
// be shared differently), and the first read is no reference either, since
// writing rounds dates.
#include "fuzz/fuzz_check.h"
#include "platform/foundation/property_list.h"

namespace {

// Writes `value` as binary and reads it back.
std::optional<platform::Value> throughBinary(const platform::Value& value) {
  const platform::Bytes binary = platform::plist::writeBinary(value);
  fuzz::check(!binary.empty(), "an accepted list does not write as binary");
  auto read = platform::plist::read(binary);
  fuzz::check(read.has_value(), "the reader refuses the binary writer's output");
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto value = platform::plist::read(fuzz::asBytes(data, size));
  if (!value) return 0;

  const auto once = throughBinary(*value);
  const auto twice = throughBinary(*once);
  fuzz::check(fuzz::sameValue(*once, *twice),
              "a value read back from the binary form changes when written and read again");

  const std::string xml = platform::plist::writeXml(*value);
  fuzz::check(!xml.empty(), "an accepted list does not write as XML");
  return 0;
}
