/*
 * Tests the file-backed keychain through the process-wide shared instance, which SetUp returns to
 * a clean state before every case by clearing its test controls and deleting its directory. The
 * cases check how each status code is chosen, the on-disk layout (one hashed file per item,
 * private permissions), failures that must leave the stored item as it was, damaged or unreadable
 * files, the locked state, and the store record that fixes which store a directory belongs to. The
 * helpers read and write item files directly so that tests can inspect or damage them.
 */
#include "platform/security/keychain.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/foundation/sandbox.h"
#include "platform/security/secret_service_store.h"
#include "platform/security/store_record.h"

namespace platform::security {

// Readable failures: "ItemNotFound (-25300)" instead of raw bytes.
void PrintTo(KeychainStatus status, std::ostream* os) {
  *os << statusText(status);
}

namespace {

namespace fs = std::filesystem;

const GenericPassword kDeviceId{"vaDerere.device.deviceid", "vaDerere.device.deviceid"};
const GenericPassword kHistory{"TRANSACTION_HISTORY_KEY", "TRANSACTION_HISTORY_KEY"};

class KeychainTest : public ::testing::Test {
 protected:
  // A reference to the shared instance, so failures armed by failNextForTesting or the lock set by
  // setLockedForTesting outlive a test unless resetForTesting runs.
  Keychain& keychain = Keychain::shared();

  // Each test normally has a process and a sandbox of its own; start clean
  // anyway so that the cases also pass when run in one process.
  void SetUp() override {
    // Clears the test controls first, so an injected failure or lock left by an earlier case
    // cannot hit the next one; the error_code overload lets remove_all pass quietly when the
    // directory is already gone.
    keychain.resetForTesting();
    std::error_code ignored;
    const fs::path dir = keychain.directory();
    fs::remove_all(dir, ignored);
  }

  Bytes read(const GenericPassword& item) {
    Bytes out;
    // EXPECT rather than ASSERT: on failure the test goes on and gets whatever copyData left in
    // the empty buffer.
    EXPECT_EQ(keychain.copyData(item, &out), KeychainStatus::Success);
    return out;
  }

  static unsigned modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Masking with 07777 drops the file-type bits, so a private directory compares equal to 0700u
    // rather than to its full st_mode.
    return info.st_mode & 07777;
  }

  static void overwrite(const fs::path& path, const Bytes& bytes) {
    // Truncates first, so shorter contents replace the whole file with no tail left over; write
    // errors are not checked.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  static Bytes fileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads raw bytes, zeros included; a missing file gives an empty result.
    return Bytes(std::istreambuf_iterator<char>(file), {});
  }

