// The fast JSON reader: whatever it reads, it reads to the value the general reader gives; what
// it leaves, the general reader decides.
#include "bridge/json_reader.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vantorel {
namespace {

using nlohmann::json;

// What the general reader makes of the text: its value, or nullopt for an error.
std::optional<json> general(const std::string& text) {
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded())
    return std::nullopt;
  return value;
}

// The fast reader agrees with the general one: the same value, with the same kinds of number.
void expect_agreement(const std::string& text, const std::optional<json>& fast) {
  const auto expected = general(text);
  if (!fast)
    return;
  ASSERT_TRUE(expected.has_value()) << "read a text the general reader refuses: " << text;
  EXPECT_EQ(*fast, *expected) << text;
  EXPECT_EQ(fast->dump(), expected->dump()) << text;  // an integer stays an integer
}

TEST(FastJsonReader, ReadsWhatPagesSendAsTheGeneralReaderDoes) {
  const std::vector<std::string> read = {
      "0",
      "-0",
      "7",
      "-7",
      "18446744073709551615",
      "-9223372036854775808",
      "18446744073709551616",  // past 64 bits: a double
      "-9223372036854775809",
      "1.5",
      "-0.25e+2",
      "6E-3",
      "1e308",
      "true",
      "false",
      "null",
      "\"\"",
      "\"caf\xC3\xA9 \xF0\x9F\x98\x80\"",
      " [ 1 , [ ] , { } , \"x\" ] ",
      R"({"cmd":"plugin:bench|echo","callback":1,"error":2,"payload":[1,2,255]})",
      R"({"a":1,"a":2})",  // the last of a name counts
      "[[[[[[[[[[1]]]]]]]]]]",
      "\t\r\n{}\n",
  };
  for (const std::string& text : read) {
    const auto fast = read_json_fast(text, 128);
    EXPECT_TRUE(fast.has_value()) << text;
    expect_agreement(text, fast);
  }
}

TEST(FastJsonReader, LeavesErrorsAndWhatItDoesNotTakeOnToTheGeneralReader) {
  const std::vector<std::string> left = {
      "",
      " ",
      "[",
      "]",
      "[1,]",
      "[,1]",
      "{\"a\"}",
      "{\"a\":}",
      "{1:2}",
      "{\"a\":1,}",
      "01",
      "1.",
      ".5",
      "1e",
      "-",
      "+1",
      "--1",
      "1x",
      "[1 2]",
      "tru",
      "nul",
      "truex",
      "\"open",
      "\"tab\there\"",
      "\"\xC0\x80\"",
      "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\x80\"",
      "1e400",
      "[1]]",
      "{} {}",
      "\"escaped \\\" quote\"",  // escapes: left to the general reader
      "\xEF\xBB\xBF{}",          // a byte order mark: the same
      std::string("{}\0", 3),
      std::string("\"a\0b\"", 5),
  };
  for (const std::string& text : left) {
    EXPECT_FALSE(read_json_fast(text, 128).has_value()) << text;
  }
}

TEST(FastJsonReader, StopsAtTheDepthLimit) {
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  EXPECT_TRUE(read_json_fast(nested(128), 128).has_value());
  EXPECT_FALSE(read_json_fast(nested(129), 128).has_value());
  EXPECT_FALSE(read_json_fast("{\"a\":" + nested(128) + "}", 128).has_value());
  EXPECT_FALSE(read_json_fast(nested(100000), 128).has_value());  // no stack is spent on it
}

// The one reader of page JSON: a text is read to its last byte, or refused with a text that says
// why. The general reader would stop at a NUL and take what came before it for the whole text.
TEST(JsonReader, ReadsAWholeTextOrRefusesIt) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::optional<json> value;  // none: refused
    std::string error;          // the start of the failure text
  };
  const Case cases[] = {
      {R"({"a":1})", json{{"a", 1}}, ""},
      {"{\"a\":\"\\u00e9\"}\n", json{{"a", "\xC3\xA9"}}, ""},  // the general reader's
      {R"(["\u0000"])", json{std::string(1, '\0')}, ""},       // an escaped NUL is a character
      {"{\"a\":1}\0{garbage"s, std::nullopt, "JSON holds a NUL character at byte 7"},
      {"{\"a\":\"\\u00e9\"}\0"s, std::nullopt, "JSON holds a NUL character at byte 14"},
      {"[\"\\n\",\0 2]"s, std::nullopt, "JSON holds a NUL character at byte 6"},
      {"\0"s, std::nullopt, "JSON holds a NUL character at byte 0"},
      {"[\"a\0b\"]"s, std::nullopt, "JSON holds a NUL character at byte 3"},
      {"{\"a\":1} x", std::nullopt, "[json.exception.parse_error"},
      {"[" + std::string(129, '[') + "]", std::nullopt, "JSON nests deeper than 128 levels"},
  };
  for (const Case& c : cases) {
    const auto read = read_json_text(c.text, 128);
    ASSERT_EQ(read.ok(), c.value.has_value()) << c.text;
    if (c.value) {
      EXPECT_EQ(*read, *c.value) << c.text;
    } else {
      EXPECT_TRUE(read.error().message.starts_with(c.error))
          << c.text << ": " << read.error().message;
    }
  }
}

TEST(FastJsonReader, AgreesOnRandomTexts) {
  const std::vector<std::string> pieces = {
      "[",   "]",   "{",    "}",    ",", ":",  "\"a\"", "\"\xC3\xA9\"", "1", "-2",
      "0.5", "1e2", "true", "null", " ", "\\", "\"",    "\x80",         "0", "e"};
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (std::size_t n = random() % 10; n > 0; --n)
      text += pieces[random() % pieces.size()];
    expect_agreement(text, read_json_fast(text, 128));
  }
}

}  // namespace
}  // namespace vantorel
