/*
 * Runs the local account service behind one HTTP server: DevService owns an Impl, and the server
 * passes each request to Impl::handle() on its own threads. handle() sends the request to one of
 * four places, in this order: the admin routes, the gateway, the share page, or the signed account
 * protocol. Every non-admin exchange becomes a JournalEntry that record() may log as one line and
 * then appends to the bounded journal. Scripted faults wait in per-path queues, and takeFault()
 * uses them up before an honest reply is built. Gateway switches are copied under their own mutex
 * for each request. start() opens the store before the server starts, then publishes the bound
 * port.
 */
#include "dev_service/dev_service.h"

#include <openssl/crypto.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

#include "dev_service/gateway_handlers.h"
#include "dev_service/handlers.h"
#include "dev_service/http_server.h"
#include "dev_service/journal.h"
#include "dev_service/json_params.h"
#include "dev_service/protocol_codec.h"
#include "dev_service/redaction.h"
#include "dev_service/share_handlers.h"
#include "dev_service/store.h"

namespace dev_service {

namespace {

// Admin paths are matched after the leading '/' is dropped, so "/_dev/journal" reaches handleAdmin
// as "journal".
constexpr std::string_view kAdminPrefix = "_dev/";
// The journal's bound on entry count; the byte bound comes from ServiceOptions, and both are
// handed to Journal.
constexpr std::size_t kJournalEntryLimit = 50000;

std::string dumpJson(const nlohmann::json& value) {
  return compactJson(value);
}

HttpResponse jsonReply(int status, const nlohmann::json& value) {
  return {status, dumpJson(value)};
}

// Compares without an early exit, so timing tells nothing of the secret.
bool sameSecret(std::string_view given, std::string_view expected) {
  // A length mismatch returns false before CRYPTO_memcmp runs, because that call compares exactly
  // given.size() bytes and would read past a shorter secret; only the length can be told apart.
  return given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

// Strips every leading '/' and ensures one trailing '/', so "/api", "//api" and "api/" all become
// "api/"; an empty prefix or "/" alone stays empty, so paths then need no separator.
std::string normalisedPrefix(std::string prefix) {
  while (!prefix.empty() && prefix.front() == '/') prefix.erase(prefix.begin());
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  return prefix;
}

// These strings are the kinds the admin "fault" route accepts; faultKindNamed matches against
// them, so renaming one changes the accepted spelling.
const char* faultName(FaultKind kind) {
  switch (kind) {
    case FaultKind::Refuse:
      return "refuse";
    case FaultKind::CloseConnection:
      return "close";
    case FaultKind::EmptyBody:
      return "empty";
    case FaultKind::NonJson:
      return "non-json";
    case FaultKind::JsonArray:
      return "array";
    case FaultKind::JsonString:
      return "string";
    case FaultKind::MissingResult:
      return "missing-result";
    case FaultKind::Status500Envelope:
      return "status-500";
  }
  // Reached only for a value outside the enumerators, which falls back to the first kind's name.
  return "refuse";
}

// Linear search over every kind; an unknown or empty name yields nothing, and addFault then
// refuses the spec.
std::optional<FaultKind> faultKindNamed(std::string_view name) {
  for (FaultKind kind : {FaultKind::Refuse, FaultKind::CloseConnection, FaultKind::EmptyBody,
                         FaultKind::NonJson, FaultKind::JsonArray, FaultKind::JsonString,
                         FaultKind::MissingResult, FaultKind::Status500Envelope}) {
    if (name == faultName(kind)) return kind;
  }
  return std::nullopt;
}

// An entry as the admin route shows it: the request's parameters and the
// reply sent for it, secrets redacted in both.
nlohmann::json journalJson(const JournalEntry& entry) {
  nlohmann::json params = nlohmann::json::object();
  // Each value goes through shownValue with its key, so redaction can depend on the parameter
  // name; paramsJson, headers and the raw body are left out of the admin view.
  for (const auto& [key, value] : entry.params) params[key] = shownValue(key, value.text);
  return {{"sequence", entry.sequence},
          {"method", entry.method},
          {"path", entry.path},
          {"decoded", entry.decoded},
          {"signatureOk", entry.signatureOk},
          {"params", params},
          {"status", entry.status},
          {"reply", shownReply(entry.replyBody)}};
}

}  // namespace

// The account-service success shape; gateway replies carry "success" instead, which record() tells
// apart.
nlohmann::json okEnvelope(nlohmann::json data) {
  return {{"result", true}, {"data", std::move(data)}};
}

nlohmann::json refusalEnvelope(long long id, const std::string& message) {
  return {{"result", false}, {"error", {{"id", id}, {"message", message}}}};
}

const ParamValue* JournalEntry::param(std::string_view key) const {
  // The params map has no transparent comparator, so the key is copied into a std::string for
  // find; the returned pointer lives only as long as the entry is unchanged.
  auto it = params.find(std::string(key));
  return it == params.end() ? nullptr : &it->second;
}

std::optional<std::string> JournalEntry::text(std::string_view key) const {
  const ParamValue* value = param(key);
  if (!value) return std::nullopt;
  return value->text;
}

// Holds all service state so the server's callback reaches it through one pointer. Members are
// initialised in declaration order, which is why options comes before codes, whose constructor
// reads options.fixedCode from the moved-in options.
struct DevService::Impl {
  explicit Impl(ServiceOptions opts)
      : options(std::move(opts)),
        codes(options.fixedCode),
        journal(kJournalEntryLimit, options.journalByteLimit),
        adminSecret(randomHexToken()) {
    // The prefix is normalised here, so every later comparison and baseUrl() see the "api/" form.
    // The handler table is filled only in this constructor, which is why honestReply can look
    // handlers up before taking handlerMutex.
    options.pathPrefix = normalisedPrefix(options.pathPrefix);
    addSystemHandlers(handlers);
    addAccountHandlers(handlers);
    addAuthHandlers(handlers);
    addPurchaseHandlers(handlers);
    addPasswordHandlers(handlers);
    addCodeHandlers(handlers);
    addRegisterHandlers(handlers);
    // port is still 0 here; start() stores the bound port only after the server binds.
    addAgreementHandlers(handlers, port);
  }

