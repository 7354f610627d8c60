// The transport against the local account service on 127.0.0.1: what goes on
// the wire, how replies are classified, attempts, the -9996 refusal and the
// threads completions run on.
#include "sdk/core/net/net_transport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "net_fixture.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/url_session.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "tests/support/local_http_server.h"

namespace sdk {
namespace {

using dev_service::Fault;
using dev_service::FaultKind;
using testing::Captured;
using testing::ServiceTest;

// The init route most tests use; service.scriptFault attaches faults to it by this same path.
constexpr const char* kInit = "v2/system/init";

class NetTransport : public ServiceTest {};

TEST_F(NetTransport, ServiceAndSdkShareTheBuiltInKey) {
  // Compares the SDK's built-in shared key and placeholder auth token with the local service's
  // defaults.
  EXPECT_EQ(SdkSettings::shared().accountApiSharedKey(), dev_service::kDefaultSharedKey);
  EXPECT_EQ(SdkSettings::kPlaceholderAuthToken, dev_service::kPlaceholderAuthToken);
}

TEST_F(NetTransport, FormPostArrivesSignedWithOnlyContentLengthSet) {
  Captured captured;
  // The integer 2 must reach the service as an integer parameter, not as text, as the kind check
  // below shows.
  net().addRequest(kInit, {{"device_id", "D-1"}, {"platform", 2}}, captured.completion());
  ASSERT_TRUE(captured.wait());

  EXPECT_EQ(captured.code(), 0);
  EXPECT_TRUE(captured.onMainThread);
  // journalFor lists what the service recorded for this path; a single entry means that only one
  // attempt went out.
  const auto journal = service.journalFor(kInit);
  ASSERT_EQ(journal.size(), 1u);
  const auto& entry = journal.front();
  EXPECT_EQ(entry.method, "POST");
  EXPECT_TRUE(entry.decoded);
  EXPECT_TRUE(entry.signatureOk);
  EXPECT_EQ(entry.text("device_id"), "D-1");
  ASSERT_NE(entry.param("platform"), nullptr);
  EXPECT_EQ(entry.param("platform")->kind, dev_service::ParamValue::Kind::Integer);
  bool sawLength = false;
  // Of the recorded headers, only Content-Length is examined; its value must equal the body's byte
  // count.
  for (const auto& [name, value] : entry.headers) {
    if (name == "Content-Length") {
      sawLength = true;
      EXPECT_EQ(value, std::to_string(entry.bodyText.size()));
    }
  }
  EXPECT_TRUE(sawLength);
  // rfind with position 0 is a starts-with test: the form body begins with its "data=" field.
  EXPECT_EQ(entry.bodyText.rfind("data=", 0), 0u);
}

TEST_F(NetTransport, SuccessDeliversTheReplyDictionary) {
  Captured captured;
  net().addRequest(kInit, {{"k", "v"}}, captured.completion());
  ASSERT_TRUE(captured.wait());
  EXPECT_EQ(captured.code(), 0);
  EXPECT_EQ(captured.message(), "");
  const platform::Value* data = captured.result.get("data");
  ASSERT_NE(data, nullptr);
  // path walks the nested dictionaries, so the title is read from data.data.pt_config.
  EXPECT_EQ(platform::describe(data->path({"data", "pt_config", "title"})), "Velmora");
  // The delivered dictionary keeps "data" but drops the envelope's "result" key.
  EXPECT_FALSE(captured.result.contains("result"));
}

// Scripted replies and what the client makes of them.
TEST_F(NetTransport, ClassificationTable) {
  // Pairs each scripted fault with the expected code, the expected message and whether "data"
  // comes back as an empty dictionary.
  struct Case {
    FaultKind fault;
    long long code;
    const char* message;
    bool dataIsEmpty;
  };
  // Unparsable bodies share -10001 with an empty data dictionary. A missing "result" gives -10002
  // and keeps the body. A 500 with an envelope and a refusal both pass the transport step with
  // code 0.
  const Case cases[] = {
      {FaultKind::EmptyBody, -10000, "Network data is empty", true},
      {FaultKind::NonJson, -10001, "Network data parsing failed", true},
      {FaultKind::JsonArray, -10001, "Network data parsing failed", true},
      {FaultKind::JsonString, -10001, "Network data parsing failed", true},
      {FaultKind::MissingResult, -10002, "Network data format error", false},
      {FaultKind::Status500Envelope, 0, "", false},
      {FaultKind::Refuse, 0, "", false},
  };
  for (const Case& c : cases) {
    Fault fault;
    fault.kind = c.fault;
    service.scriptFault(kInit, fault);
    Captured captured;
    net().addRequest(kInit, {{"k", "v"}}, captured.completion());
    ASSERT_TRUE(captured.wait());
    SCOPED_TRACE(static_cast<int>(c.fault));
    EXPECT_EQ(captured.code(), c.code);
    EXPECT_EQ(captured.message(), c.message);
    const platform::Value* data = captured.result.get("data");
    ASSERT_NE(data, nullptr);
    // Even on failure, "data" is present and is a dictionary, so a caller can read it without
    // checking its type first.
    ASSERT_TRUE(data->isDictionary());
    EXPECT_EQ(data->asDictionary()->empty(), c.dataIsEmpty);
  }
}

TEST_F(NetTransport, Status500WithEnvelopeIsJudgedByItsBody) {
  Fault fault;
  fault.kind = FaultKind::Status500Envelope;
  service.scriptFault("v2/user/unknown", fault);
  Captured captured;
  net().addRequest("v2/user/unknown", {{"k", "v"}}, captured.completion());
  ASSERT_TRUE(captured.wait());
  // The journal's last entry confirms that the service really answered with status 500.
  ASSERT_EQ(service.journal().back().status, 500);

  // Judging happens in two steps. errorFromNetDictionary accepts this transport reply.
  // errorFromServer then reads the envelope in "data" and reports the service's unknown-path error
  // as text.
  const auto transport = OrvelsNetErrorInterface::errorFromNetDictionary(captured.result);
  EXPECT_TRUE(transport.result);
  const auto server = OrvelsNetErrorInterface::errorFromServer(captured.result.get("data"));
  EXPECT_FALSE(server.result);
  EXPECT_EQ(server.errorCode, std::to_string(dev_service::kErrorUnknownPath));
}

TEST_F(NetTransport, RefusalReachesTheSecondStep) {
  Fault fault;
  fault.kind = FaultKind::Refuse;
  // The scripted error id and message come back from errorFromServer as errorCode text and
  // errorMsg.
  fault.errorId = 40002;
  fault.message = "Wrong password";
  service.scriptFault(kInit, fault);
  Captured captured;
  net().addRequest(kInit, {{"k", "v"}}, captured.completion());
  ASSERT_TRUE(captured.wait());
  const auto server = OrvelsNetErrorInterface::errorFromServer(captured.result.get("data"));
  EXPECT_FALSE(server.result);
  EXPECT_EQ(server.errorCode, "40002");
  EXPECT_EQ(server.errorMsg, "Wrong password");
}

TEST_F(NetTransport, OneDroppedConnectionIsRetriedSilently) {
  Fault fault;
  fault.kind = FaultKind::CloseConnection;
  // A single CloseConnection fault drops the first attempt, so the second attempt gets the normal
  // reply.
  service.scriptFault(kInit, fault);
  platform::LogCapture log;
  Captured captured;
  net().addRequest(kInit, {{"k", "v"}}, captured.completion());
  ASSERT_TRUE(captured.wait());
  EXPECT_EQ(captured.code(), 0);
  EXPECT_EQ(service.requestCount(kInit), 2u);
  // Attempts are logged with numbers starting from 1, so both numbered lines appear.
  EXPECT_TRUE(log.contains("1timePost："));
  EXPECT_TRUE(log.contains("2timePost："));
  EXPECT_EQ(net().selectedIndex(), 0u);  // one base URL: it wraps to 0
}

TEST_F(NetTransport, TwoDroppedConnectionsGiveTransportFailure) {
  Fault fault;
  fault.kind = FaultKind::CloseConnection;
  // With count 2, both attempts lose their connection, which uses up addRequest's two tries.
  fault.count = 2;
  service.scriptFault(kInit, fault);
  platform::LogCapture log;
  Captured captured;
  net().addRequest(kInit, {{"k", "v"}}, captured.completion());
  ASSERT_TRUE(captured.wait());
  // -9999 is the transport failure. The message puts the system code in parentheses before its
  // description, and no "data" key is added.
  EXPECT_EQ(captured.code(), -9999);
  EXPECT_EQ(captured.message(), "(ErrorCode:-1005)The network connection was lost.");
  EXPECT_FALSE(captured.result.contains("data"));
  EXPECT_EQ(service.requestCount(kInit), 2u);
  EXPECT_TRUE(log.contains("OrvelsNetManager errorCode=-1005, errorDesc="));
}

TEST_F(NetTransport, SingleAttemptVariantTriesOnceAndKeepsTheDescription) {
  Fault fault;
  fault.kind = FaultKind::CloseConnection;
  fault.count = 2;
  service.scriptFault("v2/auth/asyUonline", fault);
  platform::LogCapture log;
  Captured captured;
  // addRequestWithoutRetry makes one attempt and passes the bare description, without the
  // "(ErrorCode:...)" prefix.
  net().addRequestWithoutRetry("v2/auth/asyUonline", {{"k", "v"}}, captured.completion());
  ASSERT_TRUE(captured.wait());
  EXPECT_EQ(captured.code(), -9999);
  EXPECT_EQ(captured.message(), "The network connection was lost.");
  EXPECT_EQ(service.requestCount("v2/auth/asyUonline"), 1u);
  // This variant logs under "posturlrequest：" instead of the numbered "timePost：" lines.
  EXPECT_TRUE(log.contains("posturlrequest："));
}

TEST_F(NetTransport, RequestBodyIsNotLogged) {
  platform::LogCapture log;
  Captured captured;
  net().addRequest(kInit, {{"auth_token", "secret-session-token"}}, captured.completion());
  ASSERT_TRUE(captured.wait());
  const auto body = service.journal().back().bodyText;
  // The sign value runs from just after "&sign=" (6 characters) to the end of the body.
  const auto sign = body.substr(body.find("&sign=") + 6);
  // Only the body's length and its signature may be logged.
  EXPECT_TRUE(
      log.contains("request body: " + std::to_string(body.size()) + " bytes, sign=" + sign));
  EXPECT_FALSE(log.contains("data="));
  // Characters 5 to 28 are the start of the encoded payload right after "data="; no part of that
  // run may reach the log.
  EXPECT_FALSE(log.contains(body.substr(5, 24)));
}

TEST_F(NetTransport, GatewayVariantsReadTheSuccessMarker) {
  // A JSON array whose first element is an object: accepted by the JSON
  // POST (that element lacks "success" here), refused by the GET.
  Fault fault;
  // One array fault is scripted on both gateway routes.
  fault.kind = FaultKind::JsonArray;
  service.scriptFault("quest/v1/public/quest/event", fault);
  service.scriptFault("account/v1/public/games/popup/1", fault);

  Captured post;
  net().addPostRequestWithUrl(service.origin() + "/quest/v1/public/quest/event",
                              platform::Dictionary{{"productCode", "p"}}, post.completion());
  Captured get;
  net().addGetRequestWithUrl(service.origin() + "/account/v1/public/games/popup/1",
                             get.completion());
  ASSERT_TRUE(post.wait());
  ASSERT_TRUE(get.wait());
  // The POST finds no "success" in the first element and gives -10002; the GET rejects the array
  // and gives -10001.
  EXPECT_EQ(post.code(), -10002);
  EXPECT_EQ(get.code(), -10001);

  // The account service's refusal envelope (a path the gateway does not
  // serve) has no "success": a format error.
  Captured plainGet;
  net().addGetRequestWithUrl(service.origin() + "/account/v1/public/not-served/1",
                             plainGet.completion());
  ASSERT_TRUE(plainGet.wait());
  EXPECT_EQ(plainGet.code(), -10002);
  // The last journal entry confirms that the unserved route went out as a GET.
  EXPECT_EQ(service.journal().back().method, "GET");
}

TEST_F(NetTransport, GatewayUrlEscapesOnlyThirteenCharacters) {
  Captured get;
  // The query holds a space, braces, a pipe and a plus; the plus is sent unescaped.
  net().addGetRequestWithUrl(service.origin() + "/account/v1/public/games/popup/1?a=x y&b={1}|+",
                             get.completion());
  ASSERT_TRUE(get.wait());
  // The gateway read the route and the decoded query, split at the "&";
  // the "+" went out as it is, and a query decoder reads it as a space.
  EXPECT_EQ(service.journal().back().path, "account/v1/public/games/popup");
  // paramsJson records the decoded query as [key, value] pairs in query order.
  EXPECT_EQ(service.journal().back().paramsJson, R"([["a","x y"],["b","{1}| "]])");
}

TEST_F(NetTransport, RequestWithoutProductCodeIsRefusedBeforeTheCallReturns) {
  // An empty product id makes addRequestWithNecessaryCheck refuse without sending anything.
  OrvelProduct::sharedInstance().setProductID("");
  Captured captured;
  net().addRequestWithNecessaryCheck("v2/user/autoLogin", {{"k", "v"}}, captured.completion());
  // No pumping: the refusal has already arrived, on this thread.
  EXPECT_EQ(captured.calls, 1);
  // The completion ran synchronously on the test's own thread, which is the main thread here.
  EXPECT_TRUE(captured.onMainThread);
  EXPECT_EQ(captured.code(), -9996);
  EXPECT_EQ(captured.message(), "请重新初始化游戏");
  ASSERT_NE(captured.result.get("result"), nullptr);
  // The refusal dictionary has result false and no data, so errorFromNetDictionary reads back
  // -9996 as text along with the message.
  EXPECT_EQ(*captured.result.get("result"), platform::Value(false));
  EXPECT_FALSE(captured.result.contains("data"));

  const auto triple = OrvelsNetErrorInterface::errorFromNetDictionary(captured.result);
  EXPECT_FALSE(triple.result);
  EXPECT_EQ(triple.errorCode, "-9996");
  EXPECT_EQ(triple.errorMsg, "请重新初始化游戏");

  // Settling the scheduler and then finding an empty journal shows that nothing reached the
  // service later either.
  platform::Scheduler::shared().settle();
  EXPECT_EQ(service.journal().size(), 0u);
}

TEST_F(NetTransport, RefusalRunsOnTheCallingThreadEvenOffMain) {
  OrvelProduct::sharedInstance().setProductID("");
  std::thread::id caller;
  std::thread::id called;
  int calls = 0;
  // The worker calls checkAuth off the main thread. The completion must run on that same worker
  // thread and before checkAuth returns.
  std::thread worker([&] {
    caller = std::this_thread::get_id();
    net().checkAuth([&](const RequestResult&) {
      called = std::this_thread::get_id();
      ++calls;
    });
    EXPECT_EQ(calls, 1);  // before the operation returned
  });
  worker.join();
  // Counting again after the join rules out a second, later call.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(called, caller);
}

TEST_F(NetTransport, OnlineTimeReportIsSentWithoutProductCode) {
  OrvelProduct::sharedInstance().setProductID("");
  // logEventUserOnlineTime takes no completion, so the test pumps until the service has counted
  // one request on its route, even with an empty product id.
  net().logEventUserOnlineTime();
  ASSERT_TRUE(platform::Scheduler::shared().pumpUntil(
      [&] { return service.requestCount("v2/auth/asyUonline") == 1; }));
}

// A stand-in for the account service that answers every POST with a bare
// success envelope, but holds each request until `together` requests are in
// it at once. Nobody waits more than kHold in all: a client that sent one
// request after another gets its replies after that, counted as alone.
class HoldingServer {
 public:
  // Measured from the first arrival, so the whole group waits at most this long together.
  static constexpr auto kHold = std::chrono::seconds(5);

