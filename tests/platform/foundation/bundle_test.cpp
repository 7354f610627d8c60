/*
 * Tests locating files in an application directory, reading its Info.plist, and working out where
 * the main bundle lives. A fixture builds a small app tree in the sandbox with an Info.plist,
 * loose files and a nested bundle, then opens it as a Bundle. The main bundle is process-wide
 * state, so each test using Bundle::main() first calls setMainBundlePath. The last test resolves
 * the path from the SDK_MAIN_BUNDLE environment variable, a record file beside the program, and a
 * "resources" fallback, restoring the environment afterwards.
 */
#include "platform/foundation/bundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "value_printer.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = Sandbox::directory() / "HostApp.app";
    // Creating the deepest directory also provides the nested bundle and the app directory above
    // it.
    ASSERT_TRUE(FileManager::createDirectory(root / "KQBundle.bundle" / "lang"));
    // Info.plist is written as XML, while ColorStyle.plist below uses the library's default
    // format.
    ASSERT_TRUE(plist::writeFileAtomically(
        root / "Info.plist",
        Value(Dictionary{{"CFBundleIdentifier", Value("com.example.host")},
                         {"RegisterRemoteNotification", Value(true)},
                         {"CFBundleShortVersionString", Value("1.2.3")}}),
        /*binary=*/false));
    write(root / "events.csv", "name,token\nlogin,abc\n");
    write(root / "README", "no extension");
    write(root / "KQBundle.bundle" / "pjInfo.txt", "pj");
    write(root / "KQBundle.bundle" / "lang" / "en.plist", "x");
    ASSERT_TRUE(plist::writeFileAtomically(root / "KQBundle.bundle" / "ColorStyle.plist",
                                           Value(Dictionary{{"mainurl", Value("default")}})));
    // Built only after the whole tree is on disk.
    bundle.emplace(root);
  }

  static void write(const fs::path& path, std::string_view text) {
    // A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_TRUE(FileManager::writeAtomically(path, toBytes(text)));
  }

  fs::path root;
  // Optional so the Bundle can be constructed in SetUp once root exists.
  std::optional<Bundle> bundle;
};

struct LookupCase {
  const char* name;
  const char* type;
  const char* subdir;
  const char* expected;  // relative to the bundle; null when absent
};

TEST_F(BundleTest, ResourceLookupWithAndWithoutExtension) {
  // Covers types with and without a leading dot, names already carrying their extension, a
  // mismatched or missing type, an empty name, and a file found only inside the nested bundle.
  const LookupCase cases[] = {
      {"events", "csv", "", "events.csv"},
      {"events", ".csv", "", "events.csv"},
      {"events.csv", "", "", "events.csv"},
      {"events.csv", "csv", "", "events.csv"},
      {"Info", "plist", "", "Info.plist"},
      {"README", "", "", "README"},
      {"KQBundle", "bundle", "", "KQBundle.bundle"},
      {"en", "plist", "KQBundle.bundle/lang", "KQBundle.bundle/lang/en.plist"},
      {"events", "", "", nullptr},
      {"events", "txt", "", nullptr},
      {"events.csv", "txt", "", nullptr},
      {"missing", "csv", "", nullptr},
      {"", "csv", "", nullptr},
      {"pjInfo", "txt", "", nullptr},  // lives in the nested bundle only
  };
  for (const auto& c : cases) {
    const auto found = bundle->pathForResource(c.name, c.type, c.subdir);
    if (c.expected) {
      ASSERT_TRUE(found) << c.name << " / " << c.type;
      EXPECT_EQ(*found, root / c.expected);
    } else {
      EXPECT_FALSE(found) << c.name << " / " << c.type << " -> " << found->string();
    }
  }
}

TEST_F(BundleTest, NestedBundleFoundThroughTheMainBundle) {
  // Main-bundle state is shared by the whole process, so it is set before Bundle::main() is used.
  Bundle::setMainBundlePath(root);
  const auto path = Bundle::main().pathForResource("KQBundle", "bundle");
  ASSERT_TRUE(path);
  const auto nested = Bundle::withPath(*path);
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->bundlePath(), root / "KQBundle.bundle");
  EXPECT_EQ(nested->pathForResource("pjInfo", "txt"), root / "KQBundle.bundle" / "pjInfo.txt");
  EXPECT_EQ(plist::readFile(*nested->pathForResource("ColorStyle", "plist"))
                ->get("mainurl")
                ->description(),
            "default");
  EXPECT_TRUE(nested->infoDictionary().empty());  // no Info.plist: empty, not a failure
  // Only an existing directory becomes a bundle; a missing path and a plain file are both refused.
  EXPECT_FALSE(Bundle::withPath(root / "Missing.bundle"));
  EXPECT_FALSE(Bundle::withPath(root / "events.csv"));
}

