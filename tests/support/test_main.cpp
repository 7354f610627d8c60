// Runs before every test process: the calling thread is the main thread,
// time runs on the manual clock, the app's sandbox is a fresh temporary
// directory that is removed afterwards, and the keychain keeps its items in
// that sandbox's files, never in the developer's Secret Service (tests that
// need the Secret Service start a private one and say so explicitly).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/io_queue.h"
#include "platform/foundation/sandbox.h"

namespace {

std::filesystem::path makeTempSandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sdk-test-XXXXXX").string();
  char* dir = mkdtemp(pattern.data());
  return dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("SDK_KEYCHAIN_STORE", "files", /*overwrite=*/1);
  auto& scheduler = platform::Scheduler::shared();
  scheduler.adoptCurrentThreadAsMain();
  scheduler.useManualClock();
  const auto sandbox = makeTempSandbox();
  platform::Sandbox::setDirectory(sandbox);
  const int result = RUN_ALL_TESTS();
  platform::IoQueue::shared().flush();  // nothing still writing into the sandbox
  std::error_code ignored;
  std::filesystem::remove_all(sandbox, ignored);
  return result;
}
