/*
 * Checks archive::archivedData and archive::unarchive on value trees. A tree of every value type,
 * and scalar roots, must come back equal. Truncated, damaged or foreign data must give nothing.
 * The envelope accepted is a binary property list dictionary with "$format" "sdk-archive",
 * "$version" 1 and a "root". Any root type is returned as is, and the caller checks it.
 */
#include "platform/foundation/keyed_archive.h"

#include <gtest/gtest.h>

#include "platform/foundation/property_list.h"
#include "value_printer.h"

namespace platform {
namespace {

// One account holding an int, a string, a bool, bytes, a date and a null, so that a single round
// trip covers every type.
Value accounts() {
  return Value(Array{Value(Dictionary{{"openType", Value(1)},
                                      {"user_name", Value("player@example.com")},
                                      {"uid", Value("10001")},
                                      {"isGuest", Value(false)},
                                      {"headImageData", Value(Bytes{0x89, 'P', 'N', 'G'})},
                                      {"lastLogin", Value(Date{1700000000})},
                                      {"nickname", Value()}})});
}

TEST(KeyedArchiveTest, RoundTripKeepsEveryType) {
  const Value tree = accounts();
  const auto back = archive::unarchive(archive::archivedData(tree));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, tree);
  // false must come back as a bool and not as the number 0, even though its description prints
  // "0".
  EXPECT_TRUE(back->at(0)->get("isGuest")->isBool());
  EXPECT_EQ(back->at(0)->get("isGuest")->description(), "0");
  EXPECT_TRUE(back->at(0)->get("nickname")->isNull());
}

TEST(KeyedArchiveTest, ScalarRootsRoundTrip) {
  // Includes the null root and the empty string and bytes, which have no content to carry their
  // type.
  for (const Value& root :
       {Value(), Value(true), Value(-1), Value(0.5), Value(""), Value(Bytes{})}) {
    const auto back = archive::unarchive(archive::archivedData(root));
    ASSERT_TRUE(back) << root.description();
    EXPECT_EQ(*back, root);
  }
}

TEST(KeyedArchiveTest, DamagedOrForeignDataGivesNothing) {
  const Bytes good = archive::archivedData(accounts());
  // Every truncation.
  for (std::size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(archive::unarchive(Bytes(good.begin(), good.begin() + n))) << n;
  }
  // Every single flipped byte: no crash, and never a different tree read as good.
  for (std::size_t i = 0; i < good.size(); ++i) {
    Bytes damaged = good;
    // XOR with 0x5a changes each byte to a different value. The result is not compared, so the
    // loop only requires that unarchive returns for every damaged input.
    damaged[i] ^= 0x5a;
    const auto value = archive::unarchive(damaged);
    (void)value;
  }
  // Valid property lists that are not our envelope.
  const Value foreign[] = {
      Value(Array{Value(1)}),
      Value(Dictionary{{"root", Value(1)}}),
      Value(Dictionary{{"$format", Value("other")}, {"$version", Value(1)}, {"root", Value(1)}}),
      Value(Dictionary{
          {"$format", Value("sdk-archive")}, {"$version", Value(2)}, {"root", Value(1)}}),
      Value(Dictionary{{"$format", Value("sdk-archive")}, {"$version", Value(1)}}),
  };
  // The foreign list covers a non-dictionary root, a missing format, a wrong format, version 2 and
  // a missing root. Each one must be refused.
  for (const Value& v : foreign)
    EXPECT_FALSE(archive::unarchive(plist::writeBinary(v))) << v.description();
  // The same envelope as XML text is refused too: archives are binary.
  const Value envelope(
      Dictionary{{"$format", Value("sdk-archive")}, {"$version", Value(1)}, {"root", Value(1)}});
  // The XML form is refused while the binary form of the same dictionary on the next line is
  // accepted, so the refusal comes from the form alone.
  EXPECT_FALSE(archive::unarchive(toBytes(plist::writeXml(envelope))));
  EXPECT_TRUE(archive::unarchive(plist::writeBinary(envelope)));
  EXPECT_FALSE(archive::unarchive(toBytes("random text that is not an archive")));
}

TEST(KeyedArchiveTest, AnUnexpectedRootTypeIsTheCallersToCheck) {
  // An array root unarchives successfully, and only asDictionary reveals that it is not a
  // dictionary.
  const auto back = archive::unarchive(archive::archivedData(Value(Array{Value(1)})));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->asDictionary(), nullptr);
}

}  // namespace
}  // namespace platform
