// Hostile binary property lists: each must be refused with a clear reason
// before the property-list library sees it, never crash or hang the reader.
#include "platform/foundation/binary_plist_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/property_list.h"
#include "value_printer.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Appends the low `size` bytes of `value` most significant first, padding with leading zeros when
// `size` exceeds 8; for example value 0x0102 with size 4 gives 00 00 01 02, size 16 gives eight
// zeros then the eight value bytes, and size 0 appends nothing.
void appendNumber(Bytes& out, std::uint64_t value, std::size_t size) {
  for (std::size_t i = size; i-- > 0;) {
    out.push_back(i < 8 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0);
  }
}

// Builds "bplist00" + objects + offset table + trailer; the setters make the
// trailer say something other than the truth.
class ListBuilder {
 public:
  explicit ListBuilder(std::vector<Bytes> objects) : objects_(std::move(objects)) {}
  // Each setter assigns through the comma operator and returns *this so calls chain; count and
  // tableOffset stay empty unless set, and bytes() then writes the true values.
  ListBuilder& offsetSize(std::uint8_t size) { return offsetSize_ = size, *this; }
  ListBuilder& refSize(std::uint8_t size) { return refSize_ = size, *this; }
  ListBuilder& count(std::uint64_t count) { return count_ = count, *this; }
  ListBuilder& top(std::uint64_t top) { return top_ = top, *this; }
  ListBuilder& tableOffset(std::uint64_t offset) { return tableOffset_ = offset, *this; }
  // Number of bytes dropped from the end after the list is built, used to truncate the trailer.
  ListBuilder& cut(std::size_t bytes) { return cut_ = bytes, *this; }

  // Objects are laid end to end after the 8-byte signature, each offset recorded as it is placed,
  // then the offset table, then a 32-byte trailer: six zero bytes, offset size, reference size,
  // then count, top and table offset as 8-byte numbers. For one object {0x09} that is 8 + 1 + 1 +
  // 32 = 42 bytes, and the only table entry sits 33 bytes from the end.
  Bytes bytes() const {
    Bytes out = toBytes("bplist00");
    std::vector<std::uint64_t> offsets;
    for (const Bytes& object : objects_) {
      offsets.push_back(out.size());
      out.insert(out.end(), object.begin(), object.end());
    }
    // Taken before any offset is appended, so it is where the offset table starts.
    const std::uint64_t table = out.size();
    for (std::uint64_t offset : offsets) appendNumber(out, offset, offsetSize_);
    out.insert(out.end(), 6, 0);
    out.push_back(offsetSize_);
    out.push_back(refSize_);
    // Unless overridden, the count is the real number of objects.
    appendNumber(out, count_.value_or(objects_.size()), 8);
    appendNumber(out, top_, 8);
    appendNumber(out, tableOffset_.value_or(table), 8);
    out.resize(out.size() - cut_);
    return out;
  }

 private:
  std::vector<Bytes> objects_;
  std::uint8_t offsetSize_ = 1;
  std::uint8_t refSize_ = 1;
  std::optional<std::uint64_t> count_;
  std::uint64_t top_ = 0;
  std::optional<std::uint64_t> tableOffset_;
  std::size_t cut_ = 0;
};

// Uses the builder's defaults of 1-byte offsets and references, so every offset and reference
// index must stay below 256.
Bytes list(std::vector<Bytes> objects) {
  return ListBuilder(std::move(objects)).bytes();
}

// A marker followed by an 8-byte length integer.
Bytes withLongLength(std::uint8_t marker, std::uint64_t length) {
  // The 0x13 byte announces the 8-byte integer, written most significant byte first by
  // appendNumber.
  Bytes object{marker, 0x13};
  appendNumber(object, length, 8);
  return object;
}

// `levels` arrays, each holding the next, around a `true` (2-byte refs).
std::vector<Bytes> nestedArrays(std::size_t levels, std::size_t firstIndex = 0) {
  // Object i is a one-element array whose 2-byte reference points at object firstIndex + i + 1;
  // nestedArrays(2) gives {a1 00 01}, {a1 00 02}, {09}.
  std::vector<Bytes> objects;
  for (std::size_t i = 0; i < levels; ++i) {
    Bytes array{0xa1};
    appendNumber(array, firstIndex + i + 1, 2);
    objects.push_back(array);
  }
  objects.push_back({0x09});
  return objects;
}

