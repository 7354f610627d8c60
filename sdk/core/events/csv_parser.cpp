/*
 * Reads a CSV table from the main bundle into records and answers lookups by its "eventkey"
 * column. parseCSVFile finds the file, reads it as text, and rejects it with a log line when it is
 * not well-formed UTF-8. parseCSVText splits the text into header names and one dictionary per
 * non-empty line. valueForKey scans those records in file order. Both parse steps clear earlier
 * results first, so a failed load leaves the parser empty.
 */
#include "sdk/core/events/csv_parser.h"

#include <filesystem>

#include "platform/foundation/bundle.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"

namespace sdk {

namespace {

// The column valueForKey matches against, compared exactly: a header such as "EventKey" or "
// eventkey" is not found.
constexpr std::string_view kEventKeyColumn = "eventkey";

// componentsSeparatedByString: every separator splits, so "a,,b," gives
// "a", "", "b", "".
std::vector<std::string_view> split(std::string_view text, char separator) {
  // Never returns an empty vector: text without the separator, empty text included, gives one part
  // holding all of it, which parseCSVText relies on when it reads lines.front().
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    // Steps past the one-byte separator; a separator at the very end leaves start equal to the
    // size, so substr(start) then yields the trailing empty part.
    start = end + 1;
  }
}

// Checks lead bytes and the count of continuation bytes only: leads 0xC0, 0xC1 and above 0xF4 are
// refused. For example, the bytes C3 A9 give length 2 and one continuation check.
bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (lead < 0x80)
      length = 1;
    else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2)
      length = 2;
    else if ((lead & 0xF0) == 0xE0)
      length = 3;
    else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4)
      length = 4;
    else
      return false;
    // A sequence cut off by the end of the text fails here instead of reading past it.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

CSVParser::CSVParser(std::string_view initWithFileName) {
  parseCSVFile(initWithFileName);
}

void CSVParser::parseCSVFile(std::string_view name) {
  // Cleared before any early return, so a missing or unreadable file leaves no records from an
  // earlier parse.
  records_.clear();
  headers_.clear();
  const std::optional<std::filesystem::path> path =
      platform::Bundle::main().pathForResource(name, "csv");
  if (!path) {
    platform::logLine("Events CSV file not found");
    return;
  }
  const std::optional<std::string> text = platform::FileManager::stringWithContentsOfFile(*path);
  if (!text) {
    platform::logf("Error reading file: %s", ("The file \xE2\x80\x9C" + path->filename().string() +
                                              "\xE2\x80\x9D couldn\xE2\x80\x99t be opened.")
                                                 .c_str());
    return;
  }
  if (!isValidUtf8(*text)) {
    platform::logf("Error reading file: %s",
                   ("The file \xE2\x80\x9C" + path->filename().string() +
                    "\xE2\x80\x9D couldn\xE2\x80\x99t be opened using text encoding Unicode "
                    "(UTF-8).")
                       .c_str());
    return;
  }
  parseCSVText(*text);
}

void CSVParser::parseCSVText(std::string_view text) {
  records_.clear();
  headers_.clear();
  const std::vector<std::string_view> lines = split(text, '\n');
  // The first line becomes the column names, even when it is empty; empty text gives one empty
  // header and no records.
  for (std::string_view column : split(lines.front(), ',')) headers_.emplace_back(column);
  for (std::size_t line = 1; line < lines.size(); ++line) {
    // Blank lines are skipped, including the one after a final "\n". A line holding only "\r" is
    // not blank and becomes a record.
    if (lines[line].empty()) continue;
    const std::vector<std::string_view> fields = split(lines[line], ',');
    platform::Dictionary record;
    // Extra fields beyond the headers are dropped, and missing trailing fields leave those keys
    // absent. For example, headers "eventkey,name" with the line "a,b,c" give {eventkey: a, name:
    // b}.
    for (std::size_t j = 0; j < fields.size() && j < headers_.size(); ++j) {
      record.set(headers_[j], platform::Value(std::string(fields[j])));
    }
    records_.push_back(std::move(record));
  }
}

std::optional<std::string> CSVParser::valueForKey(std::string_view column,
                                                  std::string_view inRecordWithEventKey) const {
  for (const platform::Dictionary& record : records_) {
    const platform::Value* key = record.get(kEventKeyColumn);
    // Records without a string "eventkey" are passed over; the first match wins even when later
    // records share the key.
    if (key == nullptr || !key->isString() || *key->asString() != inRecordWithEventKey) continue;
    const platform::Value* value = record.get(column);
    // A matching record that lacks the column ends the search with nothing, and unlike an unknown
    // key it logs nothing.
    if (value == nullptr) return std::nullopt;
    return value->stringValue();
  }
  platform::logLine("Event key not found");
  return std::nullopt;
}

}  // namespace sdk
