#include "platform/foundation/url_session.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <linux/tcp.h>  // tcp_info with tcpi_bytes_received
#include <netinet/in.h>
#include <pthread.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/url.h"
#include "platform/foundation/url_session_observer.h"
#include "platform/foundation/url_session_policy.h"

namespace platform {

namespace {

constexpr int kMaxRedirects = 16;
constexpr Seconds kDefaultTimeout = 60;
constexpr Seconds kLongestTimeout = 7 * 24 * 3600.0;  // keeps the arithmetic in range
constexpr Seconds kDefaultResourceTimeout = kLongestTimeout;
constexpr std::size_t kDefaultMaximumBodySize = 16u * 1024 * 1024;
constexpr int kPollMilliseconds = 1000;
constexpr int kMinimumPollMilliseconds = 10;
// Idle curl handles kept for later transfers (each holds its buffers).
constexpr std::size_t kMaxIdleHandles = 8;
// Request addresses whose check is remembered.
constexpr std::size_t kMaxCheckedAddresses = 64;

using Clock = std::chrono::steady_clock;
constexpr const char* kUserAgent = "URLSession/1.0 (Linux)";
constexpr const char* kAcceptEncoding = "gzip, deflate";

void initialiseCurlOnce() {
  static std::once_flag flag;
  std::call_once(flag, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Every byte a connection's socket has received so far, read or not: the
// bytes of a status or header line still arriving and chunk framing, which
// no callback shows, included (0 when unknown).
std::uint64_t bytesReceivedOn(curl_socket_t socket) {
  if (socket == CURL_SOCKET_BAD) return 0;
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
    return 0;
  }
  return info.tcpi_bytes_received;
}

// The port of a socket address (0 for another family).
int portOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  }
  return 0;
}

// Whether `socket` is connected from `localPort` to `remotePort`.
bool connectsPorts(curl_socket_t socket, int localPort, int remotePort) {
  sockaddr_storage local{}, remote{};
  socklen_t localLength = sizeof local, remoteLength = sizeof remote;
  return ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
         ::getpeername(socket, reinterpret_cast<sockaddr*>(&remote), &remoteLength) == 0 &&
         portOf(local) == localPort && portOf(remote) == remotePort;
}

bool hasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

long errorCodeForCurl(CURLcode result, long osErrno) {
  switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
      return kURLErrorTimedOut;
    case CURLE_URL_MALFORMAT:
      return kURLErrorBadURL;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kURLErrorUnsupportedURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return kURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
      if (osErrno == ENETUNREACH || osErrno == ENETDOWN) return kURLErrorNotConnectedToInternet;
      return kURLErrorCannotConnectToHost;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return kURLErrorNetworkConnectionLost;
    case CURLE_TOO_MANY_REDIRECTS:
      return kURLErrorHTTPTooManyRedirects;
    case CURLE_WEIRD_SERVER_REPLY:
      return kURLErrorBadServerResponse;
    case CURLE_BAD_CONTENT_ENCODING:
      return kURLErrorCannotDecodeRawData;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
      return kURLErrorSecureConnectionFailed;
    default:
      return kURLErrorUnknown;
  }
}

}  // namespace

const std::string* headerValue(const HTTPHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoringCase(key, name)) return &value;
  }
  return nullptr;
}

URLError URLError::withCode(long code) {
  switch (code) {
    case kURLErrorCancelled:
      return {code, "cancelled"};
    case kURLErrorBadURL:
      return {code, "bad URL"};
    case kURLErrorTimedOut:
      return {code, "The request timed out."};
    case kURLErrorUnsupportedURL:
      return {code, "unsupported URL"};
    case kURLErrorCannotFindHost:
      return {code, "A server with the specified hostname could not be found."};
    case kURLErrorCannotConnectToHost:
      return {code, "Could not connect to the server."};
    case kURLErrorNetworkConnectionLost:
      return {code, "The network connection was lost."};
    case kURLErrorHTTPTooManyRedirects:
      return {code, "too many HTTP redirects"};
    case kURLErrorNotConnectedToInternet:
      return {code, "The Internet connection appears to be offline."};
    case kURLErrorBadServerResponse:
      return {code, "bad server response"};
    case kURLErrorCannotDecodeRawData:
      return {code, "cannot decode raw data"};
    case kURLErrorAppTransportSecurityRequiresSecureConnection:
      return {code,
              "The resource could not be loaded because the App Transport Security policy "
              "requires the use of a secure connection."};
    case kURLErrorSecureConnectionFailed:
      return {code,
              "An SSL error has occurred and a secure connection to the server cannot be made."};
    case kURLErrorDataLengthExceedsMaximum:
      return {code, "resource exceeds maximum size"};
    default:
      return {code, "unknown error"};
  }
}

// --- task state ------------------------------------------------------------

struct URLSessionTaskState {
  enum : int { kSuspended, kRunning, kCompleted };

  // The session's workings, for the functions kept out of its interface
  // (setTransferObserver()).
  static URLSession::Impl& implOf(URLSession& session);

  std::uint64_t identifier = 0;
  URLRequest request;
  URLSession::Completion completion;
  std::weak_ptr<URLSession::Impl> session;

  std::atomic<int> state{kSuspended};
  std::atomic<bool> completed{false};        // the completion has been claimed
  std::atomic<bool> counted{false};          // included in tasksInFlight
  std::atomic<bool> cancelRequested{false};  // cancel() was called
  std::atomic<bool> holdsActivity{false};    // the scheduler waits for this task

