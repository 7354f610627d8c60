// The request signature and payload against known answers computed with
// Python's hashlib and `openssl enc -aes-128-ecb -K 30313233343536373839616263646566
// -nosalt | base64`. The test's host Info.plist sets the shared key to the
// illustrative key "0123456789abcdef" (the setting's override path).
#include <gtest/gtest.h>

#include "net_fixture.h"
#include "platform/crypto/crypto.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/data_cipher.h"

namespace sdk {
namespace {

using platform::Dictionary;

class CodecRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::installMainBundle({{"ACCOUNT_API_SHARED_KEY", "0123456789abcdef"}}, {});
  }
  OrvelsNetManager& net() { return OrvelsNetManager::sharedInstance(); }
};

TEST_F(CodecRequest, KeyComesFromTheHostOverride) {
  EXPECT_EQ(SdkSettings::shared().accountApiSharedKey(), "0123456789abcdef");
}

TEST_F(CodecRequest, SignatureOfTheIllustrativeParameters) {
  // sign text: "a=x y&b=2&0123456789abcdef"
  EXPECT_EQ(net().makeSignStringWithDic({{"b", 2}, {"a", "x y"}}),
            "553aafc9e4545492a47d2f851db699e1");
}

TEST_F(CodecRequest, SignatureSortsByCharacterCodeAndWritesBooleansAsDigits) {
  // "Zeta=1&authToken=t&auth_token=u&platform=2&sdkVersion=2&sdk_ver=2&0123456789abcdef"
  const Dictionary params{{"sdk_ver", "2"},   {"auth_token", "u"}, {"platform", 2},
                          {"authToken", "t"}, {"sdkVersion", "2"}, {"Zeta", true}};
  EXPECT_EQ(net().makeSignStringWithDic(params), "33dacf6dc921980a8e435f335b91d3ab");
}

TEST_F(CodecRequest, EmptyDictionaryHasNoSignature) {
  EXPECT_FALSE(net().makeSignStringWithDic({}).has_value());
}

TEST_F(CodecRequest, BodyOfTheIllustrativeParameters) {
  EXPECT_EQ(net().makeBodyWithDictionary({{"b", 2}, {"a", "x y"}}),
            "data=Qy5jFiniX3Ike4aCIaDqmuyx7%2BtwUv9E8b54SUKUXSE=&"
            "sign=553aafc9e4545492a47d2f851db699e1");
}

TEST_F(CodecRequest, PayloadEscapesOnlyThePlusSigns) {
  // Base64 of the cipher text: "vPT6NkeGUt/SwV4+pdJMXjdyIuBhqSTFkc2cJ+oWPtQ="
  const std::string data = net().makeUrlEncodeDataParamWithDictionary({{"n", "v11"}});
  EXPECT_EQ(data, "vPT6NkeGUt/SwV4%2BpdJMXjdyIuBhqSTFkc2cJ%2BoWPtQ=");
}

TEST_F(CodecRequest, PayloadDecryptsToTheParameters) {
  const Dictionary params{{"device_id", "D-1"}, {"platform", 2}, {"name", "名前 + / ="}};
  std::string data = net().makeUrlEncodeDataParamWithDictionary(params);
  for (auto at = data.find("%2B"); at != std::string::npos; at = data.find("%2B")) {
    data.replace(at, 3, "+");
  }
  auto plain = AES128DecryptWithKey(*platform::crypto::base64Decode(data), "0123456789abcdef");
  ASSERT_TRUE(plain);
  auto parsed = OrvelsNetManager::dictionaryFromJsonData(*plain);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, params);
}

TEST_F(CodecRequest, EncryptedDictionaryTextGivesNothing) {
  EXPECT_FALSE(
      net().dicFromEnryptBase64Str("Qy5jFiniX3Ike4aCIaDqmuyx7+twUv9E8b54SUKUXSE=").has_value());
  EXPECT_FALSE(net().dicFromEnryptBase64Str("%%%").has_value());
}

}  // namespace
}  // namespace sdk
