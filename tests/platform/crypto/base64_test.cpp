/*
 * Checks the standard base64 encoder and decoder: known examples both ways, the alphabet with "+"
 * and "/" and no line breaks, round trips of every byte value at each length remainder, and a
 * decoder that returns nothing for any text that is not canonical.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/crypto.h"

namespace platform::crypto {
namespace {

struct Base64Case {
  std::string plain;
  std::string encoded;
};

// RFC 4648, section 10.
const Base64Case kRfc4648[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64Test, Rfc4648Examples) {
  for (const auto& c : kRfc4648) {
    EXPECT_EQ(base64Encode(toBytes(c.plain)), c.encoded) << c.plain;
    EXPECT_EQ(base64Decode(c.encoded), toBytes(c.plain)) << c.encoded;
  }
}

TEST(Base64Test, StandardAlphabetWithPlusAndSlashAndNoLineBreaks) {
  EXPECT_EQ(base64Encode(Bytes{0xfb, 0xff}), "+/8=");
  EXPECT_EQ(base64Encode(Bytes{0xfb, 0xef, 0xbe}), "++++");
  EXPECT_EQ(base64Encode(Bytes{0xff, 0xff, 0xff}), "////");
  // 3000 bytes are 1000 groups of three, so 4000 characters. Any line break inserted would show up
  // below.
  const std::string long_ = base64Encode(Bytes(3000, 0x5a));
  EXPECT_EQ(long_.size(), 4000u);
  EXPECT_EQ(long_.find_first_of("\r\n"), std::string::npos);
}

TEST(Base64Test, EveryByteValueRoundTripsAtEachRemainder) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  // 256, 255 and 254 leave remainders of 1, 0 and 2 modulo three, so the encodings end in "==", no
  // padding, and "=".
  for (std::size_t cut : {256u, 255u, 254u}) {
    const Bytes data(all.begin(), all.begin() + cut);
    EXPECT_EQ(base64Decode(base64Encode(data)), data) << cut;
  }
}

TEST(Base64Test, RejectsWhatIsNotCanonicalBase64) {
  const std::pair<const char*, std::string> rejected[] = {
      {"length not a multiple of four", "Zg="},
      {"missing padding", "Zg"},
      {"single character", "Z"},
      {"padding in the middle", "Zg==Zg=="},
      {"padding before data", "Zm=v"},
      {"only padding", "===="},
      {"three pad characters", "Z==="},
      {"trailing line break", "Zm9v\n"},
      {"line break inside", "Zm9v\nYmFy"},
      {"leading space", " Zm9vYmF"},
      {"URL-safe minus", "Zm9-"},
      {"URL-safe underscore", "Zm9_"},
      {"percent-escaped plus", "%2B/8="},
      {"NUL inside", std::string("Zm\0v", 4)},
      {"non-ASCII byte", "Zm9\xc3"},
      {"pad bits not zero (one pad)", "Zm9="},
      {"pad bits not zero (two pads)", "Zh=="},
  };
  // The last two rows set bits that the padding marks as unused, so the same bytes would have a
  // second spelling. The decoder must refuse these too.
  for (const auto& [why, text] : rejected) {
    EXPECT_FALSE(base64Decode(text)) << why;
  }
}

}  // namespace
}  // namespace platform::crypto