  // Lets Scheduler::settle() and advance() wait for the transfer.
  void beginActivity() {
    if (!holdsActivity.exchange(true)) Scheduler::shared().beginActivity();
  }
  void endActivity() {
    if (holdsActivity.exchange(false)) Scheduler::shared().endActivity();
  }
};

// --- session ---------------------------------------------------------------

namespace {

Seconds effectiveTimeout(Seconds requested, Seconds fallback) {
  if (!(requested > 0)) return fallback;  // also NaN
  return std::min(requested, kLongestTimeout);
}

// Replaces settings that mean "the default" by the default.
URLSessionConfiguration normalised(URLSessionConfiguration configuration) {
  configuration.timeoutIntervalForRequest =
      effectiveTimeout(configuration.timeoutIntervalForRequest, kDefaultTimeout);
  configuration.timeoutIntervalForResource =
      effectiveTimeout(configuration.timeoutIntervalForResource, kDefaultResourceTimeout);
  if (configuration.maximumBodySize == 0) configuration.maximumBodySize = kDefaultMaximumBodySize;
  return configuration;
}

Clock::duration durationOf(Seconds seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// An IP address (as curl reports the peer) in 127.0.0.0/8 or ::1.
bool isLoopbackAddress(const char* address) {
  if (!address) return false;
  in_addr v4{};
  if (inet_pton(AF_INET, address, &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, address, &v6) == 1) {
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
  }
  return false;
}

}  // namespace

struct URLSession::Impl : std::enable_shared_from_this<URLSession::Impl> {
  using StatePtr = std::shared_ptr<URLSessionTaskState>;

  // Why a transfer stopped before curl could tell.
  enum class Stop { None, CleartextToNonLoopback, BodyTooLarge };

  // What a curl handle was last given of the options that mostly stay the
  // same from one hop to the next: they are set again only when they change.
  struct EasySettings {
    std::string url;
    int cleartext = -1;  // -1: not known
    long connectTimeoutMilliseconds = -1;
  };
  struct IdleEasy {
    CURL* easy;
    EasySettings given;
  };

  // One task's transfer on the session thread: one curl handle per hop
  // (the request, then each redirect the session follows).
  struct Transfer {
    Impl* session = nullptr;
    StatePtr task;
    // This hop's request: the task's own on the first hop, then each
    // redirect's (held in `redirected`); `url` is its address as checked.
    const URLRequest* request = nullptr;
    std::string url;
    std::optional<URLRequest> redirected;
    CURL* easy = nullptr;
    EasySettings given;  // what `easy` holds
    curl_slist* headerList = nullptr;
    Bytes body;
    HTTPHeaders responseHeaders;
    int redirects = 0;
    bool cleartext = false;  // this hop speaks http (to a loopback host)
    Stop stop = Stop::None;
    std::size_t maximumBodySize = 0;
    // Idle time-out bookkeeping: any byte received counts as activity, as
    // does each byte of the request body sent. Besides the body and each
    // whole header line, the connection's count of received bytes is
    // watched, which also moves with a line still arriving and with chunk
    // framing; `bytesReceived` is the count last seen on `socket`, the
    // connection this hop's request went out on.
    Clock::duration idleLimit{};
    Clock::time_point lastActivity;
    curl_socket_t socket = CURL_SOCKET_BAD;
    std::uint64_t bytesReceived = 0;
    // The whole transfer, redirects included, ends by then.
    Clock::time_point resourceDeadline;
    curl_off_t downloaded = 0;
    curl_off_t uploaded = 0;
  };
  using TransferPtr = std::unique_ptr<Transfer>;

  // delegateQueue(): blocks for the session thread.
  class Queue final : public DispatchQueue {
   public:
    explicit Queue(Impl& impl) : impl_(impl) {}
    void async(Task task) override { impl_.enqueueBlock(std::move(task)); }
    const std::string& label() const override { return label_; }

   private:
    Impl& impl_;
    std::string label_ = "urlsession";
  };

  explicit Impl(URLSessionConfiguration configuration);
  ~Impl();

  void start();
  void enqueueStart(const StatePtr& task);
  void enqueueCancel(const StatePtr& task);
  void enqueueBlock(Task task);
  // Wakes the session thread if it sleeps in curl_multi_poll; otherwise it
  // looks at its queues before it polls again. With the mutex held.
  void wakeLocked();
  // Whether the session thread is to be woken (wakeLocked's test): the
  // caller then calls curl_multi_wakeup once it has let the mutex go.
  bool claimWakeLocked();
  void shutdown();
  void finish(const StatePtr& task, std::optional<Bytes> data,
              std::optional<HTTPURLResponse> response, std::optional<URLError> error);
  void finishWithError(const StatePtr& task, long code) {
    finish(task, std::nullopt, std::nullopt, URLError::withCode(code));
  }
  void countInFlight(const StatePtr& task) {
    if (!task->counted.exchange(true)) inFlight.fetch_add(1);
  }

