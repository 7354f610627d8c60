/*
 * Checks file writes that replace a file whole, including that no temporary file is left and that
 * a failed write keeps the old contents; also checks modes, recursive sorted listing, directory
 * creation and removal, and the Sandbox directory layout and argument parsing. Each fixture test
 * works in its own directory under the sandbox's Documents, named after the test. Write failures
 * are forced with a lowered file-size limit, with a read-only directory, or by a path whose parent
 * is missing or is a file.
 */
#include "platform/foundation/file_manager.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "platform/foundation/sandbox.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Naming the directory after the test keeps each test's files apart from the others'.
    root = Sandbox::documentsDirectory() /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(FileManager::createDirectory(root));
  }
  fs::path root;
};

TEST_F(FileManagerTest, WriteAtomicallyReplacesAndLeavesNoTemporaryFile) {
  const fs::path file = root / "a.bin";
  ASSERT_TRUE(FileManager::writeAtomically(file, Bytes{1, 2, 3}));
  ASSERT_TRUE(FileManager::writeAtomically(file, Bytes{4, 5}));
  EXPECT_EQ(FileManager::contentsAtPath(file), (Bytes{4, 5}));
  // After a file is replaced, the directory holds only the target, with no temporary file next to
  // it.
  EXPECT_EQ(FileManager::subpathsAtPath(root), (std::vector<std::string>{"a.bin"}));
  // An empty write leaves an empty file, whose contents are an empty Bytes and not the missing
  // result.
  ASSERT_TRUE(FileManager::writeAtomically(file, Bytes{}));
  EXPECT_EQ(FileManager::contentsAtPath(file), Bytes{});
}

