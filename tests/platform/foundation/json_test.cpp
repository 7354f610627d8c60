/*
 * Checks that JSON parsing keeps booleans, integers and reals apart, keeps key order, accepts
 * top-level fragments, and reports malformed or too deeply nested input through an error string
 * instead of a value. It also checks that writing round-trips through parsing in compact and
 * indented form, replaces invalid UTF-8, and refuses values JSON cannot hold or nesting deeper
 * than 512 levels. parse returns a result with an optional value and an error text; write returns
 * an optional string.
 */
#include "platform/foundation/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "value_printer.h"

namespace platform {
namespace {

TEST(JsonTest, ParseKeepsBoolIntegerAndRealApart) {
  // 18446744073709551615 is 2^64 - 1, which is above the long long range, so it is parsed as a
  // real; a true value describes itself as "1".
  const auto result = json::parse(
      R"({"ok":true,"code":40007,"price":0.99,"n":null,"s":"x","big":18446744073709551615})");
  ASSERT_TRUE(result.value) << result.error;
  const Value& v = *result.value;
  EXPECT_TRUE(v.get("ok")->isBool());
  EXPECT_EQ(v.get("ok")->description(), "1");
  EXPECT_TRUE(v.get("code")->isInteger());
  EXPECT_EQ(v.get("code")->description(), "40007");
  EXPECT_TRUE(v.get("price")->isReal());
  EXPECT_EQ(v.get("price")->description(), "0.99");
  EXPECT_EQ(v.get("n")->description(), "<null>");
  EXPECT_TRUE(v.get("big")->isReal());
  EXPECT_EQ(v.get("s")->description(), "x");
}

TEST(JsonTest, ParseKeepsKeyOrderAndTheLastOfRepeatedKeys) {
  // A repeated key keeps its first position but takes the last value, so the keys are z then a,
  // and z is 3.
  const auto result = json::parse(R"({"z":1,"a":2,"z":3})");
  ASSERT_TRUE(result.value);
  EXPECT_EQ(result.value->asDictionary()->keys(), (std::vector<std::string>{"z", "a"}));
  EXPECT_EQ(*result.value->get("z"), Value(3));
}

TEST(JsonTest, RoundTripCompactAndPretty) {
  // The string holds UTF-8 bytes, quotes and a newline, which all need escaping; both forms must
  // parse back to an equal value, and only the indented one contains a newline.
  const Value original(Dictionary{{"b", Value(true)},
                                  {"i", Value(-9996)},
                                  {"r", Value(2.0)},
                                  {"s", Value("\xe4\xbd\xa0 \"q\"\n")},
                                  {"list", Value(Array{Value(), Value(1), Value(Dictionary{})})}});
  for (bool pretty : {false, true}) {
    const auto text = json::write(original, pretty);
    ASSERT_TRUE(text);
    const auto back = json::parse(*text);
    ASSERT_TRUE(back.value) << back.error;
    EXPECT_EQ(*back.value, original) << *text;
    EXPECT_EQ(text->find('\n') != std::string::npos, pretty) << *text;
  }
  // Compact output has no spaces, keeps the given key order, and writes 0.99 as 0.99.
  EXPECT_EQ(
      *json::write(Value(Dictionary{{"a", Value(true)}, {"b", Value(0.99)}, {"c", Value(7)}})),
      R"({"a":true,"b":0.99,"c":7})");
}

TEST(JsonTest, MalformedInputGivesAnErrorValue) {
  const char* inputs[] = {
      "",                    // empty
      "   ",                 // white space only
      R"({"a":1,"b":[1,2)",  // truncated
      "<html><body>502</body></html>",
      R"({"a":1} trailing)",  // content after the document
      R"({'a':1})",
      "{\"a\":\"\xff\"}",  // invalid UTF-8 inside a string
      "[1,]",
      "nul",
  };
  for (const char* input : inputs) {
    // Each bad input gives no value and a non-empty error.
    const auto result = json::parse(std::string_view(input));
    EXPECT_FALSE(result.value) << input;
    EXPECT_FALSE(result.error.empty()) << input;
  }
}

TEST(JsonTest, TopLevelFragmentsParseAndCallersCheckTheType) {
  const auto string = json::parse(R"("just text")");
  ASSERT_TRUE(string.value);
  EXPECT_TRUE(string.value->isString());
  const auto array = json::parse(R"([{"a":1}])");
  ASSERT_TRUE(array.value);
  EXPECT_TRUE(array.value->at(0)->isDictionary());
  // Bytes are accepted as input as well as text.
  const auto number = json::parse(Bytes{'4', '2'});
  ASSERT_TRUE(number.value);
  EXPECT_EQ(*number.value, Value(42));
}

TEST(JsonTest, DeepNestingIsRefusedNotACrash) {
  // 100000 open brackets give an error and no value; 100 balanced levels parse.
  const std::string deep(100000, '[');
  const auto result = json::parse(deep);
  EXPECT_FALSE(result.value);
  EXPECT_FALSE(result.error.empty());
  std::string fine = std::string(100, '[') + std::string(100, ']');
  EXPECT_TRUE(json::parse(fine).value);
}

TEST(JsonTest, WritingInvalidUtf8ReplacesItWithoutThrowing) {
  // The literal is split so that "b", a hex digit, is not taken into the \xff escape; the bad byte
  // comes out as U+FFFD, the bytes EF BF BD.
  const auto text = json::write(Value(Dictionary{{"k", Value(std::string("a\xff"
                                                                         "b"))}}));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "{\"k\":\"a\xef\xbf\xbd"
            "b\"}");
}

TEST(JsonTest, ValuesJsonCannotHoldAreRefused) {
  // Bytes, dates, NaN and infinity have no JSON form, so each write returns nothing.
  EXPECT_FALSE(json::write(Value(Dictionary{{"d", Value(Bytes{1})}})));
  EXPECT_FALSE(json::write(Value(Array{Value(Date{0})})));
  EXPECT_FALSE(json::write(Value(std::nan(""))));
  EXPECT_FALSE(json::write(Value(Array{Value(HUGE_VAL)})));
}

// Nested `levels` arrays around an empty dictionary.
Value nested(int levels) {
  Value value{Dictionary{}};
  // Each pass wraps the value in one more array, so nested(2) is [[{}]].
  for (int i = 0; i < levels; ++i) value = Value(Array{std::move(value)});
  return value;
}

TEST(JsonTest, WritingStopsBelowFiveHundredAndTwelveLevels) {
  // A value 512 levels below the top is written, compact and indented; one
  // level more is refused.
  for (bool pretty : {false, true}) {
    // 512 wrappers around the dictionary are written, and 513 are refused, in both forms.
    EXPECT_TRUE(json::write(nested(512), pretty));
    EXPECT_FALSE(json::write(nested(513), pretty));
  }
}

TEST(JsonTest, ADictionaryIsWrittenAsItsValueIs) {
  const Dictionary dictionary{{"z", Value(1)},
                              {"a", Value(Array{Value("x"), Value()})},
                              {"m", Value(Dictionary{{"k", Value(0.5)}})}};
  for (bool pretty : {false, true}) {
    // Writing a Dictionary directly gives the same text as writing it inside a Value, and a
    // refusal as well.
    EXPECT_EQ(json::write(dictionary, pretty), json::write(Value(dictionary), pretty));
  }
  EXPECT_FALSE(json::write(Dictionary{{"d", Value(Bytes{1})}}));
}

}  // namespace
}  // namespace platform