  // Session thread only.
  void run();
  void runBlocks();
  // Whether anything is queued for the session thread; with the mutex held.
  bool hasQueuedWorkLocked() const {
    return !toRun.empty() || !toStart.empty() || !toCancel.empty() || stopping;
  }
  void begin(const StatePtr& task);
  void startHop(TransferPtr transfer);
  // The request address's check, remembered per address: the check is a
  // pure function of the text, and a client sends to few addresses.
  std::optional<long> checkRequestAddress(const std::string& url, CheckedAddress& checked);
  // Gives the transfer a curl handle with the options every transfer
  // shares: an idle one kept from an earlier hop, else a new one; false when
  // none could be made.
  bool acquireEasy(Transfer& transfer);
  // Keeps the transfer's handle, taken out of the multi handle, for a later
  // hop, or frees it.
  void recycleEasy(Transfer& transfer);
  bool setSharedOptions(CURL* easy);
  bool configure(Transfer& transfer);
  void complete(CURL* easy, CURLcode result);
  void followRedirect(TransferPtr transfer, int status);
  void deliverResponse(TransferPtr transfer, long status);
  // Takes the hop's curl handle out of the multi handle and frees it.
  void release(Transfer& transfer);
  // Removes the task's transfer (if running) and completes it with `code`.
  void endActive(StatePtr task, long code);  // by value: the transfer holding it goes away
  void cancelActive(StatePtr task) { endActive(std::move(task), kURLErrorCancelled); }
  void drainFinishedTransfers();
  int endOverdueTransfers();  // returns the milliseconds until the next check

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user);
  static int onBeforeRequest(void* user, char* peerAddress, char*, int, int);
  static int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t,
                        curl_off_t uploaded);
  // Whether the connection has received bytes since its count was last
  // seen; keeps the new count.
  static bool receivedMore(Transfer& transfer);
  // Keep `sockets` up to date: curl calls these for each socket it opens for
  // a connection and instead of closing one.
  static int onSocketOpened(void* user, curl_socket_t socket, curlsocktype purpose);
  static int onSocketClosing(void* user, curl_socket_t socket);

  const URLSessionConfiguration configuration;

  mutable std::mutex mutex;
  std::vector<StatePtr> toStart;   // guarded by mutex
  std::vector<StatePtr> toCancel;  // guarded by mutex
  std::vector<Task> toRun;         // blocks of delegateQueue(), guarded by mutex
  bool stopping = false;           // guarded by mutex
  // Set with `stopping` when the thread shutting the session down waits for
  // the session thread (guarded by mutex): blocks still queued then run on
  // the session thread before it ends, so none outlives the shutdown.
  bool stopperJoins = false;
  // The session thread sleeps in curl_multi_poll, and whether a wake-up has
  // been sent since it went to sleep (guarded by mutex): a wake-up costs the
  // sleeping thread a trip through the kernel, so only one is sent, and none
  // while the thread is awake anyway.
  bool polling = false;
  bool wakeSent = false;
  Queue queue{*this};
  std::atomic<std::size_t> inFlight{0};
  std::atomic<std::uint64_t> nextIdentifier{1};
  std::atomic<TransferObserver> transferObserver{nullptr};
  void observe(TransferEdge edge) const {
    if (const auto observer = transferObserver.load(std::memory_order_relaxed)) observer(edge);
  }

  std::mutex joinMutex;
  std::thread thread;

  CURLM* multi = nullptr;
  CURLSH* share = nullptr;
  curl_slist* resolveOverrides = nullptr;  // lives as long as the session
  curl_slist* expectOnly = nullptr;        // "Expect:", for requests without fields
  // Session thread only:
  // The transfers curl runs, in no order (few at a time: searched in turn).
  std::vector<TransferPtr> active;
  // Takes the transfer at `at` out of `active`.
  TransferPtr takeActive(std::vector<TransferPtr>::iterator at) {
    TransferPtr taken = std::move(*at);
    *at = std::move(active.back());
    active.pop_back();
    return taken;
  }
  std::vector<IdleEasy> idleEasy;
  // The sockets of the session's connections, open or kept for reuse: a
  // transfer finds its own among them once connected (onBeforeRequest).
  std::vector<curl_socket_t> sockets;
  // What one turn of the loop takes from the queues above, swapped with them
  // so that both keep their room from one turn to the next.
  std::vector<Task> blocksTaken;
  std::vector<StatePtr> startsTaken;
  std::vector<StatePtr> cancelsTaken;
  std::unordered_map<std::string, CheckedAddress> checkedAddresses;
};

URLSession::Impl::Impl(URLSessionConfiguration configuration_)
    : configuration(normalised(std::move(configuration_))) {
  initialiseCurlOnce();
  multi = curl_multi_init();
  share = curl_share_init();
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  expectOnly = curl_slist_append(nullptr, "Expect:");
  for (const auto& entry : configuration.resolveOverridesForTesting) {
    resolveOverrides = curl_slist_append(resolveOverrides, entry.c_str());
  }
}

URLSession::Impl::~Impl() {
  if (thread.joinable()) {
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();  // the last owner let go inside a completion; the thread is ending
    } else {
      thread.join();
    }
  }
  for (const IdleEasy& idle : idleEasy) curl_easy_cleanup(idle.easy);
  curl_multi_cleanup(multi);
  curl_share_cleanup(share);
  curl_slist_free_all(resolveOverrides);
  curl_slist_free_all(expectOnly);
}

void URLSession::Impl::start() {
  thread = std::thread([self = shared_from_this()] {
    pthread_setname_np(pthread_self(), "urlsession");
    self->run();
  });
}

