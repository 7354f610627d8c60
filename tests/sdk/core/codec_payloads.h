// Request payloads whose JSON texts and request bodies are kept in
// tests/fixtures/codec/outputs.txt: the account service must keep receiving
// exactly these bytes. Every payload is built here, deterministically.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"

namespace sdk::testing {

struct CodecPayload {
  std::string name;
  platform::Value value;
};

// The parameters of a start-up request: public and device parameters with
// values of realistic length (about 1.5 KB of indented JSON).
inline platform::Dictionary initPayload() {
  platform::Dictionary params;
  params.set("sdk_ver", "3.4.12");
  params.set("sdkVersion", "3.4.12");
  params.set("chanel_ckey", "US");
  params.set("channelCode", "US");
  params.set("device_id", "5F0C2A9E-71B4-4E0D-9C8A-3D6B2E1F7A40");
  params.set("deviceId", "5F0C2A9E-71B4-4E0D-9C8A-3D6B2E1F7A40");
  params.set("product_ckey", "20240101000000000000000000000001");
  params.set("productCode", "20240101000000000000000000000001");
  params.set("client_lang", "zh-Hans");
  params.set("clientLang", "zh-Hans");
  params.set("sug_currency", "USD");
  params.set("suggestCurrecny", "USD");
  params.set("game_ver", "1.0.7");
  params.set("gameVersion", "1.0.7");
  params.set("auth_token", "eyJhbGciOiJIUzI1NiJ9.eyJ1aWQiOiIxMDAwMDEyMyJ9.q1w2e3r4t5y6u7i8o9p0");
  params.set("authToken", "eyJhbGciOiJIUzI1NiJ9.eyJ1aWQiOiIxMDAwMDEyMyJ9.q1w2e3r4t5y6u7i8o9p0");
  params.set("time_stamp", "1765580400");
  params.set("time", "1765580400");
  params.set("idfa", "00000000-0000-0000-0000-000000000000");
  params.set("idfv", "9B2D4F61-0A3C-4E8B-B7D5-1C2E3F405162");
  params.set("platform", 2);
  params.set("osLanguage", "zh-Hans-CN");
  params.set("dpi", "3");
  params.set("imsi", "");
  params.set("deviceName", "Velmora Test Device (Linux x86_64) \xe6\xb5\x8b\xe8\xaf\x95");
  params.set("countryCode", "CN");
  params.set("osVersion", "12.8");
  params.set("ismobiledevice", "0");
  params.set("pushToken", "a3f1c9d27e4b5a6c8d0e1f2a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6e");
  params.set("imei", "");
  params.set("osName", "Linux");
  params.set("uid", "10000123");
  params.set("role_id", "R-0042-7781");
  params.set("role_name", "\xe5\x89\x91\xe5\xae\xa2 \"Blade\"");
  params.set("server_id", "s-12");
  params.set("role_level", 57);
  return params;
}

// `keys` keys of mixed types (strings, integers, flags and reals), inserted
// out of order.
inline platform::Dictionary keysPayload(int keys) {
  platform::Dictionary params;
  for (int i = 0; i < keys; ++i) {
    const int n = static_cast<int>((static_cast<long long>(i) * 7919) % keys);
    const std::string key = "key_" + std::to_string(n);
    switch (n % 4) {
      case 0:
        params.set(key, "value " + std::to_string(n * 31));
        break;
      case 1:
        params.set(key, n * 1000003LL);
        break;
      case 2:
        params.set(key, n % 8 == 2);
        break;
      default:
        params.set(key, n / 8.0);
        break;
    }
  }
  return params;
}

// About 300 keys of mixed types, inserted out of order.
inline platform::Dictionary manyKeysPayload() {
  return keysPayload(300);
}

inline std::vector<CodecPayload> codecPayloads() {
  using platform::Array;
  using platform::Dictionary;
  using platform::Value;
  std::vector<CodecPayload> table;
  table.push_back({"small", Value(Dictionary{{"b", 2}, {"a", "x y"}})});
  table.push_back({"empty", Value(Dictionary{})});
  table.push_back(
      {"nested",
       Value(Dictionary{
           {"list", Value(Array{Value(1), Value("two"), Value(), Value(Array{}),
                                Value(Dictionary{}), Value(Array{Value(Array{Value(false)})})})},
           {"inner", Value(Dictionary{{"z", Value(Dictionary{{"deep", Value(Dictionary{
                                                                          {"deeper", "yes"},
                                                                      })}})},
                                      {"a", Value()}})},
           {"empty", Value(Dictionary{})},
       })});
  table.push_back({"unicode", Value(Dictionary{
                                  {"cjk", "\xe5\x90\x8d\xe5\x89\x8d + / ="},
                                  {"emoji", "\xf0\x9f\x8e\xae\xf0\x9f\x91\x8d"},
                                  {"combining", "e\xcc\x81"},
                                  {"\xe9\x94\xae", "key in CJK"},
                                  {"quotes", "say \"hi\" \\ back/slash"},
                                  {"controls", std::string("\t\n\r\b\f\x01\x1f\x7f", 8)},
                                  {"nul", std::string("a\0b", 3)},
                                  {"bom", "\xef\xbb\xbf"},
                                  {"max", "\xf4\x8f\xbf\xbf"},
                              })});
  table.push_back({"invalid utf-8", Value(Dictionary{
                                        {"lone continuation", "a\x80z"},
                                        {"truncated", "a\xe4\xbdz"},
                                        {"overlong", "\xc0\xaf"},
                                        {"surrogate", "\xed\xa0\x80"},
                                        {"too high", "\xf4\x90\x80\x80"},
                                        {"ff", "\xff\xfe"},
                                        {"good after bad", "\xff\xe5\x90\x8d"},
                                    })});
  table.push_back({"numbers", Value(Dictionary{
                                  {"zero", 0},
                                  {"negative", -1},
                                  {"min", std::numeric_limits<long long>::min()},
                                  {"max", std::numeric_limits<long long>::max()},
                                  {"unsigned beyond int64", 18446744073709551615ULL},
                                  {"code", 40007},
                              })});
  table.push_back({"reals", Value(Dictionary{
                                {"tenth", 0.1},
                                {"one", 1.0},
                                {"minus zero", -0.0},
                                {"pi", 3.141592653589793},
                                {"price", 0.99},
                                {"big", 1e21},
                                {"e15", 1e15},
                                {"e16", 1e16},
                                {"e17", 1e17},
                                {"small", 1e-7},
                                {"thousandth", 0.001},
                                {"largest", std::numeric_limits<double>::max()},
                                {"smallest", std::numeric_limits<double>::denorm_min()},
                                {"third", 1.0 / 3.0},
                                {"negative", -12345.678},
                            })});
  table.push_back({"booleans", Value(Dictionary{{"yes", true}, {"no", false}})});
  table.push_back({"init", Value(initPayload())});
  table.push_back({"300 keys", Value(manyKeysPayload())});
  return table;
}

// Values that are not dictionaries: their JSON texts are kept too, but they
// are never a request's parameters.
inline std::vector<CodecPayload> codecFragments() {
  using platform::Array;
  using platform::Value;
  return {
      {"top-level array", Value(Array{Value(1), Value("a"), Value(Array{})})},
      {"top-level string", Value("just \"text\"")},
      {"top-level real", Value(2.5)},
      {"top-level null", Value()},
  };
}

}  // namespace sdk::testing
