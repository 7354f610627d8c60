/*
 * Holds the session state: the current, last and temporary account records and the recent-accounts
 * list, all guarded by one mutex. Persistence always happens outside the lock. The constructor
 * restores the last account from the keychain and the list from the user defaults, then registers
 * sessionSnapshot as the network manager's token source. updateCurrentUser merges or replaces the
 * current record, queues its dictionary form to the keychain and mirrors it into the last record.
 * The list is rewritten to the user defaults after each change, without secrets, and head images
 * live in a property list keyed by uid.
 */
#include "sdk/core/session/user.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/user_defaults.h"
#include "sdk/core/net/orvels_net_manager.h"

namespace sdk {

namespace {

// Keys of the dictionary form that stay out of the recent-accounts list: the
// list is a plain preferences file, so secrets are never written to it and
// entries read back carry neither a password nor a token.
constexpr const char* kSecretKeys[] = {CurUserModel::kUserPwdKey, CurUserModel::kAuthTokenKey};

void logUnarchiveFailure(const char* reason) {
  platform::logf("Unarchive  failed: %s", reason);
}

std::filesystem::path headImageFile() {
  return platform::Sandbox::documentsDirectory() / User::kHeadImageFileName;
}

// A missing or non-dictionary file reads as empty, so the next stored image starts a fresh file.
platform::Dictionary readHeadImages() {
  std::optional<platform::Value> stored = platform::plist::readFile(headImageFile());
  if (stored && stored->isDictionary()) return *stored->asDictionary();
  return {};
}

bool sameAccount(const CurUserModel& a, const CurUserModel& b) {
  return a.account() == b.account();
}

// Registered accounts only: a name, and not a guest.
bool belongsInRecentList(const CurUserModel& user) {
  return user.hasAccount() && !user.isGuestAccount();
}

}  // namespace

User& User::sharedInstance() {
  static User* instance = new User();  // lives for the whole process
  return *instance;
}

// The last user is restored before the list and before the provider is registered, so lastUser_ is
// non-null whenever sessionSnapshot first runs.
User::User() : currentUser_(std::make_shared<CurUserModel>()) {
  restoreTheLastUser();
  restoreUserList();
  // The requests take their session token from here.
  OrvelsNetManager::sharedInstance().setSessionProvider([this] { return sessionSnapshot(); });
}

// ---- session -----------------------------------------------------------------

void User::updateCurrentUser(const std::shared_ptr<CurUserModel>& user) {
  if (!user) return;
  isLogined_.store(true);

  platform::Dictionary form;
  std::shared_ptr<CurUserModel> last;
  {
    std::lock_guard lock(mutex_);
    const std::optional<std::string> uid = user->uid();
    // The same uid, or an incoming record without one, merges into the existing object, so holders
    // of currentUser() see the new fields. A different uid swaps in the incoming object. With a
    // current uid of "42", an incoming "42" or no uid merges, while an incoming "7" replaces.
    if (uid == currentUser_->uid() || !user->hasUid()) {
      currentUser_->updateWithUserModel(*user);
    } else {
      currentUser_ = user;
    }
    // The form and the last-user pointer are taken under the lock; the keychain write and the
    // mirror run after the lock is released.
    form = currentUser_->getBasicDictionary();
    last = lastUser_;
  }

  // Queued: a login does not wait for the disk on the main thread.
  OrvelsKeyChainManager::sharedInstance().writeToKeychainWithData(
      platform::Value(form), kLastUserInfoKey, KeychainWriteTiming::Behind);
  // lastUser_ is never null here, because the constructor sets it and setLastUser substitutes an
  // empty record for null.
  last->setValuesForPropertyWitDic(form);
}

// Only the uid is cleared; the record's token and other fields stay, and nothing persisted
// changes.
void User::logoutCurUser() {
  currentUser()->setUid(std::nullopt);
  isLogined_.store(false);
  isLoginAnnounced_.store(false);
}

void User::restoreTheLastUser() {
  auto last = std::make_shared<CurUserModel>();
  KeyChainReadResult stored =
      OrvelsKeyChainManager::sharedInstance().readKeyChainDataWithKey(kLastUserInfoKey);
  KeyChainReadResult::Status status = stored.status;
  // Anything but Found leaves an empty record. A found value that is not a dictionary is
  // downgraded to Damaged before the status is published.
  if (stored.found()) {
    if (!stored.value->isDictionary()) {
      platform::logf("Unarchive of %s failed: %s", kLastUserInfoKey,
                     "the stored account is not a dictionary");
      status = KeyChainReadResult::Status::Damaged;
    } else if (!last->setValuesForPropertyWitDic(*stored.value->asDictionary())) {
      platform::logf("The stored account %s has fields of an unexpected type", kLastUserInfoKey);
    }
  }
  // Published atomically, so other threads may read the status without the mutex.
  lastUserReadStatus_.store(status);
  std::lock_guard lock(mutex_);
  lastUser_ = std::move(last);
}

// ---- recent accounts ---------------------------------------------------------

void User::restoreUserList() {
  std::optional<platform::Value> stored =
      platform::UserDefaults::standard().objectForKey(kUserListKey);
  // When nothing is stored, userList_ stays as constructed, empty, and nothing is logged.
  if (!stored) return;

  std::vector<std::shared_ptr<CurUserModel>> list;
  bool carriesSecrets = false;
  auto install = [this](std::vector<std::shared_ptr<CurUserModel>> records) {
    std::lock_guard lock(mutex_);
    userList_ = std::move(records);
  };

  // Any malformed level, even a single bad entry, discards the whole list. The stored bytes stay
  // in the defaults until the next storeUserList.
  if (!stored->isBytes()) {
    logUnarchiveFailure("the stored list is not an archive");
    return install({});
  }
  std::optional<platform::Value> archived = platform::archive::unarchive(*stored->asBytes());
  if (!archived) {
    logUnarchiveFailure("the stored list is damaged");
    return install({});
  }
  const platform::Array* entries = archived->asArray();
  if (entries == nullptr) {
    logUnarchiveFailure("the stored list is not an array");
    return install({});
  }
  for (const platform::Value& entry : *entries) {
    const platform::Dictionary* form = entry.asDictionary();
    if (form == nullptr) {
      logUnarchiveFailure("an entry of the stored list is not a dictionary");
      return install({});
    }
    auto record = std::make_shared<CurUserModel>();
    if (!record->setValuesForPropertyWitDic(*form)) {
      platform::logLine("An entry of the recent-accounts list has fields of an unexpected type");
    }
    // Any entry carrying a password or token key triggers one rewrite after the list is installed.
    for (const char* key : kSecretKeys) carriesSecrets = carriesSecrets || form->contains(key);
    list.push_back(std::move(record));
  }
  install(std::move(list));
  // A list written by an older version carries passwords and tokens in the
  // clear: write it again without them.
  if (carriesSecrets) storeUserList();
}

void User::addUserToUserList(const std::shared_ptr<CurUserModel>& user) {
  if (!user || !belongsInRecentList(*user)) return;
  {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<CurUserModel>> list;
    for (const auto& entry : userList_) {
      // Entries that are the same object or the same account are dropped; the others keep their
      // order.
      if (entry.get() != user.get() && !sameAccount(*entry, *user)) {
        list.push_back(entry);
        continue;
      }
      const std::optional<std::string> pwd = user->pwd();
      // An incoming record without a password inherits the replaced entry's password. This only
      // helps within a run, since the stored list keeps no passwords. Example: for the list [A, B,
      // C], adding B' without a password gives [B' with B's password, A, C].
      if (!pwd || pwd->empty()) user->setPwd(entry->pwd());
    }
    list.insert(list.begin(), user);
    // The newest account goes first, and the oldest ones fall off beyond kMaxRecentAccounts.
    if (list.size() > kMaxRecentAccounts) list.resize(kMaxRecentAccounts);
    userList_ = std::move(list);
  }
  storeUserList();
}

void User::deleteUserFromUserList(const CurUserModel& user) {
  if (!belongsInRecentList(user)) return;
  // Deleting the logged-in account also blanks the keychain copy, so the next start restores an
  // empty last user.
  if (sameAccount(user, *currentUser())) {
    OrvelsKeyChainManager::sharedInstance().writeToKeychainWithData(
        platform::Value(platform::Dictionary{}), kLastUserInfoKey, KeychainWriteTiming::Behind);
  }
  {
    std::lock_guard lock(mutex_);
    // Every entry for that account is removed, not only the first.
    std::erase_if(userList_, [&](const std::shared_ptr<CurUserModel>& entry) {
      return sameAccount(*entry, user);
    });
  }
  storeUserList();
}

void User::storeUserList() {
  platform::Array forms;
  for (const auto& entry : userList()) {
    platform::Dictionary form = entry->getBasicDictionary();
    // Secrets are stripped from a copied form; the in-memory records keep them.
    for (const char* key : kSecretKeys) form.erase(key);
    forms.emplace_back(std::move(form));
  }
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObject(kUserListKey,
                     platform::archive::archivedData(platform::Value(std::move(forms))));
  if (!defaults.synchronize()) platform::logLine("The recent-accounts list could not be stored");
}

// ---- head image --------------------------------------------------------------

void User::restoreUserImage(platform::Bytes image) {
  const std::optional<std::string> uid = currentUser()->uid();
  // An absent or empty uid stores nothing, since images are keyed by uid.
  if (!uid || uid->empty()) {
    platform::logLine("No head image stored: nobody is logged in");
    return;
  }
  // The uid is captured by value, so a logout before the task runs still files the image under the
  // account that set it. The read-modify-write of the whole file runs on a global queue.
  platform::DispatchQueue::global().async([uid = *uid, image = std::move(image)]() mutable {
    platform::Dictionary images = readHeadImages();
    images.set(uid, platform::Value(std::move(image)));
    platform::FileManager::createDirectory(headImageFile().parent_path());
    if (!platform::plist::writeFileAtomically(headImageFile(),
                                              platform::Value(std::move(images)))) {
      platform::logLine("The head image could not be stored");
    }
  });
}

// Runs on the calling thread. A missing entry or a non-bytes value leaves the record's image as it
// was.
void User::getUserImage() {
  std::shared_ptr<CurUserModel> current = currentUser();
  const std::optional<std::string> uid = current->uid();
  if (!uid) return;
  const platform::Dictionary images = readHeadImages();
  const platform::Value* image = images.get(*uid);
  if (image != nullptr && image->isBytes()) current->setHeadImageData(*image->asBytes());
}

// ---- identifier and last-user storage ----------------------------------------

void User::writeIdentifierStrInKeyChain(const std::string& identifier,
                                        const std::string& withIDFVKey,
                                        const std::string& withVendor) {
  // The value ends up nested twice: the manager stores {"DATA": {withIDFVKey: identifier}} in the
  // item named withVendor.
  platform::Dictionary data;
  data.set(withIDFVKey, identifier);
  OrvelsKeyChainManager::sharedInstance().writeToKeychainWithData(
      platform::Value(std::move(data)), withVendor, KeychainWriteTiming::Behind);
}

std::optional<platform::Value> User::readIdentifierStrInKeyChain(const std::string& idfvKey,
                                                                 const std::string& withVendor) {
  std::optional<platform::Value> data =
      OrvelsKeyChainManager::sharedInstance().getKeyChainDataWithKey(withVendor);
  if (!data) return std::nullopt;
  const platform::Value* value = data->get(idfvKey);
  if (value == nullptr) return std::nullopt;
  return *value;
}

void User::saveLasrUserInfo(const platform::Value& info, std::string_view toUserDefaultsWithKey) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObject(toUserDefaultsWithKey, info);
  defaults.synchronize();
}

