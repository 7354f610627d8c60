// The local account service: the account-service protocol over plain HTTP on
// 127.0.0.1, backed by SQLite (a file, or memory). Tests and the demo run it
// in-process on a free port; the `dev_service` program runs it standalone.
// The same origin also serves the maker's gateway (user-centre data, pop-up
// notices, task events and their pages; see gateway_handlers.h).
//
// Protocol: POST <prefix><path> with the body "data=<payload>&sign=<md5>".
// The payload is Base64 of AES-128-ECB (PKCS#7) encrypted JSON, with "+"
// written "%2B"; the signature is the MD5 of the sorted "key=value" pairs
// joined by "&" plus "&<shared key>". Every reply is
//   {"result": true, "data": {...}}  or
//   {"result": false, "error": {"id": <integer>, "message": <text>}}.
// A request that cannot be decoded, or whose signature does not verify, gets
// a refusal; a refusal never lacks "result". Content-Type is ignored. Bodies
// over 4 MiB, and payloads nested deeper than 64 levels, are refused.
//
// Admin routes under "/_dev/" ("journal", and by POST "fault",
// "faults/clear" and "gateway") answer only requests that carry the per-run secret in the
// "X-Dev-Secret" header (see adminSecret()); what they show has session
// tokens and passwords redacted.
//
// Framing: two Content-Length headers that differ are answered 400, and a
// Content-Length over 4 MiB 413 before any of the body is read (both close
// the connection). Request bodies held at once are bounded (64 MiB, counted
// from each Content-Length, a chunked body as it arrives); past the bound a
// body over 64 KiB is refused with 503.
//
// Every connection must deliver each request's headers and body within the
// request deadline, or it is closed; slow clients never hold up others. The
// deadline counts only the client's own sending: once a request has arrived
// whole its clock stops, and the time it then waits for the handler thread
// (requests are carried out one at a time) is not counted. A request whose
// connection the deadline has cut is never carried out, and one that is
// carried out always gets its reply.
//
// Threads: the server runs on threads of its own. Every public member is
// thread-safe; the journal and the store may be read while requests run.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dev_service {

// Must equal the SDK's built-in "ACCOUNT_API_SHARED_KEY".
inline constexpr std::string_view kDefaultSharedKey = "5d1c8e0f3a7b9246";
// Must equal the SDK's built-in "SHARE_PAGE_SIGN_SALT".
inline constexpr std::string_view kDefaultSharePageSalt = "9e4f2a61c03b7d58";
// The token the SDK sends when it has no session.
inline constexpr std::string_view kPlaceholderAuthToken = "anon";
// The header that carries the admin secret.
inline constexpr std::string_view kAdminSecretHeader = "X-Dev-Secret";

// Refusal ids of the protocol layer (none of them has a fixed client reaction).
inline constexpr long long kErrorUndecodable = 40100;
inline constexpr long long kErrorBadSignature = 40101;
inline constexpr long long kErrorUnknownPath = 40404;
inline constexpr long long kErrorInvalidSession = 40007;
inline constexpr long long kErrorGeneric = 40000;
inline constexpr long long kErrorUnknownEmail = 40001;
inline constexpr long long kErrorWrongPassword = 40002;
inline constexpr long long kErrorWrongCode = 40011;

struct ServiceOptions {
  std::string sharedKey{kDefaultSharedKey};
  // Salt of the share page's signature ("SHARE_PAGE_SIGN_SALT" of the SDK).
  std::string sharePageSalt{kDefaultSharePageSalt};
  // Every verification code the service "e-mails", when set (a test
  // service's fixed code, for clients that cannot read the outbox); empty:
  // six random digits each time.
  std::string fixedCode;
  // SQLite database file; empty (or ":memory:") keeps the store in memory.
  std::string databasePath;
  // 0 picks a free port.
  int port = 0;
  // A base path prefix such as "api/" (the SDK's base URL then ends in it).
  std::string pathPrefix;
  // What "v2/system/init" reports.
  std::string title = "Velmora";
  std::string countryCode = "US";
  // One console line per request (path, signature check, outcome).
  bool logRequests = false;
  // Keep connections open between requests (an idle connection is closed
  // when the request deadline passes), so a client's next request skips the
  // connection set-up. Off: every reply closes its connection.
  bool keepAlive = true;
  // Time a connection has for each request's headers and body, counted from
  // its opening or from the end of its previous reply.
  std::chrono::milliseconds requestDeadline{10000};
  // The journal's bound in bytes (the newest entry is always kept).
  std::size_t journalByteLimit = 64 * 1024 * 1024;
};

// A decoded parameter: its JSON type and its signature text form (strings
// verbatim, integers in decimal, booleans "1"/"0").
struct ParamValue {
  enum class Kind { String, Integer, Real, Bool, Null, Other };
  Kind kind = Kind::Null;
  std::string text;
  bool operator==(const ParamValue&) const = default;
};

struct JournalEntry {
  std::uint64_t sequence = 0;
  std::string method;
  std::string path;      // below the prefix, e.g. "v2/system/init"
  bool decoded = false;  // the payload decrypted into a JSON object
  bool signatureOk = false;
  std::map<std::string, ParamValue> params;  // empty when not decoded
  std::string paramsJson;                    // the decrypted JSON text (first 64 KiB)
  std::vector<std::pair<std::string, std::string>> headers;
  std::string bodyText;   // the raw request body (its first 64 KiB)
  int status = 0;         // HTTP status sent (0: connection dropped)
  std::string replyBody;  // the reply sent (its first 64 KiB)