  explicit HoldingServer(int together) : together_(together) {
    // Every POST path goes through hold() and then gets the same bare success envelope.
    local_.server().Post(".*", [this](const httplib::Request&, httplib::Response& response) {
      hold();
      response.set_content(R"({"result":true,"data":{}})", "application/json");
    });
  }
  ~HoldingServer() { local_.stop(); }

  bool start() { return local_.start(); }
  std::string baseUrl() const { return local_.url("/"); }
  int servedTogether() const {
    std::lock_guard lock(mutex_);
    return servedTogether_;
  }

 private:
  void hold() {
    std::unique_lock lock(mutex_);
    // Only the first arrival sets the deadline, and arrived_ is never reset, so every later
    // request shares that deadline.
    if (arrived_ == 0) deadline_ = std::chrono::steady_clock::now() + kHold;
    ++arrived_;
    // Each arrival wakes the requests already waiting so they can recheck the count.
    cv_.notify_all();
    // wait_until returns true only if together_ requests arrived before the deadline; a request
    // released by the timeout is not counted.
    if (cv_.wait_until(lock, deadline_, [&] { return arrived_ >= together_; })) {
      ++servedTogether_;
    }
  }

  test_support::LocalHttpServer local_;
  // How many requests must be inside hold() at once before any of them is released.
  const int together_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  int arrived_ = 0;
  int servedTogether_ = 0;
  std::chrono::steady_clock::time_point deadline_;
};

class NetTransportHeldReplies : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    testing::installMainBundle({}, {{"mainurl", server.baseUrl()}});
    OrvelProduct::sharedInstance().setProductID(testing::kProductCode);
  }
  void TearDown() override { platform::Scheduler::shared().settle(); }