  // Everything in the keychain directory that is not an item file.
  std::vector<std::string> strayFiles() {
    std::vector<std::string> stray;
    std::error_code error;
    // With an error_code a missing directory gives an empty range instead of throwing. Only names
    // ending in ".item" count as items, so a temporary file such as "x.item.tmp" (extension
    // ".tmp") would be reported.
    for (const auto& entry : fs::directory_iterator(keychain.directory(), error)) {
      if (entry.path().extension() != ".item") stray.push_back(entry.path().filename());
    }
    return stray;
  }
};

TEST_F(KeychainTest, LivesInTheSandboxKeychainDirectory) {
  EXPECT_EQ(keychain.directory(), Sandbox::keychainDirectory());
  ASSERT_EQ(keychain.add(kDeviceId, toBytes("id")), KeychainStatus::Success);
  EXPECT_EQ(keychain.itemPath(kDeviceId).parent_path(), Sandbox::keychainDirectory());
  EXPECT_TRUE(fs::is_regular_file(keychain.itemPath(kDeviceId)));
}

TEST_F(KeychainTest, RoundTripOfBinaryData) {
  // Embedded zeros and 0xff would be cut or altered by any text or NUL-terminated handling.
  const Bytes data = {0, 1, 2, 0xff, 0, 'x'};
  ASSERT_EQ(keychain.add(kHistory, data), KeychainStatus::Success);
  EXPECT_EQ(read(kHistory), data);
  // A null buffer is accepted; copyData then only reports whether the item exists.
  EXPECT_EQ(keychain.copyData(kHistory, nullptr), KeychainStatus::Success);
}

TEST_F(KeychainTest, EmptyDataIsAnItem) {
  ASSERT_EQ(keychain.add(kDeviceId, {}), KeychainStatus::Success);
  // The buffer starts non-empty to show that a successful copy clears it rather than leaving it
  // alone.
  Bytes out = {9};
  EXPECT_EQ(keychain.copyData(kDeviceId, &out), KeychainStatus::Success);
  EXPECT_TRUE(out.empty());
}

TEST_F(KeychainTest, MissingItemIsNotFoundForEveryOperation) {
  // copyData fills the buffer only on success, so after ItemNotFound it still holds {7}.
  Bytes out = {7};
  EXPECT_EQ(keychain.copyData(kDeviceId, &out), KeychainStatus::ItemNotFound);
  EXPECT_EQ(out, Bytes{7});  // untouched
  EXPECT_EQ(keychain.update(kDeviceId, toBytes("x")), KeychainStatus::ItemNotFound);
  EXPECT_EQ(keychain.remove(kDeviceId), KeychainStatus::ItemNotFound);
  // update did not create it
  EXPECT_EQ(keychain.copyData(kDeviceId, nullptr), KeychainStatus::ItemNotFound);
}

TEST_F(KeychainTest, DuplicateAddKeepsTheFirstValue) {
  ASSERT_EQ(keychain.add(kDeviceId, toBytes("first")), KeychainStatus::Success);
  // add never overwrites: a second add returns DuplicateItem and the first value stays.
  EXPECT_EQ(keychain.add(kDeviceId, toBytes("second")), KeychainStatus::DuplicateItem);
  EXPECT_EQ(read(kDeviceId), toBytes("first"));
}

TEST_F(KeychainTest, UpdateReplacesTheData) {
  // A long value followed by a short one shows the old file is fully replaced, with no leftover
  // bytes and no temporary file.
  ASSERT_EQ(keychain.add(kDeviceId, toBytes("a much longer first value")), KeychainStatus::Success);
  ASSERT_EQ(keychain.update(kDeviceId, toBytes("short")), KeychainStatus::Success);
  EXPECT_EQ(read(kDeviceId), toBytes("short"));
  EXPECT_TRUE(strayFiles().empty());
}

TEST_F(KeychainTest, RemoveDeletesOnlyThatItem) {
  ASSERT_EQ(keychain.add(kDeviceId, toBytes("id")), KeychainStatus::Success);
  ASSERT_EQ(keychain.add(kHistory, toBytes("h")), KeychainStatus::Success);
  EXPECT_EQ(keychain.remove(kDeviceId), KeychainStatus::Success);
  EXPECT_EQ(keychain.copyData(kDeviceId, nullptr), KeychainStatus::ItemNotFound);
  EXPECT_EQ(read(kHistory), toBytes("h"));
  // Re-adding after a remove succeeds, so remove leaves nothing behind that would count as a
  // duplicate.
  EXPECT_EQ(keychain.add(kDeviceId, toBytes("again")), KeychainStatus::Success);
  EXPECT_EQ(read(kDeviceId), toBytes("again"));
}

TEST_F(KeychainTest, ServiceAndAccountBothKeyTheItem) {
  // Joining service and account naively would merge these: "ab"+"c", "a"+"bc" and "ab"+"" all give
  // "abc". Each must stay a separate item, and an empty account is accepted, unlike an empty
  // service.
  const GenericPassword items[] = {
      {"ab", "c"}, {"a", "bc"}, {"ab", ""}, {"s", "account"}, {"s", "other account"},
  };
  for (std::size_t i = 0; i < std::size(items); ++i) {
    ASSERT_EQ(keychain.add(items[i], toBytes(std::to_string(i))), KeychainStatus::Success) << i;
  }
  for (std::size_t i = 0; i < std::size(items); ++i) {
    EXPECT_EQ(read(items[i]), toBytes(std::to_string(i))) << i;
  }
}

TEST_F(KeychainTest, KeysNeverBecomePathComponents) {
  // Traversal segments, absolute paths, separators, an embedded NUL (its length of 10 is given
  // because a C string would stop at the NUL), 5000-byte keys far beyond name limits, and
  // non-ASCII text.
  const GenericPassword hostile[] = {
      {"../../escape", "../x"},
      {"/etc/passwd", "/"},
      {"a/b", "c\\d"},
      {std::string("nul\0inside", 10), "x"},
      {std::string(5000, 'k'), std::string(5000, 'v')},
      {"中文服务", "账号"},
  };
  for (const auto& item : hostile) {
    const fs::path path = keychain.itemPath(item);
    EXPECT_EQ(path.parent_path(), keychain.directory());
    // The name length is fixed whatever the key, so even the 5000-byte pair gives a 69-character
    // file name.
    EXPECT_EQ(path.filename().string().size(), 64u + 5u);  // hex SHA-256 + ".item"
    ASSERT_EQ(keychain.add(item, toBytes(item.account)), KeychainStatus::Success);
    EXPECT_EQ(read(item), toBytes(item.account));
  }
  // Exactly one entry per item: every key got its own file and nothing else was left in the
  // directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(keychain.directory()), {}),
            static_cast<long>(std::size(hostile)));
}