std::optional<platform::Value> User::getLastUserInfoFromUserDefaultsWithKey(std::string_view key) {
  return platform::UserDefaults::standard().objectForKey(key);
}

// ---- accessors ---------------------------------------------------------------

std::shared_ptr<CurUserModel> User::currentUser() const {
  std::lock_guard lock(mutex_);
  return currentUser_;
}

void User::setCurrentUser(std::shared_ptr<CurUserModel> user) {
  std::lock_guard lock(mutex_);
  // A null argument is replaced by an empty record, which keeps currentUser() non-null for the
  // callers that dereference it.
  currentUser_ = user ? std::move(user) : std::make_shared<CurUserModel>();
}

std::shared_ptr<CurUserModel> User::lastUser() const {
  std::lock_guard lock(mutex_);
  return lastUser_;
}

void User::setLastUser(std::shared_ptr<CurUserModel> user) {
  std::lock_guard lock(mutex_);
  lastUser_ = user ? std::move(user) : std::make_shared<CurUserModel>();
}

std::shared_ptr<CurUserModel> User::tempUser() const {
  std::lock_guard lock(mutex_);
  return tempUser_;
}

void User::setTempUser(std::shared_ptr<CurUserModel> user) {
  std::lock_guard lock(mutex_);
  // Unlike the current and last records, the temporary record may be set to null.
  tempUser_ = std::move(user);
}

std::vector<std::shared_ptr<CurUserModel>> User::userList() const {
  std::lock_guard lock(mutex_);
  return userList_;
}

void User::setUserList(std::vector<std::shared_ptr<CurUserModel>> list) {
  std::lock_guard lock(mutex_);
  userList_ = std::move(list);
}

SessionSnapshot User::sessionSnapshot() const {
  SessionSnapshot snapshot;
  std::shared_ptr<CurUserModel> current = currentUser();
  // A missing uid or token becomes "", the form the network manager receives.
  snapshot.currentUid = current->uid().value_or("");
  snapshot.currentAuthToken = current->authToken().value_or("");
  snapshot.lastAuthToken = lastUser()->authToken().value_or("");
  return snapshot;
}

std::optional<std::string> User::sessionAuthToken() const {
  std::shared_ptr<CurUserModel> current = currentUser();
  // With a uid, the current record's token is returned, even when it is absent. Without one, the
  // last account's token stands in.
  if (current->hasUid()) return current->authToken();
  return lastUser()->authToken();
}

}  // namespace sdk
