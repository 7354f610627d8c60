// The URL session's limits: the decoded body size and the whole-transfer
// (resource) deadline, against an in-process server on 127.0.0.1. Deadlines
// are fractions of a second; waits are bounded.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/url_session.h"
#include "url_session_fixture.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing::Outcome;
using testing::send;
using testing::URLSessionTest;

// `size` zero bytes, gzip-compressed without holding them all in memory.
std::string gzipOfZeros(std::size_t size) {
  // Window bits of 15 + 16 ask zlib for a gzip wrapper rather than a raw zlib stream, matching the
  // Content-Encoding the server declares.
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY),
            Z_OK);
  // A single 1 MiB block of zeros is fed again and again, so memory stays bounded whatever `size`
  // is: 256 MiB takes 256 passes.
  const std::vector<unsigned char> zeros(1 << 20, 0);
  std::vector<unsigned char> out(1 << 16);
  std::string compressed;
  std::size_t left = size;
  int flush = Z_NO_FLUSH;
  do {
    const std::size_t chunk = std::min(left, zeros.size());
    stream.next_in = const_cast<unsigned char*>(zeros.data());
    stream.avail_in = static_cast<uInt>(chunk);
    left -= chunk;
    // Only the last chunk is deflated with Z_FINISH; when `size` is zero the first pass already
    // finishes and yields an empty gzip stream.
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // The output buffer is drained until deflate leaves room in it, since a full 64 KiB buffer may
    // mean more compressed bytes are pending.
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, flush);
      compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&stream);
  return compressed;
}

// Starts from the default configuration and changes one field, so each test varies only the limit
// it checks.
URLSessionConfiguration withMaximumBodySize(std::size_t size) {
  URLSessionConfiguration configuration;
  configuration.maximumBodySize = size;
  return configuration;
}

URLSessionConfiguration withResourceTimeout(Seconds seconds) {
  URLSessionConfiguration configuration;
  configuration.timeoutIntervalForResource = seconds;
  return configuration;
}

TEST(URLSessionConfigurationTest, DefaultsAreThePlatformsAndOurSixteenMebibytes) {
  const auto defaults = URLSessionConfiguration::defaultSessionConfiguration();
  EXPECT_EQ(defaults.timeoutIntervalForRequest, 60);
  EXPECT_EQ(defaults.timeoutIntervalForResource, 604800);  // 7 days
  EXPECT_EQ(defaults.maximumBodySize, 16u * 1024 * 1024);
  EXPECT_TRUE(defaults.resolveOverridesForTesting.empty());
  EXPECT_EQ(URLSession::shared().configuration().maximumBodySize, defaults.maximumBodySize);
  EXPECT_EQ(URLSession::shared().configuration().timeoutIntervalForResource, 604800);

  // Values that cannot be limits mean the default.
  URLSessionConfiguration unusable;
  // A negative request timeout, a zero resource deadline and a zero body limit are each replaced
  // by the default when the session is built, as configuration() then reports.
  unusable.timeoutIntervalForRequest = -1;
  unusable.timeoutIntervalForResource = 0;
  unusable.maximumBodySize = 0;
  const URLSession session(unusable);
  EXPECT_EQ(session.configuration().timeoutIntervalForRequest, 60);
  EXPECT_EQ(session.configuration().timeoutIntervalForResource, 604800);
  EXPECT_EQ(session.configuration().maximumBodySize, 16u * 1024 * 1024);
}

TEST(URLSessionConfigurationTest, ExceedingTheMaximumHasThePlatformsDescription) {
  EXPECT_EQ(URLError::withCode(kURLErrorDataLengthExceedsMaximum).code, -1103);
  EXPECT_EQ(URLError::withCode(-1103).localizedDescription, "resource exceeds maximum size");
}

using URLSessionLimitsTest = URLSessionTest;

TEST_F(URLSessionLimitsTest, GzipBombStopsAtTheMaximumBodySize) {
  const std::string bomb = gzipOfZeros(std::size_t{256} << 20);  // 256 MiB inflated
  // The compressed payload stays under 1 MiB, so the 1 MiB limit below can only be crossed by the
  // inflated bytes.
  ASSERT_LT(bomb.size(), 1u << 20);
  server_.Get("/bomb", [&](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Encoding", "gzip");
    response.set_content(bomb, "application/octet-stream");
  });
  URLSession session(withMaximumBodySize(1 << 20));
  const Outcome outcome = send(URLRequest{url("/bomb"), "GET", {}, {}, 10}, session);
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_EQ(outcome.error->code, kURLErrorDataLengthExceedsMaximum);
  EXPECT_EQ(outcome.error->localizedDescription, "resource exceeds maximum size");
  // On the size error neither partial data nor a response is delivered; only the error arrives.
  EXPECT_FALSE(outcome.data.has_value());
  EXPECT_FALSE(outcome.response.has_value());
}

