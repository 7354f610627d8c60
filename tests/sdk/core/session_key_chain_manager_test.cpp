// Keychain access of the SDK: the item format, damaged items and read errors.
#include <gtest/gtest.h>

#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"
#include "platform/security/keychain.h"
#include "sdk/core/session/orvels_key_chain_manager.h"

namespace {

using platform::Dictionary;
using platform::Value;
using platform::security::GenericPassword;
using platform::security::Keychain;
using platform::security::KeychainOperation;
using platform::security::KeychainStatus;
using sdk::KeyChainReadResult;
using sdk::OrvelsKeyChainManager;

// Every test in this file works on this one item key.
constexpr const char* kKey = "test.item";

// The raw keychain item the manager uses for a key. The key fills both fields of the generic
// password, so tests can read or plant bytes behind the manager's back.
GenericPassword item(const char* key) {
  return GenericPassword{key, key};
}

OrvelsKeyChainManager& manager() {
  return OrvelsKeyChainManager::sharedInstance();
}

TEST(SessionKeyChainManager, ItemIsAnArchivedDataDictionaryUnderServiceAndAccount) {
  const Value stored(Dictionary{{"uid", Value("u1")}, {"isGuest", Value(true)}});
  ASSERT_TRUE(manager().writeToKeychainWithData(stored, kKey));

  // Reads the stored bytes straight from the keychain to check the format, not just that the
  // manager can read back its own writes.
  platform::Bytes raw;
  ASSERT_EQ(Keychain::shared().copyData(item(kKey), &raw), KeychainStatus::Success);
  const std::optional<Value> archived = platform::archive::unarchive(raw);
  ASSERT_TRUE(archived);
  // The archive holds a dictionary whose only key is "DATA", with the written value inside it.
  EXPECT_EQ(*archived, Value(Dictionary{{"DATA", stored}}));

  EXPECT_EQ(manager().getKeyChainDataWithKey(kKey), stored);
  // A second write replaces the value.
  ASSERT_TRUE(manager().writeToKeychainWithData(Value("second"), kKey));
  EXPECT_EQ(manager().getKeyChainDataWithKey(kKey), Value("second"));
}

TEST(SessionKeyChainManager, NeverWrittenKeyGivesNothingAndLogsNothing) {
  // The keychain names its store once, at its first use; reads after that
  // are silent.
  (void)manager().readKeyChainDataWithKey("first.use");
  // Capture starts after the first use, so only the read of the missing key is checked for
  // silence.
  platform::LogCapture log;
  const KeyChainReadResult result = manager().readKeyChainDataWithKey("never.written");
  // A missing item is NotFound, kept apart from Damaged and from a read error.
  EXPECT_EQ(result.status, KeyChainReadResult::Status::NotFound);
  EXPECT_FALSE(result.value);
  EXPECT_TRUE(log.lines().empty());
}

struct DamagedCase {
  const char* name;
  platform::Bytes bytes;
};

TEST(SessionKeyChainManager, DamagedItemsGiveNothingAndALogLine) {
  const DamagedCase cases[] = {
      {"random bytes", platform::toBytes("not an archive at all")},
      {"truncated archive",
       [] {
         // A valid archive is cut in half, so 120 bytes would keep the first 60. It starts like an
         // archive but cannot be read to its end.
         platform::Bytes bytes =
             platform::archive::archivedData(Value(Dictionary{{"DATA", Value(1)}}));
         bytes.resize(bytes.size() / 2);
         return bytes;
       }()},
      {"archive without DATA", platform::archive::archivedData(Value(Dictionary{{"X", Value(1)}}))},
      {"archive of an array", platform::archive::archivedData(Value(platform::Array{Value(1)}))},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case's write left an item under the key; removing it lets add store exactly this
    // case's bytes.
    Keychain::shared().remove(item(kKey));
    ASSERT_EQ(Keychain::shared().add(item(kKey), c.bytes), KeychainStatus::Success);
    platform::LogCapture log;
    const KeyChainReadResult result = manager().readKeyChainDataWithKey(kKey);
    EXPECT_EQ(result.status, KeyChainReadResult::Status::Damaged);
    EXPECT_FALSE(result.value);
    // The log line names the key of the damaged item.
    EXPECT_TRUE(log.contains("Unarchive of test.item failed: "));
    // A damaged item holds nothing worth keeping: a write replaces it.
    EXPECT_TRUE(manager().writeToKeychainWithData(Value("fresh"), kKey));
    EXPECT_EQ(manager().getKeyChainDataWithKey(kKey), Value("fresh"));
  }
}

TEST(SessionKeyChainManager, EmptyItemDataLogsTheKey) {
  // The item exists but holds zero bytes.
  ASSERT_EQ(Keychain::shared().add(item(kKey), {}), KeychainStatus::Success);
  platform::LogCapture log;
  EXPECT_FALSE(manager().getKeyChainDataWithKey(kKey));
  // The log line names the key that had no data.
  EXPECT_TRUE(log.contains("test.item在keychain中,没有获取到数据"));
}

TEST(SessionKeyChainManager, ReadErrorIsReportedAndTheItemIsNotOverwritten) {
  ASSERT_TRUE(manager().writeToKeychainWithData(Value("precious"), kKey));

  for (KeychainStatus failure : {KeychainStatus::IOError, KeychainStatus::InteractionNotAllowed}) {
    SCOPED_TRACE(static_cast<int>(failure));
    // Only the next Copy fails, with the given status; later reads work again.
    Keychain::shared().failNextForTesting(KeychainOperation::Copy, failure);
    platform::LogCapture log;
    const KeyChainReadResult result = manager().readKeyChainDataWithKey(kKey);
    EXPECT_TRUE(result.isError());
    // The raw keychain status is carried as an int, so a caller can tell the two failures apart.
    EXPECT_EQ(result.keychainStatus, static_cast<int>(failure));
    EXPECT_FALSE(result.value);
    EXPECT_TRUE(log.contains("could not be read"));
  }

  // While the item cannot be read, a write leaves it alone.
  Keychain::shared().setLockedForTesting(true);
  platform::LogCapture log;
  EXPECT_FALSE(manager().writeToKeychainWithData(Value("replacement"), kKey));
  EXPECT_TRUE(log.contains("not overwritten"));
  // The failure line and the result line carry the same keychain status.
  EXPECT_TRUE(log.contains("写入失败???,-25308"));
  EXPECT_TRUE(log.contains("写kechain结果：-25308"));
  Keychain::shared().setLockedForTesting(false);
  // Once unlocked, the original value is still there.
  EXPECT_EQ(manager().getKeyChainDataWithKey(kKey), Value("precious"));
}

TEST(SessionKeyChainManager, FailedWriteKeepsTheOldItem) {
  ASSERT_TRUE(manager().writeToKeychainWithData(Value("old"), kKey));
  // With an item already present, the write is made to fail at its update step, and the old value
  // must survive.
  Keychain::shared().failNextForTesting(KeychainOperation::Update, KeychainStatus::IOError);
  platform::LogCapture log;
  EXPECT_FALSE(manager().writeToKeychainWithData(Value("new"), kKey));
  EXPECT_TRUE(log.contains("写入失败???,-36"));
  EXPECT_EQ(manager().getKeyChainDataWithKey(kKey), Value("old"));
}

TEST(SessionKeyChainManager, SuccessfulWriteLogsItsStatus) {
  platform::LogCapture log;
  EXPECT_TRUE(manager().writeToKeychainWithData(Value(1), kKey));
  // A successful write still logs its result line, with status 0, and no failure line.
  EXPECT_TRUE(log.contains("写kechain结果：0"));
  EXPECT_FALSE(log.contains("写入失败"));
}

}  // namespace
