// The payment queue's unfinished transactions on disk, so that a purchase
// the process did not finish survives to the next run: a property list
// (binary), written behind the caller on the I/O queue (store_file_writer.h)
// to a temporary file and renamed over the old one, mode 0600. Loading reads
// through the writer, so it sees a write still queued.
//
// Each transaction keeps its state, identifier, date, payment (product,
// quantity, application user name), error, original transaction and, while
// purchasing, the outcome the store will give it. A file that cannot be read
// as a whole, or an entry that cannot be understood, is reported; the file
// is then copied aside ("<name>.damaged") before anything is written over
// it, so nothing is lost.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/storekit/sk_payment_transaction.h"

namespace platform::storekit {

class TransactionArchive {
 public:
  struct Loaded {
    std::vector<std::shared_ptr<SKPaymentTransaction>> transactions;
    std::vector<std::string> problems;
  };

  static Value encode(const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions);
  static Loaded decode(const Value& archive);

  // Missing file: nothing, no problem.
  static Loaded load(const std::filesystem::path& path);
  // Queues the write; false when the list could not be encoded.
  static bool save(const std::filesystem::path& path,
                   const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions);

 private:
  static Dictionary encodeOne(const SKPaymentTransaction& transaction, bool withOriginal);
  static std::shared_ptr<SKPaymentTransaction> decodeOne(const Value& entry, bool withOriginal,
                                                         std::string& problem);
};

}  // namespace platform::storekit