void URLSession::Impl::enqueueStart(const StatePtr& task) {
  countInFlight(task);
  bool queued = false;
  bool wake = false;
  {
    std::lock_guard lock(mutex);
    if (!stopping) {
      toStart.push_back(task);
      queued = true;
      wake = claimWakeLocked();
    }
  }
  if (wake) curl_multi_wakeup(multi);
  if (!queued) finishWithError(task, kURLErrorCancelled);
}

void URLSession::Impl::enqueueCancel(const StatePtr& task) {
  countInFlight(task);
  {
    std::lock_guard lock(mutex);
    if (!stopping) {
      toCancel.push_back(task);
      wakeLocked();
      return;
    }
  }
  finishWithError(task, kURLErrorCancelled);
}

bool URLSession::Impl::claimWakeLocked() {
  if (!polling || wakeSent) return false;
  wakeSent = true;
  return true;
}

void URLSession::Impl::wakeLocked() {
  if (claimWakeLocked()) curl_multi_wakeup(multi);
}

// A queued block counts as an activity of the scheduler until it has run.
void URLSession::Impl::enqueueBlock(Task task) {
  Scheduler::shared().beginActivity();
  bool queued = false;
  bool wake = false;
  {
    std::lock_guard lock(mutex);
    if (!stopping) {
      toRun.push_back(std::move(task));
      queued = true;
      wake = claimWakeLocked();
    }
  }
  // Sent with the lock let go: the session thread, woken, takes it at once.
  if (wake) curl_multi_wakeup(multi);
  if (queued) return;
  DispatchQueue::global().async([task = std::move(task)] {
    task();
    Scheduler::shared().endActivity();
  });
}

void URLSession::Impl::runBlocks() {
  std::vector<Task>& blocks = blocksTaken;
  {
    std::lock_guard lock(mutex);
    if (toRun.empty()) return;
    blocks.swap(toRun);
  }
  for (auto& block : blocks) {
    {
      // A block's log lines (a request's, as it is built) reach the console
      // in one write.
      LogBatch lines;
      block();
    }
    block = nullptr;  // what it holds goes before the scheduler hears it ended
    Scheduler::shared().endActivity();
  }
  blocks.clear();
}

