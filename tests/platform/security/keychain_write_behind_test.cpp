// Keychain writes queued on the I/O queue: reads answer them at once, they
// land in order, a failed one keeps the previous item, and a write that waits
// comes after every queued one.
#include "platform/security/keychain_write_behind.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>

#include "platform/foundation/io_queue.h"
#include "platform/foundation/log.h"
#include "tests/support/io_gate.h"

namespace platform::security {

// Found by argument-dependent lookup, so failure messages show the status text instead of raw
// bytes.
void PrintTo(KeychainStatus status, std::ostream* os) {
  *os << statusText(status);
}

namespace {

const GenericPassword kLastUser{"lastUserInfo", "lastUserInfo"};
const GenericPassword kDeviceId{"vaDerere.device.deviceid", "vaDerere.device.deviceid"};

using test_support::IoGate;

// Adds or replaces the item, as the SDK's writers do.
KeychainWriteBehind::Write replaceWith(const GenericPassword& item, const Bytes& data) {
  // Item and data are captured by value because the write runs later on the I/O queue. An update
  // that finds nothing turns into an add; any other status is returned unchanged.
  return [item, data](Keychain& keychain) {
    const KeychainStatus status = keychain.update(item, data);
    return status == KeychainStatus::ItemNotFound ? keychain.add(item, data) : status;
  };
}

class KeychainWriteBehindTest : public ::testing::Test {
 protected:
  void SetUp() override { keychain.resetForTesting(); }
  // Flushing in TearDown keeps a write queued by one test from landing in the next.
  void TearDown() override { writes.flush(); }

  void queue(const GenericPassword& item, const std::string& text) {
    // The bytes given here answer reads at once; the closure is what later reaches the store.
    writes.write(item, toBytes(text), replaceWith(item, toBytes(text)));
  }
  std::string stored(const GenericPassword& item) {
    Bytes out;
    EXPECT_EQ(keychain.copyData(item, &out), KeychainStatus::Success);
    return toString(out);
  }

  Keychain& keychain = Keychain::shared();
  KeychainWriteBehind& writes = KeychainWriteBehind::shared();
};

TEST_F(KeychainWriteBehindTest, AQueuedWriteIsReadBackBeforeItReachesTheStore) {
  // The gate holds the I/O queue, so the write stays pending until open() is called.
  IoGate gate;  // the disk is slow
  queue(kLastUser, "ann");
  EXPECT_FALSE(std::filesystem::exists(keychain.itemPath(kLastUser)))
      << "the caller did not wait for the store";
  Bytes out;
  EXPECT_EQ(writes.copyData(kLastUser, &out), KeychainStatus::Success);
  EXPECT_EQ(toString(out), "ann");
  EXPECT_EQ(writes.copyData(kLastUser, nullptr), KeychainStatus::Success);
  // The write still counts as pending after being read back, since reads do not drain the queue.
  EXPECT_EQ(writes.pendingWrites(), 1u);
  gate.open();
  writes.flush();
  EXPECT_EQ(writes.pendingWrites(), 0u);
  EXPECT_EQ(stored(kLastUser), "ann");
}

TEST_F(KeychainWriteBehindTest, QueuedWritesLandInTheOrderTheyWereMade) {
  {
    IoGate gate;
    queue(kLastUser, "first");
    queue(kDeviceId, "device");
    queue(kLastUser, "second");
    Bytes out;
    EXPECT_EQ(writes.copyData(kLastUser, &out), KeychainStatus::Success);
    // With two writes queued for the same item, a read answers with the later one.
    EXPECT_EQ(toString(out), "second") << "the latest queued data answers";
  }
  writes.flush();
  EXPECT_EQ(stored(kLastUser), "second");
  EXPECT_EQ(stored(kDeviceId), "device");
}

TEST_F(KeychainWriteBehindTest, AFailedWriteIsLoggedAndKeepsThePreviousItem) {
  ASSERT_EQ(keychain.add(kLastUser, toBytes("old")), KeychainStatus::Success);
  keychain.failNextForTesting(KeychainOperation::Update, KeychainStatus::IOError);
  LogCapture log;
  queue(kLastUser, "new");
  writes.flush();
  // The logged line names only the status text.
  EXPECT_EQ(log.count("a queued write failed (IOError (-36))"), 1u);
  EXPECT_EQ(stored(kLastUser), "old");
  Bytes out;
  EXPECT_EQ(writes.copyData(kLastUser, &out), KeychainStatus::Success);
  // Once the write has failed, reads stop answering with its data and fall back to the keychain.
  EXPECT_EQ(toString(out), "old") << "reads no longer answer the failed write";
  EXPECT_EQ(log.count("new"), 0u) << "item data stays out of the log";
}

TEST_F(KeychainWriteBehindTest, AWriteThatWaitsComesAfterTheQueuedOnes) {
  // The queued add must have run for the direct update to find the item.
  queue(kLastUser, "queued");
  // The direct update succeeds only if the queued add ran first; otherwise it would return
  // ItemNotFound. The count of zero shows the queue was drained before the update.
  EXPECT_EQ(keychain.update(kLastUser, toBytes("direct")), KeychainStatus::Success);
  EXPECT_EQ(writes.pendingWrites(), 0u);
  EXPECT_EQ(stored(kLastUser), "direct");
}

TEST_F(KeychainWriteBehindTest, AReadWithoutQueuedWritesAsksTheKeychain) {
  EXPECT_EQ(writes.copyData(kDeviceId, nullptr), KeychainStatus::ItemNotFound);
  ASSERT_EQ(keychain.add(kDeviceId, toBytes("d1")), KeychainStatus::Success);
  Bytes out;
  EXPECT_EQ(writes.copyData(kDeviceId, &out), KeychainStatus::Success);
  EXPECT_EQ(toString(out), "d1");
}

}  // namespace
}  // namespace platform::security
