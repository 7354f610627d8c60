// URL session against an in-process HTTP server on 127.0.0.1.
#include "platform/foundation/url_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foundation/url_session_observer.h"
#include "url_session_fixture.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing::Gate;
using testing::Outcome;
using testing::Recorder;
using testing::send;
using testing::unusedPort;
using testing::URLSessionTest;

// The handler copies the request under the mutex because it runs on a server thread; the checks
// read the copy only after send has returned.
TEST_F(URLSessionTest, PostBodyAndHeadersArriveAsSent) {
  std::mutex mutex;
  httplib::Request seen;
  server_.Post("/v2/echo", [&](const httplib::Request& request, httplib::Response& response) {
    {
      std::lock_guard lock(mutex);
      seen = request;
    }
    response.status = 200;
    response.set_header("X-Reply", "yes");
    response.set_content("{\"result\":1}", "application/json");
  });

  // The body is 36 bytes long, so 36 is the Content-Length expected on arrival, not the 999 set
  // below.
  const std::string body = "data=abc%2Bdef&sign=0123456789abcdef";
  URLRequest request;
  request.url = url("/v2/echo");
  request.method = "POST";
  request.headers = {{"X-Custom", "value 1"}, {"Content-Length", "999"}};
  request.body = toBytes(body);
  request.timeoutInterval = 10;
  const Outcome outcome = send(request);

  EXPECT_FALSE(outcome.error.has_value());
  ASSERT_TRUE(outcome.response.has_value());
  EXPECT_EQ(outcome.response->statusCode, 200);
  // The lower-case lookup finds X-Reply, so response header names are matched without regard to
  // case.
  ASSERT_NE(outcome.response->value("x-reply"), nullptr);
  EXPECT_EQ(*outcome.response->value("x-reply"), "yes");
  EXPECT_EQ(outcome.body(), "{\"result\":1}");

  std::lock_guard lock(mutex);
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, body);
  EXPECT_EQ(seen.get_header_value("X-Custom"), "value 1");
  // The real length goes out whatever the caller wrote.
  EXPECT_EQ(seen.get_header_value("Content-Length"), std::to_string(body.size()));
  // No Content-Type given: the form type, as the platform sends it.
  EXPECT_EQ(seen.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
  // The request goes out without an Expect header, so the body is sent without waiting for a 100
  // Continue.
  EXPECT_FALSE(seen.has_header("Expect"));
}

// The session keeps curl handles between transfers: whatever one request set
// (address, method, body, headers) must not reach the next one sent on the
// same handle.
TEST_F(URLSessionTest, EachRequestArrivesAsItsOwnWhateverCameBefore) {
  // seen is appended to from server threads, hence the mutex.
  std::mutex mutex;
  std::vector<std::string> seen;
  // Flattens each arrival to one line: path, method, body, the X-Only-Once value, and " expect"
  // when an Expect header came. An empty body leaves two spaces, as in /r GET  x=.
  const auto record = [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    seen.push_back(request.path + " " + request.method + " " + request.body +
                   " x=" + request.get_header_value("X-Only-Once") +
                   (request.has_header("Expect") ? " expect" : ""));
    response.set_content("ok", "text/plain");
  };
  // Only GET, POST, PUT, DELETE and OPTIONS handlers are registered; httplib serves the HEAD rows
  // through the GET handler.
  for (const char* path : {"/r", "/s"}) {
    server_.Get(path, record);
    server_.Post(path, record);
    server_.Put(path, record);
    server_.Delete(path, record);
    server_.Options(path, record);
  }

  struct Sent {
    std::string path;
    std::string method;
    std::string body;
    bool header;
    std::string arrives;
  };
  // Each row follows one that set something it must not pass on. The GET after the PUT must lose
  // its body and X-Only-Once, and the empty POST after a HEAD must still arrive as a POST. The
  // last GET must not inherit the POST before it.
  const Sent table[] = {
      {"/r", "PUT", "put-body", true, "/r PUT put-body x=1"},
      {"/r", "GET", "", false, "/r GET  x="},
      {"/s", "HEAD", "", false, "/s HEAD  x="},
      {"/s", "POST", "post-body", false, "/s POST post-body x="},
      {"/r", "GET", "", true, "/r GET  x=1"},
      {"/s", "DELETE", "", false, "/s DELETE  x="},
      {"/s", "HEAD", "", false, "/s HEAD  x="},
      {"/r", "POST", "", false, "/r POST  x="},
      {"/r", "GET", "", false, "/r GET  x="},
  };
  // The test uses a session of its own, so every row goes through the same set of reused handles.
  URLSession session;
  for (const Sent& sent : table) {
    URLRequest request;
    request.url = url(sent.path);
    request.method = sent.method;
    request.body = toBytes(sent.body);
    if (sent.header) request.headers = {{"X-Only-Once", "1"}};
    request.timeoutInterval = 10;
    // Rows are sent one after another, and seen is compared in that same order below.
    const Outcome outcome = send(request, session);
    EXPECT_EQ(outcome.errorCode(), 0) << sent.method;
    ASSERT_TRUE(outcome.response) << sent.method;
    // A HEAD reply has no body, so its data is empty even though the handler set content.
    EXPECT_EQ(outcome.body(), sent.method == "HEAD" ? "" : "ok") << sent.method;
  }
  std::lock_guard lock(mutex);
  ASSERT_EQ(seen.size(), std::size(table));
  // A mismatch reports the row index, which points back at the table entry.
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], table[i].arrives) << i;
}

