// The bytes the account service receives, kept in a fixture: for each payload
// of codec_payloads.h its compact and indented JSON texts and, for the
// dictionaries, the whole request body ("data=...&sign=..."). Any change to
// how values are written, signed or encrypted shows up here byte for byte.
//
// The fixture holds records of the form
//   <payload name>|<form>|<byte count>\n<bytes>\n
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "codec_payloads.h"
#include "net_fixture.h"
#include "platform/foundation/json.h"
#include "sdk/core/net/orvels_net_manager.h"

namespace sdk {
namespace {

std::filesystem::path fixturePath() {
  const char* root = std::getenv("SDK_SOURCE_DIR");
  return std::filesystem::path(root ? root : ".") / "tests" / "fixtures" / "codec" / "outputs.txt";
}

// "name|form" -> bytes; empty when the file cannot be read or is malformed.
std::map<std::string, std::string> readFixture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::map<std::string, std::string> records;
  std::string header;
  while (std::getline(in, header)) {
    const auto bar = header.rfind('|');
    if (bar == std::string::npos) return {};
    const std::size_t size = std::stoul(header.substr(bar + 1));
    std::string bytes(size, '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)) || in.get() != '\n') return {};
    records[header.substr(0, bar)] = std::move(bytes);
  }
  return records;
}

class CodecOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::installMainBundle({{"ACCOUNT_API_SHARED_KEY", "0123456789abcdef"}}, {});
    expected_ = readFixture(fixturePath());
    ASSERT_FALSE(expected_.empty()) << "cannot read " << fixturePath();
  }

  void expectRecord(const std::string& name, const std::string& form, const std::string& actual) {
    const auto found = expected_.find(name + "|" + form);
    ASSERT_NE(found, expected_.end()) << name << " " << form << " is not in the fixture";
    EXPECT_EQ(actual, found->second) << name << " " << form;
  }

  std::map<std::string, std::string> expected_;
};

TEST_F(CodecOutput, JsonTextsAreTheKeptBytes) {
  auto payloads = testing::codecPayloads();
  for (auto& fragment : testing::codecFragments()) payloads.push_back(std::move(fragment));
  for (const auto& [name, value] : payloads) {
    const auto compact = platform::json::write(value, false);
    const auto pretty = platform::json::write(value, true);
    ASSERT_TRUE(compact && pretty) << name;
    expectRecord(name, "compact", *compact);
    expectRecord(name, "pretty", *pretty);
  }
}

TEST_F(CodecOutput, RequestBodiesAreTheKeptBytes) {
  for (const auto& [name, value] : testing::codecPayloads()) {
    const auto* params = value.asDictionary();
    ASSERT_NE(params, nullptr) << name;
    expectRecord(name, "body", OrvelsNetManager::sharedInstance().makeBodyWithDictionary(*params));
  }
}

}  // namespace
}  // namespace sdk