TEST_F(BundleTest, InfoDictionaryAndKeys) {
  Bundle::setMainBundlePath(root);
  const Bundle& main = Bundle::main();
  EXPECT_EQ(main.bundlePath(), root);
  // For this flat layout the resources sit directly in the bundle root.
  EXPECT_EQ(main.resourcePath(), root);
  EXPECT_EQ(main.infoDictionary().size(), 3u);
  EXPECT_EQ(main.objectForInfoDictionaryKey("RegisterRemoteNotification"), Value(true));
  EXPECT_EQ(main.objectForInfoDictionaryKey("CFBundleShortVersionString"), Value("1.2.3"));
  EXPECT_FALSE(main.objectForInfoDictionaryKey("isDebug"));
  EXPECT_EQ(main.bundleIdentifier(), "com.example.host");
}

TEST_F(BundleTest, DamagedOrMissingInfoPlistGivesAnEmptyDictionary) {
  // Broken XML, a top-level array instead of a dictionary, and a missing directory all yield an
  // empty dictionary and no identifier.
  write(root / "Info.plist", "<plist><dict><key>broken");
  EXPECT_TRUE(Bundle(root).infoDictionary().empty());
  EXPECT_FALSE(Bundle(root).bundleIdentifier());
  ASSERT_TRUE(plist::writeFileAtomically(root / "Info.plist", Value(Array{Value(1)})));
  EXPECT_TRUE(Bundle(root).infoDictionary().empty());
  EXPECT_TRUE(Bundle(root / "nowhere").infoDictionary().empty());
}

TEST_F(BundleTest, SettingTheMainBundleDropsTheOldInfo) {
  Bundle::setMainBundlePath(root);
  EXPECT_EQ(Bundle::main().bundleIdentifier(), "com.example.host");
  // The nested bundle has no Info.plist, so any identifier left from the earlier main bundle would
  // show up here.
  Bundle::setMainBundlePath(root / "KQBundle.bundle");
  EXPECT_FALSE(Bundle::main().bundleIdentifier());
}

// Where a program finds its main bundle when nothing set it: the
// environment first, then the record velmora_sdk_add_resources leaves beside
// the program, then "resources" beside the program.
TEST(MainBundlePathTest, EnvironmentThenRecordThenResourcesBesideTheProgram) {
  const fs::path games = Sandbox::directory() / "games";
  const fs::path program = games / "bin" / "game";
  ASSERT_TRUE(FileManager::createDirectory(program.parent_path()));
  // The record's name is the program's full path with the suffix appended.
  const fs::path record = program.string() + std::string(Bundle::kMainBundleRecordSuffix);
  const struct {
    const char* environment;  // SDK_MAIN_BUNDLE; null: unset
    const char* record;       // the record's text; null: no record
    fs::path expected;
  } cases[] = {
      {nullptr, nullptr, games / "bin" / "resources"},
      {nullptr, "../share/game/bundle\n", games / "bin" / "../share/game/bundle"},
      {nullptr, "bundle\r\n", games / "bin" / "bundle"},
      {nullptr, "/opt/game/bundle", "/opt/game/bundle"},
      {nullptr, "", games / "bin" / "resources"},
      {"/elsewhere", "bundle\n", "/elsewhere"},
      {"", "bundle\n", games / "bin" / "bundle"},
  };
  // Saved so the environment can be restored once the loop ends and later tests see it unchanged.
  const char* kept = std::getenv("SDK_MAIN_BUNDLE");
  const std::string keptValue = kept ? kept : "";
  for (const auto& c : cases) {
    if (c.environment) {
      ::setenv("SDK_MAIN_BUNDLE", c.environment, 1);
    } else {
      ::unsetenv("SDK_MAIN_BUNDLE");
    }
    std::error_code ignored;
    // Removing the record every time keeps one case's record from leaking into the next; an error
    // when none exists is ignored.
    fs::remove(record, ignored);
    if (c.record) {
      ASSERT_TRUE(FileManager::writeAtomically(record, toBytes(c.record)));
    }
    EXPECT_EQ(Bundle::mainBundlePathFor(program), c.expected)
        << (c.environment ? c.environment : "(unset)") << " / " << (c.record ? c.record : "(none)");
  }
  if (kept) {
    ::setenv("SDK_MAIN_BUNDLE", keptValue.c_str(), 1);
  } else {
    ::unsetenv("SDK_MAIN_BUNDLE");
  }
}

}  // namespace
}  // namespace platform
