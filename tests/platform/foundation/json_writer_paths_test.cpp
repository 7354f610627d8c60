// The JSON writer's quick paths against nlohmann's writer, the reference for
// the text the account service receives: strings of every length up to a
// few blocks with a byte that needs care at every place, and indents deeper
// than the prebuilt run of spaces. Also the text buffer the writer fills.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/foundation/json.h"
#include "platform/foundation/text_buffer.h"

namespace platform {
namespace {

// Builds the expected text with nlohmann: indent -1 gives the compact form, ensure_ascii false
// keeps valid UTF-8 bytes as they are, and the replace handler writes U+FFFD for any invalid UTF-8
// byte such as 0xff.
std::string reference(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TEST(JsonWriterPathsTest, StringsWithASpecialByteAnywhere) {
  // The NUL is built with std::string(1, '\0') because a "\0" literal turns into an empty
  // std::string. The set covers quote, backslash, newline, the lowest and highest control bytes,
  // 0x7f, UTF-8 sequences of two, three and four bytes, and a byte that is never valid UTF-8.
  const std::string specials[] = {"\"",   "\\",       "\n",           std::string(1, '\0'), "\x1f",
                                  "\x7f", "\xc3\xa9", "\xe9\x94\xae", "\xf0\x9f\x8e\xae",   "\xff"};
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string plain(length, 'a');
    ASSERT_EQ(json::write(Value(plain)), reference(plain)) << length;
    for (const std::string& special : specials) {
      for (std::size_t at = 0; at <= length; ++at) {
        // `at` runs from 0 to length inclusive, so the special byte lands at the start, at the end
        // and everywhere between; with length 3 and at 1 the text is "a", the special, then "aa".
        const std::string text = plain.substr(0, at) + special + plain.substr(at);
        ASSERT_EQ(json::write(Value(text)), reference(text)) << length << " at " << at;
      }
    }
  }
}

// The same as a dictionary's keys and values (the members' own quick path),
// also with special bytes left past the text's end in its storage.
TEST(JsonWriterPathsTest, MembersWithASpecialByteAnywhere) {
  const std::string specials[] = {"\"",   "\\",       "\n",  std::string(1, '\0'),
                                  "\x7f", "\xc3\xa9", "\xff"};
  for (std::size_t length = 0; length <= 20; ++length) {
    // The three bytes appended here are cut off again by the resize, so they sit past size() in
    // the string's buffer. Any read beyond the text's end would pick up a quote, backslash or
    // newline and differ from the reference.
    std::string shortened(length, 'k');
    shortened += "\"\\\n";  // left in the storage past the end
    shortened.resize(length);
    for (const std::string& special : specials) {
      for (std::size_t at = 0; at <= length; ++at) {
        const std::string text = shortened.substr(0, at) + special + shortened.substr(at);
        Dictionary dic;
        // Keys are set in the same order as the ordered_json below, so the writer must keep
        // insertion order. shortened + "v", text and "n" always differ from each other, so no set
        // replaces an earlier one.
        dic.set(shortened + "v", text);
        dic.set(text, shortened);
        dic.set("n", 1);
        nlohmann::ordered_json expected;
        expected[shortened + "v"] = text;
        expected[text] = shortened;
        expected["n"] = 1;
        // With true the writer produces the indented form, matched against nlohmann's two-space
        // indent.
        ASSERT_EQ(json::write(dic, true),
                  expected.dump(2, ' ', false, nlohmann::json::error_handler_t::replace))
            << length << " at " << at;
      }
    }
  }
}

// Keys with a quote, a multibyte character and an invalid byte, which must be escaped or replaced,
// are each checked in both the compact and the indented form.
TEST(JsonWriterPathsTest, KeysNeedingEscapes) {
  Dictionary dic;
  dic.set("plain", 1);
  dic.set("quote\"d", 2);
  dic.set("\xe9\x94\xae", 3);
  dic.set("bad \xff", 4);
  nlohmann::ordered_json expected;
  expected["plain"] = 1;
  expected["quote\"d"] = 2;
  expected["\xe9\x94\xae"] = 3;
  expected["bad \xff"] = 4;
  const auto dump = [&](int indent) {
    return expected.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  EXPECT_EQ(json::write(dic, false), dump(-1));
  EXPECT_EQ(json::write(dic, true), dump(2));
}

// Each round wraps the value in a dictionary, and even rounds also wrap it in an array. After 30
// rounds that makes 46 nested containers, so the leaf line is indented 92 spaces.
TEST(JsonWriterPathsTest, DeepIndentsMatchTheReference) {
  Value value(Dictionary{{"leaf", "x"}});
  nlohmann::ordered_json expected = {{"leaf", "x"}};
  for (int depth = 0; depth < 30; ++depth) {
    value = Value(Dictionary{{"d", value}, {"n", depth}});
    nlohmann::ordered_json next;
    next["d"] = expected;
    next["n"] = depth;
    expected = next;
    if (depth % 2 == 0) {
      value = Value(Array{value, Value(depth)});
      expected = nlohmann::ordered_json::array({expected, depth});
    }
    ASSERT_EQ(json::write(value, true), expected.dump(2)) << depth;
    ASSERT_EQ(json::write(value, false), expected.dump()) << depth;
  }
}

// writeInto appends to what the buffer already holds. If the value cannot be written, the buffer
// is left as it was before the call.
TEST(JsonWriterPathsTest, WriteIntoAppendsAndLeavesTheBufferAsItWasOnFailure) {
  TextBuffer buffer;
  buffer.append("x=");
  ASSERT_TRUE(json::writeInto(buffer, Dictionary{{"a", 1}}, false));
  EXPECT_EQ(buffer.view(), "x={\"a\":1}");
  // A Bytes value has no JSON form, so the write fails after "{" may already have been produced,
  // and that text must be removed.
  EXPECT_FALSE(json::writeInto(buffer, Dictionary{{"bytes", Bytes{1, 2}}}, false));
  EXPECT_EQ(buffer.view(), "x={\"a\":1}");
}

TEST(TextBufferTest, GrowsKeepsItsStorageAndLetsLargeStorageGo) {
  TextBuffer buffer;
  EXPECT_TRUE(buffer.empty());
  buffer.append("");
  // 1000 appends of three bytes plus the final '!' give the 3001 checked below.
  for (int i = 0; i < 1000; ++i) buffer.append("abc");
  buffer.append('!');
  EXPECT_EQ(buffer.size(), 3001u);
  EXPECT_EQ(buffer.view().substr(2997), "abc!");
  const std::size_t capacity = buffer.capacity();
  // clear drops the text but keeps the allocation, so refilling the buffer needs no new memory.
  buffer.clear();
  EXPECT_EQ(buffer.capacity(), capacity);
  // room(4) returns writable space for at least 4 bytes. commit(3) counts only the first three, so
  // the 'z' is not part of the text.
  char* room = buffer.room(4);
  std::memcpy(room, "wxyz", 4);
  buffer.commit(3);
  EXPECT_EQ(buffer.str(), "wxy");
  // Truncating to more than the current size leaves the text unchanged.
  buffer.truncate(10);
  EXPECT_EQ(buffer.size(), 3u);
  buffer.truncate(1);
  EXPECT_EQ(buffer.str(), "w");
  // releaseAbove frees the storage only when the capacity exceeds the limit. A limit equal to the
  // capacity keeps it, and one byte less frees it and empties the buffer.
  buffer.releaseAbove(capacity);
  EXPECT_EQ(buffer.capacity(), capacity);
  buffer.releaseAbove(capacity - 1);
  EXPECT_EQ(buffer.capacity(), 0u);
  EXPECT_TRUE(buffer.empty());

  buffer.append("moved");
  // The moved-from buffer is left with no storage and can still be appended to.
  TextBuffer other = std::move(buffer);
  EXPECT_EQ(other.str(), "moved");
  EXPECT_EQ(buffer.capacity(), 0u);  // NOLINT(bugprone-use-after-move): left empty
  buffer.append("again");
  EXPECT_EQ(buffer.str(), "again");
}

}  // namespace
}  // namespace platform
