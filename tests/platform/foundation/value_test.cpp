/*
 * Tests Value and Dictionary. Value holds integers, reals, bools, null, strings, bytes, dates,
 * arrays and dictionaries. The tests cover the text from description() and describe(), and the
 * conversions boolValue, integerValue, doubleValue and stringValue. They cover lookups that return
 * null pointers instead of failing, and equality that compares types. Dictionary keeps insertion
 * order at every size around kIndexThreshold. Copies stay independent of the original even after
 * pointers or references into it were handed out, and when they are changed on separate threads.
 * value_printer.h makes failure messages show description().
 */
#include "platform/foundation/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "value_printer.h"

namespace platform {
namespace {

struct TextCase {
  // Names the row in failure output, since the loop streams it instead of using SCOPED_TRACE.
  const char* label;
  Value value;
  const char* text;
};

TEST(ValueTest, DescriptionFollowsThePlatformTextRules) {
  // Reals print in their shortest form, with no ".0" when integral and in exponent form when very
  // small or large. Bools print as 1 and 0, null as "<null>", and strings without quotes at the
  // top level. Dates print in UTC to the whole second, rounding down, so -0.5 seconds prints the
  // second before the 1970 epoch.
  const TextCase cases[] = {
      {"integer", Value(2), "2"},
      {"negative integer", Value(-9996), "-9996"},
      {"large integer", Value(40007LL), "40007"},
      {"int64 max", Value(std::numeric_limits<long long>::max()), "9223372036854775807"},
      {"real shortest form", Value(0.99), "0.99"},
      {"integral real", Value(2.0), "2"},
      {"real sum", Value(0.1 + 0.2), "0.30000000000000004"},
      {"small real", Value(1e-7), "1e-07"},
      {"large real", Value(1e20), "1e+20"},
      {"negative real", Value(-12.5), "-12.5"},
      {"true", Value(true), "1"},
      {"false", Value(false), "0"},
      {"null", Value(), "<null>"},
      {"string as it is", Value("a b \"c\""), "a b \"c\""},
      {"empty string", Value(""), ""},
      {"bytes", Value(Bytes{1, 2, 3}), "{length = 3, bytes = 0x010203}"},
      {"empty bytes", Value(Bytes{}), "{length = 0, bytes = 0x}"},
      {"reference date", Value(Date{Date::kReferenceDate1970}), "2001-01-01 00:00:00 +0000"},
      {"date drops fractions", Value(Date{1700000000.75}), "2023-11-14 22:13:20 +0000"},
      {"date before 1970", Value(Date{-0.5}), "1969-12-31 23:59:59 +0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.description(), c.text) << c.label;
}

TEST(ValueTest, LongBytesShowHeadAndTail) {
  Bytes bytes;
  for (int i = 0; i < 32; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  // Past some length, bytes print as the first 16 and the last 8, in groups of four around "...";
  // the 24-byte case below prints in full, with no grouping.
  EXPECT_EQ(Value(bytes).description(),
            "{length = 32, bytes = 0x00010203 04050607 08090a0b 0c0d0e0f ... 18191a1b 1c1d1e1f }");
  bytes.resize(24);
  EXPECT_EQ(Value(bytes).description(),
            "{length = 24, bytes = 0x000102030405060708090a0b0c0d0e0f1011121314151617}");
}

TEST(ValueTest, CollectionsPrintInTheOldStyleForm) {
  // An array prints one item per line with a four-space indent and commas between items; a
  // dictionary prints "key = value;" per entry.
  EXPECT_EQ(Value(Array{Value("a"), Value("b")}).description(), "(\n    a,\n    b\n)");
  EXPECT_EQ(Value(Array{}).description(), "(\n)");
  EXPECT_EQ(Value(Dictionary{{"key", Value("value")}}).description(), "{\n    key = value;\n}");
  EXPECT_EQ(Value(Dictionary{}).description(), "{\n}");
  // Keys sorted; strings that are not plain words quoted; non-ASCII escaped.
  const Value mixed(Dictionary{{"zeta", Value(1)},
                               {"alpha", Value("two words")},
                               {"flag", Value(true)},
                               {"name", Value("\xe4\xbd\xa0")},
                               {"empty", Value("")},
                               {"none", Value()}});
  EXPECT_EQ(
      mixed.description(),
      "{\n    alpha = \"two words\";\n    empty = \"\";\n    flag = 1;\n    name = \"\\U4f60\";\n"
      "    none = \"<null>\";\n    zeta = 1;\n}");
  // Inside a collection, dates are quoted because their text contains spaces; bytes keep their
  // brace form unquoted.
  EXPECT_EQ(Value(Array{Value(Date{Date::kReferenceDate1970}), Value(Bytes{0xab}), Value(0.5)})
                .description(),
            "(\n    \"2001-01-01 00:00:00 +0000\",\n    {length = 1, bytes = 0xab},\n    0.5\n)");
}

TEST(ValueTest, NestedCollectionsIndentLikeThePlatform) {
  const Value nested(
      Dictionary{{"list", Value(Array{Value(1), Value(Dictionary{{"a", Value(2)}})})},
                 {"sub", Value(Dictionary{{"b", Value("x")}})}});
  // A nested collection puts its own indent, four spaces per depth, after whatever prefix its
  // parent wrote. So "list = " at depth 1 gets 4 more spaces, and the dictionary element at depth
  // 2 gets 8 + 8 = 16.
  EXPECT_EQ(nested.description(),
            "{\n"
            "    list =     (\n"
            "        1,\n"
            "                {\n"
            "            a = 2;\n"
            "        }\n"
            "    );\n"
            "    sub =     {\n"
            "        b = x;\n"
            "    };\n"
            "}");
}

TEST(ValueTest, AbsentValuesPrintNull) {
  // describe gives "(null)" for a missing value, a null pointer or an empty optional, unlike the
  // "<null>" of a present null Value; get on a missing key gives such a pointer.
  EXPECT_EQ(describe(static_cast<const Value*>(nullptr)), "(null)");
  EXPECT_EQ(describe(std::optional<Value>()), "(null)");
  EXPECT_EQ(describe(std::optional<Value>(Value(3))), "3");
  const Value dict(Dictionary{{"a", Value(1)}});
  EXPECT_EQ(describe(dict.get("missing")), "(null)");
}

struct BoolCase {
  Value value;
  bool expected;
};

TEST(ValueTest, BoolValueTable) {
  // Numbers are true when nonzero. Strings are true when, after leading whitespace, they start
  // with y, Y, t or T, or with an optional sign and digits that are not all zero; "0.5" is false
  // because only "0" is read. Null, bytes and arrays are false.
  const BoolCase cases[] = {
      {Value(true), true},
      {Value(false), false},
      {Value(0), false},
      {Value(-3), true},
      {Value(0.0), false},
      {Value(0.25), true},
      {Value("1"), true},
      {Value("0"), false},
      {Value("true"), true},
      {Value("True"), true},
      {Value("YES"), true},
      {Value("yes"), true},
      {Value("no"), false},
      {Value("false"), false},
      {Value(""), false},
      {Value("  007"), true},
      {Value("000"), false},
      {Value("-1"), true},
      {Value("+0"), false},
      {Value("0.5"), false},
      {Value(" \t y"), true},
      {Value("x1"), false},
      {Value(), false},
      {Value(Bytes{1}), false},
      {Value(Array{Value(1)}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.boolValue(), c.expected) << describe(&c.value);
}

struct IntegerCase {
  Value value;
  long long expected;
};

TEST(ValueTest, IntegerValueTable) {
  // Reals truncate toward zero, values out of range clamp to the limits, and NaN gives 0. Strings
  // read optional whitespace, a sign and digits up to the first other character, clamping when too
  // long. Null and collections give 0.
  const IntegerCase cases[] = {
      {Value(42), 42},
      {Value(true), 1},
      {Value(2.9), 2},
      {Value(-2.9), -2},
      {Value(1e30), std::numeric_limits<long long>::max()},
      {Value(std::nan("")), 0},
      {Value("123abc"), 123},
      {Value("  -45"), -45},
      {Value("+7"), 7},
      {Value("abc"), 0},
      {Value(""), 0},
      {Value("12.9"), 12},
      {Value("99999999999999999999"), std::numeric_limits<long long>::max()},
      {Value("-99999999999999999999"), std::numeric_limits<long long>::min()},
      {Value("-9223372036854775808"), std::numeric_limits<long long>::min()},
      {Value(), 0},
      {Value(Dictionary{}), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.integerValue(), c.expected) << describe(&c.value);
}

TEST(ValueTest, DoubleAndStringValues) {
  // doubleValue reads a leading real, exponent included, and "1e999" overflows to infinity rather
  // than clamping as integerValue does.
  EXPECT_DOUBLE_EQ(Value(" 0.99xyz").doubleValue(), 0.99);
  EXPECT_DOUBLE_EQ(Value("+1.5e2").doubleValue(), 150.0);
  EXPECT_DOUBLE_EQ(Value("abc").doubleValue(), 0.0);
  EXPECT_TRUE(std::isinf(Value("1e999").doubleValue()));
  EXPECT_DOUBLE_EQ(Value(3).doubleValue(), 3.0);
  EXPECT_EQ(Value(3).stringValue(), "3");
  EXPECT_EQ(Value(true).stringValue(), "1");
  EXPECT_EQ(Value("s").stringValue(), "s");
  EXPECT_EQ(Value(Bytes{}).stringValue(), std::nullopt);
  EXPECT_EQ(Value().stringValue(), std::nullopt);
}

TEST(ValueTest, LookupsReturnAbsentInsteadOfThrowing) {
  // path steps through dictionary keys and returns nullptr on a missing key or when a step reaches
  // something that is not a dictionary.
  const Value tree(Dictionary{{"data", Value(Dictionary{{"data", Value(Array{Value("x")})}})}});
  ASSERT_NE(tree.path({"data", "data"}), nullptr);
  EXPECT_EQ(tree.path({"data", "data"})->at(0)->description(), "x");
  EXPECT_EQ(tree.path({"data", "missing"}), nullptr);
  EXPECT_EQ(tree.path({"data", "data", "deeper"}), nullptr);
  // at returns nullptr on a non-array or an index past the end; the typed accessors return nullptr
  // on a type mismatch.
  EXPECT_EQ(tree.path({"data"})->at(0), nullptr);
  EXPECT_EQ(tree.path({"data", "data"})->at(1), nullptr);
  EXPECT_EQ(Value(5).get("k"), nullptr);
  EXPECT_EQ(Value("s").asInteger(), nullptr);
  EXPECT_EQ(Value(5).asArray(), nullptr);
}

TEST(ValueTest, EqualityIsTypedAndDictionaryOrderInsensitive) {
  // Equality requires the same type as well as the same content, so true != 1, 1 != 1.0 and null
  // != "". Dictionaries compare regardless of key order, but arrays do not.
  EXPECT_NE(Value(true), Value(1));
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value(), Value(""));
  EXPECT_EQ(Value(Dictionary{{"a", Value(1)}, {"b", Value(2)}}),
            Value(Dictionary{{"b", Value(2)}, {"a", Value(1)}}));
  EXPECT_NE(Value(Array{Value(1), Value(2)}), Value(Array{Value(2), Value(1)}));
  EXPECT_NE(Value(Dictionary{{"a", Value(1)}}),
            Value(Dictionary{{"a", Value(1)}, {"b", Value(2)}}));
}

TEST(ValueTest, UnsignedBeyondInt64BecomesReal) {
  // An unsigned value above the largest int64 is stored as a real; one that fits stays an integer.
  const Value big(std::numeric_limits<unsigned long long>::max());
  EXPECT_TRUE(big.isReal());
  EXPECT_TRUE(Value(42ULL).isInteger());
}

TEST(ValueTest, DictionaryKeepsInsertionOrderAndPlaceOnReplace) {
  // Trace: set c appends and set b replaces in place, giving b, a, c. Erasing a gives b, c. d["y"]
  // appends a null, giving b, c, y. merge replaces b in place and appends z, giving b, c, y, z.
  Dictionary d{{"b", Value(1)}, {"a", Value(2)}};
  d.set("c", Value(3));
  d.set("b", Value(4));
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(*d.get("b"), Value(4));
  EXPECT_TRUE(d.erase("a"));
  EXPECT_FALSE(d.erase("a"));
  d.setIfPresent("x", nullptr);
  EXPECT_FALSE(d.contains("x"));
  d["y"];
  EXPECT_TRUE(d.get("y")->isNull());
  d.merge(Dictionary{{"b", Value(5)}, {"z", Value(6)}});
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"b", "c", "y", "z"}));
  EXPECT_EQ(*d.get("b"), Value(5));
}

// Keys in a scrambled, repeatable order, so insertion order is not sorted order.
std::vector<std::string> scrambledKeys(std::size_t count) {
  std::vector<std::string> keys;
  // For example, i = 0, 1, 2 give "k0", "k7919" and "k15838".
  for (std::size_t i = 0; i < count; ++i) keys.push_back("k" + std::to_string((i * 7919) % 100003));
  return keys;
}

// Sizes around the point where a dictionary starts indexing its keys, and well past it.
TEST(ValueTest, DictionariesOfEverySizeKeepOrderLookupsReplacementAndRemoval) {
  for (const std::size_t size :
       {std::size_t{1}, std::size_t{15}, Dictionary::kIndexThreshold,
        Dictionary::kIndexThreshold + 1, std::size_t{18}, std::size_t{100}, std::size_t{5000}}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::vector<std::string> keys = scrambledKeys(size);
    Dictionary d;
    // Each value is its insertion index, so a lookup can be checked with describe(...) ==
    // to_string(i).
    for (std::size_t i = 0; i < size; ++i) d.set(keys[i], Value(static_cast<long long>(i)));
    ASSERT_EQ(d.keys(), keys);
    for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(describe(d.get(keys[i])), std::to_string(i));
    EXPECT_FALSE(d.contains("absent"));

    // Replacing keeps the place; a copy is equal and independent.
    d.set(keys[size / 2], Value("replaced"));
    EXPECT_EQ(d.keys(), keys);
    EXPECT_EQ(*d.get(keys[size / 2]), Value("replaced"));
    // The copy is taken before the removals, so the checks at the end show that erasing never
    // reaches it.
    const Dictionary copy = d;
    EXPECT_EQ(copy, d);

    // Removing every third key keeps the order of the rest.
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < size; ++i) {
      // Keys at indexes 0, 3, 6 and so on are removed; a second erase of the same key returns
      // false.
      if (i % 3 == 0) {
        EXPECT_TRUE(d.erase(keys[i]));
        EXPECT_FALSE(d.erase(keys[i]));
      } else {
        kept.push_back(keys[i]);
      }
    }
    EXPECT_EQ(d.keys(), kept);
    for (std::size_t i = 0; i < size; ++i) {
      const Value* value = d.get(keys[i]);
      if (i % 3 == 0) {
        EXPECT_EQ(value, nullptr) << keys[i];
      } else if (i != size / 2) {
        EXPECT_EQ(describe(value), std::to_string(i)) << keys[i];
      }
    }
    EXPECT_EQ(copy.size(), size);
    EXPECT_TRUE(copy.contains(keys[0]));  // erased from the original only

    // A removed key comes back at the end; operator[] appends a null.
    d.set(keys[0], Value(true));
    d["new"];
    kept.push_back(keys[0]);
    kept.push_back("new");
    EXPECT_EQ(d.keys(), kept);
    EXPECT_EQ(*d.get(keys[0]), Value(true));
    EXPECT_TRUE(d.get("new")->isNull());
    // Erasing through a key that views the entry's own string.
    EXPECT_TRUE(d.erase(d.begin()->first));
    kept.erase(kept.begin());
    EXPECT_EQ(d.keys(), kept);
    for (const auto& key : kept) EXPECT_TRUE(d.contains(key)) << key;
  }
}

TEST(ValueTest, ADictionaryShrinkingAndGrowingAgainFindsEveryKey) {
  const std::vector<std::string> keys = scrambledKeys(40);
  Dictionary d;
  for (const auto& key : keys) d.set(key, Value(key));
  // Shrinks from 40 keys to 5 and grows back, so lookups must stay right after large removals and
  // re-insertions.
  for (std::size_t i = 0; i < 35; ++i) EXPECT_TRUE(d.erase(keys[i]));
  EXPECT_EQ(d.keys(), std::vector<std::string>(keys.begin() + 35, keys.end()));
  for (std::size_t i = 0; i < 35; ++i) d.set(keys[i], Value(keys[i]));
  EXPECT_EQ(d.size(), 40u);
  for (const auto& key : keys) EXPECT_EQ(describe(d.get(key)), key);
  Dictionary merged;
  // Merging the same dictionary twice only replaces values the second time, so the key order
  // equals d's.
  merged.merge(d);
  merged.merge(d);
  EXPECT_EQ(merged.keys(), d.keys());
}

TEST(ValueTest, AssigningAChildToItsParentIsSafe) {
  Value tree(Dictionary{{"child", Value(Array{Value(1), Value(2)})}});
  // A value inside the tree is assigned to the tree itself; the test expects the result to equal
  // that child, not a destroyed or partly overwritten value.
  tree = *tree.get("child");
  EXPECT_EQ(tree, Value(Array{Value(1), Value(2)}));
  Value other(Array{Value(Array{Value("x")})});
  // A moved-from inner element of other replaces other itself.
  other = std::move(*other.asArray()->begin());
  EXPECT_EQ(other, Value(Array{Value("x")}));
}

TEST(ValueTest, CopiesAreDeep) {
  Value original(Dictionary{{"list", Value(Array{Value(1)})}});
  Value copy = original;
  // A change deep inside the copy's nested array must not show in the original.
  copy.asDictionary()->get("list")->asArray()->push_back(Value(2));
  EXPECT_EQ(original.get("list")->asArray()->size(), 1u);
  EXPECT_EQ(copy.get("list")->asArray()->size(), 2u);
}

TEST(ValueTest, ADictionaryCopyNeverSeesTheOriginalChangeNorTheOtherWay) {
  Dictionary original{{"a", Value(1)}, {"b", Value("two")}};
  Dictionary copy = original;
  // Changes flow in neither direction: the copy's set and the original's erase each stay on their
  // own side.
  copy.set("a", Value(10));
  copy.set("c", Value(3));
  EXPECT_EQ(describe(original.get("a")), "1");
  EXPECT_FALSE(original.contains("c"));
  original.erase("b");
  EXPECT_EQ(describe(copy.get("b")), "two");
  EXPECT_EQ(copy.keys(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(original.keys(), (std::vector<std::string>{"a"}));

  Dictionary assigned;
  // Copy assignment is just as independent as the copy constructor.
  assigned = copy;
  assigned["d"] = Value(4);
  EXPECT_FALSE(copy.contains("d"));
  EXPECT_EQ(assigned.size(), 4u);
}

TEST(ValueTest, AValueChangedThroughAReferenceIsNotSeenByLaterCopies) {
  Dictionary original{{"a", Value(1)}, {"b", Value(2)}};
  Value* a = original.get("a");
  Dictionary afterGet = original;
  *a = Value(100);
  EXPECT_EQ(describe(afterGet.get("a")), "1");
  EXPECT_EQ(describe(original.get("a")), "100");

  Value& b = original["b"];
  Dictionary afterSubscript = original;
  // A reference from operator[] behaves the same way: writing through it after the copy leaves
  // afterSubscript at 2.
  b = Value(200);
  EXPECT_EQ(describe(afterSubscript.get("b")), "2");

  Dictionary shared = original;
  // Writing through iteration references changes only shared, and a later copy keeps the value
  // from when it was taken.
  for (auto& entry : shared) entry.second = Value(0);
  EXPECT_EQ(describe(original.get("a")), "100");
  EXPECT_EQ(describe(original.get("b")), "200");
  Dictionary afterIteration = shared;
  shared.begin()->second = Value(7);
  EXPECT_EQ(describe(afterIteration.get("a")), "0");
  EXPECT_EQ(describe(shared.get("a")), "7");
}

TEST(ValueTest, CopiesOfOneDictionaryChangeOnSeveralThreadsApart) {
  Dictionary original;
  for (int i = 0; i < 40; ++i) original.set("key" + std::to_string(i), Value(i));
  std::vector<std::thread> threads;
  std::vector<Dictionary> results(4);
  for (std::size_t t = 0; t < results.size(); ++t) {
    // Each thread captures its own copy by value and moves it into its result slot, so no two
    // threads touch the same Dictionary.
    threads.emplace_back([copy = original, &result = results[t], t]() mutable {
      copy.set("key0", Value(static_cast<int>(t)));
      copy.erase("key1");
      result = std::move(copy);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(original.size(), 40u);
  EXPECT_EQ(describe(original.get("key0")), "0");
  EXPECT_TRUE(original.contains("key1"));
  for (std::size_t t = 0; t < results.size(); ++t) {
    // Each result has 40 - 1 = 39 keys and key0 set to its thread index, while original keeps all
    // 40 and key0 of 0.
    EXPECT_EQ(results[t].size(), 39u);
    EXPECT_EQ(describe(results[t].get("key0")), std::to_string(t));
    EXPECT_EQ(describe(results[t].get("key39")), "39");
  }
}

}  // namespace
}  // namespace platform