TEST_F(KeychainTest, DirectoryIsPrivateAndItemsAreOwnerOnly) {
  // Even a directory made with looser permissions is tightened.
  fs::create_directories(keychain.directory());
  // Loosens the directory to 0744 before the first add, so add itself must tighten it.
  fs::permissions(keychain.directory(),
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  ASSERT_EQ(keychain.add(kDeviceId, toBytes("id")), KeychainStatus::Success);
  EXPECT_EQ(modeOf(keychain.directory()), 0700u);
  EXPECT_EQ(modeOf(keychain.itemPath(kDeviceId)), 0600u);
  ASSERT_EQ(keychain.update(kDeviceId, toBytes("id2")), KeychainStatus::Success);
  // The replacement file written by update must keep 0600 as well.
  EXPECT_EQ(modeOf(keychain.itemPath(kDeviceId)), 0600u);
}

TEST_F(KeychainTest, ItemsSurviveARelaunch) {
  ASSERT_EQ(keychain.add(kDeviceId, toBytes("device")), KeychainStatus::Success);
  ASSERT_EQ(keychain.add(kHistory, toBytes("history")), KeychainStatus::Success);
  // A second instance with default settings on the same directory finds both items, so everything
  // a read needs is on disk.
  Keychain relaunched(keychain.directory());
  Bytes out;
  EXPECT_EQ(relaunched.copyData(kDeviceId, &out), KeychainStatus::Success);
  EXPECT_EQ(out, toBytes("device"));
  EXPECT_EQ(relaunched.copyData(kHistory, &out), KeychainStatus::Success);
  EXPECT_EQ(out, toBytes("history"));
}

TEST_F(KeychainTest, EmptyServiceIsAParameterError) {
  // An empty service is rejected with Param by all four operations, unlike the empty account
  // accepted above.
  const GenericPassword noService{"", "account"};
  EXPECT_EQ(keychain.add(noService, toBytes("x")), KeychainStatus::Param);
  EXPECT_EQ(keychain.copyData(noService, nullptr), KeychainStatus::Param);
  EXPECT_EQ(keychain.update(noService, toBytes("x")), KeychainStatus::Param);
  EXPECT_EQ(keychain.remove(noService), KeychainStatus::Param);
}

// --- failed writes keep the old item ---------------------------------------

TEST_F(KeychainTest, InjectedFailuresHitOnceAndTouchNothing) {
  struct Case {
    KeychainOperation operation;
    KeychainStatus status;
  };
  const Case cases[] = {
      {KeychainOperation::Add, KeychainStatus::IOError},
      {KeychainOperation::Update, KeychainStatus::IOError},
      {KeychainOperation::Update, KeychainStatus::InteractionNotAllowed},
      {KeychainOperation::Copy, KeychainStatus::InteractionNotAllowed},
      {KeychainOperation::Copy, KeychainStatus::Decode},
      {KeychainOperation::Remove, KeychainStatus::IOError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(statusText(c.status));
    // The result is ignored: on the first case there is nothing to remove.
    keychain.remove(kDeviceId);
    if (c.operation != KeychainOperation::Add) {
      // Except for Add, an "old" item must exist so the checks below can show that the failed call
      // kept it; the Add case starts with no item at all.
      ASSERT_EQ(keychain.add(kDeviceId, toBytes("old")), KeychainStatus::Success);
    }
    // Arms a single failure for the next call of that operation only.
    keychain.failNextForTesting(c.operation, c.status);
    Bytes out = toBytes("untouched");
    auto run = [&] {
      switch (c.operation) {
        case KeychainOperation::Add:
          return keychain.add(kDeviceId, toBytes("new"));
        case KeychainOperation::Update:
          return keychain.update(kDeviceId, toBytes("new"));
        case KeychainOperation::Copy:
          return keychain.copyData(kDeviceId, &out);
        case KeychainOperation::Remove:
          return keychain.remove(kDeviceId);
      }
      // Keeps a return value on every path; each listed case returns before this.
      return KeychainStatus::Success;
    };
    EXPECT_EQ(run(), c.status);
    // Even a failed Copy, Decode included, leaves the caller's buffer unchanged.
    EXPECT_EQ(out, toBytes("untouched"));
    if (c.operation == KeychainOperation::Add) {
      EXPECT_EQ(keychain.copyData(kDeviceId, nullptr), KeychainStatus::ItemNotFound);
    } else {
      EXPECT_EQ(read(kDeviceId), toBytes("old"));
    }
    // The armed failure was used up by one call, so the same call now succeeds; for Add it creates
    // the item and for Remove it deletes it, and the next case's remove starts over.
    EXPECT_EQ(run(), KeychainStatus::Success);  // only the next call fails
  }
}

TEST_F(KeychainTest, FailedUpdateOnDiskKeepsTheOldValueAndLeavesNoTemporaryFile) {
  // A real write failure, also when running as root (where permissions do
  // not stop writes): the file-size limit makes the write fail with EFBIG.
  ASSERT_EQ(keychain.add(kHistory, toBytes("unsent receipts")), KeychainStatus::Success);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; ignored, the
  // write instead fails with EFBIG.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // A 4096-byte cap against a 65536-byte value: the write must fail partway.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto status = keychain.update(kHistory, Bytes(64 * 1024, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(status, KeychainStatus::IOError);
  EXPECT_EQ(read(kHistory), toBytes("unsent receipts"));
  // No stray file means the partly written temporary file was removed after the failure.
  EXPECT_TRUE(strayFiles().empty());
  // And writing works again once the disk does.
  EXPECT_EQ(keychain.update(kHistory, Bytes(64 * 1024, 'x')), KeychainStatus::Success);
}

TEST_F(KeychainTest, KeychainDirectoryThatIsAFileIsAnErrorNotAMissingItem) {
  // Asking the sandbox for the directory creates it, so take the path once.
  const fs::path dir = keychain.directory();
  fs::remove_all(dir);
  // A regular file now stands where the directory belongs.
  overwrite(dir, toBytes("not a directory"));
  ASSERT_TRUE(fs::is_regular_file(dir));
  // Each operation reports IOError instead of ItemNotFound or creating anything, and the last
  // check shows the file is still there, unchanged.
  EXPECT_EQ(keychain.add(kDeviceId, toBytes("id")), KeychainStatus::IOError);
  EXPECT_EQ(keychain.copyData(kDeviceId, nullptr), KeychainStatus::IOError);
  EXPECT_EQ(keychain.update(kDeviceId, toBytes("id")), KeychainStatus::IOError);
  EXPECT_EQ(keychain.remove(kDeviceId), KeychainStatus::IOError);
  EXPECT_EQ(fileBytes(dir), toBytes("not a directory"));
}

// --- unreadable and damaged items ------------------------------------------

TEST_F(KeychainTest, UnreadableItemIsAnErrorNotAMissingItem) {
  // Something that exists at the item's path but cannot be read as a file.
  fs::create_directories(keychain.itemPath(kDeviceId));
  // A directory at the item path is an I/O error for copy; add sees that the path is taken and
  // returns DuplicateItem, while other items are still merely missing.
  EXPECT_EQ(keychain.copyData(kDeviceId, nullptr), KeychainStatus::IOError);
  EXPECT_EQ(keychain.add(kDeviceId, toBytes("x")), KeychainStatus::DuplicateItem);
  EXPECT_EQ(keychain.copyData(kHistory, nullptr), KeychainStatus::ItemNotFound);
}

TEST_F(KeychainTest, SymlinkAtTheItemPathIsNotFollowed) {
  const fs::path outside = keychain.directory().parent_path() / "outside";
  ASSERT_EQ(keychain.add(kHistory, toBytes("h")), KeychainStatus::Success);
  // The file outside holds valid item bytes, so IOError rather than Decode shows the link is
  // refused before its contents are looked at.
  fs::copy_file(keychain.itemPath(kHistory), outside);
  fs::create_symlink(outside, keychain.itemPath(kDeviceId));
  EXPECT_EQ(keychain.copyData(kDeviceId, nullptr), KeychainStatus::IOError);
}

TEST_F(KeychainTest, DamagedItemFilesAreDecodeErrors) {
  ASSERT_EQ(keychain.add(kHistory, toBytes("receipts")), KeychainStatus::Success);
  ASSERT_EQ(keychain.add(kDeviceId, toBytes("device")), KeychainStatus::Success);
  const Bytes good = fileBytes(keychain.itemPath(kHistory));
  const Bytes otherItem = fileBytes(keychain.itemPath(kDeviceId));

  // Toggles the lowest bit of one byte in an otherwise valid file.
  auto flipped = [&](std::size_t at) {
    Bytes b = good;
    b[at] ^= 0x01;
    return b;
  };
  // The cases treat offset 0 as the magic, offset 4 as the version and the last byte as the
  // checksum. A well-formed file written for kDeviceId still fails, so a file is tied to the key
  // it was written for.
  const std::pair<const char*, Bytes> damaged[] = {
      {"empty file", {}},
      {"garbage", toBytes("this is not a keychain item at all")},
      {"truncated", Bytes(good.begin(), good.end() - 3)},
      {"extra byte",
       [&] {
         Bytes b = good;
         b.push_back(0);
         return b;
       }()},
      {"bad magic", flipped(0)},
      {"bad version", flipped(4)},
      {"data byte flipped", flipped(good.size() - 10)},
      {"checksum flipped", flipped(good.size() - 1)},
      {"another item's file", otherItem},
  };
  for (const auto& [why, bytes] : damaged) {
    overwrite(keychain.itemPath(kHistory), bytes);
    Bytes out = toBytes("untouched");
    // Every kind of damage is a Decode error, never ItemNotFound, and the buffer is left alone.
    EXPECT_EQ(keychain.copyData(kHistory, &out), KeychainStatus::Decode) << why;
    EXPECT_EQ(out, toBytes("untouched")) << why;
  }
  // A damaged item can still be replaced or removed.
  EXPECT_EQ(keychain.update(kHistory, toBytes("fresh")), KeychainStatus::Success);
  EXPECT_EQ(read(kHistory), toBytes("fresh"));
  overwrite(keychain.itemPath(kHistory), toBytes("junk"));
  EXPECT_EQ(keychain.remove(kHistory), KeychainStatus::Success);
}

// --- locked device ----------------------------------------------------------

TEST_F(KeychainTest, LockedDeviceRefusesEverythingUntilUnlocked) {
  ASSERT_EQ(keychain.add(kDeviceId, toBytes("id")), KeychainStatus::Success);
  // While locked, every operation returns InteractionNotAllowed, even an add of an item that does
  // not exist.
  keychain.setLockedForTesting(true);
  EXPECT_EQ(keychain.copyData(kDeviceId, nullptr), KeychainStatus::InteractionNotAllowed);
  EXPECT_EQ(keychain.add(kHistory, toBytes("h")), KeychainStatus::InteractionNotAllowed);
  EXPECT_EQ(keychain.update(kDeviceId, toBytes("x")), KeychainStatus::InteractionNotAllowed);
  EXPECT_EQ(keychain.remove(kDeviceId), KeychainStatus::InteractionNotAllowed);
  keychain.setLockedForTesting(false);
  EXPECT_EQ(read(kDeviceId), toBytes("id"));
  // The refused add created nothing.
  EXPECT_EQ(keychain.copyData(kHistory, nullptr), KeychainStatus::ItemNotFound);
}

TEST_F(KeychainTest, ResetClearsTestControls) {
  ASSERT_EQ(keychain.add(kDeviceId, toBytes("id")), KeychainStatus::Success);
  keychain.failNextForTesting(KeychainOperation::Copy, KeychainStatus::IOError);
  keychain.setLockedForTesting(true);
  // One reset clears both the armed Copy failure and the lock, yet keeps the stored items; the
  // read below would fail if either control were still set.
  keychain.resetForTesting();
  EXPECT_EQ(read(kDeviceId), toBytes("id"));
}

TEST_F(KeychainTest, StatusTextNamesTheCode) {
  EXPECT_EQ(statusText(KeychainStatus::ItemNotFound), "ItemNotFound (-25300)");
  EXPECT_EQ(statusText(KeychainStatus::Success), "Success (0)");
  // A value outside the enum still gets a name with its number.
  EXPECT_EQ(statusText(static_cast<KeychainStatus>(-1)), "Unknown (-1)");
}

// --- the store record ---------------------------------------------------------

TEST_F(KeychainTest, TestProgramsKeepItemsInFiles) {
  // The test program's environment selects FilesOnly, so the shared keychain here stores items in
  // files and never uses the Secret Service.
  EXPECT_EQ(KeychainSettings::fromEnvironment().preference, KeychainStorePreference::FilesOnly);
  EXPECT_EQ(keychain.storeKind(), KeychainStoreKind::Files);
}

TEST_F(KeychainTest, ASandboxRecordedAsSecretServiceIsUnreadableWithFilesOnly) {
  // Recorded by a launch that used the Secret Service; this one may not.
  ASSERT_TRUE(StoreRecord::writeSecretService(keychain.directory(), std::string(32, 'a')));
  KeychainSettings filesOnly;
  filesOnly.preference = KeychainStorePreference::FilesOnly;
  Keychain relaunched(keychain.directory(), filesOnly);
  EXPECT_EQ(relaunched.storeKind(), KeychainStoreKind::Unavailable);
  EXPECT_EQ(relaunched.add(kDeviceId, toBytes("id")), KeychainStatus::IOError);
  EXPECT_EQ(relaunched.copyData(kDeviceId, nullptr), KeychainStatus::IOError);
  EXPECT_FALSE(fs::exists(relaunched.itemPath(kDeviceId)));
}

TEST_F(KeychainTest, AStoreRecordThatCannotBeUnderstoodMakesTheKeychainUnreadable) {
  const fs::path record = keychain.directory() / StoreRecord::kFileName;
  // Each record must be rejected: the store must be a known one, the id must be 32 hex characters
  // ("abc" is too short, 'z' is not hex), and the last line must end with a newline.
  const std::pair<const char*, std::string> records[] = {
      {"empty", ""},
      {"garbage", "hello"},
      {"unknown store", "store=cloud\nsandbox=" + std::string(32, 'a') + "\n"},
      {"short id", "store=secret-service\nsandbox=abc\n"},
      {"id not hex", "store=secret-service\nsandbox=" + std::string(32, 'z') + "\n"},
      {"no final newline", "store=secret-service\nsandbox=" + std::string(32, 'a')},
  };
  for (const auto& [why, contents] : records) {
    SCOPED_TRACE(why);
    // Needed before writing the record, since SetUp removed the directory.
    fs::create_directories(keychain.directory());
    overwrite(record, toBytes(contents));
    Keychain relaunched(keychain.directory());
    // The capture starts after the relaunch is built, so the message it finds is logged by the
    // copyData call.
    LogCapture log;
    EXPECT_EQ(relaunched.copyData(kDeviceId, nullptr), KeychainStatus::IOError);
    EXPECT_TRUE(log.contains("cannot be read; the keychain is unreadable"));
  }
  // Not a file at all.
  fs::remove(record);
  // A directory at the record's path also leaves the store Unavailable.
  fs::create_directories(record);
  Keychain relaunched(keychain.directory());
  EXPECT_EQ(relaunched.storeKind(), KeychainStoreKind::Unavailable);
}

TEST(SecretServiceAttributeTest, KeysBecomeUtf8TextWithoutMerging) {
  // Valid UTF-8 passes through unchanged; '%' becomes "%25", so an escape can never match literal
  // text, and NUL and every byte of an invalid sequence become %XX in upper-case hex.
  const std::pair<std::string, std::string> cases[] = {
      {"vaDerere.device.deviceid", "vaDerere.device.deviceid"},
      {"中文", "中文"},
      {"100%", "100%25"},
      {std::string("a\0b", 3), "a%00b"},
      {"\xff", "%FF"},
      {"\xe4\xb8", "%E4%B8"},                // cut short
      {"\xc0\xaf", "%C0%AF"},                // overlong "/"
      {"\xed\xa0\x80", "%ED%A0%80"},         // a UTF-16 surrogate
      {"\xf4\x90\x80\x80", "%F4%90%80%80"},  // past U+10FFFF
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(SecretServiceStore::attributeText(bytes), text);
  }
}

// --- threads ----------------------------------------------------------------

TEST_F(KeychainTest, ConcurrentWritersAndReadersSeeWholeValues) {
  ASSERT_EQ(keychain.add(kHistory, Bytes(1000, 'a')), KeychainStatus::Success);
  std::atomic<int> badReads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const GenericPassword own{"thread", std::to_string(t)};
      for (int n = 0; n < 20; ++n) {
        // Thread t writes 1000+t bytes of 'a'+t, so the length names the writer: a 1002-byte read
        // must be all 'c', and a torn or mixed value fails the check below.
        const Bytes value(1000 + t, static_cast<std::uint8_t>('a' + t));
        if (keychain.update(kHistory, value) != KeychainStatus::Success) ++badReads;
        // Each thread adds its own item once, on its first pass.
        if (n == 0 && keychain.add(own, value) != KeychainStatus::Success) ++badReads;
        Bytes out;
        if (keychain.copyData(kHistory, &out) != KeychainStatus::Success) ++badReads;
        // Whatever writer won, the value is one of theirs, whole.
        if (out.size() < 1000 || out.size() > 1003 ||
            out != Bytes(out.size(), static_cast<std::uint8_t>('a' + (out.size() - 1000)))) {
          ++badReads;
        }
      }
    });
  }
  // A fifth thread keeps arming Remove failures while the others run. No thread calls remove, so
  // none fires; the last one stays armed until the next SetUp reset.
  threads.emplace_back([&] {
    for (int n = 0; n < 20; ++n)
      keychain.failNextForTesting(KeychainOperation::Remove, KeychainStatus::IOError);
  });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(badReads.load(), 0);
  // Each thread's own item holds its first value, 1000+t bytes long.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(read({"thread", std::to_string(t)}).size(), 1000u + t);
  EXPECT_TRUE(strayFiles().empty());
}

}  // namespace
}  // namespace platform::security