Bytes deepList(std::size_t levels) {
  // Each level takes 3 bytes, so 60000 levels need about 180000 bytes of object area, beyond what
  // 2-byte offsets can address; 2-byte references still cover 60001 objects.
  return ListBuilder(nestedArrays(levels)).offsetSize(4).refSize(2).bytes();
}

// Two chains of 300 arrays under one top array; the second chain ends in the
// first one's head, so that chain is 600 levels deep only through sharing.
Bytes deepThroughSharing() {
  std::vector<Bytes> objects{{0xa2, 0x00, 0x01, 0x01, 0x2e}};  // top: [object 1, object 302]
  for (const Bytes& object : nestedArrays(300, 1)) objects.push_back(object);  // 1..301
  for (std::size_t i = 0; i < 300; ++i) {                                      // 302..601
    Bytes array{0xa1};
    // Each array of the second chain refers to the next one, and the last (i = 299) refers to
    // object 1, so the path 0, 302..601, 1..301, true is over 600 deep while each chain alone
    // stays within 512.
    appendNumber(array, i + 1 < 300 ? 302 + i + 1 : 1, 2);
    objects.push_back(array);
  }
  // The object area is 5 + 300·3 + 1 + 300·3 = 1806 bytes, too far for 1-byte offsets.
  return ListBuilder(objects).offsetSize(2).refSize(2).bytes();
}

fs::path fixture(const std::string& name) {
  // A non-empty SDK_SOURCE_DIR points at the source root; otherwise the path is taken two
  // directories above this source file, which is the tests directory.
  const char* root = std::getenv("SDK_SOURCE_DIR");
  const fs::path base =
      root && *root ? fs::path(root) / "tests" : fs::path(__FILE__).parent_path() / ".." / "..";
  return base / "fixtures" / "plist" / name;
}

Bytes fixtureBytes(const std::string& name) {
  // A missing fixture records a failure and yields empty bytes; the hostile-list test then stops
  // at its non-empty assertion.
  const auto bytes = FileManager::contentsAtPath(fixture(name));
  EXPECT_TRUE(bytes) << "missing fixture " << fixture(name);
  return bytes.value_or(Bytes{});
}

struct HostileCase {
  const char* name;
  Bytes bytes;
  const char* reason;  // a fragment of the expected error
};

