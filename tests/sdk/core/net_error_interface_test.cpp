// The two-step reply check: RequestResult to triple, reply body to triple.
#include <gtest/gtest.h>

#include "sdk/core/net/orvels_net_error_interface.h"

namespace sdk {
namespace {

using platform::Dictionary;
using platform::Value;

// Each row feeds a RequestResult dictionary to errorFromNetDictionary and checks all three fields
// of the returned triple. The result field is true only when error_code is zero, and the last row
// shows this holds whether zero is given as a number or as text. The errorCode field is always the
// code written as text.
TEST(NetErrorInterface, FromNetDictionaryTable) {
  struct Case {
    Dictionary result;
    bool ok;
    const char* code;
    const char* message;
  };
  // For codes -10000, -10001 and -10002, error_msg ("x") is dropped and a fixed text is used
  // instead. Other non-zero codes keep error_msg unless a nested error.message is non-empty text.
  // A missing error_msg comes back as "(null)".
  const Case cases[] = {
      {{{"error_code", 0}, {"error_msg", ""}, {"data", Dictionary{}}}, true, "0", ""},
      {{{"error_code", -9996}, {"result", false}, {"error_msg", "请重新初始化游戏"}},
       false,
       "-9996",
       "请重新初始化游戏"},
      {{{"error_code", -9999}, {"error_msg", "(ErrorCode:-1004)Could not connect to the server."}},
       false,
       "-9999",
       "(ErrorCode:-1004)Could not connect to the server."},
      {{{"error_code", -10000}, {"error_msg", "x"}}, false, "-10000", "Network data is empty"},
      {{{"error_code", -10001}, {"error_msg", "x"}},
       false,
       "-10001",
       "Network data parsing failed"},
      {{{"error_code", -10002}, {"error_msg", "x"}}, false, "-10002", "Network data format error"},
      // Another non-zero code takes "error"."message" when it is non-empty text.
      {{{"error_code", -9999}, {"error_msg", "m"}, {"error", Dictionary{{"message", "srv"}}}},
       false,
       "-9999",
       "srv"},
      {{{"error_code", -9999}, {"error_msg", "m"}, {"error", Dictionary{{"message", ""}}}},
       false,
       "-9999",
       "m"},
      {{{"error_code", "0"}}, true, "0", "(null)"},
  };
  for (const Case& c : cases) {
    const auto triple = OrvelsNetErrorInterface::errorFromNetDictionary(c.result);
    // Only this check is labelled with the row's code, which is enough to tell which row failed.
    EXPECT_EQ(triple.result, c.ok) << c.code;
    EXPECT_EQ(triple.errorCode, c.code);
    EXPECT_EQ(triple.errorMsg, c.message);
  }
}

TEST(NetErrorInterface, FormatMessagesComeFromTheTextTable) {
  // The text table is a process-wide hook that maps a message key to its text. This one translates
  // only the empty-data key and returns every other key unchanged, so the -10000 message is the
  // only one that changes.
  OrvelsNetErrorInterface::setTextTable([](std::string_view key) {
    return key == "Network data is empty" ? std::string("网络数据为空") : std::string(key);
  });
  const auto triple =
      OrvelsNetErrorInterface::errorFromNetDictionary({{"error_code", -10000}, {"error_msg", "x"}});
  EXPECT_EQ(triple.errorMsg, "网络数据为空");
  // Clearing the hook keeps later tests in the same process from getting the translated text.
  OrvelsNetErrorInterface::setTextTable(nullptr);
}

// errorFromServer reads a reply body in several ways. It counts true or "true" in result as
// success, and 0 or a missing result as refusal. It takes error.id (number or text) as errorCode
// and error.message as errorMsg. With no error object, both texts are "(null)".
TEST(NetErrorInterface, FromServerTable) {
  struct Case {
    Value body;
    bool ok;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {Dictionary{{"result", true}, {"data", Dictionary{}}}, true, "(null)", "(null)"},
      {Dictionary{{"result", false},
                  {"error", Dictionary{{"id", 40002}, {"message", "Wrong password"}}}},
       false, "40002", "Wrong password"},
      {Dictionary{{"result", false}, {"error", Dictionary{{"id", "40007"}, {"message", "x"}}}},
       false, "40007", "x"},
      {Dictionary{{"result", "true"}}, true, "(null)", "(null)"},
      {Dictionary{{"result", 0}}, false, "(null)", "(null)"},
      {Dictionary{}, false, "(null)", "(null)"},
  };
  for (const Case& c : cases) {
    // The body goes in by pointer so that a null pointer can stand for no body at all.
    const auto triple = OrvelsNetErrorInterface::errorFromServer(&c.body);
    EXPECT_EQ(triple.result, c.ok) << c.body.description();
    EXPECT_EQ(triple.errorCode, c.code);
    EXPECT_EQ(triple.errorMsg, c.message);
  }
  // An absent body (transport failure) is a refusal with "(null)" texts.
  const auto none = OrvelsNetErrorInterface::errorFromServer(nullptr);
  EXPECT_FALSE(none.result);
  EXPECT_EQ(none.errorCode, "(null)");
}

// The receipt variant takes its verdict from result.status, not from result itself. It still
// copies error.id into errorCode even though the verdict is true.
TEST(NetErrorInterface, ReceiptStatusReadsTheNestedResult) {
  const Value body = Dictionary{{"result", Dictionary{{"status", true}}},
                                {"error", Dictionary{{"id", 20003}, {"message", "m"}}}};
  const auto triple =
      OrvelsNetErrorInterface::errorInstanceOfPostAppstoreTicketFromServerDataDic(&body);
  EXPECT_TRUE(triple.result);
  EXPECT_EQ(triple.errorCode, "20003");
}

}  // namespace
}  // namespace sdk