void URLSession::Impl::shutdown() {
  {
    std::lock_guard lock(mutex);
    if (!stopping) {
      stopping = true;
      stopperJoins = thread.get_id() != std::this_thread::get_id();
      wakeLocked();
    }
  }
  std::lock_guard join(joinMutex);
  if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

void URLSession::Impl::finish(const StatePtr& task, std::optional<Bytes> data,
                              std::optional<HTTPURLResponse> response,
                              std::optional<URLError> error) {
  if (task->completed.exchange(true)) return;
  task->state.store(URLSessionTaskState::kCompleted);
  auto completion = std::move(task->completion);
  task->completion = nullptr;
  if (completion) completion(std::move(data), std::move(response), std::move(error));
  if (task->counted.load()) inFlight.fetch_sub(1);
  task->endActivity();
}

void URLSession::Impl::run() {
  for (;;) {
    // Blocks first: the tasks they resume start in this same turn.
    runBlocks();
    bool stop = false;
    {
      std::lock_guard lock(mutex);
      startsTaken.swap(toStart);
      cancelsTaken.swap(toCancel);
      stop = stopping;
    }
    for (const auto& task : cancelsTaken) cancelActive(task);
    cancelsTaken.clear();
    for (const auto& task : startsTaken) begin(task);
    startsTaken.clear();
    if (stop) break;

    int running = 0;
    curl_multi_perform(multi, &running);
    drainFinishedTransfers();
    int wait = endOverdueTransfers();
    // curl's own timers (connection set-up, retries) must also wake the loop.
    long curlWait = -1;
    if (curl_multi_timeout(multi, &curlWait) == CURLM_OK && curlWait >= 0) {
      wait = std::min(wait, static_cast<int>(curlWait));
    }
    {
      // Work queued meanwhile (a completion may have queued some) is taken
      // at once; otherwise a thread that queues work from now on wakes the
      // poll below.
      std::lock_guard lock(mutex);
      if (hasQueuedWorkLocked()) continue;
      polling = true;
    }
    curl_multi_poll(multi, nullptr, 0, wait, nullptr);
    std::lock_guard lock(mutex);
    polling = false;
    wakeSent = false;
  }

  // Shutting down: whatever is still running or queued ends as cancelled.
  // Blocks still queued run here when the thread shutting down waits for
  // this one (the session's owner at exit may be about to destroy what they
  // use; a block handed on would race that), else on the global queue. The
  // tasks they resume end at once as cancelled.
  while (!active.empty()) cancelActive(active.front()->task);
  std::vector<StatePtr> left;
  std::vector<Task> blocks;
  bool runHere = false;
  {
    std::lock_guard lock(mutex);
    left.swap(toStart);
    left.insert(left.end(), toCancel.begin(), toCancel.end());
    toCancel.clear();
    blocks.swap(toRun);
    runHere = stopperJoins;
  }
  for (const auto& task : left) finishWithError(task, kURLErrorCancelled);
  if (runHere) {
    for (auto& block : blocks) {
      block();
      block = nullptr;
      Scheduler::shared().endActivity();
    }
    return;
  }
  for (auto& block : blocks) {
    DispatchQueue::global().async([block = std::move(block)] {
      block();
      Scheduler::shared().endActivity();
    });
  }
}

void URLSession::Impl::begin(const StatePtr& task) {
  if (task->cancelRequested.load()) {
    finishWithError(task, kURLErrorCancelled);
    return;
  }
  CheckedAddress address;
  if (const auto code = checkRequestAddress(task->request.url, address)) {
    finishWithError(task, *code);
    return;
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->session = this;
  transfer->task = task;
  transfer->request = &task->request;  // the task, and so its request, outlives the transfer
  transfer->url = std::move(address.absolute);
  transfer->cleartext = address.cleartext;
  transfer->maximumBodySize = configuration.maximumBodySize;
  transfer->resourceDeadline = Clock::now() + durationOf(configuration.timeoutIntervalForResource);
  startHop(std::move(transfer));
}

// Starts the transfer's current request; its address has been checked.
void URLSession::Impl::startHop(TransferPtr transfer) {
  if (Clock::now() >= transfer->resourceDeadline) {
    finishWithError(transfer->task, kURLErrorTimedOut);
    return;
  }
  transfer->body.clear();
  transfer->responseHeaders.clear();
  transfer->stop = Stop::None;
  transfer->downloaded = 0;
  transfer->uploaded = 0;
  if (!acquireEasy(*transfer) || !configure(*transfer) ||
      curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
    release(*transfer);
    finishWithError(transfer->task, kURLErrorUnknown);
    return;
  }
  active.push_back(std::move(transfer));
  observe(TransferEdge::Started);
}

void URLSession::Impl::release(Transfer& transfer) {
  if (transfer.easy) {
    curl_multi_remove_handle(multi, transfer.easy);  // fine for a handle never added
    recycleEasy(transfer);
  }
  curl_slist_free_all(transfer.headerList);
  transfer.easy = nullptr;
  transfer.headerList = nullptr;
}

namespace {

// Collects the outcome of a series of curl_easy_setopt calls.
class EasyOptions {
 public:
  explicit EasyOptions(CURL* easy) : easy_(easy) {}
  template <typename T>
  void set(CURLoption option, T value) {
    ok_ = ok_ && curl_easy_setopt(easy_, option, value) == CURLE_OK;
  }
  bool ok() const { return ok_; }

 private:
  CURL* easy_;
  bool ok_ = true;
};

// Every method option is set, so nothing of a handle's earlier hop remains:
// no custom method, HEAD only for HEAD, the body only for other methods.
void setMethodAndBody(EasyOptions& options, const URLRequest& request) {
  const std::string method = request.method.empty() ? std::string("GET") : request.method;
  options.set(CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
  if (method == "GET" || method == "HEAD") {
    options.set(CURLOPT_HTTPGET, 1L);  // also clears HEAD
    if (method == "HEAD") options.set(CURLOPT_NOBODY, 1L);
  } else {
    options.set(CURLOPT_NOBODY, 0L);
    if (method != "POST") options.set(CURLOPT_CUSTOMREQUEST, method.c_str());
    // The body stays alive in the transfer's request for the whole hop.
    options.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    options.set(CURLOPT_POSTFIELDS,
                request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
  }
}

// The caller's header fields, minus Content-Length (curl sends the body's
// real length) and fields that would break the header block, and "Expect:"
// to keep curl from waiting for "100 Continue" on large bodies. Null when no
// field of the caller's is left: the session's list of "Expect:" alone
// (expectOnly) is sent then.
curl_slist* headerList(const HTTPHeaders& headers) {
  curl_slist* list = nullptr;
  bool hasExpect = false;
  for (const auto& [name, value] : headers) {
    if (name.empty() || hasLineBreakOrNul(name) || hasLineBreakOrNul(value)) continue;
    if (name.find(':') != std::string::npos) continue;
    if (equalsIgnoringCase(name, "Content-Length")) continue;
    if (equalsIgnoringCase(name, "Expect")) hasExpect = true;
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    list = curl_slist_append(list, line.c_str());
  }
  if (list && !hasExpect) list = curl_slist_append(list, "Expect:");
  return list;
}

long millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return std::max<long>(1, static_cast<long>(left.count()));
}

}  // namespace

std::optional<long> URLSession::Impl::checkRequestAddress(const std::string& url,
                                                          CheckedAddress& checked) {
  if (auto known = checkedAddresses.find(url); known != checkedAddresses.end()) {
    checked = known->second;
    return std::nullopt;
  }
  if (auto code = addressRefusal(url, AddressUse::Request, {}, &checked)) return code;
  if (checkedAddresses.size() >= kMaxCheckedAddresses) checkedAddresses.clear();
  checkedAddresses.emplace(url, checked);
  return std::nullopt;
}

bool URLSession::Impl::acquireEasy(Transfer& transfer) {
  if (!idleEasy.empty()) {
    transfer.easy = idleEasy.back().easy;
    transfer.given = std::move(idleEasy.back().given);
    idleEasy.pop_back();
    return true;
  }
  transfer.given = {};
  transfer.easy = curl_easy_init();
  if (transfer.easy && !setSharedOptions(transfer.easy)) {
    curl_easy_cleanup(transfer.easy);
    transfer.easy = nullptr;
  }
  return transfer.easy != nullptr;
}

void URLSession::Impl::recycleEasy(Transfer& transfer) {
  if (idleEasy.size() < kMaxIdleHandles) {
    idleEasy.push_back({transfer.easy, std::move(transfer.given)});
  } else {
    curl_easy_cleanup(transfer.easy);
  }
}

// The options that are the same for every hop of every transfer, set once
// per curl handle.
bool URLSession::Impl::setSharedOptions(CURL* easy) {
  EasyOptions options(easy);
  options.set(CURLOPT_NOSIGNAL, 1L);
  // The session follows redirects itself, after checking each address.
  options.set(CURLOPT_FOLLOWLOCATION, 0L);
  options.set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  if (resolveOverrides) options.set(CURLOPT_RESOLVE, resolveOverrides);
  // Offers gzip and deflate only. An empty string would offer every coding
  // curl has, brotli and zstd included, and a server that picks brotli at its
  // default (highest) quality spends far longer compressing a small reply
  // than the whole exchange takes on loopback. A body in any coding curl
  // knows is still decoded, offered or not.
  options.set(CURLOPT_ACCEPT_ENCODING, kAcceptEncoding);
  options.set(CURLOPT_SSL_VERIFYPEER, 1L);
  options.set(CURLOPT_SSL_VERIFYHOST, 2L);
  options.set(CURLOPT_SHARE, share);
  options.set(CURLOPT_COOKIEFILE, "");
  options.set(CURLOPT_USERAGENT, kUserAgent);
  // No low-speed check of curl's: it would fail a transfer that is slower
  // than 1 byte/s but never idle for the time-out. The session's own timer
  // (endOverdueTransfers) watches the idle time instead.
  options.set(CURLOPT_LOW_SPEED_LIMIT, 0L);
  options.set(CURLOPT_LOW_SPEED_TIME, 0L);
  options.set(CURLOPT_NOPROGRESS, 0L);
  options.set(CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
  options.set(CURLOPT_WRITEFUNCTION, &Impl::onBody);
  options.set(CURLOPT_HEADERFUNCTION, &Impl::onHeader);
  options.set(CURLOPT_PREREQFUNCTION, &Impl::onBeforeRequest);
  options.set(CURLOPT_SOCKOPTFUNCTION, &Impl::onSocketOpened);
  options.set(CURLOPT_SOCKOPTDATA, static_cast<void*>(this));
  options.set(CURLOPT_CLOSESOCKETFUNCTION, &Impl::onSocketClosing);
  options.set(CURLOPT_CLOSESOCKETDATA, static_cast<void*>(this));
  return options.ok();
}

// The options of this hop. A handle may come from an earlier hop, so every
// option that differs between hops is set here, also to its default (those
// the handle already holds, as `given` tells, are not set again).
bool URLSession::Impl::configure(Transfer& transfer) {
  const URLRequest& request = *transfer.request;
  EasySettings& given = transfer.given;
  EasyOptions options(transfer.easy);
  if (given.url != transfer.url) {
    options.set(CURLOPT_URL, transfer.url.c_str());
    given.url = transfer.url;
  }
  options.set(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
  // curl may speak cleartext only on a hop whose loopback address was checked.
  if (given.cleartext != static_cast<int>(transfer.cleartext)) {
    options.set(CURLOPT_PROTOCOLS_STR, transfer.cleartext ? "http,https" : "https");
    options.set(CURLOPT_PROXY, transfer.cleartext ? "" : static_cast<const char*>(nullptr));
    given.cleartext = static_cast<int>(transfer.cleartext);
  }

  // Idle time-out: connect within `timeout`, then no more than `timeout`
  // without a byte received or a byte of the body sent, to the millisecond.
  // Each body byte and header line (onBody, onHeader), each byte counted as
  // sent or received (onProgress) and each byte the connection has received
  // (receivedMore: bytes of a line still arriving, chunk framing) sets the
  // transfer's last activity, and the session's loop ends a transfer idle
  // for longer (endOverdueTransfers), as it does one past its resource
  // deadline. curl's own limit on the hop is what is left of the resource
  // time.
  const Seconds timeout =
      effectiveTimeout(request.timeoutInterval, configuration.timeoutIntervalForRequest);
  const long connectTimeout = static_cast<long>(std::ceil(timeout * 1000));
  if (given.connectTimeoutMilliseconds != connectTimeout) {
    options.set(CURLOPT_CONNECTTIMEOUT_MS, connectTimeout);
    given.connectTimeoutMilliseconds = connectTimeout;
  }
  options.set(CURLOPT_TIMEOUT_MS, millisecondsUntil(transfer.resourceDeadline));
  transfer.idleLimit = durationOf(timeout);
  transfer.lastActivity = Clock::now();
  transfer.socket = CURL_SOCKET_BAD;  // known once connected (onBeforeRequest)
  transfer.bytesReceived = 0;

  options.set(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
  options.set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
  options.set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
  options.set(CURLOPT_PREREQDATA, static_cast<void*>(&transfer));

  setMethodAndBody(options, request);
  transfer.headerList = headerList(request.headers);
  options.set(CURLOPT_HTTPHEADER, transfer.headerList ? transfer.headerList : expectOnly);
  if (!options.ok()) given = {};  // not known what the handle holds now
  return options.ok();
}

// Receives the decoded body. Past the session's maximum the transfer stops
// (returning less than was offered makes curl end it), so a small compressed
// reply cannot inflate into an unbounded one.
std::size_t URLSession::Impl::onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  transfer->lastActivity = Clock::now();
  if (length > transfer->maximumBodySize - transfer->body.size()) {
    transfer->stop = Stop::BodyTooLarge;
    return 0;
  }
  transfer->body.insert(transfer->body.end(), data, data + length);
  return length;
}

std::size_t URLSession::Impl::onHeader(char* data, std::size_t size, std::size_t count,
                                       void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  auto& headers = transfer->responseHeaders;
  transfer->lastActivity = Clock::now();
  if (line.starts_with("HTTP/")) {
    headers.clear();  // a new response (interim 1xx) starts
  } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    if (!headers.empty()) {
      headers.back().second += ' ';
      headers.back().second += trimmed(line);
    }
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    headers.emplace_back(std::string(trimmed(line.substr(0, colon))),
                         std::string(trimmed(line.substr(colon + 1))));
  }
  return length;
}

// Runs once connected, before the request goes out: cleartext only ever goes
// to a loopback IP address, whatever the address said.
int URLSession::Impl::onBeforeRequest(void* user, char* peerAddress, char*, int peerPort,
                                      int localPort) {
  auto* transfer = static_cast<Transfer*>(user);
  if (transfer->cleartext && !isLoopbackAddress(peerAddress)) {
    transfer->stop = Stop::CleartextToNonLoopback;
    return CURL_PREREQFUNC_ABORT;
  }
  // The connection may be a new one or one kept from an earlier transfer:
  // its socket is the one between these ports, and this hop's bytes are
  // those counted from here on.
  const auto& sockets = transfer->session->sockets;
  const auto found = std::find_if(sockets.begin(), sockets.end(), [&](curl_socket_t socket) {
    return connectsPorts(socket, localPort, peerPort);
  });
  transfer->socket = found == sockets.end() ? CURL_SOCKET_BAD : *found;
  transfer->bytesReceived = bytesReceivedOn(transfer->socket);
  return CURL_PREREQFUNC_OK;
}

int URLSession::Impl::onSocketOpened(void* user, curl_socket_t socket, curlsocktype) {
  static_cast<Impl*>(user)->sockets.push_back(socket);
  return CURL_SOCKOPT_OK;
}

int URLSession::Impl::onSocketClosing(void* user, curl_socket_t socket) {
  auto& impl = *static_cast<Impl*>(user);
  std::erase(impl.sockets, socket);
  // The number may soon name another socket.
  for (const auto& transfer : impl.active) {
    if (transfer->socket == socket) transfer->socket = CURL_SOCKET_BAD;
  }
  return ::close(socket);
}

int URLSession::Impl::onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t,
                                 curl_off_t uploaded) {
  auto* transfer = static_cast<Transfer*>(user);
  const bool received = receivedMore(*transfer);
  if (received || downloaded != transfer->downloaded || uploaded != transfer->uploaded) {
    transfer->downloaded = downloaded;
    transfer->uploaded = uploaded;
    transfer->lastActivity = Clock::now();
  }
  return 0;
}

bool URLSession::Impl::receivedMore(Transfer& transfer) {
  const std::uint64_t count = bytesReceivedOn(transfer.socket);
  if (count == transfer.bytesReceived) return false;
  transfer.bytesReceived = count;
  return true;
}

// Ends transfers that were idle too long or ran past their resource time.
int URLSession::Impl::endOverdueTransfers() {
  const auto now = Clock::now();
  auto next = std::chrono::milliseconds(kPollMilliseconds);
  std::vector<StatePtr> overdue;
  for (const auto& transfer : active) {
    // Bytes may have come since curl last reported progress.
    if (transfer->lastActivity + transfer->idleLimit <= now && receivedMore(*transfer)) {
      transfer->lastActivity = now;
    }
    const auto deadline =
        std::min(transfer->lastActivity + transfer->idleLimit, transfer->resourceDeadline);
    if (deadline <= now) {
      overdue.push_back(transfer->task);
    } else {
      next = std::min(next, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    }
  }
  for (const auto& task : overdue) endActive(task, kURLErrorTimedOut);
  return std::max(kMinimumPollMilliseconds, static_cast<int>(next.count()));
}

void URLSession::Impl::drainFinishedTransfers() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE) complete(message->easy_handle, message->data.result);
  }
}

void URLSession::Impl::complete(CURL* easy, CURLcode result) {
  const auto found = std::find_if(active.begin(), active.end(), [easy](const TransferPtr& running) {
    return running->easy == easy;
  });
  if (found == active.end()) return;
  observe(TransferEdge::Finished);
  TransferPtr transfer = takeActive(found);

  if (result == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const int code = static_cast<int>(status);
    if (isRedirectStatus(code) && headerValue(transfer->responseHeaders, "Location")) {
      followRedirect(std::move(transfer), code);
    } else {
      deliverResponse(std::move(transfer), status);
    }
    return;
  }
  long osErrno = 0;
  curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
  release(*transfer);
  long code = errorCodeForCurl(result, osErrno);
  if (transfer->stop == Stop::CleartextToNonLoopback) {
    code = kURLErrorAppTransportSecurityRequiresSecureConnection;
  } else if (transfer->stop == Stop::BodyTooLarge) {
    code = kURLErrorDataLengthExceedsMaximum;
  } else if (Clock::now() >= transfer->resourceDeadline) {
    code = kURLErrorTimedOut;
  }
  finishWithError(transfer->task, code);
}

void URLSession::Impl::deliverResponse(TransferPtr transfer, long status) {
  HTTPURLResponse response;
  char* effective = nullptr;
  curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &effective);
  response.statusCode = static_cast<int>(status);
  response.url = effective ? effective : transfer->url;
  response.headers = std::move(transfer->responseHeaders);
  release(*transfer);
  finish(transfer->task, std::move(transfer->body), std::move(response), std::nullopt);
}