std::vector<HostileCase> hostileCases() {
  // A valid 42-byte list holding one `true`; both damaged copies below change only its single
  // offset-table entry.
  const Bytes valid = list({{0x09}});
  Bytes offsetOutside = valid;
  offsetOutside[valid.size() - 33] = 200;  // the only offset-table entry
  Bytes offsetIntoTable = valid;
  // Pointing the object at offset 9, where the offset table begins, stays inside the file but not
  // inside the object area.
  offsetIntoTable[valid.size() - 33] = static_cast<std::uint8_t>(valid.size() - 33);
  return {
      {"UTF-16 key holding U+0000 (the reproducer)", fixtureBytes("utf16-key-with-nul.bplist"),
       "object 1: dictionary key contains U+0000"},
      {"UTF-16 key with U+0000 inside", list({{0xd1, 1, 2}, {0x63, 0, 'a', 0, 0, 0, 'b'}, {0x09}}),
       "dictionary key contains U+0000"},
      {"ASCII key with NUL", list({{0xd1, 1, 2}, {0x52, 'a', 0}, {0x09}}),
       "dictionary key contains U+0000"},
      {"ASCII string holding a Latin-1 byte", list({{0x53, 'c', 0xe9, 'f'}}),
       "object 0: ASCII string holds byte 0xe9"},
      {"ASCII string holding bytes that would pass for UTF-8", list({{0x52, 0xc3, 0xa9}}),
       "object 0: ASCII string holds byte 0xc3"},
      {"ASCII key holding a byte above 0x7f", list({{0xd1, 1, 2}, {0x51, 0x80}, {0x09}}),
       "object 1: ASCII string holds byte 0x80"},
      {"key that is not a string", list({{0xd1, 1, 1}, {0x10, 5}}),
       "object 0: dictionary key is not a string"},
      {"offset outside the object area", offsetOutside, "offset table: object 0 at 200"},
      {"offset into the offset table", offsetIntoTable, "lies outside the object area"},
      {"offset table past the end",
       ListBuilder(std::vector<Bytes>{{0x09}}).tableOffset(1000000).bytes(),
       "does not fit before the trailer"},
      {"offset table before the signature end",
       ListBuilder(std::vector<Bytes>{{0x09}}).tableOffset(3).bytes(),
       "does not fit before the trailer"},
      {"object count beyond the file",
       ListBuilder(std::vector<Bytes>{{0x09}}).count(1ull << 62).bytes(),
       "does not fit before the trailer"},
      {"no objects", ListBuilder(std::vector<Bytes>{{0x09}}).count(0).bytes(),
       "trailer: no objects"},
      {"top object out of range", ListBuilder(std::vector<Bytes>{{0x09}}).top(5).bytes(),
       "trailer: top object 5 out of range (1 objects)"},
      {"array reference out of range", list({{0xa1, 7}}),
       "object 0: reference to object 7 out of range"},
      {"dictionary key reference out of range", list({{0xd1, 9, 0}}),
       "reference to object 9 out of range"},
      {"dictionary value reference out of range", list({{0xd1, 1, 9}, {0x51, 'k'}}),
       "reference to object 9 out of range"},
      {"array holding itself", list({{0xa1, 0}}), "object 0: reference cycle"},
      {"two arrays holding each other", list({{0xa1, 1}, {0xa1, 0}}), "reference cycle"},
      {"dictionary holding itself", list({{0xd1, 1, 0}, {0x51, 'k'}}), "reference cycle"},
      {"nested 513 levels", deepList(513), "nested deeper than 512 levels"},
      {"nested 60000 levels", deepList(60000), "nested deeper than 512 levels"},
      {"nested too deep only through a shared subtree", deepThroughSharing(),
       "nested deeper than 512 levels"},
      {"shared references expanding to 2^63 objects", fixtureBytes("shared-reference-bomb.bplist"),
       "the expanded tree would exceed"},
      {"372 bytes expanding to 2^18 objects", fixtureBytes("shared-reference-chain.bplist"),
       "the expanded tree would exceed 4194304 bytes"},
      {"array count 2^62", list({withLongLength(0xaf, 1ull << 62)}),
       "references run past the object area"},
      {"dictionary count 2^63", list({withLongLength(0xdf, 1ull << 63)}),
       "entries run past the object area"},
      {"string length 2^63", list({withLongLength(0x5f, 1ull << 63)}),
       "contents run past the object area"},
      {"UTF-16 length 2^63 + 1", list({withLongLength(0x6f, (1ull << 63) + 1)}),
       "contents run past the object area"},
      {"data length 2^64 - 1", list({withLongLength(0x4f, ~0ull)}),
       "contents run past the object area"},
      {"key length beyond the file", list({{0xd1, 1, 2}, withLongLength(0x6f, 1ull << 40), {0x09}}),
       "string runs past the object area"},
      {"length as a 16-byte integer",
       list({{0x5f, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'x'}}),
       "length is not an integer of 1, 2, 4 or 8 bytes"},
      {"length that is not an integer", list({{0x5f, 0x51, 'x'}}), "length is not an integer"},
      {"length missing at the end", list({{0x5f}}), "length is not an integer"},
      {"truncated trailer", ListBuilder(std::vector<Bytes>{{0x09}}).cut(5).bytes(), "trailer"},
      {"too short for a trailer", toBytes("bplist00\x09\x08"), "too short to hold a trailer"},
      {"offset size 9", ListBuilder(std::vector<Bytes>{{0x09}}).offsetSize(9).bytes(),
       "trailer: offset size 9 is not between 1 and 8"},
      {"offset size 0", ListBuilder(std::vector<Bytes>{{0x09}}).offsetSize(0).bytes(),
       "trailer: offset size 0 is not between 1 and 8"},
      {"reference size 0", ListBuilder(std::vector<Bytes>{{0xa1, 0}}).refSize(0).bytes(),
       "trailer: reference size 0 is not between 1 and 8"},
      {"reference size 16", ListBuilder(std::vector<Bytes>{{0x09}}).refSize(16).bytes(),
       "trailer: reference size 16"},
      {"integer of 32 bytes", list({Bytes(33, 0x15)}), "marker 0x15 is not supported"},
      {"integer past the object area", list({{0x13, 1, 2}}), "object 0: runs past the object area"},
      {"real of 2 bytes", list({{0x21, 1, 2}}), "marker 0x21 is not supported"},
      {"date of 4 bytes", list({{0x32, 1, 2, 3, 4}}), "marker 0x32 is not supported"},
      {"UID of 9 bytes", list({Bytes(10, 0x88)}), "marker 0x88 is not supported"},
      {"null marker", list({{0x00}}), "marker 0x00 is not supported"},
      {"fill marker", list({{0x0f}}), "marker 0x0f is not supported"},
      {"set", list({{0xc1, 1}, {0x09}}), "marker 0xc1 is not supported"},
      {"unknown marker", list({{0x7f}}), "marker 0x7f is not supported"},
  };
}