// A Content-Type the caller sets is kept instead of the form default, and a body with newlines and
// spaces arrives byte for byte, as the echo shows. The %20 in the query reaches the server, which
// decodes q to "a b".
TEST_F(URLSessionTest, GivenContentTypeAndGetQueryArriveAsSent) {
  std::mutex mutex;
  std::string contentType, query;
  server_.Post("/json", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    contentType = request.get_header_value("Content-Type");
    response.set_content(request.body, "text/plain");
  });
  server_.Get("/get", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    query = request.get_param_value("q");
    response.set_content("got", "text/plain");
  });

  URLRequest post{url("/json"),
                  "POST",
                  {{"Content-Type", "application/json"}},
                  toBytes("{\n  \"a\" : 1\n}"),
                  10};
  EXPECT_EQ(send(post).body(), "{\n  \"a\" : 1\n}");
  EXPECT_EQ(send(URLRequest{url("/get?q=a%20b"), "GET", {}, {}, 10}).body(), "got");

  std::lock_guard lock(mutex);
  EXPECT_EQ(contentType, "application/json");
  EXPECT_EQ(query, "a b");
}

// An HTTP 500 with a body is delivered as a response with that status and data; an error is
// reported only when no answer came at all.
TEST_F(URLSessionTest, ServerErrorStatusIsAResponseNotAnError) {
  server_.Post("/fail", [](const httplib::Request&, httplib::Response& response) {
    response.status = 500;
    response.set_content("{\"result\":0,\"msg\":\"boom\"}", "application/json");
  });
  const Outcome outcome = send(URLRequest{url("/fail"), "POST", {}, toBytes("x=1"), 10});
  EXPECT_FALSE(outcome.error.has_value());
  ASSERT_TRUE(outcome.response.has_value());
  EXPECT_EQ(outcome.response->statusCode, 500);
  EXPECT_EQ(outcome.body(), "{\"result\":0,\"msg\":\"boom\"}");
}

// Completions run neither on the thread that called send nor on the main thread, and two transfers
// of one session report the same thread.
TEST_F(URLSessionTest, CompletionRunsOnTheSessionThread) {
  server_.Get("/a", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("a", "text/plain");
  });
  const Outcome first = send(URLRequest{url("/a"), "GET", {}, {}, 10});
  const Outcome second = send(URLRequest{url("/a"), "GET", {}, {}, 10});
  EXPECT_FALSE(first.wasMainThread);
  EXPECT_NE(first.thread, std::this_thread::get_id());
  EXPECT_EQ(first.thread, second.thread);  // one I/O thread per session
}

// What the transfer observer saw: its calls by edge, on the session thread.
struct ObservedEdges {
  // started and finished count calls by edge; outOfOrder latches if an end arrives with no open
  // start; thread holds the thread of the most recent call.
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  std::atomic<bool> outOfOrder{false};
  std::atomic<std::thread::id> thread{};
};
// A function-local static, because the observer is a plain function that takes only the edge. It
// lives for the whole test process, so the test compares counts against a snapshot instead of
// zero.
ObservedEdges& observedEdges() {
  static ObservedEdges edges;
  return edges;
}
// Records the calling thread first, so after a transfer the test can compare it with the
// completion's thread.
void observeEdge(TransferEdge edge) {
  ObservedEdges& edges = observedEdges();
  edges.thread.store(std::this_thread::get_id());
  if (edge == TransferEdge::Started) {
    edges.started.fetch_add(1);
  } else {
    // A transfer ends only after it started.
    if (edges.finished.load() >= edges.started.load()) edges.outOfOrder.store(true);
    edges.finished.fetch_add(1);
  }
}