  // Three requests must overlap for servedTogether to reach 3.
  HoldingServer server{3};
};

TEST_F(NetTransportHeldReplies, RequestsRunInParallel) {
  Captured a, b, c;
  auto& net = OrvelsNetManager::sharedInstance();
  // The three requests go out back to back without waiting. Sent one after another, each would be
  // held until the deadline and none would be counted.
  net.addRequest(kInit, {{"n", 1}}, a.completion());
  net.addRequest(kInit, {{"n", 2}}, b.completion());
  net.addRequest(kInit, {{"n", 3}}, c.completion());
  ASSERT_TRUE(a.wait());
  ASSERT_TRUE(b.wait());
  ASSERT_TRUE(c.wait());
  EXPECT_EQ(a.calls + b.calls + c.calls, 3);
  EXPECT_EQ(a.code(), 0);
  EXPECT_EQ(b.code(), 0);
  EXPECT_EQ(c.code(), 0);
  // All three were in the server at the same time.
  EXPECT_EQ(server.servedTogether(), 3);
}

// Where a request's body is built: on the session thread for the URL
// session (the transfer then starts there without another hand-over), on
// the global queue for any other transport.
TEST(NetTransportQueues, TheUrlSessionBuildsRequestsOnItsOwnThread) {
  // A transport that overrides only send keeps the default requestQueue, which is the global
  // queue.
  struct Plain : sdk::NetTransport {
    void send(TransportRequest, TransportCompletion) override {}
  };
  Plain plain;
  EXPECT_EQ(&plain.requestQueue(), &platform::DispatchQueue::global());
  platform::URLSession session;
  URLSessionTransport overSession(session);
  // URLSessionTransport returns its session's delegate queue instead.
  EXPECT_EQ(&overSession.requestQueue(), &session.delegateQueue());
}

