// The sandbox keeps private state private: owner-only directories and files,
// and no temporary files left over from a process killed while writing.
#include "platform/foundation/sandbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/user_defaults.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Sets the umask for the test's duration.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
  ~UmaskScope() { ::umask(old_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t old_;
};

// Each test opens a sandbox of its own below the process's one, as a fresh
// launch would, and restores the process's sandbox afterwards.
class SandboxPrivacyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    original = Sandbox::directory();
    fresh = original / "apps" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    UserDefaults::resetStandardForTesting();
    Sandbox::setDirectory(original);
  }

  // A file as a process killed while writing leaves it: unlocked, and last
  // changed two minutes ago (a sweep leaves files changed in the last minute).
  void plant(const fs::path& relative) const {
    ASSERT_TRUE(FileManager::createDirectory(fresh / relative.parent_path()));
    ASSERT_TRUE(FileManager::writeAtomically(fresh / relative, toBytes("left over")));
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {{now.tv_sec - 120, 0}, {now.tv_sec - 120, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (fresh / relative).c_str(), times, 0), 0);
  }

  fs::path original;
  fs::path fresh;
};

TEST_F(SandboxPrivacyTest, DirectoriesAreOwnerOnlyWhateverTheUmask) {
  UmaskScope mask(0);
  Sandbox::setDirectory(fresh);
  const fs::path paths[] = {Sandbox::directory(), Sandbox::preferencesDirectory(),
                            Sandbox::preferencesDirectory().parent_path(),
                            Sandbox::documentsDirectory(), Sandbox::keychainDirectory()};
  for (const fs::path& path : paths) EXPECT_EQ(modeOf(path), 0700u) << path;
}

TEST_F(SandboxPrivacyTest, EveryFileWrittenIsOwnerOnly) {
  UmaskScope mask(0);
  Sandbox::setDirectory(fresh);
  const fs::path bundle = fresh / "Host.app";
  ASSERT_TRUE(FileManager::createDirectory(bundle));
  ASSERT_TRUE(plist::writeFileAtomically(
      bundle / "Info.plist", Value(Dictionary{{"CFBundleIdentifier", Value("com.example.host")}})));
  Bundle::setMainBundlePath(bundle);
  UserDefaults::resetStandardForTesting();
  UserDefaults::standard().setObject("token", Value("secret"));
  ASSERT_TRUE(UserDefaults::standard().flush());  // the file is written on the I/O queue

  const fs::path documents = Sandbox::documentsDirectory();
  ASSERT_TRUE(FileManager::writeAtomically(documents / "raw", Bytes{1}));
  ASSERT_TRUE(plist::writeFileAtomically(documents / "list.plist", Value(1), false));
  const fs::path files[] = {UserDefaults::standard().filePath(), documents / "raw",
                            documents / "list.plist", bundle / "Info.plist"};
  for (const fs::path& file : files) EXPECT_EQ(modeOf(file), 0600u) << file;
}

TEST_F(SandboxPrivacyTest, StaleTemporaryFilesAreRemovedAtStartAndLookalikesKept) {
  const std::vector<std::string> stale = {
      "Library/Preferences/.com.example.host.plist.tmp-Ab3dE9",  // user defaults
      "Keychain/com.example.svc.item.tmp-x1Y2z3",                // keychain file store
      "Documents/.headImage.plist.tmp-000000",
      "apns_device_token.tmp-ZZZZZZ",
  };
  const std::vector<std::string> kept = {
      "notes.tmp-file.txt",
      "report.tmp-12345",
      "report.tmp-1234567",
      "data.tmp-abc-ef",
      ".tmp-abcdef",
      "Keychain/item",
      "Documents/archive.tmp-a",
      "Documents/tmp-abcdef",
      "Library/Preferences/app.plist",
      "Other/.unrelated.tmp-abcdef",  // not one of the sandbox's own directories
  };
  for (const auto& name : stale) plant(name);
  for (const auto& name : kept) plant(name);
  ASSERT_TRUE(FileManager::createDirectory(fresh / "folder.tmp-abcdef"));
  fs::create_symlink(fresh / "notes.tmp-file.txt", fresh / "link.tmp-abcdef");

  LogCapture log;
  Sandbox::setDirectory(fresh);
  EXPECT_EQ(Sandbox::directory(), fresh);

  for (const auto& name : stale) EXPECT_FALSE(FileManager::fileExists(fresh / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(FileManager::fileExists(fresh / name)) << name;
  EXPECT_TRUE(FileManager::isDirectory(fresh / "folder.tmp-abcdef"));
  EXPECT_TRUE(fs::is_symlink(fresh / "link.tmp-abcdef"));
  EXPECT_EQ(log.count("Sandbox: removed 4 stale temporary files"), 1u);
}

TEST_F(SandboxPrivacyTest, TheSweepRunsOncePerLaunchNotDuringWrites) {
  Sandbox::setDirectory(fresh);
  (void)Sandbox::directory();
  // A temporary file that appears later may belong to a write in progress.
  plant("Documents/.item.tmp-abcdef");
  (void)Sandbox::directory();
  (void)Sandbox::documentsDirectory();
  EXPECT_TRUE(FileManager::fileExists(fresh / "Documents/.item.tmp-abcdef"));
  // The next launch (the sandbox opened again) removes it.
  Sandbox::setDirectory(original);
  (void)Sandbox::directory();
  Sandbox::setDirectory(fresh);
  (void)Sandbox::directory();
  EXPECT_FALSE(FileManager::fileExists(fresh / "Documents/.item.tmp-abcdef"));
}

TEST(TemporaryFileNameTest, OnlyTheAtomicWriteNamesMatch) {
  const std::pair<const char*, bool> cases[] = {
      {".prefs.plist.tmp-Ab3dE9", true},
      {"item.tmp-000000", true},
      {"x.tmp-zzzzzz", true},
      {".tmp-abcdef", false},
      {"x.tmp-abcde", false},
      {"x.tmp-abcdefg", false},
      {"x.tmp-abc_ef", false},
      {"x.tmp-abcdef.bak", false},
      {"x.TMP-abcdef", false},
      {"xtmp-abcdef", false},
      {"", false},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(FileManager::isTemporaryFileName(name), expected) << name;
  }
}

}  // namespace
}  // namespace platform
