// A small client for the service tests: posts bodies with cpp-httplib and
// builds protocol bodies with the service's own codec.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "dev_service/dev_service.h"
#include "dev_service/protocol_codec.h"

namespace dev_service::testing {

// How long a test client waits for the service to take its request and to
// answer. The service decodes and journals a large body on its one polling
// thread; under sanitizers on a loaded machine a 1 MB body takes seconds, so
// this bounds a hang, not the service's speed.
inline constexpr time_t kClientTimeoutSeconds = 60;

inline void applyTimeouts(httplib::Client& client) {
  client.set_read_timeout(kClientTimeoutSeconds, 0);
  client.set_write_timeout(kClientTimeoutSeconds, 0);
}

struct Reply {
  int status = 0;  // 0: no HTTP response
  std::string body;
  std::optional<nlohmann::json> json() const {
    auto value = nlohmann::json::parse(body, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
  }
};

inline Reply post(const DevService& service, const std::string& path, const std::string& body,
                  const std::string& contentType = "application/x-www-form-urlencoded",
                  const httplib::Headers& headers = {}) {
  httplib::Client client("127.0.0.1", service.port());
  applyTimeouts(client);
  auto result = client.Post(("/" + path).c_str(), headers, body, contentType.c_str());
  if (!result) return {};
  return {result->status, result->body};
}

inline Reply get(const DevService& service, const std::string& path,
                 const httplib::Headers& headers = {}) {
  httplib::Client client("127.0.0.1", service.port());
  applyTimeouts(client);
  auto result = client.Get(("/" + path).c_str(), headers);
  if (!result) return {};
  return {result->status, result->body};
}

// The admin routes, with the service's per-run secret.
inline httplib::Headers adminHeaders(const DevService& service) {
  return {{std::string(kAdminSecretHeader), service.adminSecret()}};
}

inline Reply adminPost(const DevService& service, const std::string& route,
                       const std::string& body) {
  return post(service, "_dev/" + route, body, "application/json", adminHeaders(service));
}

inline Reply adminGet(const DevService& service, const std::string& route) {
  return get(service, "_dev/" + route, adminHeaders(service));
}

// Posts `params` (a JSON object) encoded as the SDK encodes it.
inline Reply call(const DevService& service, const std::string& path,
                  const nlohmann::json& params) {
  auto body = encodeRequestBody(params.dump(2), service.options().sharedKey);
  EXPECT_TRUE(body);
  return post(service, service.options().pathPrefix + path, body.value_or(""));
}

// The parameters a guest request carries (the relevant subset).
inline nlohmann::json deviceParams(
    const std::string& deviceId,
    const std::string& productCode = "12345678901234567890123456789012",
    const std::string& token = "anon") {
  return {{"device_id", deviceId},
          {"deviceId", deviceId},
          {"product_ckey", productCode},
          {"productCode", productCode},
          {"auth_token", token},
          {"authToken", token},
          {"platform", 2}};
}

// True when the reply is a refusal envelope: 200 or 500 with
// {"result": false, "error": {"id": <integer>, "message": <text>}}.
inline ::testing::AssertionResult isRefusal(const Reply& reply) {
  auto json = reply.json();
  if (!json || !json->is_object()) {
    return ::testing::AssertionFailure()
           << "not a JSON object: status " << reply.status << " " << reply.body.substr(0, 200);
  }
  if (!json->contains("result") || (*json)["result"] != false) {
    return ::testing::AssertionFailure() << "no result false: " << reply.body.substr(0, 200);
  }
  const auto& error = (*json)["error"];
  if (!error.is_object() || !error["id"].is_number_integer() || !error["message"].is_string()) {
    return ::testing::AssertionFailure() << "bad error object: " << reply.body.substr(0, 200);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace dev_service::testing
