// The property-list reader (XML and binary) on any bytes. What it accepts
// must write in both forms, and the binary form must read back to a value
// that writes the same bytes.
#include "fuzz/fuzz_check.h"
#include "platform/foundation/property_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto value = platform::plist::read(fuzz::asBytes(data, size));
  if (!value) return 0;

  const platform::Bytes binary = platform::plist::writeBinary(*value);
  fuzz::check(!binary.empty(), "an accepted list does not write as binary");
  const auto again = platform::plist::read(binary);
  fuzz::check(again.has_value(), "the reader refuses the binary writer's output");
  fuzz::check(platform::plist::writeBinary(*again) == binary,
              "binary output does not read back to the same value");

  const std::string xml = platform::plist::writeXml(*value);
  fuzz::check(!xml.empty(), "an accepted list does not write as XML");
  return 0;
}