// Each case must fail through both read overloads, and the error must carry the common prefix plus
// the case's fragment.
TEST(BinaryPlistCheckTest, HostileListsAreRefusedWithAReason) {
  for (const auto& test : hostileCases()) {
    SCOPED_TRACE(test.name);
    ASSERT_FALSE(test.bytes.empty());
    std::string error;
    EXPECT_EQ(plist::read(test.bytes, error), std::nullopt);
    // rfind starting at position 0 can only match at the front, so this is a prefix test.
    EXPECT_EQ(error.rfind("binary property list: ", 0), 0u) << error;
    EXPECT_NE(error.find(test.reason), std::string::npos) << error;
    EXPECT_FALSE(plist::read(test.bytes));
  }
}

TEST(BinaryPlistCheckTest, HostileFilesAreRefusedToo) {
  const fs::path path = fixture("utf16-key-with-nul.bplist");
  // Fixes the reproducer at 52 bytes so a replaced or damaged fixture shows up here rather than as
  // a puzzling read result.
  EXPECT_EQ(FileManager::contentsAtPath(path).value_or(Bytes{}).size(), 52u);
  EXPECT_FALSE(plist::readFile(path));
  EXPECT_FALSE(plist::readFile(fixture("shared-reference-bomb.bplist")));
  EXPECT_FALSE(plist::readFile(fixture("shared-reference-chain.bplist")));
}

struct AcceptedCase {
  const char* name;
  Bytes bytes;
  Value expected;
};

std::vector<AcceptedCase> acceptedCases() {
  // One array holding 100 references to object 1, the string "abc"; its count of 100 comes from
  // the integer after the marker, as in "length in a following integer".
  std::vector<Bytes> sharedString{Bytes{0xaf, 0x10, 100}};
  sharedString[0].insert(sharedString[0].end(), 100, 1);  // 100 references to object 1
  sharedString.push_back({0x53, 'a', 'b', 'c'});
  Bytes longString{0x5f, 0x10, 20};
  for (char c : std::string("twenty characters ok")) longString.push_back(c);
  // A 16-byte integer whose last byte is 7 and all others zero, expected to read as 7.
  Bytes bigInteger(17, 0);
  bigInteger[0] = 0x14;
  bigInteger[16] = 7;
  return {
      {"UTF-16 key", list({{0xd1, 1, 2}, {0x61, 0x00, 0xe9}, {0x09}}),
       Value(Dictionary{{"\xc3\xa9", Value(true)}})},
      {"one string shared 100 times", list(sharedString), Value(Array(100, Value("abc")))},
      {"length in a following integer", list({longString}), Value("twenty characters ok")},
      {"16-byte integer", list({bigInteger}), Value(7)},
      {"2-byte offsets and references",
       ListBuilder(std::vector<Bytes>{{0xa1, 0, 1}, {0x10, 42}}).offsetSize(2).refSize(2).bytes(),
       Value(Array{Value(42)})},
      {"3-byte offsets and references",
       ListBuilder(std::vector<Bytes>{{0xa1, 0, 0, 1}, {0x10, 42}})
           .offsetSize(3)
           .refSize(3)
           .bytes(),
       Value(Array{Value(42)})},
      {"UID 0 (null)", list({{0x80, 0}}), Value()},
      {"UID of 3 bytes", list({{0x82, 1, 2, 3}}), Value(0x010203)},
  };
}

