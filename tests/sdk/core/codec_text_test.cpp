// Known answers of the text, data and dictionary helpers. The expected values
// were computed outside this code base: MD5 with Python's hashlib, Base64 with
// Python's base64 module, AES and DES with the openssl command line
// (`openssl enc -aes-128-ecb|-des-ecb -K <hex key> -nosalt`).
#include <gtest/gtest.h>

#include "platform/crypto/crypto.h"
#include "platform/foundation/log.h"
#include "sdk/core/session/data_cipher.h"
#include "sdk/core/support/dictionary_json.h"
#include "sdk/core/support/text_codec.h"

namespace sdk {
namespace {

using platform::Array;
using platform::Dictionary;
using platform::Value;

TEST(CodecText, Md5StringKnownAnswers) {
  struct Case {
    std::string text;
    std::string md5;
  };
  const Case cases[] = {
      {"", ""},  // the empty text stays empty, not d41d8cd9...
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {"h\xc3\xa9llo", "be50e8478cf24ff3595bc7307fb91b50"},
      // Bytes after a NUL are not digested: "a\0b" digests as "a".
      {std::string("a\0b", 3), "0cc175b9c0f1b6a831c399e269772661"},
      // A leading NUL leaves nothing: the MD5 of zero bytes.
      {std::string("\0x", 2), "d41d8cd98f00b204e9800998ecf8427e"},
  };
  for (const Case& c : cases) EXPECT_EQ(md5String(c.text), c.md5) << c.text;
}

TEST(CodecText, EmailCheck) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"", false},
      {"a@b.c", true},
      {"first.last+tag@mail-host.example.co", true},
      {"user@localhost", false},  // no dot after the at sign
      {"a..b@example.com", false},
      {"user@example.com ", false},  // a trailing blank
      {"@example.com", false},
      {"user@.com", false},
      {"\xc3\xa9@\xc3\xbc.\xc3\xa7om", true},  // Unicode word characters
  };
  for (const Case& c : cases) EXPECT_EQ(isValidateEmail(c.text), c.valid) << c.text;
}

TEST(CodecText, QueryParsing) {
  EXPECT_FALSE(getURLParameters("https://host/path").has_value());
  EXPECT_FALSE(getURLParameters("https://host/path?flag").has_value());

  auto one = getURLParameters("https://host/p?a=1");
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, (Dictionary{{"a", "1"}}));

  auto repeated = getURLParameters("https://host/p?a=1&a=2&b=%20");
  ASSERT_TRUE(repeated);
  EXPECT_EQ(*repeated, (Dictionary{{"a", Array{"1", "2"}}, {"b", " "}}));

  auto flag = getURLParameters("x?flag&b=2");
  ASSERT_TRUE(flag);
  EXPECT_EQ(*flag, (Dictionary{{"flag", "flag"}, {"b", "2"}}));

  // a=b=c: the first part is the key, the last the value.
  auto twoEquals = getURLParameters("x?a=b=c");
  ASSERT_TRUE(twoEquals);
  EXPECT_EQ(*twoEquals, (Dictionary{{"a", "c"}}));

  // A third value joins the list; "+" is not a space.
  auto three = getURLParameters("x?k=1&k=2&k=3&p=a+b");
  ASSERT_TRUE(three);
  EXPECT_EQ(*three, (Dictionary{{"k", Array{"1", "2", "3"}}, {"p", "a+b"}}));

  // A piece that cannot be decoded is skipped; alone it gives nothing.
  auto skipped = getURLParameters("x?bad=%zz&ok=1");
  ASSERT_TRUE(skipped);
  EXPECT_EQ(*skipped, (Dictionary{{"ok", "1"}}));
  EXPECT_FALSE(getURLParameters("x?bad=%zz").has_value());
}

TEST(CodecText, Base64AndPlusEscaping) {
  EXPECT_EQ(base64String(""), "");
  EXPECT_EQ(base64String("h\xc3\xa9llo w\xc3\xb6rld"), "aMOpbGxvIHfDtnJsZA==");
  EXPECT_EQ(escapePlusSigns("a+b/c=+"), "a%2Bb/c=%2B");
  EXPECT_EQ(stringFromBase64String("aMOpbGxvIHfDtnJsZA=="), "h\xc3\xa9llo w\xc3\xb6rld");
  EXPECT_FALSE(stringFromBase64String("").has_value());
  EXPECT_FALSE(stringFromBase64String("not base64!").has_value());
  EXPECT_FALSE(stringFromBase64String("/w==").has_value());  // 0xff is not UTF-8
}

TEST(CodecText, AesKeyShorterThanSixteenBytesIsZeroPadded) {
  auto cipher = base64FromAES128Encrypt("hello world", "short");
  ASSERT_TRUE(cipher);
  EXPECT_EQ(*cipher, "N2VYlrRvBpBsyJ4kxGOpKQ==");
  auto plain = AES128DecryptWithKey(*platform::crypto::base64Decode(*cipher), "short");
  ASSERT_TRUE(plain);
  EXPECT_EQ(platform::toString(*plain), "hello world");
  EXPECT_FALSE(AES128DecryptWithKey(platform::toBytes("not a block"), "short").has_value());
}

TEST(CodecText, DesKeysOfEightOrFewerAndMoreBytes) {
  struct Case {
    const char* key;
    const char* base64;
  };
  const Case cases[] = {
      {"qVxmTeBd", "i20//VnafHM32QkGxSb91bEJktF7aisc"},
      // A longer key string keeps its first 8 bytes ("VELMORA_").
      {"VELMORA_HISTORY_KEYS", "YyVcdbmZKJLbmk2PGxG4a1vRY6CszLo+"},
      {"abc", "WalLvGKp5sg8xSe8MTLbl5kEBlQKLlxd"},  // zero-padded
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base64StringFromDES128Encrypt("order-1234567890", c.key), c.base64) << c.key;
    auto plain = DES128DecryptWithKey(*platform::crypto::base64Decode(c.base64), c.key);
    ASSERT_TRUE(plain);
    EXPECT_EQ(platform::toString(*plain), "order-1234567890");
  }
  EXPECT_EQ(urlEncodeFromBase64StrOfDES128Encrypt("order-1234567890", "VELMORA_HISTORY_KEYS"),
            "YyVcdbmZKJLbmk2PGxG4a1vRY6CszLo%2B");
}

TEST(CodecText, HelpersWithoutCallers) {
  EXPECT_EQ(base64FromDES128Encrypt("abc", "ignored"), "YWJj");  // no encryption
  EXPECT_EQ(DES128DecryptBase64StrWithKey("YWJj", "key"), "");
  EXPECT_EQ(urlEncodeString("a b&c=d/é"), "a%20b&c=d/%C3%A9");
}

TEST(CodecText, JsonHelpers) {
  const Dictionary dic{{"b", 2}, {"a", "x y"}};
  EXPECT_EQ(toJsonString(dic), std::string("{\n  \"b\": 2,\n  \"a\": \"x y\"\n}"));
  EXPECT_EQ(platform::toString(*jsonData(dic)), R"({"b":2,"a":"x y"})");

  auto parsed = dictionaryFromJsonData(platform::toBytes(R"([1, {"a": true}])"));
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->isArray());  // whatever the type

  platform::LogCapture log;
  EXPECT_FALSE(dictionaryFromJsonData(platform::toBytes("{not json")).has_value());
  EXPECT_TRUE(log.contains("json解析错误：NSJSONSerialization #ANALYZE# fail"));
  EXPECT_TRUE(log.contains("json解析错误：error "));
}

}  // namespace
}  // namespace sdk
