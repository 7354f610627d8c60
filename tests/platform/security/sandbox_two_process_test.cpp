// Two processes on one sandbox: a program starting on the sandbox sweeps only
// the temporary files whose writer is gone, never those another live process
// is still writing (an atomic file write or a keychain file).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/sandbox.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

// sandbox_writer running beside this test: its input and output are pipes.
class Writer {
 public:
  explicit Writer(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), SANDBOX_WRITER_PROGRAM);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
      ::close(input[0]);
      ::close(input[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    input_ = input[1];
    output_ = ::fdopen(output[0], "r");
  }
  ~Writer() {
    if (pid_ > 0) kill();
    if (output_) std::fclose(output_);
    if (input_ >= 0) ::close(input_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  bool started() const { return pid_ > 0 && output_; }

  // The next line it printed, without its newline ("" at the end).
  std::string readLine() {
    char buffer[4096];
    if (!output_ || !std::fgets(buffer, sizeof buffer, output_)) return "";
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }

  // Waits for it to end; its exit status (-1 when it did not exit normally).
  int wait() {
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Killed as a crash or the system would: no clean-up of its own.
  void kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  std::FILE* output_ = nullptr;
};

// A program starting on the sandbox, in a process of its own.
int startOn(const fs::path& sandbox) {
  Writer start({"start", sandbox.string()});
  return start.started() ? start.wait() : -1;
}

void dateBack(const fs::path& path, int seconds) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const timespec times[2] = {{now.tv_sec - seconds, 0}, {now.tv_sec - seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class SandboxTwoProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox = Sandbox::directory() / "shared";
    ASSERT_TRUE(FileManager::createDirectory(sandbox / "Library" / "Preferences", 0700));
    ASSERT_TRUE(FileManager::createDirectory(sandbox / "Keychain", 0700));
  }

  // A temporary file as a writer leaves it, unlocked (a killed writer of an
  // earlier build, or a writer between creating and locking its file).
  fs::path plantUnlocked(const std::string& relative, int ageSeconds) {
    const fs::path path = sandbox / relative;
    EXPECT_TRUE(FileManager::writeAtomically(path, toBytes("left over")));
    if (ageSeconds > 0) dateBack(path, ageSeconds);
    return path;
  }

  fs::path sandbox;
};

TEST_F(SandboxTwoProcessTest, ALiveWritersTemporaryFilesSurviveAStartAndGoOnceItIsKilled) {
  Writer holder({"hold", sandbox.string()});
  ASSERT_TRUE(holder.started());
  const fs::path held[] = {holder.readLine(), holder.readLine()};
  ASSERT_EQ(holder.readLine(), "ready");
  for (const fs::path& path : held) ASSERT_TRUE(FileManager::fileExists(path)) << path;
  const fs::path abandoned = plantUnlocked("Library/Preferences/.old.plist.tmp-Ab3dE9", 120);
  const fs::path abandonedItem = plantUnlocked("Keychain/old-item.tmp-x1Y2z3", 3600);
  const fs::path fresh = plantUnlocked("Keychain/new-item.tmp-q9W8e7", 0);
  const fs::path almostQuiet = plantUnlocked("Keychain/other-item.tmp-a1B2c3", 50);

  ASSERT_EQ(startOn(sandbox), 0);
  for (const fs::path& path : held) EXPECT_TRUE(FileManager::fileExists(path)) << path;
  EXPECT_FALSE(FileManager::fileExists(abandoned));
  EXPECT_FALSE(FileManager::fileExists(abandonedItem));
  EXPECT_TRUE(FileManager::fileExists(fresh));
  EXPECT_TRUE(FileManager::fileExists(almostQuiet));

  holder.kill();
  ASSERT_EQ(startOn(sandbox), 0);
  for (const fs::path& path : held) EXPECT_FALSE(FileManager::fileExists(path)) << path;
  EXPECT_TRUE(FileManager::fileExists(fresh));
  EXPECT_TRUE(FileManager::fileExists(almostQuiet));
}

TEST_F(SandboxTwoProcessTest, StartsBesideAWritingProcessLoseNoWrite) {
  Writer writer({"write", sandbox.string(), "200"});
  ASSERT_TRUE(writer.started());
  // Programs keep starting on the sandbox while it writes.
  for (int start = 0; start < 10; ++start) ASSERT_EQ(startOn(sandbox), 0);
  EXPECT_EQ(writer.readLine(), "failures 0");
  EXPECT_EQ(writer.wait(), 0);
  EXPECT_EQ(
      FileManager::stringWithContentsOfFile(sandbox / "Library/Preferences/com.example.host.plist"),
      "200");
}

}  // namespace
}  // namespace platform
