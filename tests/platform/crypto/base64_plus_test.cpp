// Base64 for a form body: every "+" written "%2B" as the text is appended
// after what the body already holds.
#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/crypto.h"

namespace platform::crypto {
namespace {

std::string escapedByHand(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '+' ? std::string("%2B") : std::string(1, c);
  return out;
}

TEST(Base64PlusTest, AppendsAfterThePrefixWithEachPlusEscaped) {
  const struct {
    Bytes data;
    std::string expected;
  } table[] = {
      {{}, "data="},
      {{0xfb, 0xef, 0xbe}, "data=%2B%2B%2B%2B"},
      {{0xfb, 0xff}, "data=%2B/8="},
      {{0x5a}, "data=Wg=="},
      {{0x00, 0xfb, 0xef, 0xbe, 0x00}, "data=APvvvgA="},
      {{0x3e, 0x00, 0x00}, "data=PgAA"},
      {{0xf8}, "data=%2BA=="},
  };
  for (const auto& row : table) {
    std::string out = "data=";
    appendBase64EscapingPlus(out, row.data);
    EXPECT_EQ(out, row.expected);
  }
}

TEST(Base64PlusTest, LongTextsMatchTheEncoderWithPlusReplaced) {
  // Every remainder, runs of "+" at the start, the middle and the end.
  for (std::size_t size : {1u, 2u, 3u, 100u, 3001u, 3002u, 9000u}) {
    Bytes data(size);
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(size);
    for (auto& byte : data) {
      state = state * 1103515245u + 12345u;
      byte = static_cast<std::uint8_t>(state >> 16);
    }
    if (size >= 6) {
      data[0] = 0xfb, data[1] = 0xef, data[2] = 0xbe;
      data[size - 3] = 0xfb, data[size - 2] = 0xef, data[size - 1] = 0xbe;
    }
    std::string out = "x";
    appendBase64EscapingPlus(out, data);
    EXPECT_EQ(out, "x" + escapedByHand(base64Encode(data))) << size;
  }
}

// A string reserved with base64EscapingPlusRoom() is not allocated again:
// the writer's room fits in what was reserved, at every length.
TEST(Base64PlusTest, TheRoomReservedIsTheRoomTheWriterTakes) {
  for (const std::size_t size : {0u, 1u, 2u, 3u, 47u, 48u, 49u, 1000u, 100000u, 1000000u}) {
    Bytes data(size);
    std::uint32_t state = 12345;
    for (auto& byte : data) {
      state = state * 1103515245u + 12345u;
      byte = static_cast<std::uint8_t>(state >> 16);
    }
    std::string out = "data=";
    out.reserve(out.size() + base64EscapingPlusRoom(size));
    const char* storage = out.data();
    const std::size_t capacity = out.capacity();
    appendBase64EscapingPlus(out, data);
    EXPECT_EQ(out.data(), storage) << size;
    EXPECT_EQ(out.capacity(), capacity) << size;
    EXPECT_EQ(out, "data=" + escapedByHand(base64Encode(data))) << size;
  }
}

}  // namespace
}  // namespace platform::crypto
