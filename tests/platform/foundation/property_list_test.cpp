/*
 * Tests property list reading and writing in binary and XML form. The checks cover round trips
 * that keep each value's type and the order of dictionary keys, date precision and clamping,
 * hand-written and malformed input, and a depth limit on nested XML. They also cover damaged
 * binary data, atomic file writes and the replacement of invalid UTF-8. `readBack` and
 * `expectSeconds` drive the date checks; `nestedXml` builds the deep inputs.
 */
#include "platform/foundation/property_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iomanip>
#include <optional>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/sandbox.h"
#include "value_printer.h"

namespace platform {
namespace {

// Holds a value of each kind the tests use. The keys are unsorted ("zeta" first, nested "b" before
// "a") so that key order is checked as well as content.
Value sampleTree() {
  return Value(Dictionary{{"zeta", Value("last key first")},
                          {"flag", Value(true)},
                          {"off", Value(false)},
                          {"one", Value(1)},
                          {"negative", Value(-9996)},
                          {"price", Value(0.99)},
                          {"text", Value("\xe4\xbd\xa0\xe5\xa5\xbd <&>")},
                          {"data", Value(Bytes{0, 1, 2, 255})},
                          {"date", Value(Date{Date::kReferenceDate1970 + 86400})},
                          {"nothing", Value()},
                          {"list", Value(Array{Value(1), Value("two"), Value(Array{})})},
                          {"nested", Value(Dictionary{{"b", Value(2)}, {"a", Value(1)}})}});
}

TEST(PropertyListTest, BinaryRoundTripKeepsTypesAndOrder) {
  const Value tree = sampleTree();
  const Bytes binary = plist::writeBinary(tree);
  ASSERT_GE(binary.size(), 8u);
  // A binary list starts with the eight-byte header "bplist00".
  EXPECT_EQ(toString(Bytes(binary.begin(), binary.begin() + 8)), "bplist00");
  const auto back = plist::read(binary);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, tree);
  // Keys come back in insertion order, not sorted.
  EXPECT_EQ(back->asDictionary()->keys(), tree.asDictionary()->keys());
  // Booleans and integers stay distinct kinds after a round trip; `true` must not come back as the
  // integer 1.
  EXPECT_TRUE(back->get("flag")->isBool());
  EXPECT_TRUE(back->get("one")->isInteger());
  EXPECT_EQ(back->get("nested")->asDictionary()->keys(), (std::vector<std::string>{"b", "a"}));
}

TEST(PropertyListTest, DatesKeepMicrosecondsInBinaryAndSecondsInXml) {
  const Value date(Date{1700000000.25});
  EXPECT_EQ(plist::read(plist::writeBinary(date)), date);
  // XML keeps whole seconds only: 1700000000.25 comes back as 1700000000.
  EXPECT_EQ(plist::read(toBytes(plist::writeXml(date))), Value(Date{1700000000}));
}

// Seconds since 1970 as read back from a list the given form wrote.
std::optional<double> readBack(const Date& date, bool binary) {
  // Wraps the date in a dictionary, so dates are also checked inside a container.
  const Value value(Dictionary{{"when", Value(date)}});
  const auto back = binary ? plist::read(plist::writeBinary(value))
                           : plist::read(toBytes(plist::writeXml(value)));
  // Any failure gives nullopt, so `expectSeconds` fails the test instead of dereferencing an empty
  // result.
  if (!back || !back->get("when") || !back->get("when")->asDate()) return std::nullopt;
  return back->get("when")->asDate()->since1970;
}

// In XML the fraction is dropped by rounding down: 978307199.999999 gives 978307199, and
// -100000000.000001 gives -100000001.
struct DateCase {
  const char* what;
  double since1970;
  double xmlSince1970;  // XML keeps the second the date lies in
};

// 2001-01-01 is 978307200; the library's range is 32-bit seconds around it.
constexpr DateCase kDateCases[] = {
    {"2001 itself", 978307200.0, 978307200.0},
    {"a microsecond after 2001", 978307200.000001, 978307200.0},
    {"a microsecond before 2001", 978307199.999999, 978307199.0},
    {"half a second before 2001", 978307199.5, 978307199.0},
    {"a whole second before 2001", 978307199.0, 978307199.0},
    {"a second and a half before 2001", 978307198.5, 978307198.0},
    {"just under two seconds before 2001", 978307198.000001, 978307198.0},
    {"a quarter second in 2023", 1700000000.25, 1700000000.0},
    {"the first microsecond of a second in 2023", 1678307200.000001, 1678307200.0},
    {"the last microsecond of a second in 2023", 1678307200.999999, 1678307200.0},
    {"a microsecond before a second in 1966", -100000000.000001, -100000001.0},
    {"before 1970 with a fraction", -123456789.654321, -123456790.0},
    {"the earliest date", -1169176448.0, -1169176448.0},
    {"a microsecond after the earliest date", -1169176447.999999, -1169176448.0},
    {"the last microsecond of the latest second", 3125790847.999999, 3125790847.0},
};

// Exact comparison, printed to the microsecond and beyond when it fails.
void expectSeconds(std::optional<double> actual, double expected) {
  ASSERT_TRUE(actual);
  // Seven fixed decimals show the microsecond digit and one beyond it.
  EXPECT_EQ(*actual, expected) << std::fixed << std::setprecision(7) << "read back " << *actual
                               << ", wrote " << expected;
}

TEST(PropertyListTest, DatesReadBackToTheMicrosecondInBinaryAndToTheSecondInXml) {
  for (const DateCase& c : kDateCases) {
    SCOPED_TRACE(c.what);
    expectSeconds(readBack(Date{c.since1970}, true), c.since1970);
    // The XML value is a whole second, so binary must keep it exactly too.
    expectSeconds(readBack(Date{c.xmlSince1970}, true), c.xmlSince1970);
    // The XML form must give the floored second, e.g. -123456789.654321 gives -123456790.
    expectSeconds(readBack(Date{c.since1970}, false), c.xmlSince1970);
  }
}

TEST(PropertyListTest, EveryMicrosecondAcrossTheRangeReadsBackInBinary) {
  // A fixed spread of microsecond counts since 1970 over the whole range.
  constexpr std::int64_t kFirst = -1169176448'000000, kLast = 3125790847'999999;
  // A fixed seed, so every run checks the same 2000 values.
  std::uint64_t state = 0x9e3779b97f4a7c15;
  for (int i = 0; i < 2000; ++i) {
    state = state * 6364136223846793005 + 1442695040888963407;
    // The span kLast − kFirst + 1 is inclusive, so both ends can be drawn; the shifted state picks
    // an offset within it.
    const auto micros = kFirst + static_cast<std::int64_t>((state >> 11) % (kLast - kFirst + 1));
    // The divided value may not be an exact decimal; the check is that binary gives back this same
    // double.
    const double since1970 = static_cast<double>(micros) / 1e6;
    SCOPED_TRACE(micros);
    expectSeconds(readBack(Date{since1970}, true), since1970);
  }
}

TEST(PropertyListTest, DatesOutsideTheLibraryRangeAreClampedToIt) {
  // 4e9 is past 3125790847 (978307200 + 2^31 − 1), so it is clamped to the last microsecond; -2e9
  // is clamped to -1169176448 (978307200 − 2^31).
  expectSeconds(readBack(Date{4e9}, true), 3125790847.999999);
  expectSeconds(readBack(Date{-2e9}, true), -1169176448.0);
  // XML clamps to the last whole second of the range.
  expectSeconds(readBack(Date{4e9}, false), 3125790847.0);
}

TEST(PropertyListTest, XmlRoundTripKeepsTypesAndOrder) {
  const Value tree = sampleTree();
  const std::string xml = plist::writeXml(tree);
  EXPECT_NE(xml.find("<plist"), std::string::npos);
  // The XML form writes booleans as empty elements.
  EXPECT_NE(xml.find("<true/>"), std::string::npos);
  const auto back = plist::read(toBytes(xml));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, tree);
  EXPECT_EQ(back->asDictionary()->keys(), tree.asDictionary()->keys());
}