TEST_F(FileManagerTest, WriteAtomicallyAppliesTheMode) {
  const fs::path file = root / "secret";
  ASSERT_TRUE(FileManager::writeAtomically(file, Bytes{1}, 0600));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // Masking with 0777 keeps only the permission bits and drops the file-type bits in st_mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Runs `body` with the process's file-size limit lowered, so writes past
// `limit` bytes fail (even for root).
template <typename Body>
void withFileSizeLimit(rlim_t limit, Body body) {
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; ignoring it
  // makes the write fail with an error instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit lowered = old;
  // Only the soft limit is lowered, so the old limit can be set again afterwards.
  lowered.rlim_cur = limit;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
  body();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
}

TEST_F(FileManagerTest, AFailedWriteKeepsTheOldFile) {
  const fs::path file = root / "item";
  ASSERT_TRUE(FileManager::writeAtomically(file, toBytes("old")));
  withFileSizeLimit(16,
                    [&] { EXPECT_FALSE(FileManager::writeAtomically(file, Bytes(4096, 'x'))); });
  EXPECT_EQ(FileManager::stringWithContentsOfFile(file), "old");
  EXPECT_EQ(FileManager::subpathsAtPath(root),
            (std::vector<std::string>{"item"}));  // no temporary left
}

TEST_F(FileManagerTest, AWriteIntoAReadOnlyDirectoryFails) {
  // Root bypasses directory permissions, so the write would succeed and the test would prove
  // nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
  const fs::path dir = root / "locked";
  ASSERT_TRUE(FileManager::createDirectory(dir));
  const fs::path file = dir / "item";
  ASSERT_TRUE(FileManager::writeAtomically(file, toBytes("old")));
  // With read and search only, nothing new can be created in the directory; write permission is
  // given back before the old contents are read.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(FileManager::writeAtomically(file, toBytes("new")));
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(FileManager::stringWithContentsOfFile(file), "old");
}

TEST_F(FileManagerTest, WriteIntoAMissingDirectoryFails) {
  EXPECT_FALSE(FileManager::writeAtomically(root / "missing" / "x", Bytes{1}));
  // The target path is root itself, which is an existing directory.
  EXPECT_FALSE(FileManager::writeAtomically(root, Bytes{1}));  // a directory is in the way
}

TEST_F(FileManagerTest, ContentsOfMissingFilesAndDirectoriesAreEmpty) {
  // Both a missing path and a directory give a result that tests false, not empty contents.
  EXPECT_FALSE(FileManager::contentsAtPath(root / "missing"));
  EXPECT_FALSE(FileManager::contentsAtPath(root));
  EXPECT_FALSE(FileManager::stringWithContentsOfFile(root / "missing"));
}

TEST_F(FileManagerTest, SubpathsAreRecursiveAndSorted) {
  const fs::path channel = root / "ChannelID";
  ASSERT_TRUE(FileManager::createDirectory(channel / "b" / "deep"));
  // Upper-case "B" and the directory "b" sort apart by byte value, so "B" comes before "a.txt";
  // directories are listed too, with paths relative to the given one.
  for (const char* name : {"z.txt", "a.txt", "b/deep/x", "b/c.txt", "B"}) {
    ASSERT_TRUE(FileManager::writeAtomically(channel / name, Bytes{1}));
  }
  EXPECT_EQ(
      FileManager::subpathsAtPath(channel),
      (std::vector<std::string>{"B", "a.txt", "b", "b/c.txt", "b/deep", "b/deep/x", "z.txt"}));
  EXPECT_TRUE(FileManager::subpathsAtPath(root / "missing").empty());
  // A path that names a file, not a directory, lists nothing.
  EXPECT_TRUE(FileManager::subpathsAtPath(channel / "a.txt").empty());
}

TEST_F(FileManagerTest, CreateDirectoryMakesParentsAndHonoursTheMode) {
  const fs::path dir = root / "x" / "y" / "z";
  EXPECT_TRUE(FileManager::createDirectory(dir, 0700));
  EXPECT_TRUE(FileManager::isDirectory(dir));
  // Creating a directory that already exists still returns true.
  EXPECT_TRUE(FileManager::createDirectory(dir));  // already there
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_TRUE(FileManager::writeAtomically(root / "file", Bytes{1}));
  // Fails both when a file is at the path and when a file sits where a parent should be.
  EXPECT_FALSE(FileManager::createDirectory(root / "file"));
  EXPECT_FALSE(FileManager::createDirectory(root / "file" / "below"));
  EXPECT_TRUE(FileManager::removeItem(root / "x"));
  EXPECT_FALSE(FileManager::fileExists(root / "x"));
  // Removing a path that is already gone still returns true.
  EXPECT_TRUE(FileManager::removeItem(root / "x"));
}

// The directories exist after their accessors are called, and the keychain directory has mode
// 0700.
TEST(SandboxTest, DirectoriesAreCreatedOnFirstUseWithPrivateKeychain) {
  const fs::path base = Sandbox::directory();
  EXPECT_EQ(Sandbox::preferencesDirectory(), base / "Library" / "Preferences");
  EXPECT_TRUE(FileManager::isDirectory(base / "Library" / "Preferences"));
  EXPECT_EQ(Sandbox::documentsDirectory(), base / "Documents");
  EXPECT_TRUE(FileManager::isDirectory(base / "Documents"));
  const fs::path keychain = Sandbox::keychainDirectory();
  EXPECT_EQ(keychain, base / "Keychain");
  struct stat st {};
  ASSERT_EQ(::stat(keychain.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SandboxTest, CommandLineOptionIsRemovedFromArguments) {
  const fs::path chosen = Sandbox::directory();
  std::string a0 = "prog", a1 = "--sandbox", a2 = "/tmp/elsewhere", a3 = "--other";
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  int argc = 4;
  // The option and its value are removed and the rest are shifted down, so argc goes from 4 to 2
  // and argv[2] becomes the null end marker.
  Sandbox::configureFromArguments(argc, argv);
  EXPECT_EQ(argc, 2);
  EXPECT_STREQ(argv[1], "--other");
  EXPECT_EQ(argv[2], nullptr);
  // A directory set explicitly (the tests' temporary one) wins over the option.
  EXPECT_EQ(Sandbox::directory(), chosen);
}

}  // namespace
}  // namespace platform
