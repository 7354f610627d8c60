// The service's SQLite store: accounts, sessions, push tokens and integration
// checks. One connection; every call holds the store's lock, so any thread
// may call. Failures are values (empty results, false), never exceptions.
//
// The database file is private (0600). Session tokens are kept as SHA-256
// digests only and looked up by digest; a store written by an earlier version
// (tokens in clear) is converted when opened.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dev_service/dev_service.h"

struct sqlite3;

namespace dev_service {

struct SessionRecord {
  std::string authToken;
  std::string uid;
  std::string productCode;
  bool valid = false;
};

class Store {
 public:
  Store() = default;
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens (and creates the tables of) the database, creating its file 0600;
  // empty path or ":memory:" keeps it in memory. False with `error` set on
  // failure.
  bool open(const std::string& path, std::string& error);

  // The guest account of a device in a product, created when missing.
  // `created` tells whether it was new.
  std::optional<AccountRecord> findOrCreateGuest(std::string_view deviceId,
                                                 std::string_view productCode, bool& created);
  std::optional<AccountRecord> findGuest(std::string_view deviceId,
                                         std::string_view productCode) const;
  std::optional<AccountRecord> accountByUid(std::string_view uid) const;

  // A new valid session (auth token of 32 hex characters) for the uid; the
  // returned record is the only place its token exists in clear.
  std::optional<SessionRecord> createSession(std::string_view uid, std::string_view productCode);
  // The session of a token (its `authToken` is the token given).
  std::optional<SessionRecord> session(std::string_view authToken) const;
  void revokeSessions(std::string_view uid);
  // Marks the account deleted (its logins are refused from then on); false
  // when there is no such account.
  bool markAccountDeleted(std::string_view uid);

  // Registered e-mail accounts (addresses compared in lower case). An
  // address whose account was deleted is free again: a new account or a
  // binding may take it. A new account with the password's MD5 (lower-case
  // hex); empty when the address is taken or empty.
  std::optional<AccountRecord> createEmailAccount(std::string_view email,
                                                  std::string_view passwordMd5,
                                                  std::string_view productCode);
  struct EmailLogin {
    AccountRecord account;
    std::string passwordMd5;
  };
  // The account linked to the address, a deleted one included.
  std::optional<EmailLogin> emailAccount(std::string_view email) const;
  // Whether a live (not deleted) account holds the address.
  bool emailTaken(std::string_view email) const;
  // The e-mail address of an account; "" when it has none.
  std::string emailOfUid(std::string_view uid) const;
  // Replaces the password (its MD5) of a registered address; false when the
  // address has no account.
  bool setEmailPassword(std::string_view email, std::string_view passwordMd5);
  // Binds a free address and password (its MD5) to an existing account,
  // which stops being a guest; false when the address is taken or empty, or
  // there is no such account.
  bool attachEmail(std::string_view uid, std::string_view email, std::string_view passwordMd5);

  // ---- purchases (purchase_handlers.cpp) ------------------------------------
  // Records a newly issued order number; false when the number was issued
  // before (or the store failed).
  bool recordOrder(std::string_view orderNo, std::string_view productId);
  // The ledger: one row per credited purchase, under its credit key. In one
  // statement (its own transaction) the purchase is credited unless its key
  // was credited before: true when credited now, false when it was before,
  // nothing when the store failed (nothing was decided).
  struct PurchaseCredit {
    std::string creditKey;
    std::string transactionId;
    std::string originTransactionId;
    std::string orderNo;
  };
  std::optional<bool> creditOnce(const PurchaseCredit& credit);
  // The credited purchases, oldest first.
  std::vector<PurchaseCredit> purchaseCredits() const;

  void recordPushToken(const PushTokenRecord& record);
  std::vector<PushTokenRecord> pushTokens() const;
  void recordIntegrationCheck(const IntegrationCheckRecord& record);
  std::vector<IntegrationCheckRecord> integrationChecks() const;

 private:
  bool exec(const char* sql) const;
  bool migrateLegacySessions();
  // Unlinks the address from a deleted account (mutex_ held).
  void releaseEmailLocked(const std::string& address);

  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

// 32 random lower-case hex characters.
std::string randomHexToken();

}  // namespace dev_service