// Each transfer, answered or refused, starts and then ends for the observer
// on the session thread before its completion runs; without an observer
// nothing is called.
TEST_F(URLSessionTest, TheTransferObserverSeesEachTransferStartAndEnd) {
  server_.Get("/a", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("a", "text/plain");
  });
  URLSession session;
  setTransferObserver(session, &observeEdge);
  ObservedEdges& edges = observedEdges();
  // An unused port on loopback refuses the connection, which gives a transfer that starts and ends
  // without an answer.
  const std::string refused = "http://127.0.0.1:" + std::to_string(unusedPort()) + "/x";
  for (const std::string& address : {url("/a"), refused, url("/a")}) {
    // A snapshot is needed because the counters carry over from earlier transfers and tests.
    const int before = edges.started.load();
    std::atomic<int> seenAtCompletion{-1};
    auto recorder = std::make_shared<Recorder>();
    auto completion = recorder->completion();
    // The wrapped completion stores how many ends the observer had seen since the snapshot at the
    // moment it runs. A value of 1 there shows the end is reported before the completion runs.
    session
        .dataTask(URLRequest{address, "GET", {}, {}, 10},
                  [&, completion](auto data, auto response, auto error) {
                    seenAtCompletion.store(edges.finished.load() - before);
                    completion(std::move(data), std::move(response), std::move(error));
                  })
        ->resume();
    ASSERT_TRUE(recorder->waitForDelivery()) << address;
    EXPECT_EQ(edges.started.load() - before, 1) << address;
    EXPECT_EQ(seenAtCompletion.load(), 1) << address;
    // Observer and completion ran on the same thread, the session's.
    EXPECT_EQ(edges.thread.load(), recorder->outcome.thread) << address;
  }
  EXPECT_FALSE(edges.outOfOrder.load());
  // With the observer cleared, a further transfer must leave the start count where it was.
  setTransferObserver(session, nullptr);
  const int started = edges.started.load();
  EXPECT_FALSE(send(URLRequest{url("/a"), "GET", {}, {}, 10}, session).error.has_value());
  EXPECT_EQ(edges.started.load(), started);
}

// Nothing listens on unusedPort, so the connection is refused before any HTTP exchange, and the
// error comes with neither a response nor data.
TEST_F(URLSessionTest, RefusedConnectionIsAnError) {
  const Outcome outcome = send(
      URLRequest{"http://127.0.0.1:" + std::to_string(unusedPort()) + "/x", "GET", {}, {}, 10});
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_EQ(outcome.error->code, -1004);
  EXPECT_EQ(outcome.error->localizedDescription, "Could not connect to the server.");
  EXPECT_FALSE(outcome.response.has_value());
  EXPECT_FALSE(outcome.data.has_value());
}

// The tests that take real time (about half a second each, the slow trickle
// 4.5 s): the idle time-out against a silent server, one that stalls and ones
// that answer slowly but steadily.
TEST_F(URLSessionTest, SilentServerTimesOut) {
  // gate_ is not opened in this test, so the handler holds the reply and the server stays silent
  // past the time-out.
  server_.Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
    gate_.waitOpen();
    response.set_content("late", "text/plain");
  });
  const auto start = std::chrono::steady_clock::now();
  // A 0.5 s time-out. The 450 ms lower bound leaves room for timer slack, and the 5 s upper bound
  // catches a time-out that never fires.
  const Outcome outcome = send(URLRequest{url("/slow"), "GET", {}, {}, 0.5});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_EQ(outcome.error->code, -1001);
  EXPECT_EQ(outcome.error->localizedDescription, "The request timed out.");
  EXPECT_GE(elapsed, 450ms);
  EXPECT_LT(elapsed, 5s);
}

