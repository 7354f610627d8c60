// The archive reader on any bytes: foreign or damaged data gives nothing;
// an archive it accepts archives again to data that reads back the same.
#include "fuzz/fuzz_check.h"
#include "platform/foundation/keyed_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto value = platform::archive::unarchive(fuzz::asBytes(data, size));
  if (!value) return 0;

  const platform::Bytes archived = platform::archive::archivedData(*value);
  fuzz::check(!archived.empty(), "an accepted value does not archive");
  const auto again = platform::archive::unarchive(archived);
  fuzz::check(again.has_value(), "the reader refuses its own archive");
  fuzz::check(platform::archive::archivedData(*again) == archived,
              "an archive does not read back to the same value");
  return 0;
}
