// The sign text's order and value texts against a plain reference: entries
// sorted by their keys' bytes in a std::map, values as their descriptions.
// The cases aim at the sort's short cuts: keys decided by their first eight
// bytes, keys that share them, keys that are prefixes of others, bytes from
// 0x80 up, an embedded NUL, key sets large enough for the radix sort, and
// key sets that arrive already sorted.
#include "sdk/core/net/request_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/crypto/crypto.h"
#include "platform/foundation/text_buffer.h"
#include "platform/foundation/value.h"
#include "sdk/core/session/data_cipher.h"
#include "sdk/core/support/dictionary_json.h"
#include "sdk/core/support/text_codec.h"

namespace sdk {
namespace {

using platform::Array;
using platform::Dictionary;
using platform::Value;

constexpr std::string_view kKey = "0123456789abcdef";

std::string referenceSignature(const Dictionary& dic) {
  std::map<std::string, std::string> sorted;
  for (const auto& [key, value] : dic) sorted[key] = value.description();
  std::string text;
  for (const auto& [key, value] : sorted) text += key + "=" + value + "&";
  return md5String(text + std::string(kKey));
}

Dictionary withKeys(const std::vector<std::string>& keys) {
  Dictionary dic;
  for (std::size_t i = 0; i < keys.size(); ++i) dic.set(keys[i], static_cast<long long>(i));
  return dic;
}

// Keys with a shared stem of `stem` bytes, in a scrambled order.
std::vector<std::string> stemmedKeys(const std::string& stem, int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back(stem + std::to_string((i * 7919) % count));
  return keys;
}

TEST(RequestCodecTest, SignTextOrdersKeysByTheirBytes) {
  const struct {
    const char* name;
    std::vector<std::string> keys;
  } table[] = {
      {"short keys, prefixes of each other", {"abc", "a", "ab", "b", "", "abcd", "aa"}},
      {"eight shared bytes", {"parameter_b", "parameter_a", "parameter", "parameter_", "paramete"}},
      {"same eight bytes, different lengths",
       {"abcdefgh", "abcdefghij", "abcdefghi", "abcdefgh\x01", "abcdefg"}},
      {"bytes from 0x80 up", {"\xe9\x94\xae", "z", "\xff", "\xc3\xa9", "A", "\x7f"}},
      {"embedded NUL", {std::string("ab\0c", 4), "ab", std::string("ab\0", 3), "ab\x01"}},
      {"already sorted", {"a", "b", "c", "d", "e"}},
      {"same sixteen bytes, different lengths",
       {"abcdefghijklmnop", "abcdefghijklmnopq", "abcdefghijklmno", "abcdefghijklmnop\x01",
        std::string("abcdefghijklmnop\0", 17), "abcdefghijklmnopa", "abcdefghijklmnoq"}},
      {"reverse order", {"e", "d", "c", "b", "a"}},
      {"start-up keys",
       {"sdk_ver", "sdkVersion", "device_id", "deviceId", "deviceName", "role_id", "role_name",
        "role_level", "time", "time_stamp"}},
  };
  for (const auto& row : table) {
    const Dictionary dic = withKeys(row.keys);
    EXPECT_EQ(request_codec::signatureOf(dic, kKey), referenceSignature(dic)) << row.name;
  }
}

TEST(RequestCodecTest, LargeKeySetsSortLikeTheReference) {
  const struct {
    const char* stem;
    int count;
  } table[] = {
      {"key_", 63},
      {"key_", 64},
      {"key_", 300},
      {"k", 1000},
      // Every key's first eight bytes the same: the bytes after them decide.
      {"common_stem_", 300},
      // Keys of nine bytes: their ninth decides among those sharing eight.
      {"key_", 20000},
      // Every key's first sixteen bytes the same: the whole keys decide.
      {"a_stem_of_sixteen_", 500},
  };
  for (const auto& row : table) {
    const Dictionary dic = withKeys(stemmedKeys(row.stem, row.count));
    EXPECT_EQ(request_codec::signatureOf(dic, kKey), referenceSignature(dic))
        << row.stem << " " << row.count;
  }
  // Inserted in order.
  std::vector<std::string> sorted = stemmedKeys("key_", 500);
  std::sort(sorted.begin(), sorted.end());
  const Dictionary dic = withKeys(sorted);
  EXPECT_EQ(request_codec::signatureOf(dic, kKey), referenceSignature(dic));
}

// Keys after a stem, made of `letters` letters from a small alphabet, in a
// scrambled order: the radix sort ranks them by those letters.
std::vector<std::string> letterKeys(const std::string& stem, int letters, int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) {
    std::string key = stem;
    for (int n = (i * 7919) % count, l = 0; l < letters; ++l, n /= 8) key += "abcdefgh"[n % 8];
    keys.push_back(key);
  }
  return keys;
}

// Keys after a stem, made of `letters` letters from a small alphabet that
// vary at every place.
std::vector<std::string> mixedLetterKeys(const std::string& stem, int letters, int count) {
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) {
    std::string key = stem;
    for (int l = 0; l < letters; ++l) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      key += "abcdefgh"[state % 8];
    }
    keys.push_back(key);
  }
  return keys;
}