TEST_F(URLSessionTest, SteadyTrickleIsNotATimeOut) {
  // A byte pair every 0.1 s for 0.6 s in all: longer than the time-out, but
  // never idle for as long as it.
  server_.Post("/trickle", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(  // a binary type: not compressed, so not held back
        "application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
          // httplib passes the number of bytes already sent as offset. At 2 bytes per call, 12 is
          // reached after six writes, about 0.6 s at 100 ms each, and the body is "ab" six times.
          if (offset >= 12) {
            sink.done();
            return true;
          }
          std::this_thread::sleep_for(100ms);
          sink.write("ab", 2);
          return true;
        });
  });
  const auto start = std::chrono::steady_clock::now();
  // 0.4 s is longer than each 0.1 s gap but shorter than the whole reply, so only a time-out
  // measured as idle time lets this succeed.
  const Outcome outcome = send(URLRequest{url("/trickle"), "POST", {}, toBytes("a=1"), 0.4});
  // At least 500 ms shows the transfer really ran past the 0.4 s time-out.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
  EXPECT_FALSE(outcome.error.has_value());
  EXPECT_EQ(outcome.body(), "abababababab");
}

// The idle time-out is no minimum speed: a byte every 1.5 s is slower than
// 1 byte/s, yet never 3 s without a byte (4.5 s of real time).
TEST_F(URLSessionTest, TrickleSlowerThanAByteASecondWithinTheIdleLimitSucceeds) {
  // Three one-byte writes, each after 1.5 s, take about 4.5 s in all, while the 3 s limit is never
  // reached between bytes.
  server_.Get("/drip", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("application/octet-stream",
                                          [](size_t offset, httplib::DataSink& sink) {
                                            if (offset >= 3) {
                                              sink.done();
                                              return true;
                                            }
                                            std::this_thread::sleep_for(1500ms);
                                            sink.write("x", 1);
                                            return true;
                                          });
  });
  const auto start = std::chrono::steady_clock::now();
  const Outcome outcome = send(URLRequest{url("/drip"), "GET", {}, {}, 3});
  // 4400 ms leaves a little slack under the 4.5 s the writes take.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 4400ms);
  EXPECT_FALSE(outcome.error.has_value()) << outcome.errorCode();
  EXPECT_EQ(outcome.body(), "xxx");
}

// A reply that starts and then stalls for longer than the idle limit (under
// a second here) fails with -1001 soon after the limit.
TEST_F(URLSessionTest, StallAfterTheFirstBytesTimesOut) {
  server_.Get("/stall", [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("application/octet-stream",
                                          [&](size_t offset, httplib::DataSink& sink) {
                                            // The first call, at offset 0, writes one byte at
                                            // once. The second, at offset 1, blocks on gate_,
                                            // which this test never opens, so the reply stops
                                            // after that byte.
                                            if (offset > 0) gate_.waitOpen();
                                            sink.write("x", 1);
                                            if (offset > 0) sink.done();
                                            return true;
                                          });
  });
  const auto start = std::chrono::steady_clock::now();
  // The 0.3 s limit counts idle time after the first byte; the 250 ms lower bound leaves slack as
  // in SilentServerTimesOut.
  const Outcome outcome = send(URLRequest{url("/stall"), "GET", {}, {}, 0.3});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_EQ(outcome.error->code, -1001);
  EXPECT_GE(elapsed, 250ms);
  EXPECT_LT(elapsed, 5s);
}

// Each case must fail before any request is sent. The catch-all handler counts anything that
// arrives, and that count must stay zero.
TEST_F(URLSessionTest, UnusableAddressesFailWithoutTraffic) {
  std::atomic<int> hits{0};
  server_.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
    hits.fetch_add(1);
    response.set_content("hit", "text/plain");
  });
  const std::string port = std::to_string(local_.port());
  const std::vector<std::pair<std::string, long>> cases = {
      {"/v2/auth/login", -1002},                     // empty base address
      {"ftp://127.0.0.1:" + port + "/x", -1002},     // not HTTP
      {"127.0.0.1:" + port + "/x", -1002},           // no scheme
      {"", -1000},                                   // nothing
      {"http://127.0.0.1:" + port + "/%zz", -1000},  // malformed
      {"http:///path", -1000},                       // no host
      {"http://0.0.0.0:" + port + "/x", -1022},      // cleartext, not loopback
      {"http://example.invalid/x", -1022},           // cleartext, not loopback
  };
  for (const auto& [address, code] : cases) {
    SCOPED_TRACE(address);
    const Outcome outcome = send(URLRequest{address, "GET", {}, {}, 10});
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->code, code);
    // The error's text is whatever URLError::withCode gives for the code, so the table pins the
    // codes and the check below pins one text.
    EXPECT_EQ(outcome.error->localizedDescription, URLError::withCode(code).localizedDescription);
  }
  EXPECT_EQ(hits.load(), 0);
  EXPECT_EQ(URLError::withCode(-1022).localizedDescription,
            "The resource could not be loaded because the App Transport Security policy requires "
            "the use of a secure connection.");
}