TEST(BinaryPlistCheckTest, WellFormedListsStillRead) {
  for (const auto& test : acceptedCases()) {
    SCOPED_TRACE(test.name);
    // Well-formed input has to pass the checker and also read to exactly the expected value.
    EXPECT_EQ(plist::checkBinary(test.bytes), std::nullopt);
    std::string error;
    EXPECT_EQ(plist::read(test.bytes, error), test.expected) << error;
  }
}

// A string is never changed between a write and the next read: text beyond
// ASCII is written as UTF-16 and reads back as it was, and the only strings
// that could not (ASCII-marked ones holding other bytes) are refused above.
TEST(BinaryPlistCheckTest, StringsBeyondAsciiRoundTripUnchanged) {
  const Value value(
      Dictionary{{"caf\xc3\xa9", Value("\xc3\xa9t\xc3\xa9 \xe4\xb8\xad\xf0\x9f\x8e\xae")},
                 {"plain", Value("ascii only \x7f")}});
  const Bytes once = plist::writeBinary(value);
  // The written bytes must pass the checker before reading, then survive a second binary write and
  // an XML write unchanged.
  ASSERT_EQ(plist::checkBinary(once), std::nullopt);
  const auto read = plist::read(once);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, value);
  EXPECT_EQ(plist::read(plist::writeBinary(*read)), value);
  EXPECT_EQ(plist::read(toBytes(plist::writeXml(*read))), value);
}

TEST(BinaryPlistCheckTest, DepthLimitIsExact) {
  // 512 levels are accepted and read as an array, 513 are refused, so the limit sits exactly at
  // 512.
  EXPECT_EQ(plist::checkBinary(deepList(512)), std::nullopt);
  const auto value = plist::read(deepList(512));
  ASSERT_TRUE(value);
  EXPECT_TRUE(value->isArray());
  EXPECT_NE(plist::checkBinary(deepList(513)), std::nullopt);
}

plist::BinaryCheckLimits limitedTo(std::uint64_t bytes) {
  // Only maxExpandedBytes changes; every other limit keeps its default.
  plist::BinaryCheckLimits limits;
  limits.maxExpandedBytes = bytes;
  return limits;
}

TEST(BinaryPlistCheckTest, ExpansionLimitCountsSharedObjectsEachTime) {
  // Object 0 is an array of 200 references to object 1, a 1000-byte data blob; each reference
  // counts the blob again, giving about 200000 expanded bytes, under 1 MiB but over 100000.
  std::vector<Bytes> objects{Bytes{0xaf, 0x10, 200}};
  objects[0].insert(objects[0].end(), 200, 1);
  objects.push_back(withLongLength(0x4f, 1000));
  objects.back().insert(objects.back().end(), 1000, 0xab);
  const Bytes bytes = list(objects);
  // 200 copies of 1,000 bytes: about 200 kB once expanded, from a 1.3 kB file.
  EXPECT_EQ(plist::checkBinary(bytes, limitedTo(1 << 20)), std::nullopt);
  const auto error = plist::checkBinary(bytes, limitedTo(100000));
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("the expanded tree would exceed 100000 bytes"), std::string::npos);
}

// A list of `references` references to one blob of `blobSize` bytes.
Bytes sharedBlob(std::size_t references, std::size_t blobSize) {
  // The array count and blob length use the 8-byte length form and references are 4 bytes, so
  // counts in the thousands and blobs of 100000 bytes fit.
  std::vector<Bytes> objects{withLongLength(0xaf, references)};
  for (std::size_t i = 0; i < references; ++i) appendNumber(objects[0], 1, 4);
  objects.push_back(withLongLength(0x4f, blobSize));
  objects.back().resize(objects.back().size() + blobSize, 0xab);
  return ListBuilder(objects).offsetSize(4).refSize(4).bytes();
}

