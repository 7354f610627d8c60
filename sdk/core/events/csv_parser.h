// CSVParser: the event table "events.csv" of the main bundle.
//
// UTF-8 text; lines end at "\n", fields at ","; no quoting and no trimming (a
// "\r" stays part of the last field). The first line names the columns; each
// later non-empty line becomes a record mapping the j-th column name to the
// j-th field, for as many fields as both have.
//
// Immutable after parsing: any thread may read it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/value.h"

namespace sdk {

class CSVParser {
 public:
  CSVParser() = default;
  // Parses the file `fileName` of type "csv" in the main bundle.
  explicit CSVParser(std::string_view initWithFileName);

  // Finds the table in the main bundle and parses it. A missing file logs
  // "Events CSV file not found", unreadable text logs "Error reading file: %@";
  // both leave no records.
  void parseCSVFile(std::string_view name);
  // Parses the table's text.
  void parseCSVText(std::string_view text);

  // The `column` of the first record whose "eventkey" equals the key; no such
  // record logs "Event key not found" and gives nothing.
  std::optional<std::string> valueForKey(std::string_view column,
                                         std::string_view inRecordWithEventKey) const;

  const std::vector<platform::Dictionary>& records() const { return records_; }
  const std::vector<std::string>& headers() const { return headers_; }

 private:
  std::vector<platform::Dictionary> records_;
  std::vector<std::string> headers_;
};

}  // namespace sdk
