// The keychain's contract, run against both stores, and the rules for
// choosing between them. The Secret Service is a private one: this program
// runs under tests/support/with_private_keyring, which gives it its own
// session bus, home directories and gnome-keyring-daemon.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/foundation/sandbox.h"
#include "platform/security/file_item_store.h"
#include "platform/security/keychain.h"
#include "platform/security/store_record.h"

namespace platform::security {

// GoogleTest finds this overload by argument-dependent lookup in the enum's namespace, so a failed
// EXPECT_EQ on statuses prints statusText instead of a bare number.
void PrintTo(KeychainStatus status, std::ostream* os) {
  *os << statusText(status);
}
// Same for store kinds, printed through storeKindName.
void PrintTo(KeychainStoreKind kind, std::ostream* os) {
  *os << storeKindName(kind);
}

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Service and account are the same text in each of these items; tests that need another
// accessibility copy one and change only that field.
const GenericPassword kDeviceId{"vaDerere.device.deviceid", "vaDerere.device.deviceid"};
const GenericPassword kHistory{"TRANSACTION_HISTORY_KEY", "TRANSACTION_HISTORY_KEY"};
const GenericPassword kUser{"lastUser", "lastUser"};

// True only when the variable holds exactly "1"; unset, empty, "0" or "true" all count as outside
// the private keyring.
bool inPrivateKeyring() {
  const char* flag = std::getenv("SDK_PRIVATE_KEYRING");
  return flag && std::string(flag) == "1";
}

// Default settings except the preference, so the keychain never looks for the Secret Service.
KeychainSettings filesOnly() {
  KeychainSettings settings;
  settings.preference = KeychainStorePreference::FilesOnly;
  return settings;
}

// The private service, with deadlines that a loaded machine (or a sanitizer)
// cannot miss; the test of the deadline itself sets its own.
KeychainSettings secretService() {
  KeychainSettings settings;
  // The preference stays at its default; with the private service reachable, open() expects the
  // keychain to pick it.
  settings.secretService.detectionDeadline = 20s;
  settings.secretService.callDeadline = 20s;
  return settings;
}

// A keychain directory of its own for each call, inside the test's sandbox.
fs::path freshKeychainDirectory() {
  // The static atomic gives each call, from any thread, its own number: the first call yields
  // sandbox-0/Keychain, the next sandbox-1/Keychain. Nothing is created on disk here.
  static std::atomic<int> counter{0};
  return Sandbox::directory() / ("sandbox-" + std::to_string(counter++)) / "Keychain";
}

std::size_t itemFileCount(const fs::path& directory) {
  std::size_t count = 0;
  std::error_code error;
  // The error_code overload turns a missing directory into an empty loop, so a keychain that never
  // wrote anything counts 0 instead of throwing. Only names ending in ".item" count, so the store
  // record is never included.
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (entry.path().extension() == ".item") ++count;
  }
  return count;
}

// Where a launch looks for the Secret Service.
enum class Session {
  Ours,        // this test's private bus and keyring
  WithoutBus,  // a session bus address where no bus listens
  FilesOnly,   // ours, but the keychain may not use the Secret Service
};

