// Framing and memory against the real program: contradictory or oversized
// Content-Length headers are refused from the headers (the refusal still
// reaches a client that is sending its body), the request bodies held at
// once are bounded, and --help says each option and the limits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dev_service/http_server.h"
#include "raw_client.h"
#include "service_client.h"
#include "service_process.h"

namespace dev_service::testing {
namespace {

using namespace std::chrono_literals;

std::string initBody() {
  return *encodeRequestBody(deviceParams("FRAMING").dump(), std::string(kDefaultSharedKey));
}

// The head of a POST of v2/system/init without its blank line.
std::string headOf(const std::string& fields) {
  return "POST /v2/system/init HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields;
}

class DevServiceFraming : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.start({})); }
  ServiceProcess service;
};

TEST_F(DevServiceFraming, ContentLengthIsJudgedFromTheHeaders) {
  const std::string body = initBody();
  const std::string length = std::to_string(body.size());
  const struct {
    const char* name;
    std::string request;
    int status;
    bool closes;
  } cases[] = {
      {"two different lengths",
       headOf("Content-Length: " + length + "\r\nContent-Length: " + length + "0\r\n\r\n") + body,
       400, true},
      {"the same length twice",
       headOf("Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n\r\n") + body,
       200, false},
      {"over the body limit, no body sent", headOf("Content-Length: 1000000000000000\r\n\r\n"), 413,
       true},
      {"one byte over the body limit, no body sent",
       headOf("Content-Length: " + std::to_string(kMaxRequestBodyBytes + 1) + "\r\n\r\n"), 413,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(service.port());
    ASSERT_TRUE(client.send(c.request));
    const auto start = std::chrono::steady_clock::now();
    const RawReply reply = client.readReply(5s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(reply.status, c.status) << reply.head;
    EXPECT_EQ(reply.closes(), c.closes) << reply.head;
    EXPECT_TRUE(isRefusal({reply.status, reply.body}) || c.status == 200) << reply.body;
    if (c.closes) {
      EXPECT_TRUE(client.closedByServer(5s));
    }
  }
}

// The client writes its whole 5 MiB body (more than the sockets buffer)
// before it reads: the refusal sent from the headers is still there.
TEST_F(DevServiceFraming, AClientStillSendingItsBodyReadsItsRefusal) {
  const std::size_t size = 5 * 1024 * 1024;
  RawClient client(service.port());
  ASSERT_TRUE(client.send(headOf("Content-Length: " + std::to_string(size) + "\r\n\r\n")));
  ASSERT_TRUE(client.send(std::string(size, 'x')));
  const RawReply reply = client.readReply(5s);
  EXPECT_EQ(reply.status, 413);
  EXPECT_TRUE(reply.closes());
  EXPECT_TRUE(isRefusal({reply.status, reply.body})) << reply.body;
}

// Clients that announce large bodies and hold them unfinished take the
// bound; the next large body is refused at once, small requests go on, and
// room comes back when a holder goes.
TEST_F(DevServiceFraming, UnfinishedBodiesHeldAtOnceAreBounded) {
  const HttpServerSettings limits;
  const std::size_t large = kMaxRequestBodyBytes;
  const std::string largeHead = headOf("Content-Length: " + std::to_string(large) + "\r\n\r\n");
  std::vector<std::unique_ptr<RawClient>> holders;
  for (std::size_t held = 0; held + large <= limits.bodiesInFlightBytes; held += large) {
    holders.push_back(std::make_unique<RawClient>(service.port()));
    ASSERT_TRUE(holders.back()->send(largeHead + "data="));
  }
  // Bounded poll until the service has taken every holder's headers: a
  // refusal comes when it has.
  RawReply refused;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (refused.status != 503 && std::chrono::steady_clock::now() < end) {
    RawClient newcomer(service.port());
    ASSERT_TRUE(newcomer.send(largeHead));
    refused = newcomer.readReply(100ms);
  }
  EXPECT_EQ(refused.status, 503) << refused.head;
  EXPECT_TRUE(refused.closes());
  EXPECT_TRUE(isRefusal({refused.status, refused.body})) << refused.body;

  // A chunked body is counted as it comes: past the small size it is refused.
  RawClient chunked(service.port());
  const std::string chunk(limits.smallBodyBytes, 'c');
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
  ASSERT_TRUE(chunked.send(headOf("Transfer-Encoding: chunked\r\n\r\n") + size + chunk + "\r\n" +
                           size + chunk + "\r\n0\r\n\r\n"));
  EXPECT_EQ(chunked.readReply(5s).status, 503);

  // A small request is served.
  const std::string body = initBody();
  RawClient small(service.port());
  ASSERT_TRUE(small.send(postRequest("v2/system/init", body)));
  EXPECT_EQ(small.readReply(5s).status, 200);

  // A holder goes: a large body is taken and served.
  holders.pop_back();
  RawReply served;
  const auto again = std::chrono::steady_clock::now() + 10s;
  while (served.status != 200 && std::chrono::steady_clock::now() < again) {
    RawClient next(service.port());
    std::string padded = body + "&pad=" + std::string(large - body.size() - 5, 'p');
    ASSERT_TRUE(next.send(postRequest("v2/system/init", padded)));
    served = next.readReply(10s);
  }
  EXPECT_EQ(served.status, 200) << served.head;
}

TEST(DevServiceHelp, SaysEachOptionAndTheLimitsAndExitsZero) {
  const auto run = host_app_test::runProgram({DEV_SERVICE_PROGRAM, "--help"}, 20s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  for (const char* option :
       {"--port N", "--db FILE", "--prefix PATH", "--title T", "--country CC", "--key KEY",
        "--share-salt SALT", "--code CODE", "--quiet", "--help"}) {
    EXPECT_NE(run.output.find(std::string("\n  ") + option + " "), std::string::npos) << option;
  }
  const HttpServerSettings limits;
  for (const std::string& limit : std::vector<std::string>{
           "request deadline   10000 ms",
           "connections        " + std::to_string(limits.connectionLimit),
           "body size          " + std::to_string(kMaxRequestBodyBytes),
           "bodies in flight   " + std::to_string(limits.bodiesInFlightBytes)}) {
    EXPECT_NE(run.output.find("\n  " + limit + " "), std::string::npos) << limit;
  }
  const auto unknown = host_app_test::runProgram({DEV_SERVICE_PROGRAM, "--no-such"}, 20s);
  EXPECT_EQ(unknown.exitCode, 2);
}

}  // namespace
}  // namespace dev_service::testing