// The address comes from curl (the Location resolved against the current
// address, as curl would follow it) or, where curl could not resolve it, the
// Location as sent; either way it is checked before anything is looked up.
void URLSession::Impl::followRedirect(TransferPtr transfer, int status) {
  char* resolved = nullptr;
  curl_easy_getinfo(transfer->easy, CURLINFO_REDIRECT_URL, &resolved);
  const std::string target =
      resolved ? std::string(resolved) : *headerValue(transfer->responseHeaders, "Location");
  release(*transfer);
  if (transfer->redirects >= kMaxRedirects) {
    finishWithError(transfer->task, kURLErrorHTTPTooManyRedirects);
    return;
  }
  const std::string_view scheme = transfer->cleartext ? "http" : "https";
  CheckedAddress address;
  if (const auto code = addressRefusal(target, AddressUse::Redirect, scheme, &address)) {
    finishWithError(transfer->task, *code);
    return;
  }
  URLRequest next =
      redirectedRequest(*transfer->request, transfer->url, status, std::move(address.absolute));
  transfer->url = next.url;
  transfer->redirected = std::move(next);
  transfer->request = &*transfer->redirected;
  transfer->cleartext = address.cleartext;
  transfer->redirects += 1;
  startHop(std::move(transfer));
}

void URLSession::Impl::endActive(StatePtr task, long code) {
  const auto found =
      std::find_if(active.begin(), active.end(),
                   [&task](const TransferPtr& running) { return running->task == task; });
  if (found != active.end()) {
    TransferPtr transfer = takeActive(found);
    release(*transfer);
  }
  finishWithError(task, code);
}

