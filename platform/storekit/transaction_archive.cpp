/*
 * Converts the payment queue's transactions to a versioned property-list dictionary and back, and
 * stores that dictionary as a file through the shared store file writer. encode runs encodeOne on
 * each transaction, nesting its original transaction one level deep. decode runs decodeOne on each
 * entry, keeping every entry it can read and noting a reason for each one it skips. load feeds
 * decode from the writer's view of the file, logs each problem and keeps a damaged copy when there
 * is any; save encodes the list and queues the write.
 */
#include "platform/storekit/transaction_archive.h"

#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/storekit/store_file_writer.h"
#include "platform/storekit/store_files.h"

namespace platform::storekit {

namespace {

constexpr long long kVersion = 1;

// Notes why an entry cannot be read; the entry is then skipped.
std::nullptr_t reject(std::string& problem, std::string why) {
  // Returning nullptr lets decodeOne write `return reject(...)` and hand back an empty shared_ptr
  // in one step.
  problem = std::move(why);
  return nullptr;
}

// Null both when the key is absent and when its value is not a string, so a wrong type counts as
// missing.
const std::string* stringAt(const Dictionary& entry, std::string_view key) {
  const Value* value = entry.get(key);
  return value ? value->asString() : nullptr;
}

}  // namespace

// The top-level call passes withOriginal true; the nested original is encoded with false, so it
// carries only the base fields and never its own outcome or original.
Dictionary TransactionArchive::encodeOne(const SKPaymentTransaction& transaction,
                                         bool withOriginal) {
  const SKPayment& payment = transaction.payment();
  Dictionary entry{
      {"state", std::string(transactionStateName(transaction.transactionState()))},
      {"transactionIdentifier", transaction.storeIdentifier()},
      {"productIdentifier", payment.productIdentifier()},
      {"quantity", payment.quantity()},
      {"applicationUsername", payment.applicationUsername()},
  };
  if (auto date = transaction.transactionDate()) entry.set("transactionDate", *date);
  if (auto error = transaction.error()) {
    entry.set("error", Dictionary{{"domain", error->domain},
                                  {"code", error->code},
                                  {"localizedDescription", error->localizedDescription}});
  }
  if (!withOriginal) return entry;
  // Only a transaction that is still purchasing saves the outcome the store will give it.
  if (transaction.transactionState() == SKPaymentTransactionState::Purchasing) {
    entry.set("outcome", transaction.pendingOutcome().name());
  }
  if (const auto& original = transaction.originalTransaction()) {
    entry.set("originalTransaction", encodeOne(*original, false));
  }
  return entry;
}

Value TransactionArchive::encode(
    const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) {
  Array list;
  for (const auto& transaction : transactions) list.emplace_back(encodeOne(*transaction, true));
  return Dictionary{{"version", kVersion}, {"transactions", std::move(list)}};
}

// Rebuilds one transaction, or returns null with the reason in problem. State, a non-empty
// identifier, product and an integer quantity are required; the rest is optional.
std::shared_ptr<SKPaymentTransaction> TransactionArchive::decodeOne(const Value& value,
                                                                    bool withOriginal,
                                                                    std::string& problem) {
  const Dictionary* entry = value.asDictionary();
  if (!entry) return reject(problem, "not a dictionary");
  const std::string* stateName = stringAt(*entry, "state");
  auto state = stateName ? transactionStateFromName(*stateName) : std::nullopt;
  const std::string* identifier = stringAt(*entry, "transactionIdentifier");
  const std::string* product = stringAt(*entry, "productIdentifier");
  const Value* quantity = entry->get("quantity");
  if (!state || !identifier || identifier->empty() || !product || !quantity ||
      !quantity->isInteger()) {
    return reject(problem, "state, identifier, product or quantity missing");
  }
  SKMutablePayment payment;
  payment.setProductIdentifier(*product);
  payment.setQuantity(static_cast<long>(quantity->integerValue()));
  if (const std::string* name = stringAt(*entry, "applicationUsername")) {
    payment.setApplicationUsername(*name);
  }

  std::shared_ptr<const SKPaymentTransaction> original;
  // The original is read only at the top level, so an original nested inside an original is
  // ignored. An unreadable original rejects the whole entry, its reason prefixed, e.g. "original
  // transaction: not a dictionary".
  if (const Value* originalValue = entry->get("originalTransaction");
      originalValue && withOriginal) {
    original = decodeOne(*originalValue, false, problem);
    if (!original) return reject(problem, "original transaction: " + problem);
  }
  auto transaction = std::make_shared<SKPaymentTransaction>(std::move(payment), *identifier, *state,
                                                            std::move(original));
  std::optional<Date> date;
  // A transactionDate of any other type is dropped rather than rejecting the entry.
  if (const Value* saved = entry->get("transactionDate"); saved && saved->asDate()) {
    date = *saved->asDate();
  }
  std::optional<SKError> error;
  // The error is rebuilt from its code through SKError::withCode, a missing code giving 0; a saved
  // description then replaces the default text.
  if (const Value* saved = entry->get("error"); saved && saved->isDictionary()) {
    const Value* code = saved->get("code");
    error = SKError::withCode(code ? static_cast<long>(code->integerValue()) : 0);
    if (const std::string* text = stringAt(*saved->asDictionary(), "localizedDescription")) {
      error->localizedDescription = *text;
    }
  }
  transaction->setSavedFields(date, std::move(error));
  // An outcome name that PaymentOutcome::parse does not know rejects the whole entry, even though
  // the transaction is already built.
  if (const std::string* outcome = stringAt(*entry, "outcome")) {
    auto parsed = PaymentOutcome::parse(*outcome);
    if (!parsed) return reject(problem, "unknown outcome \"" + *outcome + "\"");
    transaction->setPendingOutcome(*parsed);
  }
  return transaction;
}

TransactionArchive::Loaded TransactionArchive::decode(const Value& archive) {
  Loaded loaded;
  const Value* list = archive.get("transactions");
  if (!list || !list->isArray()) {
    loaded.problems.push_back("the archive has no list of transactions");
    return loaded;
  }
  // An unreadable entry is skipped and reported with its index, e.g. "transaction 2: not a
  // dictionary"; later entries still load.
  for (std::size_t i = 0; i < list->asArray()->size(); ++i) {
    std::string problem;
    if (auto transaction = decodeOne((*list->asArray())[i], true, problem)) {
      loaded.transactions.push_back(std::move(transaction));
    } else {
      loaded.problems.push_back("transaction " + std::to_string(i) + ": " + problem);
    }
  }
  return loaded;
}

TransactionArchive::Loaded TransactionArchive::load(const std::filesystem::path& path) {
  const auto bytes = StoreFileWriter::shared().contents(path);
  // A missing file gives an empty result with no problems.
  if (!bytes) return {};
  auto value = plist::read(*bytes);
  Loaded loaded = value ? decode(*value) : Loaded{{}, {"not a property list"}};
  for (const auto& problem : loaded.problems) {
    logLine("StoreKit: " + path.filename().string() + ": " + problem + "; skipped");
  }
  // Any problem copies the file aside before a later save can overwrite the entries that were
  // skipped.
  if (!loaded.problems.empty()) keepDamagedCopy(path);
  return loaded;
}

bool TransactionArchive::save(
    const std::filesystem::path& path,
    const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) {
  Bytes bytes = plist::writeBinary(encode(transactions));
  // An empty encoding counts as failure: nothing is queued and the file on disk stays as it was.
  if (bytes.empty()) {
    logLine("StoreKit: could not encode the transactions; " + path.string() + " is kept");
    return false;
  }
  // The write runs later on the I/O queue; true means only that it was queued.
  StoreFileWriter::shared().write(path, std::move(bytes));
  return true;
}

}  // namespace platform::storekit
