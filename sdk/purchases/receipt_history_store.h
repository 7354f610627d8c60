// The keychain item that mirrors the receipt history: "TRANSACTION_HISTORY_KEY",
// a generic-password item whose data is the archive of {"DATA": bytes} (the
// form every keychain record of the SDK has), the bytes being the history as
// a JSON array of dictionaries of texts, DES-encrypted under the history key
// (HISTORY_DES_KEY; its first 8 bytes are the DES key, for the writer and the
// reader alike).
//
// The item is read and written with the keychain's synchronous calls: when
// write() returns true the new history is in place. A write replaces the old
// item in one step, so a failed write keeps the old one.
//
// Reading tells four outcomes apart:
//   - Absent: there is no item (a first run, or every receipt was accepted);
//   - Loaded: the item was read and decoded;
//   - Unreadable: the keychain could not read the item (locked, I/O error,
//     the Secret Service did not answer). The item may hold receipts nobody
//     has seen, so it is left as it is and nothing may be written over it
//     until a later read succeeds;
//   - MovedAside: the item was read but is damaged (not an archive, no data,
//     does not decrypt, not a JSON array of dictionaries of texts). Its bytes
//     are kept under a new name, "TRANSACTION_HISTORY_KEY.damaged-<n>" (in
//     the file store a damaged item file is renamed "<file>.damaged-<n>"),
//     and the item itself is removed. The well-formed records of a partly
//     damaged history are handed back. When the bytes cannot be set aside the
//     read counts as Unreadable.
//
// Calls block on the keychain; any thread. The class holds no state.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace sdk {

using ReceiptRecords = std::vector<platform::Dictionary>;

class ReceiptHistoryStore {
 public:
  static constexpr const char* kItemKey = "TRANSACTION_HISTORY_KEY";

  struct ReadResult {
    enum class Status { Absent, Loaded, Unreadable, MovedAside };
    Status status = Status::Absent;
    ReceiptRecords records;  // Loaded; MovedAside: what could be salvaged
    std::string asideName;   // MovedAside: where the damaged bytes are now
  };

  ReadResult read() const;
  // Replaces the item with `records`; false when it was not written (the
  // keychain refused or failed, or the existing item could not be read).
  bool write(const ReceiptRecords& records) const;

  // The item's data for `records` (the archive of {"DATA": encrypted JSON}).
  static std::optional<platform::Bytes> encode(const ReceiptRecords& records);

  // What the item's data holds.
  struct Decoded {
    ReceiptRecords records;
    // Empty when the data was whole; otherwise why it is damaged.
    std::string damage;
  };
  static Decoded decode(const platform::Bytes& itemData);
};

}  // namespace sdk
