// What the X server writes goes to the log, never to the program's console:
// a stand-in Xvfb on the PATH says something on both of its outputs before
// it names its display.
#include "platform/web/virtual_display.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/value.h"

namespace platform::web {
namespace {

namespace fs = std::filesystem;

// The stand-in: a line on its error output, one on its standard output and
// a last one without a line end, then the number 77 on the -displayfd pipe;
// then it waits to be stopped.
constexpr const char* kStandIn = R"(#!/bin/sh
echo "Cannot write display number to fd 4" >&2
echo "on its standard output"
printf "no line end" >&2
while [ $# -gt 0 ]; do
  if [ "$1" = -displayfd ]; then fd=$2; fi
  shift
done
eval "echo 77 >&$fd"
exec sleep 60
)";

class VirtualDisplayOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path bin = Sandbox::directory() / "bin";
    ASSERT_TRUE(FileManager::createDirectory(bin));
    ASSERT_TRUE(FileManager::writeAtomically(bin / "Xvfb", toBytes(kStandIn)));
    ASSERT_EQ(::chmod((bin / "Xvfb").c_str(), 0700), 0);
    const char* path = std::getenv("PATH");
    keptPath = path ? std::optional<std::string>(path) : std::nullopt;
    ::setenv("PATH", (bin.string() + ":" + keptPath.value_or("/usr/bin:/bin")).c_str(), 1);
  }
  void TearDown() override {
    if (keptPath) {
      ::setenv("PATH", keptPath->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

  std::optional<std::string> keptPath;
};

TEST_F(VirtualDisplayOutputTest, WholeLinesGoToTheLogAsTheyCome) {
  LogCapture log;
  VirtualDisplay display;
  ASSERT_TRUE(display.start());
  EXPECT_EQ(display.display(), ":77");
  ASSERT_GE(display.outputFd(), 0);
  EXPECT_TRUE(display.relayOutput()) << "the server still runs";
  EXPECT_EQ(log.count("Xvfb: Cannot write display number to fd 4"), 1u);
  EXPECT_EQ(log.count("Xvfb: on its standard output"), 1u);
  EXPECT_FALSE(log.contains("no line end")) << "a line is logged once it is whole";
}

TEST_F(VirtualDisplayOutputTest, WhatIsLeftIsLoggedWhenTheDisplayStops) {
  LogCapture log;
  {
    VirtualDisplay display;
    ASSERT_TRUE(display.start());
  }
  EXPECT_EQ(log.count("Xvfb: Cannot write display number to fd 4"), 1u);
  EXPECT_EQ(log.count("Xvfb: on its standard output"), 1u);
  EXPECT_EQ(log.count("Xvfb: no line end"), 1u);
}

}  // namespace
}  // namespace platform::web
