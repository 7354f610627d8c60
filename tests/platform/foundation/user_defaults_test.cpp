/*
 * Tests UserDefaults, the store whose standard instance keeps its values in a property-list file
 * named after the main bundle's identifier, under Sandbox::preferencesDirectory(). The fixture
 * writes a host bundle, points Bundle at it, resets the standard instance and deletes the file, so
 * each test starts with a fresh instance and no file. Inside a test, resetStandardForTesting acts
 * as a relaunch: the next standard() call loads from disk again. The cases cover the on-disk
 * format as read by plistutil, keeping values across relaunch, damaged files being set aside, file
 * permissions, typed getters, write failures, and queued writes held back with IoGate.
 */
#include "platform/foundation/user_defaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/io_queue.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "tests/support/io_gate.h"
#include "value_printer.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class UserDefaultsTest : public ::testing::Test {
 protected:
  // Bundle::setMainBundlePath runs before the reset so the next standard() instance is built
  // against this bundle; the leftover file is removed so no test sees values from an earlier one.
  void SetUp() override {
    // A host bundle whose identifier names the defaults file.
    bundleDir = Sandbox::directory() / "Host.app";
    ASSERT_TRUE(FileManager::createDirectory(bundleDir));
    ASSERT_TRUE(plist::writeFileAtomically(
        bundleDir / "Info.plist",
        Value(Dictionary{{"CFBundleIdentifier", Value("com.example.host")}})));
    Bundle::setMainBundlePath(bundleDir);
    UserDefaults::resetStandardForTesting();
    FileManager::removeItem(defaultsFile());
  }
  // Reset so a later test, including the one without this fixture, never reuses this instance.
  void TearDown() override { UserDefaults::resetStandardForTesting(); }

  // Identifier plus ".plist" in the preferences directory; FlushedValuesAreReadByPlistutil checks
  // filePath() against it.
  static fs::path defaultsFile() {
    return Sandbox::preferencesDirectory() / "com.example.host.plist";
  }

  // Converts the defaults file to XML with the independent plistutil tool.
  static std::optional<std::string> plistutilXml() {
    const fs::path out = Sandbox::directory() / "converted.xml";
    const std::string command = "plistutil -i '" + defaultsFile().string() + "' -o '" +
                                out.string() + "' -f xml >/dev/null 2>&1";
    // Output and errors are discarded; a nonzero exit status, for example when the tool cannot
    // read the file, gives no value, and the caller asserts on that.
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return FileManager::stringWithContentsOfFile(out);
  }

  fs::path bundleDir;
};

