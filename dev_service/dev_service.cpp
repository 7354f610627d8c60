#include "dev_service/dev_service.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "dev_service/handlers.h"
#include "dev_service/json_params.h"
#include "dev_service/protocol_codec.h"
#include "dev_service/store.h"

namespace dev_service {

namespace {

constexpr const char* kJsonType = "application/json";
constexpr std::size_t kMaxBody = 4 * 1024 * 1024;
constexpr std::string_view kAdminPrefix = "_dev/";
// The journal keeps the latest requests, each body cut to this size.
constexpr std::size_t kJournalLimit = 50000;
constexpr std::size_t kJournalBodyLimit = 64 * 1024;

std::string dumpJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string normalisedPrefix(std::string prefix) {
  while (!prefix.empty() && prefix.front() == '/') prefix.erase(prefix.begin());
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  return prefix;
}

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
  return "refuse";
}

std::optional<FaultKind> faultKindNamed(std::string_view name) {
  for (FaultKind kind : {FaultKind::Refuse, FaultKind::CloseConnection, FaultKind::EmptyBody,
                         FaultKind::NonJson, FaultKind::JsonArray, FaultKind::JsonString,
                         FaultKind::MissingResult, FaultKind::Status500Envelope}) {
    if (name == faultName(kind)) return kind;
  }
  return std::nullopt;
}

nlohmann::json journalJson(const JournalEntry& entry) {
  nlohmann::json params = nlohmann::json::object();
  for (const auto& [key, value] : entry.params) params[key] = value.text;
  return {{"sequence", entry.sequence}, {"method", entry.method},           {"path", entry.path},
          {"decoded", entry.decoded},   {"signatureOk", entry.signatureOk}, {"params", params},
          {"status", entry.status}};
}

}  // namespace

nlohmann::json okEnvelope(nlohmann::json data) {
  return {{"result", true}, {"data", std::move(data)}};
}

nlohmann::json refusalEnvelope(long long id, const std::string& message) {
  return {{"result", false}, {"error", {{"id", id}, {"message", message}}}};
}

const ParamValue* JournalEntry::param(std::string_view key) const {
  auto it = params.find(std::string(key));
  return it == params.end() ? nullptr : &it->second;
}

std::optional<std::string> JournalEntry::text(std::string_view key) const {
  const ParamValue* value = param(key);
  if (!value) return std::nullopt;
  return value->text;
}

struct DevService::Impl {
  explicit Impl(ServiceOptions opts) : options(std::move(opts)) {
    options.pathPrefix = normalisedPrefix(options.pathPrefix);
    addSystemHandlers(handlers);
    addAccountHandlers(handlers);
    addAuthHandlers(handlers);
  }

  ServiceOptions options;
  Store store;
  HandlerTable handlers;
  std::mutex handlerMutex;  // handlers run one at a time

  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::atomic<int> port{0};
  std::atomic<bool> running{false};

  mutable std::mutex journalMutex;
  std::vector<JournalEntry> journal;
  std::uint64_t nextSequence = 1;

  mutable std::mutex faultMutex;
  std::map<std::string, std::deque<Fault>, std::less<>> faults;

  void configureServer();
  void handleProtocol(const httplib::Request& req, httplib::Response& res);
  void handleAdmin(std::string_view path, const httplib::Request& req, httplib::Response& res);
  std::optional<Fault> takeFault(std::string_view path);
  nlohmann::json honestReply(const std::string& path, const DecodedBody& decoded,
                             const std::string& remoteAddr);
  void record(JournalEntry entry);
};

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
  auto params = parseJsonObject(decoded.json);
  if (!params) return refusalEnvelope(kErrorUndecodable, "The request could not be decoded");
  RequestContext context{path, std::move(*params), remoteAddr, options, store};
  std::lock_guard lock(handlerMutex);
  return handler->second(context);
}

