// A login's writes (the keychain copy of the user, the recent-accounts list in
// the user defaults) are queued on the I/O queue: the main thread does not
// wait for the disk, reads answer what was written, and the disk has it all
// once the queue is flushed.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/foundation/io_queue.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/user_defaults.h"
#include "platform/security/keychain.h"
#include "sdk/core/session/orvels_key_chain_manager.h"
#include "sdk/core/session/user.h"
#include "tests/support/io_gate.h"

namespace {

using platform::Value;
using platform::security::GenericPassword;
using platform::security::Keychain;
using platform::security::KeychainStatus;
using sdk::User;

using test_support::IoGate;

std::shared_ptr<sdk::CurUserModel> emailAccount(const std::string& uid) {
  auto record = std::make_shared<sdk::CurUserModel>();
  record->setUid(uid);
  record->setAccount(uid + "@example.com");
  record->setAuthToken("token-of-" + uid);
  record->setOpenType(Value(1));
  record->setIsGuest(false);
  return record;
}

TEST(SessionWriteBehind, ALoginDoesNotWaitForTheDiskAndReadsWhatItWrote) {
  User& user = User::sharedInstance();
  const GenericPassword item{User::kLastUserInfoKey, User::kLastUserInfoKey};
  auto& defaults = platform::UserDefaults::standard();
  {
    IoGate slowDisk;
    user.updateCurrentUser(emailAccount("u1"));
    user.addUserToUserList(user.currentUser());
    // Nothing is on disk yet...
    EXPECT_FALSE(std::filesystem::exists(Keychain::shared().itemPath(item)));
    EXPECT_FALSE(platform::plist::readFile(defaults.filePath()));
    // ...and the SDK reads what it wrote.
    const auto copy =
        sdk::OrvelsKeyChainManager::sharedInstance().getKeyChainDataWithKey(User::kLastUserInfoKey);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get("uid")->description(), "u1");
    EXPECT_TRUE(defaults.dataForKey(User::kUserListKey));
  }
  platform::IoQueue::shared().flush();
  platform::Bytes raw;
  EXPECT_EQ(Keychain::shared().copyData(item, &raw), KeychainStatus::Success);
  const auto onDisk = platform::plist::readFile(defaults.filePath());
  ASSERT_TRUE(onDisk);
  EXPECT_TRUE(onDisk->get(User::kUserListKey));
}

}  // namespace
