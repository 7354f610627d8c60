// A loopback round trip: the program starts an HTTP server on 127.0.0.1,
// encrypts and signs a JSON payload, POSTs it through the URL session, and
// the server checks the signature, decrypts the payload and answers.
// It always ends by itself; "--headless" is accepted and changes nothing.
#include <httplib.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "platform/crypto/crypto.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/json.h"
#include "platform/foundation/url.h"
#include "platform/foundation/url_session.h"
#include "platform/foundation/value.h"

namespace {

using namespace platform;

// Shared by the two ends of the demo only.
const Bytes kKey = toBytes("demo-shared-key!");
constexpr double kAnswerTimeLimit = 15.0;  // seconds

void step(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

std::string sign(const std::string& data) {
  return crypto::md5Hex(data + toString(kKey));
}

// "data=<Base64 of AES(JSON)>&sign=<MD5>"; in the Base64 text only "+" needs
// escaping for a form body.
std::optional<std::string> encodeForm(const Value& payload) {
  const auto json = json::write(payload);
  if (!json) return std::nullopt;
  const auto encrypted = crypto::aes128Ecb(crypto::Op::Encrypt, kKey, toBytes(*json));
  if (!encrypted) return std::nullopt;
  const std::string data = crypto::base64Encode(*encrypted);
  std::string escaped;
  for (const char c : data) escaped += c == '+' ? std::string("%2B") : std::string(1, c);
  step("   encrypted payload: " + std::to_string(encrypted->size()) + " bytes, Base64 " +
       std::to_string(data.size()) + " characters");
  step("   signature (MD5 of data + key): " + sign(data));
  return "data=" + escaped + "&sign=" + sign(data);
}

// One field of a form body. Base64 text keeps its "=" padding unescaped, so
// only the first "=" of a pair separates name and value.
std::string formField(const std::string& body, std::string_view name) {
  std::string_view rest = body;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const auto pair = rest.substr(0, amp);
    const auto equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      return percentDecode(pair.substr(equals + 1)).value_or("");
    }
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
  }
  return {};
}

// The server's side: check, decrypt, answer.
void handleEcho(const httplib::Request& request, httplib::Response& response) {
  auto reply = [&](long result, const std::string& message, Value echo = Value()) {
    Dictionary answer{{"result", result}, {"msg", message}};
    if (!echo.isNull()) answer.set("data", std::move(echo));
    response.set_content(json::write(Value(std::move(answer))).value_or("{}"), "application/json");
  };
  const std::string data = formField(request.body, "data");
  if (formField(request.body, "sign") != sign(data)) {
    step("   server: bad signature");
    return reply(0, "bad signature");
  }
  const auto cipher = crypto::base64Decode(data);
  const auto plain = cipher ? crypto::aes128Ecb(crypto::Op::Decrypt, kKey, *cipher) : std::nullopt;
  const auto payload = plain ? json::parse(*plain).value : std::nullopt;
  if (!payload) {
    step("   server: payload does not decrypt");
    return reply(0, "bad payload");
  }
  step("   server: signature ok, decrypted " + json::write(*payload).value_or("?"));
  reply(1, "ok", *payload);
}

}  // namespace

int main(int, char**) {
  auto& scheduler = Scheduler::shared();
  scheduler.adoptCurrentThreadAsMain();

  httplib::Server server;
  server.set_keep_alive_max_count(1);
  server.Post("/v2/demo/echo", handleEcho);
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    step("could not start the loopback server");
    return 1;
  }
  std::thread serverThread([&] { server.listen_after_bind(); });
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/v2/demo/echo";
  step("1. loopback server listening on " + url);

  const Value payload(Dictionary{{"uid", "10001"},
                                 {"ts", static_cast<long long>(scheduler.since1970())},
                                 {"action", "demo"},
                                 {"name", "玩家 one"}});
  step("2. payload: " + json::write(payload).value_or("?"));
  step("3. encrypting and signing");
  const auto body = encodeForm(payload);

  int exitCode = 1;
  if (body) {
    step("4. POST " + url + " (" + std::to_string(body->size()) + " bytes)");
    URLRequest request{url, "POST", {}, toBytes(*body), 10};
    URLSession::shared()
        .dataTask(request,
                  [&exitCode](std::optional<Bytes> data, std::optional<HTTPURLResponse> response,
                              std::optional<URLError> error) {
                    // On the session thread: hand the answer to the main thread.
                    DispatchQueue::main().async([&exitCode, data, response, error] {
                      if (error) {
                        step("5. failed: (ErrorCode:" + std::to_string(error->code) + ")" +
                             error->localizedDescription);
                      } else {
                        step("5. answer: HTTP " + std::to_string(response->statusCode) + " " +
                             toString(*data));
                        const auto answer = json::parse(*data).value;
                        const Value* result = answer ? answer->get("result") : nullptr;
                        if (result && result->integerValue() == 1) exitCode = 0;
                      }
                      Scheduler::shared().stopMainLoop();
                    });
                  })
        ->resume();
    DispatchQueue::main().after(kAnswerTimeLimit, [] {
      step("5. no answer in time");
      Scheduler::shared().stopMainLoop();
    });
    scheduler.runMainLoop();
  } else {
    step("   could not encrypt the payload");
  }

  server.stop();
  serverThread.join();
  step(exitCode == 0 ? "demo finished: round trip ok" : "demo finished: round trip FAILED");
  return exitCode;
}