// --- public faces ----------------------------------------------------------

URLSessionDataTask::URLSessionDataTask(std::shared_ptr<URLSessionTaskState> state)
    : state_(std::move(state)) {}

URLSessionDataTask::~URLSessionDataTask() = default;

std::uint64_t URLSessionDataTask::taskIdentifier() const {
  return state_->identifier;
}

const URLRequest& URLSessionDataTask::originalRequest() const {
  return state_->request;
}

URLSessionDataTask::State URLSessionDataTask::state() const {
  switch (state_->state.load()) {
    case URLSessionTaskState::kSuspended:
      return State::Suspended;
    case URLSessionTaskState::kRunning:
      return State::Running;
    default:
      return State::Completed;
  }
}

namespace {

// The session is gone (process exit): the task ends at once, as cancelled.
void cancelWithoutSession(URLSessionTaskState& state) {
  if (state.completed.exchange(true)) return;
  state.state.store(URLSessionTaskState::kCompleted);
  auto completion = std::move(state.completion);
  if (completion) completion(std::nullopt, std::nullopt, URLError::withCode(kURLErrorCancelled));
  state.endActivity();
}

}  // namespace

void URLSessionDataTask::resume() {
  int expected = URLSessionTaskState::kSuspended;
  if (state_->cancelRequested.load()) return;
  if (!state_->state.compare_exchange_strong(expected, URLSessionTaskState::kRunning)) return;
  state_->beginActivity();
  if (auto session = state_->session.lock()) {
    session->enqueueStart(state_);
  } else {
    cancelWithoutSession(*state_);
  }
}