void DevService::Impl::record(JournalEntry entry) {
  if (options.logRequests) {
    // The outcome only: replies carry session tokens.
    std::string outcome = "no reply";
    if (auto reply = parseJsonObject(entry.replyBody)) {
      outcome = "result=" + textParam(*reply, "result");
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
  if (entry.bodyText.size() > kJournalBodyLimit) entry.bodyText.resize(kJournalBodyLimit);
  std::lock_guard lock(journalMutex);
  entry.sequence = nextSequence++;
  journal.push_back(std::move(entry));
  if (journal.size() > kJournalLimit) journal.erase(journal.begin());
}

void DevService::Impl::handleProtocol(const httplib::Request& req, httplib::Response& res) {
  std::string path = req.path.size() > 1 ? req.path.substr(1) : std::string();
  if (path.rfind(kAdminPrefix, 0) == 0) {
    handleAdmin(std::string_view(path).substr(kAdminPrefix.size()), req, res);
    return;
  }

  JournalEntry entry;
  entry.method = req.method;
  entry.bodyText = req.body;
  for (const auto& [name, value] : req.headers) entry.headers.emplace_back(name, value);

  const bool underPrefix = path.rfind(options.pathPrefix, 0) == 0;
  if (underPrefix) path.erase(0, options.pathPrefix.size());
  entry.path = path;

  const DecodedBody decoded = decodeRequestBody(req.body, options.sharedKey);
  entry.decoded = decoded.decoded;
  entry.signatureOk = decoded.signatureOk;
  entry.params = decoded.params;
  entry.paramsJson = decoded.json;

  auto honest = [&] {
    if (!underPrefix) return refusalEnvelope(kErrorUnknownPath, "Unknown request: " + req.path);
    if (req.method != "POST") return refusalEnvelope(kErrorUnknownPath, "POST is expected");
    return honestReply(path, decoded, req.remote_addr);
  };

  std::string body;
  int status = 200;
  std::optional<Fault> fault = takeFault(path);
  if (!fault) {
    body = dumpJson(honest());
  } else {
    switch (fault->kind) {
      case FaultKind::Refuse:
        body = dumpJson(refusalEnvelope(fault->errorId, fault->message));
        break;
      case FaultKind::CloseConnection:
        status = 0;
        break;
      case FaultKind::EmptyBody:
        break;
      case FaultKind::NonJson:
        body = "<html><body>Service unavailable</body></html>";
        break;
      case FaultKind::JsonArray:
        body = R"([{"result": true, "data": {}}])";
        break;
      case FaultKind::JsonString:
        body = R"("result")";
        break;
      case FaultKind::MissingResult:
        body = R"({"data": {}, "message": "no result here"})";
        break;
      case FaultKind::Status500Envelope:
        body = dumpJson(honest());
        status = 500;
        break;
    }
  }

  entry.status = status;
  entry.replyBody = body;
  record(std::move(entry));

  if (status == 0) {
    // Promise a body, then give up: the client sees the connection drop.
    res.status = 200;
    res.set_content_provider(64, kJsonType,
                             [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    return;
  }
  res.status = status;
  res.set_content(body, kJsonType);
}

void DevService::Impl::handleAdmin(std::string_view path, const httplib::Request& req,
                                   httplib::Response& res) {
  if (path == "journal") {
    nlohmann::json list = nlohmann::json::array();
    {
      std::lock_guard lock(journalMutex);
      for (const auto& entry : journal) list.push_back(journalJson(entry));
    }
    res.set_content(dumpJson(list), kJsonType);
    return;
  }
  if (path == "fault" && req.method == "POST") {
    auto spec = parseJsonObject(req.body);
    std::optional<FaultKind> kind;
    if (spec) kind = faultKindNamed(textParam(*spec, "kind"));
    const std::string target = spec ? textParam(*spec, "path") : std::string();
    if (!kind || target.empty()) {
      res.set_content(dumpJson(refusalEnvelope(kErrorGeneric, "Expected {path, kind}")), kJsonType);
      return;
    }
    Fault fault;
    fault.kind = *kind;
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
    faults[target].push_back(fault);
    res.set_content(dumpJson(okEnvelope()), kJsonType);
    return;
  }
  if (path == "faults/clear" && req.method == "POST") {
    std::lock_guard lock(faultMutex);
    faults.clear();
    res.set_content(dumpJson(okEnvelope()), kJsonType);
    return;
  }
  res.set_content(dumpJson(refusalEnvelope(kErrorUnknownPath, "Unknown admin request")), kJsonType);
}

void DevService::Impl::configureServer() {
  server = std::make_unique<httplib::Server>();
  server->set_payload_max_length(kMaxBody);
  server->set_tcp_nodelay(true);
  server->set_keep_alive_timeout(1);
  if (!options.keepAlive) server->set_keep_alive_max_count(1);
  server->set_read_timeout(5, 0);
  server->set_write_timeout(5, 0);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    handleProtocol(req, res);
  };
  server->Post(R"(/.*)", handler);
  server->Get(R"(/.*)", handler);
  server->Put(R"(/.*)", handler);
  server->Delete(R"(/.*)", handler);
  server->Patch(R"(/.*)", handler);
  // Whatever fails in a handler still answers with a refusal.
  server->set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(dumpJson(refusalEnvelope(kErrorGeneric, "Internal error")), kJsonType);
      });
  // Errors the HTTP layer answers itself (bad request line, body too large,
  // no route) carry a refusal too.
  server->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                    httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    res.set_content(dumpJson(refusalEnvelope(kErrorUndecodable, "The request was not accepted")),
                    kJsonType);
    return httplib::Server::HandlerResponse::Handled;
  }));
}