TEST_F(URLSessionTest, RedirectsAreFollowedButNotToCleartextElsewhere) {
  std::atomic<int> forbiddenHits{0};
  const std::string port = std::to_string(local_.port());
  server_.Get("/old", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/new");
  });
  server_.Get("/new", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("new", "text/plain");
  });
  server_.Get("/away", [port](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("http://0.0.0.0:" + port + "/forbidden");
  });
  server_.Get("/forbidden", [&](const httplib::Request&, httplib::Response& response) {
    forbiddenHits.fetch_add(1);
    response.set_content("leaked", "text/plain");
  });

  const Outcome moved = send(URLRequest{url("/old"), "GET", {}, {}, 10});
  EXPECT_EQ(moved.body(), "new");
  ASSERT_TRUE(moved.response.has_value());
  EXPECT_EQ(moved.response->statusCode, 200);
  EXPECT_EQ(moved.response->url, url("/new"));

  const Outcome away = send(URLRequest{url("/away"), "GET", {}, {}, 10});
  ASSERT_TRUE(away.error.has_value());
  EXPECT_EQ(away.error->code, -1022);
  EXPECT_EQ(forbiddenHits.load(), 0);
}

// The session must ask for gzip in Accept-Encoding and hand back the decoded text, equal to the
// 4000 bytes the handler set.
TEST_F(URLSessionTest, CompressedBodiesAreDecoded) {
  std::atomic<bool> askedForGzip{false};
  const std::string text(4000, 'z');
  server_.Get("/big", [&](const httplib::Request& request, httplib::Response& response) {
    askedForGzip = request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
    response.set_content(text, "text/plain");  // the server compresses text when asked
  });
  const Outcome outcome = send(URLRequest{url("/big"), "GET", {}, {}, 10});
  EXPECT_TRUE(askedForGzip.load());
  EXPECT_EQ(outcome.body(), text);
}

// The task waits in Suspended until resume. Once the handler has the request, two cancels still
// give one completion with -999. The gate is opened only after that, so a late reply has no
// completion left to reach, and a resume after completion changes nothing.
TEST_F(URLSessionTest, CancelCompletesOnceWithCancelled) {
  std::atomic<bool> arrived{false};
  server_.Get("/hang", [&](const httplib::Request&, httplib::Response& response) {
    arrived = true;
    gate_.waitOpen();
    response.set_content("late", "text/plain");
  });
  auto recorder = std::make_shared<Recorder>();
  auto task = URLSession::shared().dataTask(URLRequest{url("/hang"), "GET", {}, {}, 10},
                                            recorder->completion());
  EXPECT_EQ(task->state(), URLSessionDataTask::State::Suspended);
  task->resume();
  // pumpUntil runs the scheduler until the handler has the request, so the cancel hits a transfer
  // that is already under way.
  ASSERT_TRUE(Scheduler::shared().pumpUntil([&] { return arrived.load(); }));
  EXPECT_EQ(URLSession::shared().tasksInFlight(), 1u);
  task->cancel();
  task->cancel();
  ASSERT_TRUE(recorder->waitForDelivery());
  ASSERT_TRUE(recorder->outcome.error.has_value());
  EXPECT_EQ(recorder->outcome.error->code, -999);
  EXPECT_EQ(recorder->outcome.error->localizedDescription, "cancelled");
  gate_.open();
  task->resume();  // too late: nothing happens
  EXPECT_TRUE(
      Scheduler::shared().pumpUntil([] { return URLSession::shared().tasksInFlight() == 0; }));
  // There is one call in all, despite the double cancel, the late reply and the late resume.
  EXPECT_EQ(recorder->calls.load(), 1);
  EXPECT_EQ(task->state(), URLSessionDataTask::State::Completed);
}

// Cancelled while still suspended, the task completes with -999 off the main thread, and the later
// resume sends nothing; /never has no handler.
TEST_F(URLSessionTest, CancelBeforeResumeCompletesOnce) {
  auto recorder = std::make_shared<Recorder>();
  auto task = URLSession::shared().dataTask(URLRequest{url("/never"), "GET", {}, {}, 10},
                                            recorder->completion());
  task->cancel();
  task->resume();
  ASSERT_TRUE(recorder->waitForDelivery());
  ASSERT_TRUE(recorder->outcome.error.has_value());
  EXPECT_EQ(recorder->outcome.error->code, -999);
  EXPECT_FALSE(recorder->outcome.wasMainThread);
  EXPECT_TRUE(
      Scheduler::shared().pumpUntil([] { return URLSession::shared().tasksInFlight() == 0; }));
  EXPECT_EQ(recorder->calls.load(), 1);
}