TEST(RequestCodecTest, KeySetsOfEveryRadixShapeSortLikeTheReference) {
  const struct {
    const char* name;
    std::vector<std::string> keys;
  } table[] = {
      // Two letters: one pass over a rank below 256.
      {"two letters", letterKeys("p_", 2, 16 * 6)},
      // Three letters: two passes over a rank below 65536.
      {"three letters", letterKeys("p_", 3, 64 * 2)},
      // Three letters, some keys one letter shorter (a zero byte).
      {"three letters or two",
       [] {
         auto keys = letterKeys("q", 3, 64);
         for (auto& key : letterKeys("q", 2, 16)) keys.push_back(key);
         return keys;
       }()},
      // Four digits: a rank of more than sixteen bits, three passes.
      {"four digits", stemmedKeys("key_", 2000)},
      // Seven letters that all vary, the last past the first eight bytes:
      // a rank of seven bytes, one of them from the tail.
      {"seven letters", mixedLetterKeys("k_", 7, 3000)},
      // Fourteen letters: a rank of fourteen bytes from both words.
      {"fourteen letters", mixedLetterKeys("k_", 14, 3000)},
  };
  for (const auto& row : table) {
    const Dictionary dic = withKeys(row.keys);
    EXPECT_EQ(request_codec::signatureOf(dic, kKey), referenceSignature(dic)) << row.name;
  }
}

// Keys of any bytes and lengths, too many for a comparison sort: every byte
// of the eight-byte prefixes takes part in the radix sort.
TEST(RequestCodecTest, ArbitraryKeysSortLikeTheReference) {
  std::uint64_t state = 0x2545f4914f6cdd1dULL;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  // Up to twelve bytes, and up to 24 (the first sixteen differ in more bits
  // than a rank holds).
  for (const std::uint64_t longest : {12, 24}) {
    for (const int count : {64, 300, 2000}) {
      std::vector<std::string> keys;
      for (int i = 0; i < count; ++i) {
        std::string key(next() % (longest + 1), '\0');
        for (char& c : key) c = static_cast<char>(next() % 255 + 1);
        keys.push_back(key);
      }
      const Dictionary dic = withKeys(keys);
      EXPECT_EQ(request_codec::signatureOf(dic, kKey), referenceSignature(dic))
          << count << " keys of up to " << longest << " bytes";
    }
  }
}

