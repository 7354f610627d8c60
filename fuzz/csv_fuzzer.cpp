// The event table's parser on any text: records never hold more fields than
// there are column names, and look-ups by event key answer without failing.
#include "fuzz/fuzz_check.h"
#include "sdk/core/events/csv_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sdk::CSVParser parser;
  parser.parseCSVText(fuzz::asText(data, size));

  for (const auto& record : parser.records()) {
    fuzz::check(record.size() <= parser.headers().size(), "a record has more fields than columns");
  }
  if (parser.records().empty() || parser.headers().empty()) return 0;

  const platform::Value* key = parser.records().front().get("eventkey");
  const std::string* keyText = key ? key->asString() : nullptr;
  if (!keyText) return 0;
  for (const auto& column : parser.headers()) {
    const auto found = parser.valueForKey(column, *keyText);
    const platform::Value* expected = parser.records().front().get(column);
    fuzz::check(found.has_value() == (expected != nullptr),
                "the first record's field is not what the look-up finds");
  }
  return 0;
}