// Runs tests/platform/security/keychain_launch on the keychain in
// `directory` (see there for the steps) and returns its output lines.
std::vector<std::string> launch(const fs::path& directory, Session session,
                                const std::vector<std::string>& steps) {
  // The child inherits this process's environment, except that WithoutBus drops the bus address
  // and both display variables.
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable) {
    const std::string_view entry = *variable;
    if (session == Session::WithoutBus &&
        (entry.starts_with("DBUS_SESSION_BUS_ADDRESS=") || entry.starts_with("DISPLAY=") ||
         entry.starts_with("WAYLAND_DISPLAY="))) {
      continue;
    }
    environment.emplace_back(entry);
  }
  // The address is set, but points into this sandbox's folder, next to the keychain directory,
  // where no bus listens.
  if (session == Session::WithoutBus) {
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" +
                          (directory.parent_path() / "no-bus-here").string());
  }
  // The child's arguments are the keychain directory, then "files" for FilesOnly or "auto" for the
  // other two sessions, then the steps unchanged; Ours and WithoutBus differ only in the
  // environment.
  std::vector<std::string> arguments = {KEYCHAIN_LAUNCH_PROGRAM, directory.string(),
                                        session == Session::FilesOnly ? "files" : "auto"};
  arguments.insert(arguments.end(), steps.begin(), steps.end());

  // The pointers alias the strings' own buffers, so both vectors must outlive the spawn; the
  // trailing nullptr ends each array as exec expects.
  const auto pointers = [](std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
  };
  auto argv = pointers(arguments);
  auto envp = pointers(environment);
  // The write end becomes the child's stdout and the child closes its copy of the read end; stderr
  // is not captured.
  int fds[2];
  if (::pipe(fds) != 0) return {"pipe failed"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  // posix_spawn (unlike posix_spawnp) does not search PATH, so KEYCHAIN_LAUNCH_PROGRAM must name
  // the program by path.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string output;
  char buffer[512];
  // Reads until end of file or an error; skipped entirely when the spawn failed.
  for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // Returned only after both pipe ends are closed, so a failed spawn leaks no descriptor.
  if (spawned != 0) return {"spawn failed"};
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Splits on newlines; text after the last newline is dropped, so "files\n0\n" gives {"files",
  // "0"}.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(output.substr(start, end - start));
  }
  // A nonzero or signalled exit appends the raw wait status, so the comparison with the expected
  // lines fails and shows it.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    lines.push_back("exit status " + std::to_string(status));
  return lines;
}

using Lines = std::vector<std::string>;

class PrivateKeyringTest : public ::testing::Test {
 protected:
  // GTEST_FAIL returns only from this helper, but a fatal failure during SetUp makes GoogleTest
  // skip the test body.
  void requirePrivateKeyring() {
    if (!inPrivateKeyring()) {
      GTEST_FAIL() << "run this program through tests/support/with_private_keyring "
                      "(ctest does), so that it never touches your own keyring";
    }
  }
};

// --- the contract, for both stores ------------------------------------------

enum class Store { Files, SecretService };

// Gives the instantiated tests readable suffixes, such as
// BothStores/KeychainContractTest.ItemsSurviveARelaunch/Files.
std::string storeName(const ::testing::TestParamInfo<Store>& info) {
  return info.param == Store::Files ? "Files" : "SecretService";
}

class KeychainContractTest : public ::testing::TestWithParam<Store> {
 protected:
  void SetUp() override {
    // The file store runs anywhere; only the Secret Service case needs the private keyring.
    if (GetParam() == Store::SecretService && !inPrivateKeyring()) {
      GTEST_FAIL() << "run this program through tests/support/with_private_keyring "
                      "(ctest does), so that it never touches your own keyring";
    }
    // The member initializer has already given this test object its fresh directory before SetUp
    // runs.
    keychain = open(directory);
  }

  // The keychain in `dir` as a launch of the app would find it.
  std::unique_ptr<Keychain> open(const fs::path& dir) {
    // EXPECT rather than ASSERT: a keychain that picked the wrong store is still returned, so the
    // test goes on and reports the mismatch.
    const bool files = GetParam() == Store::Files;
    auto opened = std::make_unique<Keychain>(dir, files ? filesOnly() : secretService());
    const auto expected = files ? KeychainStoreKind::Files : KeychainStoreKind::SecretService;
    EXPECT_EQ(opened->storeKind(), expected);
    return opened;
  }

  // Returns empty bytes when the copy fails, with the failure already recorded.
  Bytes read(Keychain& from, const GenericPassword& item) {
    Bytes out;
    EXPECT_EQ(from.copyData(item, &out), KeychainStatus::Success);
    return out;
  }
  Bytes read(const GenericPassword& item) { return read(*keychain, item); }

  const fs::path directory = freshKeychainDirectory();
  std::unique_ptr<Keychain> keychain;
};

INSTANTIATE_TEST_SUITE_P(BothStores, KeychainContractTest,
                         ::testing::Values(Store::Files, Store::SecretService), storeName);