TEST_F(UserDefaultsTest, FlushedValuesAreReadByPlistutil) {
  // The check runs only where plistutil is on PATH, so on machines without it the test is skipped
  // rather than failed.
  if (std::system("command -v plistutil >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "plistutil is not installed";
  auto& defaults = UserDefaults::standard();
  EXPECT_EQ(defaults.filePath(), defaultsFile());
  defaults.setObject("PUSH_TOKEN_KEY", Value("0a1b2c"));
  defaults.setBool("PrivacyPolicyTip", true);
  defaults.setInteger("count", -7);
  defaults.setObject("blob", Value(Bytes{1, 2, 3}));
  defaults.setObject("record",
                     Value(Dictionary{{"gameOrderNo", Value("G1")}, {"price", Value("0.99")}}));
  ASSERT_TRUE(defaults.flush());
  const auto xml = plistutilXml();
  ASSERT_TRUE(xml);
  // The fragments include the newline and tab indentation plistutil writes. The three blob bytes
  // appear as base64 "AQID", and gameOrderNo has two tabs because it sits one level down, inside
  // record.
  EXPECT_NE(xml->find("<key>PUSH_TOKEN_KEY</key>\n\t<string>0a1b2c</string>"), std::string::npos)
      << *xml;
  EXPECT_NE(xml->find("<key>PrivacyPolicyTip</key>\n\t<true/>"), std::string::npos) << *xml;
  EXPECT_NE(xml->find("<key>count</key>\n\t<integer>-7</integer>"), std::string::npos) << *xml;
  EXPECT_NE(xml->find("<key>blob</key>\n\t<data>\n\tAQID\n\t</data>"), std::string::npos) << *xml;
  EXPECT_NE(xml->find("<key>gameOrderNo</key>\n\t\t<string>G1</string>"), std::string::npos)
      << *xml;
  // After a successful flush, synchronize reports success.
  EXPECT_TRUE(defaults.synchronize());
}

TEST_F(UserDefaultsTest, RelaunchKeepsValuesWithoutSynchronize) {
  // Nothing here calls flush or synchronize. The test expects the relaunch to still see the
  // values, and "gone", set and then removed, to be absent. It also expects keys to keep the order
  // in which they were set.
  UserDefaults::standard().setObject("needShowGameNotice", Value("20240101"));
  UserDefaults::standard().setBool("IgoreGuestTip", true);
  UserDefaults::standard().setObject("gone", Value(1));
  UserDefaults::standard().removeObject("gone");
  UserDefaults::resetStandardForTesting();
  auto& relaunched = UserDefaults::standard();
  EXPECT_EQ(relaunched.stringForKey("needShowGameNotice"), "20240101");
  EXPECT_TRUE(relaunched.boolForKey("IgoreGuestTip"));
  EXPECT_FALSE(relaunched.objectForKey("gone"));
  EXPECT_EQ(relaunched.dictionaryRepresentation().keys(),
            (std::vector<std::string>{"needShowGameNotice", "IgoreGuestTip"}));
}

TEST_F(UserDefaultsTest, PresetFileIsReadOnFirstUse) {
  // The preset file is written with binary=false, so the loader must accept that form as well as
  // the default.
  ASSERT_TRUE(plist::writeFileAtomically(defaultsFile(),
                                         Value(Dictionary{{"PUSH_TOKEN_KEY", Value("ab")}}),
                                         /*binary=*/false));
  EXPECT_EQ(UserDefaults::standard().stringForKey("PUSH_TOKEN_KEY"), "ab");
}

TEST_F(UserDefaultsTest, CorruptedFileGivesEmptyDefaultsAndOneLogLine) {
  // The content starts like a binary list but is not one.
  ASSERT_TRUE(FileManager::writeAtomically(defaultsFile(),
                                           toBytes("bplist00 this is not a property list")));
  LogCapture log;
  auto& defaults = UserDefaults::standard();
  // The first use reads the file. It must give empty defaults and exactly one log line, keep the
  // original bytes beside the file with ".damaged" appended, and leave an empty dictionary in its
  // place.
  EXPECT_FALSE(defaults.objectForKey("anything"));
  EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
  EXPECT_EQ(log.count("damaged defaults file"), 1u);
  // The damaged bytes are kept aside and the file is a valid empty list again.
  EXPECT_EQ(FileManager::stringWithContentsOfFile(defaultsFile().string() + ".damaged"),
            "bplist00 this is not a property list");
  EXPECT_EQ(plist::readFile(defaultsFile()), Value(Dictionary{}));
  defaults.setBool("after", true);
  UserDefaults::resetStandardForTesting();
  // The value written after recovery survives a relaunch, and the count stays at 1 because the
  // rewritten file now loads cleanly.
  EXPECT_TRUE(UserDefaults::standard().boolForKey("after"));
  EXPECT_EQ(log.count("damaged defaults file"), 1u);
}

// Hostile files that used to crash the process at every launch: a binary
// list whose dictionary key is a UTF-16 string holding U+0000 (aborted inside
// the property-list library) and an XML list nested 200,000 levels deep (its
// tree overflowed the stack when freed). Each is set aside and the start goes on.
TEST_F(UserDefaultsTest, HostileFilesAreSetAsideLikeAnyDamagedOne) {
  const char* root = std::getenv("SDK_SOURCE_DIR");
  // The fixtures root comes from SDK_SOURCE_DIR when it is set and non-empty, otherwise from a
  // path relative to this source file.
  const fs::path tests =
      root && *root ? fs::path(root) / "tests" : fs::path(__FILE__).parent_path() / ".." / "..";
  const auto binary =
      FileManager::contentsAtPath(tests / "fixtures/plist/utf16-key-with-nul.bplist");
  ASSERT_TRUE(binary);
  std::string deep = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>k</key>";
  // Builds 200,000 nested arrays in memory under a single key, closed in matching order so the XML
  // stays well formed.
  for (int i = 0; i < 200'000; ++i) deep += "<array>";
  for (int i = 0; i < 200'000; ++i) deep += "</array>";
  deep += "</dict></plist>\n";
  const std::pair<const char*, Bytes> rows[] = {
      {"binary key holding U+0000", *binary},
      {"XML nested 200,000 levels", toBytes(deep)},
  };
  // For each row: reset so standard() reads the new file, remove any earlier ".damaged" copy so
  // the comparison sees this row's bytes, and start a fresh LogCapture so only this row is
  // counted.
  for (const auto& [name, hostile] : rows) {
    SCOPED_TRACE(name);
    UserDefaults::resetStandardForTesting();
    FileManager::removeItem(defaultsFile().string() + ".damaged");
    ASSERT_TRUE(FileManager::writeAtomically(defaultsFile(), hostile));
    LogCapture log;
    EXPECT_TRUE(UserDefaults::standard().dictionaryRepresentation().empty());
    EXPECT_EQ(log.count("damaged defaults file"), 1u);
    EXPECT_EQ(FileManager::contentsAtPath(defaultsFile().string() + ".damaged"), hostile);
    UserDefaults::standard().setBool("after", true);
    UserDefaults::resetStandardForTesting();
    EXPECT_TRUE(UserDefaults::standard().boolForKey("after"));
  }
}

TEST_F(UserDefaultsTest, AFileReadableByOthersIsNarrowedToItsOwner) {
  // The file is written readable by group and others (0644).
  ASSERT_TRUE(FileManager::writeAtomically(
      defaultsFile(), plist::writeBinary(Value(Dictionary{{"k", Value("v")}})), 0644));
  EXPECT_EQ(UserDefaults::standard().stringForKey("k"), "v");
  struct stat info {};
  ASSERT_EQ(::stat(defaultsFile().c_str(), &info), 0);
  // The mask 0777 keeps only the permission bits; after the first read the file is expected to be
  // owner read/write only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsTest, AFileThatIsNotADictionaryCountsAsDamaged) {
  // This is a valid property list, but its root is an array, so it is handled exactly like a
  // damaged file.
  ASSERT_TRUE(plist::writeFileAtomically(defaultsFile(), Value(Array{Value(1)})));
  LogCapture log;
  EXPECT_TRUE(UserDefaults::standard().dictionaryRepresentation().empty());
  EXPECT_EQ(log.count("damaged defaults file"), 1u);
}

TEST_F(UserDefaultsTest, TypedGettersFollowThePlatformConversions) {
  auto& d = UserDefaults::standard();
  // Each type is stored under its own key so every getter can be tried against every kind of
  // value.
  d.setObject("num", Value(2));
  d.setObject("real", Value(0.99));
  d.setObject("yes", Value(true));
  d.setObject("str", Value("  12abc"));
  d.setObject("strTrue", Value("true"));
  d.setObject("data", Value(Bytes{9}));
  d.setObject("list", Value(Array{Value("a")}));
  d.setObject("dict", Value(Dictionary{{"k", Value("v")}}));

  // stringForKey turns numbers and bools into text (true gives "1"), returns strings unchanged and
  // gives no value for data, arrays or a missing key.
  EXPECT_EQ(d.stringForKey("num"), "2");
  EXPECT_EQ(d.stringForKey("real"), "0.99");
  EXPECT_EQ(d.stringForKey("yes"), "1");
  EXPECT_EQ(d.stringForKey("str"), "  12abc");
  EXPECT_EQ(d.stringForKey("data"), std::nullopt);
  EXPECT_EQ(d.stringForKey("list"), std::nullopt);
  EXPECT_EQ(d.stringForKey("missing"), std::nullopt);

  // boolForKey follows Value::boolValue: "  12abc" is true from its leading digits, and data or a
  // missing key is false.
  EXPECT_TRUE(d.boolForKey("num"));
  EXPECT_TRUE(d.boolForKey("yes"));
  EXPECT_TRUE(d.boolForKey("str"));
  EXPECT_TRUE(d.boolForKey("strTrue"));
  EXPECT_FALSE(d.boolForKey("data"));
  EXPECT_FALSE(d.boolForKey("missing"));

  EXPECT_EQ(d.integerForKey("num"), 2);
  // The real 0.99 truncates to 0, while the string "  12abc" gives 12 from its leading digits.
  EXPECT_EQ(d.integerForKey("real"), 0);
  EXPECT_EQ(d.integerForKey("str"), 12);
  EXPECT_EQ(d.integerForKey("list"), 0);
  EXPECT_EQ(d.integerForKey("missing"), 0);

  // The collection and data getters never convert; a value of another type gives no value.
  EXPECT_EQ(d.dataForKey("data"), Bytes{9});
  EXPECT_EQ(d.dataForKey("str"), std::nullopt);
  EXPECT_EQ(d.arrayForKey("list"), (Array{Value("a")}));
  EXPECT_EQ(d.arrayForKey("dict"), std::nullopt);
  EXPECT_EQ(d.dictionaryForKey("dict"), (Dictionary{{"k", Value("v")}}));
  EXPECT_EQ(d.dictionaryForKey("list"), std::nullopt);

  // Setting null removes the key, as setting nil does.
  d.setObject("num", Value());
  EXPECT_FALSE(d.objectForKey("num"));
}

TEST_F(UserDefaultsTest, NullsInsideStoredValuesSurviveARelaunch) {
  // A null nested inside a dictionary must be written and read back as null, not dropped.
  const Value record(Dictionary{{"nickname", Value()}, {"uid", Value("1")}});
  UserDefaults::standard().setObject("record", record);
  UserDefaults::resetStandardForTesting();
  EXPECT_EQ(UserDefaults::standard().objectForKey("record"), record);
}

TEST_F(UserDefaultsTest, AFailedWriteIsLoggedReportedAndKeptInMemory) {
  const fs::path blocked = Sandbox::directory() / "blocked.plist";
  ASSERT_TRUE(
      FileManager::createDirectory(blocked / "occupied"));  // a directory where the file belongs
  // An instance with an explicit path, not standard(), so the failure does not touch the shared
  // defaults file.
  UserDefaults defaults(blocked);
  LogCapture log;
  defaults.setObject("k", Value("v"));
  // The set value can be read immediately, before any write is tried.
  EXPECT_EQ(defaults.stringForKey("k"), "v");
  // flush reports the failed write and logs it, but the value stays in memory.
  EXPECT_FALSE(defaults.flush());
  EXPECT_GE(log.count("could not write"), 1u);
  EXPECT_EQ(defaults.stringForKey("k"), "v");
  // synchronize returns the outcome of the last write, so it is false until a later write
  // succeeds.
  EXPECT_FALSE(defaults.synchronize()) << "the last write failed";
  defaults.flush();
  ASSERT_TRUE(FileManager::removeItem(blocked));
  // Once the directory is gone, the next flush writes the values held in memory, and synchronize
  // turns true again.
  EXPECT_TRUE(defaults.flush()) << "the values are written again";
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(plist::readFile(blocked), Value(Dictionary{{"k", Value("v")}}));
}

using test_support::IoGate;

TEST_F(UserDefaultsTest, ChangesAreQueuedAndReadBackBeforeTheyReachTheFile) {
  auto& defaults = UserDefaults::standard();
  defaults.setObject("early", Value("on disk"));
  ASSERT_TRUE(defaults.flush());
  // The existing comment on the IoGate applies from here on.
  IoGate gate;  // the disk is slow: nothing queued from now on is written yet
  defaults.setObject("PUSH_TOKEN_KEY", Value("0a1b"));
  defaults.setInteger("count", 3);
  // The caller did not wait for the disk, and reads what it wrote.
  EXPECT_EQ(plist::readFile(defaultsFile()), Value(Dictionary{{"early", Value("on disk")}}));
  EXPECT_EQ(defaults.stringForKey("PUSH_TOKEN_KEY"), "0a1b");
  EXPECT_EQ(defaults.integerForKey("count"), 3);
  // synchronize returns true while writes are still held, so it does not wait for the queue; the
  // file check after flush shows that flush waits for the queued writes.
  EXPECT_TRUE(defaults.synchronize());
  gate.open();
  ASSERT_TRUE(defaults.flush());
  EXPECT_EQ(plist::readFile(defaultsFile()), Value(Dictionary{{"early", Value("on disk")},
                                                              {"PUSH_TOKEN_KEY", Value("0a1b")},
                                                              {"count", Value(3)}}));
}

TEST_F(UserDefaultsTest, QueuedChangesLandInTheOrderTheyWereMade) {
  auto& defaults = UserDefaults::standard();
  {
    // The gate lives in this inner block; leaving the block destroys it, and the writes are
    // expected to go out before the flush below.
    IoGate gate;
    defaults.setObject("k", Value("first"));
    defaults.setObject("k", Value("second"));
    defaults.setObject("gone", Value(1));
    defaults.removeObject("gone");
    defaults.setObject("k", Value("third"));
  }
  ASSERT_TRUE(defaults.flush());
  // Five changes to two keys must land in order: only the last value of k remains, and "gone" is
  // absent.
  EXPECT_EQ(plist::readFile(defaultsFile()), Value(Dictionary{{"k", Value("third")}}));
  // From another thread too, each change after the one before it.
  std::thread writer([&] {
    for (int i = 0; i < 20; ++i) defaults.setInteger("n", i);
  });
  writer.join();
  ASSERT_TRUE(defaults.flush());
  // Twenty in-order writes from one thread must leave the last one, 19.
  EXPECT_EQ(plist::readFile(defaultsFile())->get("n")->integerValue(), 19);
}

TEST_F(UserDefaultsTest, ConcurrentWritersAllLand) {
  auto& defaults = UserDefaults::standard();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each of four threads writes ten keys of its own and reads each back at once, so 4 × 10 = 40
    // distinct keys are expected.
    threads.emplace_back([&defaults, t] {
      for (int i = 0; i < 10; ++i) {
        const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
        defaults.setInteger(key, i);
        EXPECT_EQ(defaults.integerForKey(key), i);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  UserDefaults::resetStandardForTesting();
  // The relaunch reads the file, so all 40 writes must have reached disk.
  EXPECT_EQ(UserDefaults::standard().dictionaryRepresentation().size(), 40u);
}

// There is no fixture here, so the main bundle points at a missing directory and has no
// identifier.
TEST(UserDefaultsFileNameTest, WithoutABundleIdentifierTheFileIsAppPlist) {
  Bundle::setMainBundlePath(Sandbox::directory() / "no-such-bundle");
  UserDefaults::resetStandardForTesting();
  EXPECT_EQ(UserDefaults::standard().filePath(), Sandbox::preferencesDirectory() / "app.plist");
  // Reset again so a later test never reuses the "app.plist" instance; the fixture sets its own
  // bundle path in SetUp.
  UserDefaults::resetStandardForTesting();
}

}  // namespace
}  // namespace platform