void URLSessionDataTask::cancel() {
  if (state_->cancelRequested.exchange(true) || state_->completed.load()) return;
  if (auto session = state_->session.lock()) {
    session->enqueueCancel(state_);
  } else {
    cancelWithoutSession(*state_);
  }
}

// The shared session lives for the whole process, so a fetch or a cancel
// timer that runs late never holds a destroyed session. At process exit it
// shuts down (what it has in flight is cancelled, its thread joined) ahead
// of the static objects made before it.
URLSession& URLSession::shared() {
  static URLSession* const session = [] {
    auto* made = new URLSession();
    std::atexit([] { shared().invalidateAndCancel(); });
    return made;
  }();
  return *session;
}

URLSession::URLSession() : URLSession(URLSessionConfiguration::defaultSessionConfiguration()) {}

URLSession::URLSession(URLSessionConfiguration configuration)
    : impl_(std::make_shared<Impl>(std::move(configuration))) {
  impl_->start();
}

URLSession::~URLSession() {
  impl_->shutdown();
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTask(URLRequest request,
                                                         Completion completion) {
  auto state = std::make_shared<URLSessionTaskState>();
  state->identifier = impl_->nextIdentifier.fetch_add(1);
  state->request = std::move(request);
  state->completion = std::move(completion);
  state->session = impl_;
  // The task and its count of owners in one allocation.
  struct Made : URLSessionDataTask {
    explicit Made(std::shared_ptr<URLSessionTaskState> made)
        : URLSessionDataTask(std::move(made)) {}
  };
  return std::make_shared<Made>(std::move(state));
}

DispatchQueue& URLSession::delegateQueue() {
  return impl_->queue;
}

const URLSessionConfiguration& URLSession::configuration() const {
  return impl_->configuration;
}

std::size_t URLSession::tasksInFlight() const {
  return impl_->inFlight.load();
}

void URLSession::invalidateAndCancel() {
  impl_->shutdown();
}

URLSession::Impl& URLSessionTaskState::implOf(URLSession& session) {
  return *session.impl_;
}

void setTransferObserver(URLSession& session, TransferObserver observer) {
  URLSessionTaskState::implOf(session).transferObserver.store(observer, std::memory_order_relaxed);
}

}  // namespace platform