  const ParamValue* param(std::string_view key) const;
  // The parameter's text, or nothing when absent.
  std::optional<std::string> text(std::string_view key) const;
};

// Scripted misbehaviour for the next `count` requests of one path.
enum class FaultKind {
  Refuse,            // {"result": false, "error": {"id": errorId, "message": message}}
  CloseConnection,   // headers promise a body, then the connection closes
  EmptyBody,         // 200 with no body
  NonJson,           // 200 with HTML text
  JsonArray,         // 200 with a JSON array (first element an envelope object)
  JsonString,        // 200 with a JSON string
  MissingResult,     // 200 with an object that lacks "result"
  Status500Envelope  // the honest reply, sent with status 500
};

struct Fault {
  FaultKind kind = FaultKind::Refuse;
  int count = 1;
  long long errorId = kErrorGeneric;
  std::string message = "Service temporarily unavailable";
};

// What the gateway's pop-up read answers with.
enum class PopupReply {
  NoticePage,               // the address of a notice page
  InvisibleBackgroundPage,  // the address of a page holding "invisible-background"
  NoAddress                 // success without an address
};

// The gateway's switchable answers (also set by POST /_dev/gateway).
struct GatewaySwitches {
  PopupReply popup = PopupReply::NoticePage;
  // The user-centre read answers {"success": false} while set.
  bool userCenterFails = false;
  // The user-centre data names the account-deletion page ("deleteURL");
  // without it the player deletes the account directly ("v2/auth/rmUser").
  bool userCenterDeleteURL = true;
};

struct PushTokenRecord {
  std::string deviceId;
  std::string productCode;
  std::string token;
  std::string source;  // the path that carried it
};

// A verification code the service "e-mailed" (see code_outbox.h).
struct SentCode {
  std::string email;  // lower case
  int sendType = 0;   // 1 registration, 2 binding, 4 password reset
  std::string code;   // six decimal digits
};

struct IntegrationCheckRecord {
  std::string slug;
  std::string success;
  std::string paramsJson;
};

struct AccountRecord {
  std::string uid;
  std::string productCode;
  std::string deviceId;  // the guest's device ("" for others)
  bool isGuest = true;
  bool deleted = false;
};

class DevService {
 public:
  explicit DevService(ServiceOptions options = {});
  ~DevService();
  DevService(const DevService&) = delete;
  DevService& operator=(const DevService&) = delete;

  // Opens the store, binds 127.0.0.1:<port> and serves on threads of its own.
  // False (with a line on stderr) when the store or the port cannot be opened.
  bool start();
  // Stops serving and joins the server thread. Safe to call twice.
  void stop();
  bool running() const;
  int port() const;
  // "http://127.0.0.1:<port>/<prefix>": the SDK's "mainurl".
  std::string baseUrl() const;
  // "http://127.0.0.1:<port>".
  std::string origin() const;
  const ServiceOptions& options() const;
  // The secret the admin routes require in the "X-Dev-Secret" header: 32
  // random hex characters, new for every DevService object.
  std::string adminSecret() const;

  // ---- journal -------------------------------------------------------------
  // The latest requests of every path (admin requests excluded): at most
  // 50000, and at most `journalByteLimit` bytes, the oldest going first.
  // Parameters are exact; long texts are cut (see JournalEntry).
  std::vector<JournalEntry> journal() const;
  std::vector<JournalEntry> journalFor(std::string_view path) const;
  std::size_t requestCount(std::string_view path) const;
  void clearJournal();

  // ---- faults --------------------------------------------------------------
  // Queued per path; each request of the path consumes one count of the
  // first fault in the queue.
  void scriptFault(std::string path, Fault fault);
  void clearFaults();

  // ---- gateway -------------------------------------------------------------
  // The gateway's routes are served at the origin's root (gateway_handlers.h
  // lists them); its requests are journaled under their route, e.g.
  // "quest/v1/public/quest/event", and take scripted faults by their whole
  // path or, failing that, by their route.
  void setGatewaySwitches(GatewaySwitches switches);
  GatewaySwitches gatewaySwitches() const;

  // ---- store -------------------------------------------------------------
  std::vector<PushTokenRecord> pushTokens() const;
  std::vector<IntegrationCheckRecord> integrationChecks() const;
  std::optional<AccountRecord> guestAccount(std::string_view deviceId,
                                            std::string_view productCode) const;
  // Revokes every session of the uid (auto login is then refused).
  void revokeSessions(std::string_view uid);
  // Creates a registered e-mail account of the product with the password
  // (stored as its MD5, as the SDK sends it); empty when the address is taken.
  std::optional<AccountRecord> seedEmailAccount(std::string_view email, std::string_view password,
                                                std::string_view productCode);

  // ---- verification codes -------------------------------------------------
  // The code sent last to the address (any send type); nothing when none was.
  std::optional<std::string> lastCodeFor(std::string_view email) const;
  // Every code sent, oldest first.
  std::vector<SentCode> sentCodes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dev_service
