#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/crypto/crypto.h"

namespace platform::crypto {
namespace {

struct Md5Case {
  std::string input;
  std::string digest;
};

// The test suite of RFC 1321, appendix A.5.
const Md5Case kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
     "0",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5Test, Rfc1321SuiteAsTextAndAsBytes) {
  for (const auto& c : kRfc1321Suite) {
    EXPECT_EQ(md5Hex(std::string_view(c.input)), c.digest) << '"' << c.input << '"';
    EXPECT_EQ(md5Hex(toBytes(c.input)), c.digest) << '"' << c.input << '"';
  }
}

TEST(Md5Test, HashesEveryByteIncludingNul) {
  // Cutting text at a NUL is the caller's rule, not the digest's.
  const std::string withNul("a\0b", 3);
  EXPECT_NE(md5Hex(std::string_view(withNul)), md5Hex(std::string_view("a")));
  EXPECT_EQ(md5Hex(std::string_view(withNul)), md5Hex(Bytes{'a', 0, 'b'}));
}

TEST(Md5Test, Utf8TextIsHashedAsItsBytes) {
  // "中文" in UTF-8 is e4 b8 ad e6 96 87.
  EXPECT_EQ(md5Hex(std::string_view("中文")), md5Hex(Bytes{0xe4, 0xb8, 0xad, 0xe6, 0x96, 0x87}));
  EXPECT_EQ(md5Hex(std::string_view("中文")), "a7bac2239fcdcb3a067903d8077c4a07");
}

TEST(Md5Test, SameAnswersFromManyThreadsAtOnce) {
  // The first call on any thread sets up the shared OpenSSL algorithms.
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&results, i] {
      std::string last;
      for (int n = 0; n < 200; ++n) last = md5Hex(std::string_view("message digest"));
      results[i] = last;
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, "f96b697d7cb7938d525a2f31aaf161d0");
}

}  // namespace
}  // namespace platform::crypto
