/*
 * Keeps the service's accounts, sessions, email logins, push tokens, purchase records and
 * integration checks in one SQLite database. open() must succeed first: it creates the schema and
 * moves any legacy session table over. Until then db_ is null and every other method returns an
 * empty or failing result. Each public method takes mutex_ for its own statements, prepares them
 * through Statement, binds values and steps. Methods that need another public method's result call
 * it outside their own locked block. Uids seen by clients are account row ids offset by kFirstUid,
 * and only SHA-256 digests of session tokens are stored.
 */
#include "dev_service/store.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <random>

#include "dev_service/protocol_codec.h"

namespace dev_service {

namespace {

// Offset added to an account's row id to make its uid: row 1 becomes uid "4100001".
constexpr long long kFirstUid = 4100000;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_code TEXT NOT NULL,
  guest_device_id TEXT,
  is_guest INTEGER NOT NULL DEFAULT 1,
  deleted INTEGER NOT NULL DEFAULT 0,
  created_at REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS accounts_guest ON accounts (guest_device_id, product_code);
CREATE TABLE IF NOT EXISTS auth_sessions (
  token_sha256 TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL,
  product_code TEXT NOT NULL,
  valid INTEGER NOT NULL DEFAULT 1,
  created_at REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS email_accounts (
  email TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL,
  password_md5 TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS push_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  device_id TEXT NOT NULL,
  product_code TEXT NOT NULL,
  token TEXT NOT NULL,
  source TEXT NOT NULL,
  received_at REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS purchase_orders (
  order_no TEXT PRIMARY KEY,
  product_id TEXT NOT NULL,
  created_at REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS purchase_credits (
  credit_key TEXT PRIMARY KEY,
  transaction_id TEXT NOT NULL,
  origin_transaction_id TEXT NOT NULL,
  order_no TEXT NOT NULL,
  credited_at REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS integration_checks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  slug TEXT NOT NULL,
  success TEXT NOT NULL,
  params_json TEXT NOT NULL,
  received_at REAL NOT NULL
);
)sql";

// Earlier stores kept session tokens in clear in "sessions".
constexpr const char* kLegacySessions =
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'sessions'";

// Creates the database file private (0600) before SQLite opens it, and makes
// an existing one private. SQLite gives its journal files the database
// file's mode.
bool makePrivateFile(const std::string& path, std::string& error) {
  // O_CREAT without O_EXCL also opens an existing file, and the mode argument applies only on
  // creation, so the fchmod below narrows an existing file to 0600 whatever its mode was.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot open " + path;
    return false;
  }
  const bool ok = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  if (!ok) error = "cannot make " + path + " private";
  return ok;
}

// Wall-clock seconds since the epoch with a fractional part, as stored in the REAL timestamp
// columns.
double nowSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A prepared statement that finalises itself.
class Statement {
 public:
  // A failed prepare leaves stmt_ null. Every later bind is then skipped and step() and run()
  // return false, so a bad statement reads as no rows or a failed write.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  Statement& bind(int index, std::string_view text) {
    if (stmt_) {
      // SQLITE_TRANSIENT makes SQLite copy the text, so the bytes behind a temporary string_view
      // may go away before the statement runs.
      sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    return *this;
  }
  Statement& bind(int index, long long value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  Statement& bind(int index, double value) {
    if (stmt_) sqlite3_bind_double(stmt_, index, value);
    return *this;
  }
  // True while a row is available.
  bool step() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
  // For statements that return no rows: true only when the step finished with SQLITE_DONE.
  bool run() { return stmt_ && sqlite3_step(stmt_) == SQLITE_DONE; }
  std::string text(int column) const {
    // The length comes from sqlite3_column_bytes, called after the text conversion, so bytes after
    // an embedded zero are kept. A NULL value gives an empty string.
    const auto* raw = sqlite3_column_text(stmt_, column);
    return raw ? std::string(reinterpret_cast<const char*>(raw),
                             static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
               : std::string();
  }
  long long integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  double real(int column) const { return sqlite3_column_double(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::string uidOf(long long id) {
  return std::to_string(kFirstUid + id);
}

// The row id of a uid text; nothing for anything but decimal digits.
std::optional<long long> idOfUid(std::string_view uid) {
  // At most 15 digits keeps value * 10 + 9 within long long. Values at or below kFirstUid are
  // refused, so the smallest row id returned is 1: "4100007" gives 7, and so does "04100007",
  // since leading zeros are accepted.
  if (uid.empty() || uid.size() > 15) return std::nullopt;
  long long value = 0;
  for (char c : uid) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value <= kFirstUid) return std::nullopt;
  return value - kFirstUid;
}

// Shared column list read by accountFrom. A NULL guest_device_id reads as an empty string, and the
// trailing space lets a WHERE clause be appended.
constexpr const char* kAccountColumns =
    "SELECT id, product_code, IFNULL(guest_device_id, ''), is_guest, deleted FROM accounts ";

AccountRecord accountFrom(const Statement& row) {
  AccountRecord account;
  account.uid = uidOf(row.integer(0));
  account.productCode = row.text(1);
  account.deviceId = row.text(2);
  account.isGuest = row.integer(3) != 0;
  account.deleted = row.integer(4) != 0;
  return account;
}

}  // namespace

// Sixteen random bytes become 32 lowercase hex digits, high nibble first, so byte 0xa7 gives "a7".
// If RAND_bytes returns anything but 1, std::random_device fills the bytes instead.
std::string randomHexToken() {
  // From the system's random source: tokens and the admin secret must not be
  // guessable from earlier ones.
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    std::random_device device;
    for (auto& byte : bytes) byte = static_cast<unsigned char>(device());
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 0x0f];
  }
  return token;
}

Store::~Store() {
  if (db_) sqlite3_close(db_);
}

// Runs one or more semicolon-separated statements, as kSchema needs. Any error message is freed,
// and only success or failure is reported.
bool Store::exec(const char* sql) const {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  sqlite3_free(message);
  return rc == SQLITE_OK;
}

bool Store::open(const std::string& path, std::string& error) {
  std::lock_guard lock(mutex_);
  // An empty path opens an in-memory database. A file path is first created, or narrowed to 0600,
  // so that the journal files inherit that mode.
  const std::string target = path.empty() ? ":memory:" : path;
  if (target != ":memory:" && !makePrivateFile(target, error)) return false;
  // sqlite3_open can allocate a handle even when it fails, so its message is read before the
  // handle is closed and db_ cleared.
  if (sqlite3_open(target.c_str(), &db_) != SQLITE_OK) {
    error = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  // A statement waits up to two seconds for a lock held by another connection before it fails as
  // busy.
  sqlite3_busy_timeout(db_, 2000);
  // Deleted rows (revoked sessions, migrated tokens) are overwritten on disk.
  if (!exec("PRAGMA secure_delete = ON") || !exec(kSchema) || !migrateLegacySessions()) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

// Runs under open()'s lock. If the legacy table is absent, it returns true at once. Otherwise
// every row is copied inside one transaction, with its token replaced by the SHA-256 digest, and
// INSERT OR IGNORE skips a digest already present. The old table is dropped only when every copy
// ran. The transaction commits on success and rolls back otherwise, and the result is false when
// any step, or the final COMMIT or ROLLBACK, fails.
bool Store::migrateLegacySessions() {
  if (!Statement(db_, kLegacySessions).step()) return true;
  if (!exec("BEGIN")) return false;
  bool ok = true;
  {
    Statement rows(db_,
                   "SELECT auth_token, account_id, product_code, valid, created_at FROM sessions");
    while (ok && rows.step()) {
      Statement insert(db_,
                       "INSERT OR IGNORE INTO auth_sessions "
                       "(token_sha256, account_id, product_code, valid, created_at) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)");
      insert.bind(1, sha256Hex(rows.text(0)))
          .bind(2, rows.integer(1))
          .bind(3, rows.text(2))
          .bind(4, rows.integer(3))
          .bind(5, rows.real(4));
      ok = insert.run();
    }
  }
  // The inner block has ended, so the statement reading sessions is finalised before the table is
  // dropped.
  ok = ok && exec("DROP TABLE sessions");
  return exec(ok ? "COMMIT" : "ROLLBACK") && ok;
}

// Only a live guest account matches. Of several for the same device and product, the one with the
// lowest id is returned.
std::optional<AccountRecord> Store::findGuest(std::string_view deviceId,
                                              std::string_view productCode) const {
  std::lock_guard lock(mutex_);
  if (!db_) return std::nullopt;
  Statement query(db_, (std::string(kAccountColumns) +
                        "WHERE guest_device_id = ?1 AND product_code = ?2 AND is_guest = 1 "
                        "AND deleted = 0 ORDER BY id LIMIT 1")
                           .c_str());
  query.bind(1, deviceId).bind(2, productCode);
  if (!query.step()) return std::nullopt;
  return accountFrom(query);
}

// The lookup, the insert and the read-back each hold the lock separately, because findGuest takes
// it itself. `created` is true only when this call inserted a row, and the new account is read
// back so that it carries its assigned uid.
std::optional<AccountRecord> Store::findOrCreateGuest(std::string_view deviceId,
                                                      std::string_view productCode, bool& created) {
  created = false;
  if (auto existing = findGuest(deviceId, productCode)) return existing;
  {
    std::lock_guard lock(mutex_);
    if (!db_) return std::nullopt;
    Statement insert(db_,
                     "INSERT INTO accounts (product_code, guest_device_id, is_guest, created_at) "
                     "VALUES (?1, ?2, 1, ?3)");
    insert.bind(1, productCode).bind(2, deviceId).bind(3, nowSeconds());
    if (!insert.run()) return std::nullopt;
  }
  created = true;
  return findGuest(deviceId, productCode);
}

// Deleted accounts are returned too, with their deleted flag set; callers that must refuse them
// check that flag.
std::optional<AccountRecord> Store::accountByUid(std::string_view uid) const {
  const auto id = idOfUid(uid);
  if (!id) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (!db_) return std::nullopt;
  Statement query(db_, (std::string(kAccountColumns) + "WHERE id = ?1").c_str());
  query.bind(1, *id);
  if (!query.step()) return std::nullopt;
  return accountFrom(query);
}

// The clear token exists only in the returned record. The table keeps its SHA-256 digest, so the
// token cannot be read back later. The record is marked valid from the start.
std::optional<SessionRecord> Store::createSession(std::string_view uid,
                                                  std::string_view productCode) {
  const auto id = idOfUid(uid);
  if (!id) return std::nullopt;
  SessionRecord session{randomHexToken(), std::string(uid), std::string(productCode), true};
  std::lock_guard lock(mutex_);
  if (!db_) return std::nullopt;
  Statement insert(db_,
                   "INSERT INTO auth_sessions "
                   "(token_sha256, account_id, product_code, valid, created_at) "
                   "VALUES (?1, ?2, ?3, 1, ?4)");
  insert.bind(1, sha256Hex(session.authToken))
      .bind(2, *id)
      .bind(3, productCode)
      .bind(4, nowSeconds());
  if (!insert.run()) return std::nullopt;
  return session;
}

// Returns the record even when revoked, with valid false, so callers must check that field. The
// record's token is the caller's own text.
std::optional<SessionRecord> Store::session(std::string_view authToken) const {
  std::lock_guard lock(mutex_);
  if (!db_) return std::nullopt;
  // Only digests are stored: look the token up by its digest.
  Statement query(db_,
                  "SELECT account_id, product_code, valid FROM auth_sessions "
                  "WHERE token_sha256 = ?1");
  query.bind(1, sha256Hex(authToken));
  if (!query.step()) return std::nullopt;
  return SessionRecord{std::string(authToken), uidOf(query.integer(0)), query.text(1),
                       query.integer(2) != 0};
}

// Sessions are marked invalid rather than deleted, so session() still finds them and reports them
// as revoked. A uid that does not parse does nothing.
void Store::revokeSessions(std::string_view uid) {
  const auto id = idOfUid(uid);
  if (!id) return;
  std::lock_guard lock(mutex_);
  if (!db_) return;
  Statement update(db_, "UPDATE auth_sessions SET valid = 0 WHERE account_id = ?1");
  update.bind(1, *id).run();
}

// True when the id names an account row. The row is kept with deleted set, which frees its email
// address for a later createEmailAccount or attachEmail.
bool Store::markAccountDeleted(std::string_view uid) {
  const auto id = idOfUid(uid);
  if (!id) return false;
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  Statement update(db_, "UPDATE accounts SET deleted = 1 WHERE id = ?1");
  update.bind(1, *id);
  return update.run() && sqlite3_changes(db_) > 0;
}

namespace {

// Lowers ASCII letters only; every other byte, including UTF-8 sequences, is left as it is.
std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

// Addresses are compared and stored in lower case. An address held by a live account is refused.
// One held by a deleted account is released first, because email is the primary key of
// email_accounts and the new row would otherwise conflict. The account row and its email row are
// written under one lock, and the result is read back after the lock is released, because
// accountByUid takes it itself.
std::optional<AccountRecord> Store::createEmailAccount(std::string_view email,
                                                       std::string_view passwordMd5,
                                                       std::string_view productCode) {
  const std::string address = lowerCase(email);
  if (address.empty() || emailTaken(address)) return std::nullopt;
  long long id = 0;
  {
    std::lock_guard lock(mutex_);
    if (!db_) return std::nullopt;
    releaseEmailLocked(address);
    Statement insert(
        db_, "INSERT INTO accounts (product_code, is_guest, created_at) VALUES (?1, 0, ?2)");
    insert.bind(1, productCode).bind(2, nowSeconds());
    if (!insert.run()) return std::nullopt;
    id = sqlite3_last_insert_rowid(db_);
    Statement link(
        db_, "INSERT INTO email_accounts (email, account_id, password_md5) VALUES (?1, ?2, ?3)");
    // The password digest is stored in lower case, so its hex digits compare alike whatever case
    // the client sent.
    link.bind(1, address).bind(2, id).bind(3, lowerCase(passwordMd5));
    if (!link.run()) return std::nullopt;
  }
  return accountByUid(uidOf(id));
}

// Finds the login for an address given in any case, with its account even when deleted. The
// account is read after the lock is released.
std::optional<Store::EmailLogin> Store::emailAccount(std::string_view email) const {
  long long id = 0;
  std::string passwordMd5;
  {
    std::lock_guard lock(mutex_);
    if (!db_) return std::nullopt;
    Statement query(db_, "SELECT account_id, password_md5 FROM email_accounts WHERE email = ?1");
    query.bind(1, lowerCase(email));
    if (!query.step()) return std::nullopt;
    id = query.integer(0);
    passwordMd5 = query.text(1);
  }
  auto account = accountByUid(uidOf(id));
  if (!account) return std::nullopt;
  return EmailLogin{*account, passwordMd5};
}

// An address counts as taken only while its account is not deleted.
bool Store::emailTaken(std::string_view email) const {
  const auto login = emailAccount(email);
  return login && !login->account.deleted;
}

// Expects mutex_ to be held by the caller, and runs its statement directly on db_.
void Store::releaseEmailLocked(const std::string& address) {
  // The address of a deleted account is free again; a live account keeps it.
  Statement release(db_,
                    "DELETE FROM email_accounts WHERE email = ?1 AND account_id IN "
                    "(SELECT id FROM accounts WHERE deleted = 1)");
  release.bind(1, address).run();
}

// Empty when the uid does not parse or no email is linked to its account.
std::string Store::emailOfUid(std::string_view uid) const {
  const auto id = idOfUid(uid);
  if (!id) return {};
  std::lock_guard lock(mutex_);
  if (!db_) return {};
  Statement query(db_, "SELECT email FROM email_accounts WHERE account_id = ?1");
  query.bind(1, *id);
  return query.step() ? query.text(0) : std::string();
}

// True only when a row with that address exists. Both the address and the digest are lowered
// first, matching how they were stored.
bool Store::setEmailPassword(std::string_view email, std::string_view passwordMd5) {
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  Statement update(db_, "UPDATE email_accounts SET password_md5 = ?1 WHERE email = ?2");
  update.bind(1, lowerCase(passwordMd5)).bind(2, lowerCase(email));
  return update.run() && sqlite3_changes(db_) > 0;
}

// Needs a valid uid of an existing account and an address that no live account holds. Linking the
// address sets is_guest to 0, so findGuest no longer finds the account.
bool Store::attachEmail(std::string_view uid, std::string_view email,
                        std::string_view passwordMd5) {
  const auto id = idOfUid(uid);
  const std::string address = lowerCase(email);
  if (!id || address.empty() || emailTaken(address) || !accountByUid(uid)) return false;
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  releaseEmailLocked(address);
  Statement link(
      db_, "INSERT INTO email_accounts (email, account_id, password_md5) VALUES (?1, ?2, ?3)");
  link.bind(1, address).bind(2, *id).bind(3, lowerCase(passwordMd5));
  if (!link.run()) return false;
  Statement update(db_, "UPDATE accounts SET is_guest = 0 WHERE id = ?1");
  update.bind(1, *id);
  return update.run();
}

// Each call adds a row, duplicates included; the time of receipt is set here.
void Store::recordPushToken(const PushTokenRecord& record) {
  std::lock_guard lock(mutex_);
  if (!db_) return;
  Statement insert(db_,
                   "INSERT INTO push_tokens (device_id, product_code, token, source, received_at) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)");
  insert.bind(1, record.deviceId)
      .bind(2, record.productCode)
      .bind(3, record.token)
      .bind(4, record.source)
      .bind(5, nowSeconds())
      .run();
}

// Oldest first, by insertion id.
std::vector<PushTokenRecord> Store::pushTokens() const {
  std::lock_guard lock(mutex_);
  std::vector<PushTokenRecord> records;
  if (!db_) return records;
  Statement query(db_,
                  "SELECT device_id, product_code, token, source FROM push_tokens ORDER BY id");
  while (query.step()) {
    records.push_back({query.text(0), query.text(1), query.text(2), query.text(3)});
  }
  return records;
}

// True only for an order number not seen before. INSERT OR IGNORE leaves a duplicate alone, and
// sqlite3_changes is then 0.
bool Store::recordOrder(std::string_view orderNo, std::string_view productId) {
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  Statement insert(db_,
                   "INSERT OR IGNORE INTO purchase_orders (order_no, product_id, created_at) "
                   "VALUES (?1, ?2, ?3)");
  insert.bind(1, orderNo).bind(2, productId).bind(3, nowSeconds());
  return insert.run() && sqlite3_changes(db_) == 1;
}

// Three outcomes: nothing when the database is closed or the insert fails, true when this credit
// key is recorded for the first time, and false when it was already there. This lets a repeated
// credit be told apart from a failed write.
std::optional<bool> Store::creditOnce(const PurchaseCredit& credit) {
  std::lock_guard lock(mutex_);
  if (!db_) return std::nullopt;
  Statement insert(db_,
                   "INSERT OR IGNORE INTO purchase_credits (credit_key, transaction_id, "
                   "origin_transaction_id, order_no, credited_at) VALUES (?1, ?2, ?3, ?4, ?5)");
  insert.bind(1, credit.creditKey)
      .bind(2, credit.transactionId)
      .bind(3, credit.originTransactionId)
      .bind(4, credit.orderNo)
      .bind(5, nowSeconds());
  if (!insert.run()) return std::nullopt;
  return sqlite3_changes(db_) == 1;
}

// Credits in rowid order, without their timestamps.
std::vector<Store::PurchaseCredit> Store::purchaseCredits() const {
  std::lock_guard lock(mutex_);
  std::vector<PurchaseCredit> credits;
  if (!db_) return credits;
  Statement select(db_,
                   "SELECT credit_key, transaction_id, origin_transaction_id, order_no "
                   "FROM purchase_credits ORDER BY rowid");
  while (select.step()) {
    credits.push_back({select.text(0), select.text(1), select.text(2), select.text(3)});
  }
  return credits;
}

// Each check adds a row, stamped with the time it was recorded.
void Store::recordIntegrationCheck(const IntegrationCheckRecord& record) {
  std::lock_guard lock(mutex_);
  if (!db_) return;
  Statement insert(db_,
                   "INSERT INTO integration_checks (slug, success, params_json, received_at) "
                   "VALUES (?1, ?2, ?3, ?4)");
  insert.bind(1, record.slug)
      .bind(2, record.success)
      .bind(3, record.paramsJson)
      .bind(4, nowSeconds())
      .run();
}

// Oldest first; the time of receipt is not returned.
std::vector<IntegrationCheckRecord> Store::integrationChecks() const {
  std::lock_guard lock(mutex_);
  std::vector<IntegrationCheckRecord> records;
  if (!db_) return records;
  Statement query(db_, "SELECT slug, success, params_json FROM integration_checks ORDER BY id");
  while (query.step()) records.push_back({query.text(0), query.text(1), query.text(2)});
  return records;
}

}  // namespace dev_service