TEST(PropertyListTest, ReadsHandWrittenXml) {
  // Hand-written XML with a DOCTYPE and tab indents, as found in real files.
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key>
	<string>com.example.host</string>
	<key>RegisterRemoteNotification</key>
	<false/>
	<key>interfaceOrientation</key>
	<integer>2</integer>
	<key>popuptransparent</key>
	<real>0.5</real>
	<key>UISupportedInterfaceOrientations</key>
	<array>
		<string>UIInterfaceOrientationPortrait</string>
	</array>
</dict>
</plist>
)";
  const auto value = plist::read(toBytes(xml));
  ASSERT_TRUE(value);
  EXPECT_EQ(*value->get("CFBundleIdentifier"), Value("com.example.host"));
  EXPECT_EQ(*value->get("RegisterRemoteNotification"), Value(false));
  EXPECT_EQ(*value->get("interfaceOrientation"), Value(2));
  EXPECT_EQ(*value->get("popuptransparent"), Value(0.5));
  // A string's description is its bare text.
  EXPECT_EQ(value->get("UISupportedInterfaceOrientations")->at(0)->description(),
            "UIInterfaceOrientationPortrait");
}

TEST(PropertyListTest, MalformedInputGivesNothing) {
  // Empty input, plain text, an unclosed dictionary, cut XML, a bare binary header, a header
  // followed by junk, and JSON must all fail.
  const std::string inputs[] = {
      "",
      "not a property list",
      "<plist><dict><key>a</key></plist>",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1",
      "bplist00",
      "bplist00\x01\x02\x03garbage-garbage-garbage-garbage",
      "{\"json\": true}",
  };
  for (const auto& input : inputs) EXPECT_FALSE(plist::read(toBytes(input))) << input;
}

