// The event table "events.csv" and the switchboard that reads it with the
// host's Info.plist switches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/bundle.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "sdk/core/events/csv_parser.h"
#include "sdk/core/events/event_manager.h"

namespace {

using platform::Dictionary;
using platform::Value;
using sdk::CSVParser;
using sdk::EventManager;

// Resolves a fixture under SDK_SOURCE_DIR/tests/fixtures, or relative to the working directory
// when the variable is unset.
std::filesystem::path fixture(const char* name) {
  const char* source = std::getenv("SDK_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "tests" / "fixtures" / name;
}

// A host bundle in the sandbox with the given Info.plist and, optionally, an
// events.csv made of the given bytes.
void installBundle(const Dictionary& info, const std::optional<std::string>& events) {
  const auto root = platform::Sandbox::directory() / "HostApp.app";
  std::filesystem::create_directories(root);
  ASSERT_TRUE(platform::plist::writeFileAtomically(root / "Info.plist", Value(info), false));
  if (events) {
    ASSERT_TRUE(
        platform::FileManager::writeAtomically(root / "events.csv", platform::toBytes(*events)));
  }
  // The main bundle path is set last, after Info.plist and the optional table have been written.
  platform::Bundle::setMainBundlePath(root);
}

std::string fixtureText() {
  auto text = platform::FileManager::stringWithContentsOfFile(fixture("events.csv"));
  EXPECT_TRUE(text) << "missing fixture " << fixture("events.csv");
  return text.value_or("");
}

// ---- parsing -------------------------------------------------------------------

TEST(EventTable, ParsesHeadersAndRecordsInFileOrder) {
  // The fixture has a header line, five records and an empty line. valueForKey finds a record by
  // its eventkey field and returns the named column.
  CSVParser parser;
  parser.parseCSVText(fixtureText());
  EXPECT_EQ(parser.headers(), (std::vector<std::string>{"eventkey", "eventname"}));
  ASSERT_EQ(parser.records().size(), 5u);  // the empty line is skipped
  EXPECT_EQ(parser.records()[0],
            (Dictionary{{"eventkey", Value("adjust_level_up")}, {"eventname", Value("k2x9ab")}}));
  // The first record of a key wins.
  EXPECT_EQ(parser.valueForKey("eventname", "adjust_level_up"), "k2x9ab");
  EXPECT_EQ(parser.valueForKey("eventname", "firebase_open_shop"), "open_shop");
}

TEST(EventTable, FieldsPairWithColumnsAsFarAsBothGo) {
  CSVParser parser;
  // The first data row has fewer fields than headers and the second has more. Surplus fields are
  // dropped and short rows lack the later columns, so looking up eventname for short_key gives
  // nothing.
  parser.parseCSVText("eventkey,eventname,extra\nshort_key\nlong_key,name,x,surplus\n");
  ASSERT_EQ(parser.records().size(), 2u);
  EXPECT_EQ(parser.records()[0], (Dictionary{{"eventkey", Value("short_key")}}));
  EXPECT_EQ(parser.records()[1], (Dictionary{{"eventkey", Value("long_key")},
                                             {"eventname", Value("name")},
                                             {"extra", Value("x")}}));
  EXPECT_FALSE(parser.valueForKey("eventname", "short_key"));
  // No quoting and no trimming.
  parser.parseCSVText("eventkey,eventname\n \"k\" , n \n");
  EXPECT_EQ(parser.records()[0],
            (Dictionary{{"eventkey", Value(" \"k\" ")}, {"eventname", Value(" n ")}}));
}

TEST(EventTable, CarriageReturnStaysInTheLastField) {
  CSVParser names;
  // With CRLF line ends the header line and each last field keep the \r, so the column must be
  // named "eventname\r" and the value read is "tok1\r".
  names.parseCSVText("eventkey,eventname\r\nadjust_a,tok1\r\n");
  EXPECT_EQ(names.valueForKey("eventname\r", "adjust_a"), "tok1\r");

  CSVParser keys;  // the key in the last column never matches
  // Here eventkey is the last column, so each stored key ends in \r, and the lookup for adjust_a
  // fails and logs.
  keys.parseCSVText("eventname,eventkey\r\nname1,adjust_a\r\n");
  platform::LogCapture log;
  EXPECT_FALSE(keys.valueForKey("eventname", "adjust_a"));
  EXPECT_TRUE(log.contains("Event key not found"));
}

TEST(EventTable, UnknownKeyLogsAndGivesNothing) {
  CSVParser parser;
  parser.parseCSVText(fixtureText());
  platform::LogCapture log;
  // One failed lookup logs the message exactly once.
  EXPECT_FALSE(parser.valueForKey("eventname", "adjust_unknown"));
  EXPECT_EQ(log.count("Event key not found"), 1u);
}

TEST(EventTable, EmptyAndHeaderOnlyTables) {
  CSVParser parser;
  // Empty text yields a single empty header and no records; a header line alone also yields no
  // records.
  parser.parseCSVText("");
  EXPECT_EQ(parser.headers(), (std::vector<std::string>{""}));
  EXPECT_TRUE(parser.records().empty());
  parser.parseCSVText("eventkey,eventname\n");
  EXPECT_TRUE(parser.records().empty());
}

TEST(EventTable, MissingFileLogsAndLeavesNoRecords) {
  // With no events.csv in the bundle, the named constructor logs the missing file and leaves the
  // table empty.
  installBundle({}, std::nullopt);
  platform::LogCapture log;
  CSVParser parser("events");
  EXPECT_TRUE(parser.records().empty());
  EXPECT_TRUE(log.contains("Events CSV file not found"));
}

TEST(EventTable, UnreadableTextLogsAndLeavesNoRecords) {
  // A file whose bytes cannot be read as text makes the load fail with a logged error and no
  // records.
  installBundle({}, std::string("eventkey,eventname\nadjust_a,\xff\xfe\n"));
  platform::LogCapture log;
  CSVParser parser("events");
  EXPECT_TRUE(parser.records().empty());
  EXPECT_TRUE(log.contains("Error reading file: "));
}

TEST(EventTable, ReadsTheTableFromTheMainBundle) {
  installBundle({}, fixtureText());
  // The constructor argument "events" names events.csv in the main bundle.
  CSVParser parser("events");
  EXPECT_EQ(parser.records().size(), 5u);
}

// ---- switchboard ---------------------------------------------------------------

struct SwitchCase {
  const char* name;
  Dictionary info;
  bool adjust, firebase, facebook;
};

// Each switch defaults on. Info.plist false or the text "NO" turns it off, while true keeps it on.
// The table lookup gives the same name under every switch set.
TEST(EventTable, SwitchesAreOnUnlessTheInfoPlistTurnsThemOff) {
  const SwitchCase cases[] = {
      {"absent", {}, true, true, true},
      {"all off",
       {{"adjustEventsEnabled", Value(false)},
        {"firebaseEventsEnabled", Value(false)},
        {"facebookEventsEnabled", Value(false)}},
       false,
       false,
       false},
      {"facebook off", {{"facebookEventsEnabled", Value(false)}}, true, true, false},
      {"explicitly on", {{"adjustEventsEnabled", Value(true)}}, true, true, true},
      {"text NO", {{"firebaseEventsEnabled", Value("NO")}}, true, false, true},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    installBundle(c.info, fixtureText());
    const EventManager manager;
    EXPECT_EQ(manager.isAdjustEnabled(), c.adjust);
    EXPECT_EQ(manager.isFirebaseEnabled(), c.firebase);
    EXPECT_EQ(manager.isFacebookEnabled(), c.facebook);
    EXPECT_EQ(manager.eventNameForEventKey("facebook_level_up"), "fb_mobile_level_achieved");
  }
}

// Without adjustPurchaseToken, hasAdjustPurchaseToken is false and the getter returns the fixed
// marker text instead of a token.
TEST(EventTable, PurchaseTokenOrItsMarker) {
  installBundle({}, std::nullopt);
  const EventManager without;
  EXPECT_FALSE(without.hasAdjustPurchaseToken());
  EXPECT_EQ(without.getAdjustPurchaseToken(), "adjust purchase token is empty");

  // A token whose text equals the marker is still a configured token.
  installBundle({{"adjustPurchaseToken", Value("adjust purchase token is empty")}}, std::nullopt);
  const EventManager markerText;
  EXPECT_TRUE(markerText.hasAdjustPurchaseToken());

  installBundle({{"adjustPurchaseToken", Value("p9q8r7")}}, std::nullopt);
  const EventManager with;
  EXPECT_TRUE(with.hasAdjustPurchaseToken());
  EXPECT_EQ(with.getAdjustPurchaseToken(), "p9q8r7");
}

}  // namespace