TEST_F(URLSessionTest, TransfersRunInParallel) {
  // /first answers only once /second has arrived: a session that ran one
  // transfer at a time would never finish.
  Gate secondArrived;
  server_.Get("/first", [&](const httplib::Request&, httplib::Response& response) {
    secondArrived.waitOpen();
    response.set_content("1", "text/plain");
  });
  server_.Get("/second", [&](const httplib::Request&, httplib::Response& response) {
    secondArrived.open();
    response.set_content("2", "text/plain");
  });
  auto first = std::make_shared<Recorder>();
  auto second = std::make_shared<Recorder>();
  // Both tasks are resumed before waiting on either, so they overlap in time.
  URLSession::shared()
      .dataTask(URLRequest{url("/first"), "GET", {}, {}, 10}, first->completion())
      ->resume();
  URLSession::shared()
      .dataTask(URLRequest{url("/second"), "GET", {}, {}, 10}, second->completion())
      ->resume();
  ASSERT_TRUE(first->waitForDelivery());
  ASSERT_TRUE(second->waitForDelivery());
  EXPECT_EQ(first->outcome.body(), "1");
  EXPECT_EQ(second->outcome.body(), "2");
}

// The first task's completion creates and resumes a second task on the same shared session, from
// the session thread. Only the second task carries the recorder, so its body must be 2, the
// server's count after two attempts.
TEST_F(URLSessionTest, CompletionMayStartTheNextAttempt) {
  std::atomic<int> attempts{0};
  server_.Post("/retry", [&](const httplib::Request&, httplib::Response& response) {
    const int attempt = attempts.fetch_add(1) + 1;
    response.set_content(std::to_string(attempt), "text/plain");
  });
  const URLRequest request{url("/retry"), "POST", {}, toBytes("a=1"), 10};
  auto recorder = std::make_shared<Recorder>();
  auto last = recorder->completion();
  // The first attempt's completion, on the session thread, starts the second.
  URLSession::shared()
      .dataTask(request,
                [request, last](std::optional<Bytes>, std::optional<HTTPURLResponse>,
                                std::optional<URLError>) {
                  URLSession::shared().dataTask(request, last)->resume();
                })
      ->resume();
  ASSERT_TRUE(recorder->waitForDelivery());
  EXPECT_EQ(recorder->outcome.body(), "2");
  EXPECT_EQ(attempts.load(), 2);
}

// One task is blocked in its handler and a second is created but not resumed when the session is
// destroyed.
TEST_F(URLSessionTest, ShutdownCompletesWhatIsInFlight) {
  std::atomic<bool> arrived{false};
  server_.Get("/hang", [&](const httplib::Request&, httplib::Response& response) {
    arrived = true;
    gate_.waitOpen();
    response.set_content("late", "text/plain");
  });
  auto running = std::make_shared<Recorder>();
  auto queued = std::make_shared<Recorder>();
  auto session = std::make_unique<URLSession>();
  session->dataTask(URLRequest{url("/hang"), "GET", {}, {}, 10}, running->completion())->resume();
  ASSERT_TRUE(Scheduler::shared().pumpUntil([&] { return arrived.load(); }));
  auto late = session->dataTask(URLRequest{url("/hang"), "GET", {}, {}, 10}, queued->completion());
  // By the time reset returns, the running task's completion has already been called once, with
  // -999 as checked below.
  session.reset();  // joins the session thread
  EXPECT_EQ(running->calls.load(), 1);
  // Resuming a task whose session is gone completes it with -999 before resume returns, so the
  // count is already 1 on the next line.
  late->resume();  // the session is gone: cancelled at once
  EXPECT_EQ(queued->calls.load(), 1);
  ASSERT_TRUE(running->waitForDelivery());
  ASSERT_TRUE(queued->waitForDelivery());
  EXPECT_EQ(running->outcome.error->code, -999);
  // Both tasks end cancelled; gate_ is never opened here, so neither could have received a reply.
  EXPECT_EQ(queued->outcome.error->code, -999);
}

}  // namespace
}  // namespace platform