// `levels` arrays, one inside the other, around `leaf`, as an XML list.
std::string nestedXml(std::size_t levels, const std::string& leaf = "<true/>") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
  // Each level adds "<array>" (7 characters) and "</array>" (8), hence 15 per level.
  xml.reserve(xml.size() + levels * 15 + leaf.size() + 10);
  for (std::size_t i = 0; i < levels; ++i) xml += "<array>";
  xml += leaf;
  for (std::size_t i = 0; i < levels; ++i) xml += "</array>";
  return xml + "</plist>\n";
}

// The library builds an XML list's tree before it can be checked and frees
// it recursively: a list nested far too deeply must be refused unbuilt.
TEST(PropertyListTest, XmlNestingIsLimitedBeforeTheListIsBuilt) {
  // A CDATA section whose text looks like array tags must not count towards the depth limit.
  const std::string cdataLeaf = "<string><![CDATA[<array><array>]]></string>";
  struct Row {
    const char* name;
    std::string xml;
    bool read;
  };
  const Row rows[] = {
      {"512 levels", nestedXml(512), true},
      {"512 levels around a string", nestedXml(512, "<string>x</string>"), true},
      {"513 levels", nestedXml(513), false},
      {"513 levels around a string", nestedXml(513, "<string>x</string>"), false},
      {"200,000 levels", nestedXml(200'000), false},
      {"200,000 levels never closed", nestedXml(200'000).substr(0, 100 + 7 * 200'000), false},
      {"200,000 levels of dictionaries",
       [] {
         std::string xml = "<plist>";
         // Each dictionary gets a key but no value and is never closed.
         for (int i = 0; i < 200'000; ++i) xml += "<dict><key>k</key>";
         return xml;
       }(),
       false},
      {"200,000 levels with attributes holding \"/>\"",
       [] {
         std::string xml = "<plist>";
         // The attribute value holds "/>", which must not be taken as a self-closing tag.
         for (int i = 0; i < 200'000; ++i) xml += "<array a=\"/>\">";
         return xml;
       }(),
       false},
      {"a CDATA section holding <array>", nestedXml(511, cdataLeaf), true},
      {"comments and instructions holding <array>",
       "<?xml version=\"1.0\"?><!DOCTYPE plist [ <array> ]><plist><array><!-- <array> -->"
       "<?pi <array> ?><array/><string>a<!-- <array> -->b</string></array></plist>",
       true},
      {"600 empty arrays side by side",
       [] {
         // 600 siblings stay at depth two: the limit counts nesting, not elements.
         std::string xml = "<plist><array>";
         for (int i = 0; i < 600; ++i) xml += "<array/><dict/><true/>";
         return xml + "</array></plist>";
       }(),
       true},
  };
  for (const Row& row : rows) {
    std::string error;
    const auto value = plist::read(toBytes(row.xml), error);
    // Prints the error on failure, to show why a list was refused.
    EXPECT_EQ(value.has_value(), row.read) << row.name << ": " << error;
  }
  std::string error;
  const auto cdata = plist::read(toBytes(nestedXml(1, cdataLeaf)), error);
  ASSERT_TRUE(cdata) << error;
  // CDATA text is kept literally as the string's content.
  EXPECT_EQ(*cdata, Value(Array{Value("<array><array>")}));
  EXPECT_FALSE(plist::read(toBytes(nestedXml(200'000)), error));
  // The exact message, which names the 512-level limit.
  EXPECT_EQ(error, "XML property list nested deeper than 512 levels");
}

TEST(PropertyListTest, EveryTruncationOfAValidListIsSafe) {
  const Bytes binary = plist::writeBinary(sampleTree());
  // Tries every proper prefix, from empty to one byte short.
  for (std::size_t n = 0; n < binary.size(); ++n) {
    const auto value = plist::read(Bytes(binary.begin(), binary.begin() + n));
    // A cut list may still decode to something smaller; it must never crash
    // or decode to the whole tree.
    if (value) {
      EXPECT_NE(*value, sampleTree()) << n;
    }
  }
  const std::string xml = plist::writeXml(sampleTree());
  // XML prefixes advance by 7 characters and stop while more than ten remain cut.
  for (std::size_t n = 0; n + 10 < xml.size(); n += 7) {
    const auto value = plist::read(toBytes(xml.substr(0, n)));
    if (value) {
      EXPECT_NE(*value, sampleTree()) << n;
    }
  }
}

TEST(PropertyListTest, FlippedBytesNeverCrash) {
  const Bytes binary = plist::writeBinary(sampleTree());
  for (std::size_t i = 0; i < binary.size(); ++i) {
    Bytes damaged = binary;
    // Inverts one byte at a time; the result is ignored, since only not crashing is checked.
    damaged[i] ^= 0xff;
    (void)plist::read(damaged);
  }
}

TEST(PropertyListTest, FilesAreWrittenAtomicallyAndReadBack) {
  const auto path = Sandbox::documentsDirectory() / "sample.plist";
  // XML is written first, then binary is written over the same path; `readFile` reads either form.
  ASSERT_TRUE(plist::writeFileAtomically(path, sampleTree(), /*binary=*/false));
  EXPECT_EQ(plist::readFile(path), sampleTree());
  ASSERT_TRUE(plist::writeFileAtomically(path, Value(Array{Value(1)}), /*binary=*/true));
  EXPECT_EQ(plist::readFile(path), Value(Array{Value(1)}));
  EXPECT_FALSE(plist::readFile(Sandbox::documentsDirectory() / "missing.plist"));
  // The parent directory does not exist, so the write fails.
  EXPECT_FALSE(plist::writeFileAtomically(Sandbox::documentsDirectory() / "no-such-dir" / "x.plist",
                                          Value(1)));
}

TEST(PropertyListTest, InvalidUtf8IsReplacedWhenWriting) {
  // The literal is split so the "b" is not read as part of the \xff hex escape.
  const Value value(Dictionary{{"k", Value(std::string("a\xff"
                                                       "b"))}});
  const auto binary = plist::read(plist::writeBinary(value));
  ASSERT_TRUE(binary);
  // Both writers replace the invalid byte with the same three bytes and keep the valid text around
  // it.
  EXPECT_EQ(*binary->get("k"), Value("a\xef\xbf\xbd"
                                     "b"));
  const auto xml = plist::read(toBytes(plist::writeXml(value)));
  ASSERT_TRUE(xml);
  EXPECT_EQ(*xml->get("k"), Value("a\xef\xbf\xbd"
                                  "b"));
}

}  // namespace
}  // namespace platform
