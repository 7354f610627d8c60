// The service's SQLite store: accounts, sessions, push tokens and integration
// checks. One connection; every call holds the store's lock, so any thread
// may call. Failures are values (empty results, false), never exceptions.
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

  // Opens (and creates the tables of) the database; empty path or ":memory:"
  // keeps it in memory. False with `error` set on failure.
  bool open(const std::string& path, std::string& error);

  // The guest account of a device in a product, created when missing.
  // `created` tells whether it was new.
  std::optional<AccountRecord> findOrCreateGuest(std::string_view deviceId,
                                                 std::string_view productCode, bool& created);
  std::optional<AccountRecord> findGuest(std::string_view deviceId,
                                         std::string_view productCode) const;
  std::optional<AccountRecord> accountByUid(std::string_view uid) const;

  // A new valid session (auth token of 32 hex characters) for the uid.
  std::optional<SessionRecord> createSession(std::string_view uid, std::string_view productCode);
  std::optional<SessionRecord> session(std::string_view authToken) const;
  void revokeSessions(std::string_view uid);

  void recordPushToken(const PushTokenRecord& record);
  std::vector<PushTokenRecord> pushTokens() const;
  void recordIntegrationCheck(const IntegrationCheckRecord& record);
  std::vector<IntegrationCheckRecord> integrationChecks() const;

 private:
  bool exec(const char* sql) const;

  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

// 32 random lower-case hex characters.
std::string randomHexToken();

}  // namespace dev_service