// Any input may expand to 4 MiB; larger ones to 64 times their size.
TEST(BinaryPlistCheckTest, ExpansionLimitGrowsWithTheInput) {
  // With a 4194304-byte floor: 700 × 5000 = 3.5 MB passes; 1000 × 5000 = 5 MB fails, since 64
  // times a 9 kB input is only about 576 kB; 50 × 100000 = 5 MB stays under 64 × 100 kB ≈ 6.4 MB;
  // 100 × 100000 = 10 MB exceeds it.
  EXPECT_EQ(plist::checkBinary(sharedBlob(700, 5000)), std::nullopt);    // 3.6 MB from 8 kB
  EXPECT_NE(plist::checkBinary(sharedBlob(1000, 5000)), std::nullopt);   // 5.1 MB from 9 kB
  EXPECT_EQ(plist::checkBinary(sharedBlob(50, 100000)), std::nullopt);   // 5.0 MB from 100 kB
  EXPECT_NE(plist::checkBinary(sharedBlob(100, 100000)), std::nullopt);  // 10 MB from 100 kB
}

TEST(BinaryPlistCheckTest, EverythingThisLibraryWritesPassesTheCheck) {
  // Past 64 KiB and 65,536 objects the library writes 3-byte offsets and references.
  Dictionary huge;
  // 35000 keys plus 35000 values make 70000 objects, above 65536, which forces the wider offsets
  // and references.
  for (int i = 0; i < 35000; ++i) huge.set("k" + std::to_string(i), Value(i));
  Dictionary big;
  for (int i = 0; i < 300; ++i) {
    big.set("key" + std::to_string(i),
            Value(Array{Value(i), Value("same"), Value(Bytes(40, 1)), Value(i * 0.5)}));
  }
  const Value values[] = {
      Value(std::move(huge)),
      Value(std::move(big)),
      Value(Dictionary{{"\xe4\xbd\xa0\xe5\xa5\xbd", Value("\xe4\xbd\xa0")}, {"n", Value()}}),
      Value(-1),
      Value(~0ull),
      Value(Date{1700000000.5}),
      Value(Array{})};
  for (const Value& value : values) {
    const Bytes bytes = plist::writeBinary(value);
    // describe prints the value that failed, since a loop gives no other clue which one it was.
    EXPECT_EQ(plist::checkBinary(bytes), std::nullopt) << describe(&value);
    EXPECT_EQ(plist::read(bytes), value);
  }
}

TEST(BinaryPlistCheckTest, OtherInputIsNotBinary) {
  EXPECT_FALSE(plist::looksBinary(toBytes("<?xml")));
  EXPECT_FALSE(plist::looksBinary(toBytes("bplist0")));
  EXPECT_TRUE(plist::looksBinary(toBytes("bplist00")));
  // The message from checkBinary is compared whole here, so it carries no prefix of its own.
  EXPECT_EQ(plist::checkBinary(toBytes("bplist01")), "no \"bplist00\" signature");
}

// Every byte of the reproducer and of a written list replaced by values that
// steer the parser (markers, long lengths, zero, all ones): no crash, no hang.
TEST(BinaryPlistCheckTest, MarkerSubstitutionsNeverCrash) {
  const Bytes seeds[] = {
      fixtureBytes("utf16-key-with-nul.bplist"),
      plist::writeBinary(Value(Dictionary{{"k", Value(Array{Value(1), Value("v")})},
                                          {"\xc3\xa9", Value(Dictionary{{"x", Value(2.5)}})}}))};
  for (const Bytes& seed : seeds) {
    // Starting at byte 8 leaves the signature intact, so every damaged copy gets past the
    // signature test and into the deeper checks.
    for (std::size_t i = 8; i < seed.size(); ++i) {
      for (std::uint8_t replacement :
           {0x00, 0x01, 0x0f, 0x13, 0x5f, 0x61, 0x6f, 0xa1, 0xaf, 0xd1, 0xdf, 0xff}) {
        Bytes damaged = seed;
        // The read result is discarded; the test passes as long as every call returns.
        damaged[i] = replacement;
        (void)plist::read(damaged);
      }
    }
  }
}

}  // namespace
}  // namespace platform
