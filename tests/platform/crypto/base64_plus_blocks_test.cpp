// Base64 with "+" written "%2B", written in blocks: every length of tail,
// "+" at every place of a block, several in one block, and texts made only
// of "+" (the room made beforehand runs out and grows).
#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/crypto.h"

namespace platform::crypto {
namespace {

std::string reference(const Bytes& data) {
  std::string out;
  for (char c : base64Encode(data)) out += c == '+' ? std::string("%2B") : std::string(1, c);
  return out;
}

Bytes pseudoRandom(std::size_t size, std::uint32_t seed) {
  Bytes data(size);
  for (auto& byte : data) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 16);
  }
  return data;
}

void expectSameAsReference(const Bytes& data, const std::string& name) {
  std::string out = "data=";
  appendBase64EscapingPlus(out, data);
  EXPECT_EQ(out, "data=" + reference(data)) << name << ", " << data.size() << " bytes";
}

TEST(Base64PlusBlocksTest, EveryLengthUpToSeveralBlocks) {
  for (std::size_t size = 0; size <= 100; ++size) {
    expectSameAsReference(pseudoRandom(size, static_cast<std::uint32_t>(size)), "random");
  }
}

TEST(Base64PlusBlocksTest, PlusAtEveryPlaceOfABlock) {
  // Three bytes 0xfb 0xef 0xbe encode as "++++"; 0xf8 0x00 0x00 as "+AAA".
  for (std::size_t at = 0; at < 48; at += 3) {
    Bytes data(60, 0);
    data[at] = 0xf8;
    expectSameAsReference(data, "one at byte " + std::to_string(at));
    data[at + 6] = 0xf8;
    expectSameAsReference(data, "two from byte " + std::to_string(at));
  }
}

TEST(Base64PlusBlocksTest, TextsOfNothingButPlus) {
  for (std::size_t groups : {1u, 4u, 5u, 100u, 3000u}) {
    Bytes data;
    for (std::size_t i = 0; i < groups; ++i) data.insert(data.end(), {0xfb, 0xef, 0xbe});
    expectSameAsReference(data, "all plus");
  }
}

TEST(Base64PlusBlocksTest, LongRandomTexts) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    expectSameAsReference(pseudoRandom(10000 + seed, seed), "random");
  }
}

}  // namespace
}  // namespace platform::crypto