// Keys that share their first sixteen bytes in a large set: some are the
// stem itself or it with a NUL, so that sizes and whole keys decide among
// equal heads.
TEST(RequestCodecTest, KeysSharingSixteenBytesSortLikeTheReference) {
  const std::string stem = "0123456789abcdef";
  std::vector<std::string> keys = {stem, stem + std::string(1, '\0'), stem.substr(0, 15)};
  for (int i = 0; i < 300; ++i) {
    keys.push_back(stem + std::to_string((i * 7919) % 300));
    keys.push_back(stem.substr(0, 8) + std::to_string((i * 31) % 300));
  }
  const Dictionary dic = withKeys(keys);
  EXPECT_EQ(request_codec::signatureOf(dic, kKey), referenceSignature(dic));
}

TEST(RequestCodecTest, ValuesAreSignedAsTheirDescriptions) {
  Dictionary dic;
  dic.set("tenth", 0.1);
  dic.set("eighth", 4.625);
  dic.set("minus zero", -0.0);
  dic.set("third", 1.0 / 3.0);
  dic.set("big", 1e21);
  dic.set("small", 1e-7);
  dic.set("largest", std::numeric_limits<double>::max());
  dic.set("not a number", std::nan(""));
  dic.set("infinite", -std::numeric_limits<double>::infinity());
  dic.set("min", std::numeric_limits<long long>::min());
  dic.set("max", std::numeric_limits<long long>::max());
  dic.set("yes", true);
  dic.set("no", false);
  dic.set("null", Value());
  dic.set("list", Array{Value(1), Value("two")});
  dic.set("inner", Dictionary{{"a", 1}});
  dic.set("text", "x y");
  dic.set("empty", "");
  EXPECT_EQ(request_codec::signatureOf(dic, kKey), referenceSignature(dic));
}

TEST(RequestCodecTest, SignTextStopsAtANul) {
  Dictionary dic;
  dic.set("a", std::string("be\0fore", 7));
  dic.set("b", "after");
  EXPECT_EQ(request_codec::signatureOf(dic, kKey), md5String("a=be"));
}

TEST(RequestCodecTest, EmptyDictionaryHasNoSignature) {
  EXPECT_FALSE(request_codec::signatureOf(Dictionary{}, kKey).has_value());
}

// The working buffers are kept per thread: a large request and then a small
// one are each signed as on their own.
TEST(RequestCodecTest, BuffersKeptBetweenSignaturesDoNotLeakIntoTheNext) {
  const Dictionary large = withKeys(stemmedKeys("a_rather_long_key_stem_", 20000));
  const Dictionary small = withKeys({"b", "a"});
  EXPECT_EQ(request_codec::signatureOf(large, kKey), referenceSignature(large));
  EXPECT_EQ(request_codec::signatureOf(small, kKey), referenceSignature(small));
  EXPECT_EQ(request_codec::signatureOf(large, kKey), referenceSignature(large));
}

TEST(RequestCodecTest, BodyIsThePayloadAndTheSignature) {
  const Dictionary dic = withKeys({"b", "a"});
  std::string payload;
  request_codec::appendPayload(payload, dic, kKey);
  const auto signature = request_codec::signatureOf(dic, kKey);
  EXPECT_EQ(request_codec::bodyOf(dic, signature, kKey), "data=" + payload + "&sign=" + *signature);
  EXPECT_EQ(request_codec::bodyOf(dic, std::nullopt, kKey), "data=" + payload + "&sign=(null)");
}

// Parameters of every size in a mix of strings, integers, flags, reals and
// a nested list: from a few keys to beyond what a thread keeps between
// requests.
Dictionary mixedKeys(int count) {
  Dictionary dic;
  for (int i = 0; i < count; ++i) {
    const std::string key = "key_" + std::to_string((i * 7919) % count);
    switch (i % 5) {
      case 0:
        dic.set(key, "value + " + std::to_string(i * 31));
        break;
      case 1:
        dic.set(key, i * 1000003LL);
        break;
      case 2:
        dic.set(key, i % 3 == 0);
        break;
      case 3:
        dic.set(key, i / 8.0);
        break;
      default:
        dic.set(key, Value(Array{Value(i), Value("x")}));
        break;
    }
  }
  return dic;
}