TEST_F(URLSessionLimitsTest, BodiesUpToTheMaximumArriveLargerOnesFail) {
  constexpr std::size_t kMaximum = 64 * 1024;
  // The two bodies sit on the boundary: exactly the maximum must arrive, and one byte more must
  // fail.
  const std::string exact(kMaximum, 'x');
  const std::string over(kMaximum + 1, 'x');
  // Binary types go out as they are; text is compressed by the server when
  // asked, so the limit applies to the decoded size.
  server_.Get("/plain/exact", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(exact, "application/octet-stream");
  });
  server_.Get("/plain/over", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(over, "application/octet-stream");
  });
  server_.Get("/text/exact", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(exact, "text/plain");
  });
  server_.Get("/text/over", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(over, "text/plain");
  });
  server_.Get("/text/huge", [&](const httplib::Request&, httplib::Response& response) {
    // 8 MiB is far above this session's 64 KiB limit but under the shared session's 16 MiB
    // default, which the last check relies on.
    response.set_content(std::string(8 << 20, 'y'), "text/plain");
  });
  URLSession session(withMaximumBodySize(kMaximum));
  struct Case {
    std::string path;
    long error;  // 0: the body arrives whole
  };
  const std::vector<Case> cases = {
      {"/plain/exact", 0},
      {"/plain/over", kURLErrorDataLengthExceedsMaximum},
      {"/text/exact", 0},
      {"/text/over", kURLErrorDataLengthExceedsMaximum},
      {"/text/huge", kURLErrorDataLengthExceedsMaximum},
  };
  // One session serves every case in turn; send waits until tasksInFlight is zero, so no case
  // overlaps the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Outcome outcome = send(URLRequest{url(c.path), "GET", {}, {}, 10}, session);
    EXPECT_EQ(outcome.errorCode(), c.error);
    if (c.error == 0) {
      EXPECT_EQ(outcome.body(), exact);
    }
  }
  // The shared session's default maximum takes them all.
  EXPECT_EQ(send(URLRequest{url("/text/huge"), "GET", {}, {}, 10}).body().size(), 8u << 20);
}

// A server that sends a byte every 30 ms for up to 5 s: never idle, never
// done within the deadlines below.
void serveTrickle(httplib::Server& server, const std::string& path) {
  // The provider is called again after each write; every call sleeps 30 ms and writes one byte,
  // and the stream ends only once 5 s have passed.
  server.Get(path, [](const httplib::Request&, httplib::Response& response) {
    const auto start = std::chrono::steady_clock::now();
    response.set_chunked_content_provider("application/octet-stream",
                                          [start](size_t, httplib::DataSink& sink) {
                                            if (std::chrono::steady_clock::now() - start > 5s) {
                                              sink.done();
                                              return true;
                                            }
                                            std::this_thread::sleep_for(30ms);
                                            return sink.write("a", 1);
                                          });
  });
}

TEST_F(URLSessionLimitsTest, TrickleIsCutAtTheResourceDeadline) {
  serveTrickle(server_, "/trickle");
  // With a byte every 30 ms and a 10 s request timeout, idleness never ends the transfer; only the
  // 0.3 s resource deadline can.
  URLSession session(withResourceTimeout(0.3));
  const auto start = std::chrono::steady_clock::now();
  const Outcome outcome = send(URLRequest{url("/trickle"), "GET", {}, {}, 10}, session);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_EQ(outcome.error->code, kURLErrorTimedOut);
  EXPECT_EQ(outcome.error->localizedDescription, "The request timed out.");
  // The lower bound allows a few milliseconds of timer slack, and the upper bound is well below
  // the 5 s at which the trickle would end by itself, so only the deadline can have stopped it.
  EXPECT_GE(elapsed, 290ms);
  EXPECT_LT(elapsed, 4s);
}

TEST_F(URLSessionLimitsTest, ResourceDeadlineCoversTheRedirects) {
  // Each hop takes 0.25 s: quick enough alone, not four of them in 0.8 s.
  server_.Get(R"(/slow-hop/(\d+))",
              [](const httplib::Request& request, httplib::Response& response) {
                std::this_thread::sleep_for(250ms);
                // The route's capture gives the number of hops left, and each hop redirects to the
                // next lower number until 0 answers "done".
                const int left = std::stoi(request.matches[1].str());
                if (left == 0) {
                  response.set_content("done", "text/plain");
                } else {
                  response.set_redirect("/slow-hop/" + std::to_string(left - 1));
                }
              });
  URLSession session(withResourceTimeout(0.8));
  // A single 0.25 s hop fits the 0.8 s deadline.
  EXPECT_EQ(send(URLRequest{url("/slow-hop/0"), "GET", {}, {}, 10}, session).body(), "done");
  // Four hops take about 1 s, so this fails only because the deadline runs across all the
  // redirects instead of restarting at each hop.
  const Outcome outcome = send(URLRequest{url("/slow-hop/3"), "GET", {}, {}, 10}, session);
  EXPECT_EQ(outcome.errorCode(), kURLErrorTimedOut);
}

}  // namespace
}  // namespace platform
