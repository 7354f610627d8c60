// The archive reader on any bytes: foreign or damaged data gives nothing;
// an archive it accepts archives again, and the value read back from that
// stays the same through a second archive and read. Values are compared, not
// bytes: the writer does not promise the same bytes for equal values, and
// the first read is no reference, since archiving rounds dates.
#include "fuzz/fuzz_check.h"
#include "platform/foundation/keyed_archive.h"

namespace {

// Archives `value` and reads it back.
std::optional<platform::Value> throughArchive(const platform::Value& value) {
  const platform::Bytes archived = platform::archive::archivedData(value);
  fuzz::check(!archived.empty(), "an accepted value does not archive");
  auto read = platform::archive::unarchive(archived);
  fuzz::check(read.has_value(), "the reader refuses its own archive");
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto value = platform::archive::unarchive(fuzz::asBytes(data, size));
  if (!value) return 0;

  const auto once = throughArchive(*value);
  const auto twice = throughArchive(*once);
  fuzz::check(fuzz::sameValue(*once, *twice),
              "a value read back from an archive changes when archived and read again");
  return 0;
}