TEST_P(KeychainContractTest, RoundTripOfBinaryAndEmptyData) {
  // Zero bytes, 0xff and 0x80 check that data is kept as bytes, not as text or UTF-8.
  const Bytes binary = {0, 1, 2, 0xff, 0, 'x', 0x80};
  ASSERT_EQ(keychain->add(kHistory, binary), KeychainStatus::Success);
  ASSERT_EQ(keychain->add(kDeviceId, {}), KeychainStatus::Success);
  EXPECT_EQ(read(kHistory), binary);
  // Prefilled with {9}: success on an empty item must clear the output, not leave it alone. The
  // nullptr call that follows only asks whether the item exists.
  Bytes out = {9};
  EXPECT_EQ(keychain->copyData(kDeviceId, &out), KeychainStatus::Success);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(keychain->copyData(kHistory, nullptr), KeychainStatus::Success);
}

TEST_P(KeychainContractTest, MissingItemIsNotFoundForEveryOperation) {
  // On ItemNotFound the output must stay untouched, still {7}.
  Bytes out = {7};
  EXPECT_EQ(keychain->copyData(kDeviceId, &out), KeychainStatus::ItemNotFound);
  EXPECT_EQ(out, Bytes{7});
  EXPECT_EQ(keychain->update(kDeviceId, toBytes("x")), KeychainStatus::ItemNotFound);
  EXPECT_EQ(keychain->remove(kDeviceId), KeychainStatus::ItemNotFound);
  EXPECT_EQ(keychain->copyData(kDeviceId, nullptr), KeychainStatus::ItemNotFound);
}

TEST_P(KeychainContractTest, DuplicateAddKeepsTheFirstValue) {
  ASSERT_EQ(keychain->add(kDeviceId, toBytes("first")), KeychainStatus::Success);
  EXPECT_EQ(keychain->add(kDeviceId, toBytes("second")), KeychainStatus::DuplicateItem);
  EXPECT_EQ(read(kDeviceId), toBytes("first"));
}

TEST_P(KeychainContractTest, UpdateReplacesTheDataOfThatItemOnly) {
  // The first value is longer than the update, so any leftover tail of the old data would show up
  // in the read.
  ASSERT_EQ(keychain->add(kDeviceId, toBytes("a much longer first value")),
            KeychainStatus::Success);
  ASSERT_EQ(keychain->add(kHistory, toBytes("h")), KeychainStatus::Success);
  ASSERT_EQ(keychain->update(kDeviceId, toBytes("short")), KeychainStatus::Success);
  EXPECT_EQ(read(kDeviceId), toBytes("short"));
  EXPECT_EQ(read(kHistory), toBytes("h"));
  // Updating again with another accessibility still leaves one item.
  GenericPassword always = kDeviceId;
  // Accessibility is not part of the item's identity: the update with Always finds the same item
  // instead of adding a second one.
  always.accessible = Accessible::Always;
  ASSERT_EQ(keychain->update(always, toBytes("third")), KeychainStatus::Success);
  EXPECT_EQ(read(kDeviceId), toBytes("third"));
  ASSERT_EQ(keychain->remove(kDeviceId), KeychainStatus::Success);
  EXPECT_EQ(keychain->copyData(kDeviceId, nullptr), KeychainStatus::ItemNotFound);
}

TEST_P(KeychainContractTest, RemoveDeletesOnlyThatItem) {
  ASSERT_EQ(keychain->add(kDeviceId, toBytes("id")), KeychainStatus::Success);
  ASSERT_EQ(keychain->add(kHistory, toBytes("h")), KeychainStatus::Success);
  EXPECT_EQ(keychain->remove(kDeviceId), KeychainStatus::Success);
  EXPECT_EQ(keychain->copyData(kDeviceId, nullptr), KeychainStatus::ItemNotFound);
  EXPECT_EQ(read(kHistory), toBytes("h"));
  EXPECT_EQ(keychain->add(kDeviceId, toBytes("again")), KeychainStatus::Success);
  EXPECT_EQ(read(kDeviceId), toBytes("again"));
}