  ServiceOptions options;
  Store store;
  CodeOutbox codes;
  HandlerTable handlers;
  std::mutex handlerMutex;  // handlers run one at a time

  std::unique_ptr<HttpServer> server;
  std::atomic<int> port{0};
  // Both are read from server threads and accessors while start() and stop() write them, hence
  // atomic.
  std::atomic<bool> running{false};

  Journal journal;
  const std::string adminSecret;

  mutable std::mutex faultMutex;
  // One queue per path; std::less<> lets takeFault look up a string_view without building a
  // string.
  std::map<std::string, std::deque<Fault>, std::less<>> faults;

  mutable std::mutex gatewayMutex;
  GatewaySwitches gateway;

  HttpResponse handle(const HttpRequest& req);
  HttpResponse handleProtocol(std::string path, const HttpRequest& req);
  HttpResponse handleAdmin(std::string_view path, const HttpRequest& req);
  HttpResponse handleGateway(const std::string& route, const std::string& path,
                             const HttpRequest& req);
  HttpResponse setGateway(const HttpRequest& req);
  HttpResponse addFault(const HttpRequest& req);
  std::optional<Fault> takeFault(std::string_view path);
  nlohmann::json honestReply(const std::string& path, const DecodedBody& decoded,
                             const std::string& remoteAddr);
  void record(JournalEntry entry);
};

// Returns a copy of the queue's front fault and uses up one of its count, popping it at zero.
// Example: a fault with count 2 answers two requests; the first leaves count 1, the second drops
// it to 0 and removes it, so the next queued fault applies. A queue that empties stays in the map
// and is treated as no fault.
std::optional<Fault> DevService::Impl::takeFault(std::string_view path) {
  std::lock_guard lock(faultMutex);
  auto it = faults.find(path);
  if (it == faults.end() || it->second.empty()) return std::nullopt;
  Fault& front = it->second.front();
  Fault taken = front;
  if (--front.count <= 0) it->second.pop_front();
  return taken;
}

nlohmann::json DevService::Impl::honestReply(const std::string& path, const DecodedBody& decoded,
                                             const std::string& remoteAddr) {
  // Checks run in the order decode, signature, known path, object parameters, so a bad signature
  // is reported even for an unknown path.
  if (!decoded.decoded) {
    return refusalEnvelope(kErrorUndecodable, "The request could not be decoded");
  }
  if (!decoded.signatureOk) {
    return refusalEnvelope(kErrorBadSignature, "The request signature does not match");
  }
  auto handler = handlers.find(path);
  if (handler == handlers.end()) {
    return refusalEnvelope(kErrorUnknownPath, "Unknown request: " + path);
  }
  // Decoded text that is not a JSON object gets the same refusal as a failed decode.
  auto params = parseJsonObject(decoded.json);
  if (!params) return refusalEnvelope(kErrorUndecodable, "The request could not be decoded");
  RequestContext context{path, std::move(*params), remoteAddr, options, store, codes};
  // Only the handler call is serialised; decoding and lookup of concurrent requests still overlap.
  std::lock_guard lock(handlerMutex);
  return handler->second(context);
}

void DevService::Impl::record(JournalEntry entry) {
  if (options.logRequests) {
    // The outcome only: requests and replies carry session tokens.
    std::string outcome = "no reply";
    // The reply is parsed only to pick its marker. A gateway reply is logged by "success",
    // anything else by "result", and an "error" object adds its id, e.g. an account refusal with
    // id 40002 logs " error=40002" after its result.
    if (auto reply = parseJsonObject(entry.replyBody)) {
      // Account-service replies carry "result", the gateway's "success".
      const char* marker = reply->contains("success") ? "success" : "result";
      outcome = std::string(marker) + "=" + textParam(*reply, marker);
      if (reply->contains("error") && (*reply)["error"].is_object()) {
        outcome += " error=" + textParam((*reply)["error"], "id");
      }
    } else if (entry.status != 0) {
      outcome = std::to_string(entry.replyBody.size()) + " bytes";
    }
    std::fprintf(stderr, "dev_service: %s /%s sign=%s -> %d %s\n", entry.method.c_str(),
                 entry.path.c_str(), entry.signatureOk ? "ok" : "bad", entry.status,
                 outcome.c_str());
  }
  // The entry is appended whether or not it was logged; Journal applies the count and byte bounds.
  journal.append(std::move(entry));
}

HttpResponse DevService::Impl::handle(const HttpRequest& req) {
  try {
    // Drops the leading '/'; a bare "/" or an empty path becomes "", which matches no route and
    // falls through to the protocol.
    std::string path = req.path.size() > 1 ? req.path.substr(1) : std::string();
    // Admin routes are matched before the body-size check, so they still answer when the body was
    // too large.
    if (path.rfind(kAdminPrefix, 0) == 0) {
      return handleAdmin(std::string_view(path).substr(kAdminPrefix.size()), req);
    }
    // Refused with 413 before any journaling, so oversized requests never appear in the journal.
    if (req.bodyTooLarge) {
      return jsonReply(413, refusalEnvelope(kErrorUndecodable, "The request was not accepted"));
    }
    // Gateway routes are matched before any prefix is removed, because they live at the origin's
    // root.
    if (auto route = gatewayRoute(path)) return handleGateway(*route, path, req);
    // The share page sits under the prefix, e.g. "api/" followed by kSharePagePath, and builds its
    // own journal entry.
    if (path == options.pathPrefix + std::string(kSharePagePath)) {
      auto exchange = answerSharePage(req, options.sharePageSalt);
      record(std::move(exchange.entry));
      return exchange.response;
    }
    return handleProtocol(std::move(path), req);
  } catch (...) {
    // Whatever fails in a handler still answers with a refusal.
    return jsonReply(500, refusalEnvelope(kErrorGeneric, "Internal error"));
  }
}

HttpResponse DevService::Impl::handleProtocol(std::string path, const HttpRequest& req) {
  // The entry is filled from the request before a reply is chosen, so the journal records it
  // whether a fault or the honest reply answers.
  JournalEntry entry;
  entry.method = req.method;
  entry.bodyText = req.body;
  entry.headers = req.headers;

  // An empty prefix matches every path. A path outside the prefix keeps its full text and is still
  // journaled and fault-matched under it.
  const bool underPrefix = path.rfind(options.pathPrefix, 0) == 0;
  if (underPrefix) path.erase(0, options.pathPrefix.size());
  entry.path = path;

  // Decoding runs for every request, even outside the prefix or with another method, so the
  // journal shows the parameters either way.
  DecodedBody decoded = decodeRequestBody(req.body, options.sharedKey);
  entry.decoded = decoded.decoded;
  entry.signatureOk = decoded.signatureOk;
  entry.params = decoded.params;
  entry.paramsJson = decoded.json;

  // Built lazily: with a fault other than Status500Envelope, no handler runs for the request.
  auto honest = [&] {
    // req.path is used so the message shows the path as sent, leading '/' included.
    if (!underPrefix) return refusalEnvelope(kErrorUnknownPath, "Unknown request: " + req.path);
    if (req.method != "POST") return refusalEnvelope(kErrorUnknownPath, "POST is expected");
    return honestReply(path, decoded, req.remoteAddr);
  };

  HttpResponse response;
  // The fault is keyed by the prefix-free path and is used up even by requests that the method or
  // prefix check would refuse.
  std::optional<Fault> fault = takeFault(path);
  if (!fault) {
    response.body = dumpJson(honest());
  } else {
    switch (fault->kind) {
      case FaultKind::Refuse:
        response.body = dumpJson(refusalEnvelope(fault->errorId, fault->message));
        break;
      case FaultKind::CloseConnection:
        // Promise a body, then give up: the client sees the connection drop.
        response.dropAfterHeaders = true;
        break;
      // EmptyBody leaves the body empty and sends the response's default status.
      case FaultKind::EmptyBody:
        break;
      case FaultKind::NonJson:
        response.body = "<html><body>Service unavailable</body></html>";
        break;
      case FaultKind::JsonArray:
        response.body = R"([{"result": true, "data": {}}])";
        break;
      case FaultKind::JsonString:
        response.body = R"("result")";
        break;
      case FaultKind::MissingResult:
        response.body = R"({"data": {}, "message": "no result here"})";
        break;
      case FaultKind::Status500Envelope:
        response.body = dumpJson(honest());
        response.status = 500;
        break;
    }
  }

  // A dropped connection is journaled with status 0, and its reply body stays empty.
  entry.status = response.dropAfterHeaders ? 0 : response.status;
  entry.replyBody = response.body;
  record(std::move(entry));
  return response;
}

// The secret check comes first, so an unknown admin path without the secret gets 403 rather than
// 404. "journal" answers any method; the three routes that change state need POST.
HttpResponse DevService::Impl::handleAdmin(std::string_view path, const HttpRequest& req) {
  if (!sameSecret(req.header(kAdminSecretHeader), adminSecret)) {
    return jsonReply(403, refusalEnvelope(kErrorGeneric, "The admin secret is missing or wrong"));
  }
  if (path == "journal") {
    nlohmann::json list = nlohmann::json::array();
    // Each entry is redacted by journalJson as the list is built, in the journal's own order.
    journal.forEach([&](const JournalEntry& entry) { list.push_back(journalJson(entry)); });
    return jsonReply(200, list);
  }
  const bool changes = path == "fault" || path == "faults/clear" || path == "gateway";
  if (changes && req.method != "POST") {
    return jsonReply(405, refusalEnvelope(kErrorGeneric, "POST is expected"));
  }
  if (path == "fault") return addFault(req);
  if (path == "gateway") return setGateway(req);
  if (path == "faults/clear") {
    std::lock_guard lock(faultMutex);
    faults.clear();
    return jsonReply(200, okEnvelope());
  }
  return jsonReply(404, refusalEnvelope(kErrorUnknownPath, "Unknown admin request"));
}

// A bad spec still gets status 200, with a refusal envelope; kind must be one of faultName's
// strings and path must be non-empty. count, id and message replace Fault's defaults only when
// they are integers or non-empty text. For example, {"path":"v2/system/init","kind":"close"}
// queues one close with the default message.
HttpResponse DevService::Impl::addFault(const HttpRequest& req) {
  auto spec = parseJsonObject(req.body);
  std::optional<FaultKind> kind;
  if (spec) kind = faultKindNamed(textParam(*spec, "kind"));
  const std::string target = spec ? textParam(*spec, "path") : std::string();
  if (!kind || target.empty()) {
    return jsonReply(200, refusalEnvelope(kErrorGeneric, "Expected {path, kind}"));
  }
  Fault fault;
  fault.kind = *kind;
  // Unlike scriptFault, this route queues a count of 0 or below, and takeFault then uses such a
  // fault once.
  if (spec->contains("count") && (*spec)["count"].is_number_integer()) {
    fault.count = (*spec)["count"].get<int>();
  }
  if (spec->contains("id") && (*spec)["id"].is_number_integer()) {
    fault.errorId = (*spec)["id"].get<long long>();
  }
  if (const std::string message = textParam(*spec, "message"); !message.empty()) {
    fault.message = message;
  }
  std::lock_guard lock(faultMutex);
  // faults[target] creates the queue on first use; each new spec waits behind any already queued
  // for that path.
  faults[target].push_back(fault);
  return jsonReply(200, okEnvelope());
}

HttpResponse DevService::Impl::handleGateway(const std::string& route, const std::string& path,
                                             const HttpRequest& req) {
  // The switches are copied under gatewayMutex, so answering does not hold the lock and sees one
  // consistent set even if an admin POST lands meanwhile.
  GatewaySwitches switches;
  {
    std::lock_guard lock(gatewayMutex);
    switches = gateway;
  }
  // Page and picture addresses in replies are absolute, built from the bound port.
  const std::string origin = "http://127.0.0.1:" + std::to_string(port.load());
  // A fault scripted for the whole path comes before one for its route.
  std::optional<Fault> fault = takeFault(path);
  // For a page the route equals the path, so this second lookup finds nothing the first did not.
  if (!fault) fault = takeFault(route);
  GatewayExchange exchange = answerGateway(route, req, switches, origin, store, fault);
  record(std::move(exchange.entry));
  return exchange.response;
}

// The lock spans read, merge and store, so two concurrent updates cannot drop each other's fields.
// gatewaySwitchesFrom starts from the current switches, so omitted keys keep their values, and an
// invalid spec leaves them unchanged.
HttpResponse DevService::Impl::setGateway(const HttpRequest& req) {
  auto spec = parseJsonObject(req.body);
  std::lock_guard lock(gatewayMutex);
  auto switches = spec ? gatewaySwitchesFrom(*spec, gateway) : std::nullopt;
  if (!switches) {
    return jsonReply(200, refusalEnvelope(kErrorGeneric,
                                          "Expected {popup: notice | invisible-background | "
                                          "none, userCenterFails: boolean, deleteURL: "
                                          "boolean}"));
  }
  gateway = *switches;
  return jsonReply(200, okEnvelope());
}

DevService::DevService(ServiceOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

DevService::~DevService() {
  // Stops the server before impl_ is destroyed, since the server's callback holds a raw pointer to
  // Impl.
  stop();
}

bool DevService::start() {
  // A second call while running returns true without reopening anything.
  if (impl_->running) return true;
  std::string error;
  // The store opens before the server, so no request can arrive before it is ready.
  if (!impl_->store.open(impl_->options.databasePath, error)) {
    std::fprintf(stderr, "dev_service: cannot open the store: %s\n", error.c_str());
    return false;
  }
  HttpServerSettings settings;
  settings.port = impl_->options.port;
  settings.maxBodyBytes = kMaxRequestBodyBytes;
  settings.requestDeadline = impl_->options.requestDeadline;
  settings.keepAlive = impl_->options.keepAlive;
  // Builds replies for requests the server refuses before handle() sees them: 503 reads as busy,
  // and any other status as not accepted.
  settings.refusal = [](int status) {
    if (status == 503) {
      return jsonReply(status, refusalEnvelope(kErrorGeneric, "The service is busy, try again"));
    }
    return jsonReply(status, refusalEnvelope(kErrorUndecodable, "The request was not accepted"));
  };
  impl_->server = std::make_unique<HttpServer>(
      settings, [impl = impl_.get()](const HttpRequest& req) { return impl->handle(req); });
  if (!impl_->server->start(error)) {
    std::fprintf(stderr, "dev_service: %s\n", error.c_str());
    impl_->server.reset();
    return false;
  }
  // port() and origin() report 0 until here; with options.port 0, this is the free port the server
  // picked.
  impl_->port = impl_->server->port();
  impl_->running = true;
  return true;
}

void DevService::stop() {
  // exchange() makes a second stop(), and the destructor after stop(), do nothing. The server
  // object itself is kept.
  if (!impl_->running.exchange(false)) return;
  impl_->server->stop();
}

bool DevService::running() const {
  return impl_->running;
}
int DevService::port() const {
  return impl_->port;
}

std::string DevService::origin() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port.load());
}

std::string DevService::baseUrl() const {
  return origin() + "/" + impl_->options.pathPrefix;
}

const ServiceOptions& DevService::options() const {
  return impl_->options;
}

std::string DevService::adminSecret() const {
  return impl_->adminSecret;
}

std::vector<JournalEntry> DevService::journal() const {
  return impl_->journal.all();
}

std::vector<JournalEntry> DevService::journalFor(std::string_view path) const {
  return impl_->journal.forPath(path);
}

std::size_t DevService::requestCount(std::string_view path) const {
  return impl_->journal.count(path);
}

void DevService::clearJournal() {
  impl_->journal.clear();
}

void DevService::scriptFault(std::string path, Fault fault) {
  // A count of 0 or below is dropped here and never queued.
  if (fault.count <= 0) return;
  std::lock_guard lock(impl_->faultMutex);
  impl_->faults[std::move(path)].push_back(std::move(fault));
}

void DevService::clearFaults() {
  std::lock_guard lock(impl_->faultMutex);
  impl_->faults.clear();
}

void DevService::setGatewaySwitches(GatewaySwitches switches) {
  std::lock_guard lock(impl_->gatewayMutex);
  impl_->gateway = switches;
}

GatewaySwitches DevService::gatewaySwitches() const {
  std::lock_guard lock(impl_->gatewayMutex);
  return impl_->gateway;
}

std::vector<PushTokenRecord> DevService::pushTokens() const {
  return impl_->store.pushTokens();
}

std::vector<IntegrationCheckRecord> DevService::integrationChecks() const {
  return impl_->store.integrationChecks();
}

std::optional<AccountRecord> DevService::guestAccount(std::string_view deviceId,
                                                      std::string_view productCode) const {
  return impl_->store.findGuest(deviceId, productCode);
}

void DevService::revokeSessions(std::string_view uid) {
  impl_->store.revokeSessions(uid);
}

std::optional<AccountRecord> DevService::seedEmailAccount(std::string_view email,
                                                          std::string_view password,
                                                          std::string_view productCode) {
  // The password is stored as its MD5 hex, the form the SDK sends when logging in.
  return impl_->store.createEmailAccount(email, md5Hex(password), productCode);
}

std::optional<std::string> DevService::lastCodeFor(std::string_view email) const {
  return impl_->codes.lastCodeFor(email);
}

std::vector<SentCode> DevService::sentCodes() const {
  return impl_->codes.sent();
}

}  // namespace dev_service