// The payload taken apart again: "%2B" back to "+", Base64, AES.
std::string decryptedPayload(std::string payload) {
  for (std::size_t at = payload.find("%2B"); at != std::string::npos;
       at = payload.find("%2B", at + 1)) {
    payload.replace(at, 3, "+");
  }
  const auto cipher = platform::crypto::base64Decode(payload);
  if (!cipher) return "(not Base64)";
  const auto plain = AES128DecryptWithKey(*cipher, kKey);
  if (!plain) return "(not decrypted)";
  return std::string(plain->begin(), plain->end());
}

std::string jsonTextOf(const Dictionary& dic) {
  platform::TextBuffer text;
  EXPECT_TRUE(appendJsonString(text, dic));
  return text.str();
}

// Every body is its JSON text encrypted and its signature, allocated once
// (no more room than the Base64 writer asks for; a body grown on the way
// would hold about twice its size), also after larger or smaller ones kept
// or let go the thread's buffers.
TEST(RequestCodecTest, BodiesOfEverySizeAreTheirTextAndAllocatedOnce) {
  for (const int count : {1, 40, 300, 3000, 30000, 300, 2}) {
    const Dictionary dic = mixedKeys(count);
    const auto signature = request_codec::signatureOf(dic, kKey);
    EXPECT_EQ(signature, referenceSignature(dic)) << count;
    const std::string body = request_codec::bodyOf(dic, signature, kKey);
    ASSERT_TRUE(body.starts_with("data=")) << count;
    const std::size_t signAt = body.rfind("&sign=");
    ASSERT_NE(signAt, std::string::npos) << count;
    EXPECT_EQ(body.substr(signAt + 6), *signature) << count;
    EXPECT_EQ(decryptedPayload(body.substr(5, signAt - 5)), jsonTextOf(dic)) << count;
    EXPECT_LE(body.capacity(), body.size() + body.size() / 16 + 128)
        << count << " keys: " << body.size() << " bytes in " << body.capacity();
  }
}

// A request's reals are looked at once for its sign text and its JSON text:
// with thousands of them (zeros, reals without a short decimal, reals in
// nested lists among them) both texts are their own, also when a payload is
// made after another request's signature, or without one.
TEST(RequestCodecTest, RequestsWithManyRealsAreTheirTexts) {
  const auto manyReals = [](int count, double scale) {
    Dictionary dic;
    for (int i = 0; i < count; ++i) {
      const std::string key = "real_" + std::to_string((i * 7919) % count);
      switch (i % 4) {
        case 0:
          dic.set(key, i * scale / 8.0);
          break;
        case 1:
          dic.set(key, i % 9 == 0 ? 0.0 : -i * scale / 3.0);
          break;
        case 2:
          dic.set(key, Value(Array{Value(i * scale / 100.0), Value(i * scale * 1e16)}));
          break;
        default:
          dic.set(key, i * scale * 1e-7);
          break;
      }
    }
    return dic;
  };
  const Dictionary first = manyReals(6000, 1.0);
  const Dictionary second = manyReals(5000, 3.0);
  for (const Dictionary* dic : {&first, &second, &first}) {
    const auto signature = request_codec::signatureOf(*dic, kKey);
    EXPECT_EQ(signature, referenceSignature(*dic));
    const std::string body = request_codec::bodyOf(*dic, signature, kKey);
    EXPECT_EQ(decryptedPayload(body.substr(5, body.rfind("&sign=") - 5)), jsonTextOf(*dic));
  }
  // The payload of a request other than the one signed last, and one alone.
  ASSERT_TRUE(request_codec::signatureOf(first, kKey));
  std::string payload;
  request_codec::appendPayload(payload, second, kKey);
  EXPECT_EQ(decryptedPayload(payload), jsonTextOf(second));
  payload.clear();
  request_codec::appendPayload(payload, first, kKey);
  EXPECT_EQ(decryptedPayload(payload), jsonTextOf(first));
}

}  // namespace
}  // namespace sdk