// Each pair stores its own index as data; if two keys merged, one read would return the other's
// index. For example "ab"+"c" and "a"+"bc" both concatenate to "abc".
TEST_P(KeychainContractTest, EveryServiceAndAccountIsItsOwnItem) {
  // Pairs that a careless key would merge: concatenation, NUL, the escape
  // character and bytes that are not UTF-8.
  const GenericPassword items[] = {
      {"ab", "c"},
      {"a", "bc"},
      {"ab", ""},
      {std::string("nul\0inside", 10), "x"},
      {"nul", "x"},
      {"nul%00inside", "x"},
      {"\xff\xfe", "x"},
      {"%FF%FE", "x"},
      {"\xe4\xb8", "x"},
      {"中文服务", "账号"},
      {"../../escape", "/etc/passwd"},
      {std::string(3000, 'k'), std::string(3000, 'v')},
  };
  // ASSERT in the loop stops at the first failed add, since later reads would all be meaningless.
  for (std::size_t i = 0; i < std::size(items); ++i) {
    ASSERT_EQ(keychain->add(items[i], toBytes(std::to_string(i))), KeychainStatus::Success) << i;
  }
  for (std::size_t i = 0; i < std::size(items); ++i) {
    EXPECT_EQ(read(items[i]), toBytes(std::to_string(i))) << i;
  }
}

TEST_P(KeychainContractTest, SandboxesNeverSeeEachOthersItems) {
  // A second keychain with the same store kind, in another sandbox directory.
  auto other = open(freshKeychainDirectory());
  ASSERT_EQ(keychain->add(kDeviceId, toBytes("mine")), KeychainStatus::Success);
  EXPECT_EQ(other->copyData(kDeviceId, nullptr), KeychainStatus::ItemNotFound);
  ASSERT_EQ(other->add(kDeviceId, toBytes("theirs")), KeychainStatus::Success);
  EXPECT_EQ(read(kDeviceId), toBytes("mine"));
  EXPECT_EQ(read(*other, kDeviceId), toBytes("theirs"));
  ASSERT_EQ(other->remove(kDeviceId), KeychainStatus::Success);
  EXPECT_EQ(read(kDeviceId), toBytes("mine"));
}

TEST_P(KeychainContractTest, ItemsSurviveARelaunch) {
  ASSERT_EQ(keychain->add(kDeviceId, toBytes("device")), KeychainStatus::Success);
  ASSERT_EQ(keychain->add(kHistory, toBytes("history")), KeychainStatus::Success);
  // Destroys the first keychain before reopening the same directory, as a new launch would.
  keychain.reset();
  auto relaunched = open(directory);
  EXPECT_EQ(read(*relaunched, kDeviceId), toBytes("device"));
  EXPECT_EQ(read(*relaunched, kHistory), toBytes("history"));
}

TEST_P(KeychainContractTest, EmptyServiceIsAParameterError) {
  const GenericPassword noService{"", "account"};
  EXPECT_EQ(keychain->add(noService, toBytes("x")), KeychainStatus::Param);
  EXPECT_EQ(keychain->copyData(noService, nullptr), KeychainStatus::Param);
  EXPECT_EQ(keychain->update(noService, toBytes("x")), KeychainStatus::Param);
  EXPECT_EQ(keychain->remove(noService), KeychainStatus::Param);
}

TEST_P(KeychainContractTest, TheStoreIsLoggedOnceAndItemDataNever) {
  // The capture exists before the keychain is built, so the store-choice line is recorded; the
  // count of exactly 1 after add, update, copy and a duplicate add shows that these operations do
  // not log it again.
  LogCapture log;
  auto relaunched = std::make_unique<Keychain>(
      directory, GetParam() == Store::Files ? filesOnly() : secretService());
  const std::string secret = "correct horse battery staple";
  ASSERT_EQ(relaunched->add(kUser, toBytes(secret)), KeychainStatus::Success);
  ASSERT_EQ(relaunched->update(kUser, toBytes(secret + "!")), KeychainStatus::Success);
  EXPECT_EQ(read(*relaunched, kUser), toBytes(secret + "!"));
  EXPECT_EQ(relaunched->add(kUser, toBytes(secret)), KeychainStatus::DuplicateItem);
  EXPECT_EQ(log.count("Keychain: items are kept in"), 1u);
  const char* where =
      GetParam() == Store::Files ? "kept in private files" : "kept in the Secret Service";
  EXPECT_TRUE(log.contains(where));
  EXPECT_FALSE(log.contains("correct horse"));
}