TEST(NetTransportSession, WholeExchangeEndsWithinTwoMinutes) {
  const auto& configuration = OrvelsNetManager::urlSession().configuration();
  // The whole exchange is limited to 120 seconds, while the body size limit stays at the default
  // configuration's value.
  EXPECT_EQ(configuration.timeoutIntervalForResource, 120);
  EXPECT_EQ(configuration.maximumBodySize,
            platform::URLSessionConfiguration::defaultSessionConfiguration().maximumBodySize);
}

// A port with nobody listening: both attempts fail at once.
using test_support::unusedPort;

class NetTransportDeadServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configured URL holds the "#_#" marker before "api/"; servers() holds it without the
    // marker, while serverStr keeps the text as read.
    testing::installMainBundle(
        {}, {{"mainurl", "http://127.0.0.1:" + std::to_string(unusedPort()) + "/#_#api/"}});
    OrvelProduct::sharedInstance().setProductID(testing::kProductCode);
  }
};

TEST_F(NetTransportDeadServer, BaseUrlIsCleanedAndFailuresAreTransportErrors) {
  auto& net = OrvelsNetManager::sharedInstance();
  ASSERT_EQ(net.servers().size(), 1u);
  EXPECT_EQ(net.servers().front().find("#_#"), std::string::npos);
  EXPECT_EQ(net.servers().front().back(), '/');
  EXPECT_NE(net.serverStr().find("#_#"), std::string::npos);  // as read

  platform::LogCapture log;
  Captured captured;
  net.addRequest(kInit, {{"k", "v"}}, captured.completion());
  ASSERT_TRUE(captured.wait());
  EXPECT_EQ(captured.code(), -9999);
  // Nothing listens on the port, so every attempt fails with -1004.
  EXPECT_EQ(captured.message(), "(ErrorCode:-1004)Could not connect to the server.");
  // Two "timePost：" lines show that the retry still happens against a dead server.
  EXPECT_EQ(log.count("timePost："), 2u);
}

class NetTransportNoBaseUrl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value "default" reads as an empty base URL.
    testing::installMainBundle({}, {{"mainurl", "default"}});
    OrvelProduct::sharedInstance().setProductID(testing::kProductCode);
  }
};

TEST_F(NetTransportNoBaseUrl, DefaultReadsAsEmptyAndEveryRequestFails) {
  auto& net = OrvelsNetManager::sharedInstance();
  EXPECT_EQ(net.findUrlString(), "");
  // With an empty base, the only server is "/", so requests fail at the transport with a message
  // that starts with -1002.
  EXPECT_EQ(net.servers(), std::vector<std::string>{"/"});
  Captured captured;
  net.addRequest(kInit, {{"k", "v"}}, captured.completion());
  ASSERT_TRUE(captured.wait());
  EXPECT_EQ(captured.code(), -9999);
  // rfind at position 0 is a prefix test; the whole message is printed if it fails.
  EXPECT_EQ(captured.message().rfind("(ErrorCode:-1002)", 0), 0u) << captured.message();
}

}  // namespace
}  // namespace sdk