DevService::DevService(ServiceOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

DevService::~DevService() {
  stop();
}

bool DevService::start() {
  if (impl_->running) return true;
  std::string error;
  if (!impl_->store.open(impl_->options.databasePath, error)) {
    std::fprintf(stderr, "dev_service: cannot open the store: %s\n", error.c_str());
    return false;
  }
  impl_->configureServer();
  int bound = -1;
  if (impl_->options.port == 0) {
    bound = impl_->server->bind_to_any_port("127.0.0.1");
  } else if (impl_->server->bind_to_port("127.0.0.1", impl_->options.port)) {
    bound = impl_->options.port;
  }
  if (bound <= 0) {
    std::fprintf(stderr, "dev_service: cannot listen on 127.0.0.1:%d\n", impl_->options.port);
    impl_->server.reset();
    return false;
  }
  impl_->port = bound;
  impl_->running = true;
  impl_->thread = std::thread([server = impl_->server.get()] { server->listen_after_bind(); });
  // stop() only takes effect once the server runs: wait for it.
  for (int i = 0; i < 2000 && !impl_->server->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void DevService::stop() {
  if (!impl_->running.exchange(false)) return;
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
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

std::vector<JournalEntry> DevService::journal() const {
  std::lock_guard lock(impl_->journalMutex);
  return impl_->journal;
}

std::vector<JournalEntry> DevService::journalFor(std::string_view path) const {
  std::lock_guard lock(impl_->journalMutex);
  std::vector<JournalEntry> entries;
  for (const auto& entry : impl_->journal) {
    if (entry.path == path) entries.push_back(entry);
  }
  return entries;
}

std::size_t DevService::requestCount(std::string_view path) const {
  std::lock_guard lock(impl_->journalMutex);
  std::size_t count = 0;
  for (const auto& entry : impl_->journal) count += entry.path == path ? 1 : 0;
  return count;
}

void DevService::clearJournal() {
  std::lock_guard lock(impl_->journalMutex);
  impl_->journal.clear();
}

void DevService::scriptFault(std::string path, Fault fault) {
  if (fault.count <= 0) return;
  std::lock_guard lock(impl_->faultMutex);
  impl_->faults[std::move(path)].push_back(std::move(fault));
}

void DevService::clearFaults() {
  std::lock_guard lock(impl_->faultMutex);
  impl_->faults.clear();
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

}  // namespace dev_service