TEST_P(KeychainContractTest, ConcurrentCallersSeeWholeValues) {
  // The starting 100 bytes of 'a' are also a whole value under the rule the readers check.
  ASSERT_EQ(keychain->add(kHistory, Bytes(100, 'a')), KeychainStatus::Success);
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n < 5; ++n) {
        if (keychain->update(kHistory, Bytes(100 + t, static_cast<std::uint8_t>('a' + t))) !=
            KeychainStatus::Success) {
          ++bad;
        }
        Bytes out;
        // Thread t writes 100 + t bytes, all 'a' + t, so a whole value has 100 to 103 bytes, each
        // equal to 'a' + (size - 100): 102 bytes must all be 'c'. A mix of two writes fails the
        // check.
        if (keychain->copyData(kHistory, &out) != KeychainStatus::Success || out.size() < 100 ||
            out.size() > 103 ||
            out != Bytes(out.size(), static_cast<std::uint8_t>('a' + (out.size() - 100)))) {
          ++bad;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(bad.load(), 0);
}

// --- choosing the store -------------------------------------------------------

class KeychainStoreChoiceTest : public PrivateKeyringTest {
 protected:
  void SetUp() override { requirePrivateKeyring(); }
  const fs::path directory = freshKeychainDirectory();
};

TEST_F(KeychainStoreChoiceTest, WithoutASessionBusItemsAreFiles) {
  // The launch prints the kind, then each step's status, with copied data after the status: "0 id"
  // means Success with data "id".
  EXPECT_EQ(launch(directory, Session::WithoutBus, {"kind", "add:device=id", "copy:device"}),
            (Lines{"files", "0", "0 id"}));
  EXPECT_EQ(itemFileCount(directory), 1u);
  // With no usable service, no store record is written; only the item file appears.
  EXPECT_FALSE(fs::exists(directory / StoreRecord::kFileName));
}

TEST_F(KeychainStoreChoiceTest, AServiceThatNeverAnswersCountsAsNotUsableByTheDeadline) {
  // The pid comes from the wrapper's environment; without it the test cannot stop the daemon.
  const char* pidText = std::getenv("SDK_PRIVATE_KEYRING_DAEMON_PID");
  ASSERT_NE(pidText, nullptr);
  const pid_t daemon = static_cast<pid_t>(std::atol(pidText));
  ASSERT_GT(daemon, 0);
  // The daemon keeps its bus name while stopped, but answers nothing.
  ASSERT_EQ(::kill(daemon, SIGSTOP), 0);
  // Its destructor resumes the daemon however the test ends after this point, including a failed
  // ASSERT, so later tests find it answering.
  struct Resume {
    pid_t pid;
    ~Resume() { ::kill(pid, SIGCONT); }
  } resume{daemon};

  KeychainSettings settings;
  // Only the detection deadline is shortened; the call deadline stays at its default.
  settings.secretService.detectionDeadline = 200ms;
  Keychain keychain(directory, settings);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(keychain.storeKind(), KeychainStoreKind::Files);
  // The deadline plus the grace for the cancelled call, with room for a
  // slow machine; far below D-Bus's own 25 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // With no usable service the keychain falls back to files, so the add writes one item file.
  EXPECT_EQ(keychain.add(kDeviceId, toBytes("id")), KeychainStatus::Success);
  EXPECT_EQ(itemFileCount(directory), 1u);
}

TEST_F(KeychainStoreChoiceTest, FileItemsMoveToTheServiceOnce) {
  {
    Keychain files(directory, filesOnly());
    ASSERT_EQ(files.add(kDeviceId, toBytes("device")), KeychainStatus::Success);
    ASSERT_EQ(files.add(kHistory, Bytes{0, 1, 2}), KeychainStatus::Success);
    GenericPassword always = kUser;
    always.accessible = Accessible::Always;
    // An empty value stored with Always accessibility, to check that both survive the move.
    ASSERT_EQ(files.add(always, {}), KeychainStatus::Success);
  }
  // A damaged file has nothing to move; it is left as it is.
  const fs::path damaged = directory / (std::string(64, '0') + ".item");
  std::ofstream(damaged) << "not an item";

  LogCapture log;
  Keychain moved(directory, secretService());
  EXPECT_EQ(moved.storeKind(), KeychainStoreKind::SecretService);
  // Three moved items, so the damaged file is not counted.
  EXPECT_TRUE(log.contains("Keychain: moved 3 items from private files to the Secret Service"));
  EXPECT_EQ(itemFileCount(directory), 1u);
  EXPECT_TRUE(fs::exists(damaged));
  // This record, saying the service now holds the items, is what keeps the next launch from moving
  // them again.
  EXPECT_EQ(StoreRecord::read(directory).state, StoreRecord::State::SecretService);
  Bytes out;
  ASSERT_EQ(moved.copyData(kDeviceId, &out), KeychainStatus::Success);
  EXPECT_EQ(out, toBytes("device"));
  ASSERT_EQ(moved.copyData(kHistory, &out), KeychainStatus::Success);
  EXPECT_EQ(out, (Bytes{0, 1, 2}));
  ASSERT_EQ(moved.copyData(kUser, &out), KeychainStatus::Success);
  EXPECT_TRUE(out.empty());

  // The next launch finds them there and moves nothing again.
  LogCapture again;
  Keychain relaunched(directory, secretService());
  EXPECT_EQ(relaunched.storeKind(), KeychainStoreKind::SecretService);
  EXPECT_FALSE(again.contains("moved"));
  ASSERT_EQ(relaunched.copyData(kDeviceId, &out), KeychainStatus::Success);
  EXPECT_EQ(out, toBytes("device"));
}

TEST_F(KeychainStoreChoiceTest, ASandboxThatUsedTheServiceIsUnreadableWithoutIt) {
  // The add goes to the service and leaves a record saying so.
  ASSERT_EQ(launch(directory, Session::Ours, {"kind", "add:device=id"}),
            (Lines{"secret-service", "0"}));
  // Statuses appear in the output as decimal text, so the expected lines hold the enum's numeric
  // value.
  const std::string ioError = std::to_string(static_cast<int>(KeychainStatus::IOError));
  for (const Session session : {Session::WithoutBus, Session::FilesOnly}) {
    SCOPED_TRACE(session == Session::WithoutBus ? "no session bus" : "files only");
    EXPECT_EQ(launch(directory, session,
                     {"kind", "copy:device", "copy:history", "add:history=h", "update:device=x",
                      "remove:device"}),
              (Lines{"unavailable", ioError, ioError, ioError, ioError, ioError}));
    // An unusable store writes no item files in place of the service.
    EXPECT_EQ(itemFileCount(directory), 0u);
  }
  // With the service back, nothing was lost.
  const std::string notFound = std::to_string(static_cast<int>(KeychainStatus::ItemNotFound));
  // history was never added, so ItemNotFound is correct here; only device must have survived.
  EXPECT_EQ(launch(directory, Session::Ours, {"kind", "copy:device", "copy:history"}),
            (Lines{"secret-service", "0 id", notFound}));
}

TEST_F(KeychainStoreChoiceTest, TheLogSaysWhyTheKeychainIsUnreadable) {
  {
    Keychain first(directory, secretService());
    ASSERT_EQ(first.add(kDeviceId, toBytes("device")), KeychainStatus::Success);
  }
  LogCapture log;
  // The record says the service, but this keychain may only use files, so it reports Unavailable
  // instead of opening an empty file store.
  Keychain keychain(directory, filesOnly());
  EXPECT_EQ(keychain.storeKind(), KeychainStoreKind::Unavailable);
  EXPECT_EQ(log.count("this sandbox keeps its items in the Secret Service, which cannot be used "
                      "now"),
            1u);
  EXPECT_EQ(keychain.copyData(kDeviceId, nullptr), KeychainStatus::IOError);
}

TEST_F(KeychainStoreChoiceTest, FilesLeftByAnInterruptedMoveAreDeletedNotCopiedAgain) {
  {
    Keychain first(directory, secretService());
    ASSERT_EQ(first.add(kDeviceId, toBytes("current")), KeychainStatus::Success);
  }
  // What a move killed after writing its record but before deleting the
  // files leaves: an older copy of an item that is in the service.
  ASSERT_EQ(FileItemStore(directory).add(kDeviceId, toBytes("older")), KeychainStatus::Success);
  ASSERT_EQ(itemFileCount(directory), 1u);

  Keychain relaunched(directory, secretService());
  Bytes out;
  ASSERT_EQ(relaunched.copyData(kDeviceId, &out), KeychainStatus::Success);
  // The relaunch reads the service's value and deletes the stale file instead of copying it over
  // the current item.
  EXPECT_EQ(out, toBytes("current"));
  EXPECT_EQ(itemFileCount(directory), 0u);
}

}  // namespace
}  // namespace platform::security
