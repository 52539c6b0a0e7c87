// Replies to command requests: ipc scheme responses, post scripts, and replying once.
#include "bridge/reply.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bridge/js_literal.hpp"
#include "bridge/vocabulary.hpp"
#include "tests/unit/js_sandbox.hpp"

namespace vantorel {
namespace {

using nlohmann::json;
// Raw bytes from their values.
Bytes bytes_of(std::initializer_list<unsigned char> values) {
  // The string is built from an iterator pair, so a zero byte stays in as data: {0, 0xFF} gives
  // two bytes, where a C string would end at the first.
  return Bytes{std::string(values.begin(), values.end())};
}

const std::string kStatusHeader(vocabulary::kResponseStatusHeader);

TEST(SchemeReply, EveryResponseCarriesItsTypeItsOutcomeAndTheCorsHeaders) {
  const desktop::Headers cors = {{"Access-Control-Allow-Origin", "*"},
                                 {"Access-Control-Expose-Headers", kStatusHeader}};
  struct Case {
    const char* what;
    desktop::SchemeResponse response;
    int status;
    desktop::Headers headers;  // besides the CORS headers
    std::string body;
  };
  // A failed command is still answered with status 200 and told apart by the status header,
  // "error" instead of "ok". scheme_failure answers with the status it is given, as plain text and
  // without that header.
  const Case cases[] = {
      {"json success",
       scheme_reply(command_success(json{{"a", 1}})),
       200,
       {{kStatusHeader, "ok"}, {"Content-Type", "application/json"}},
       R"({"a":1})"},
      {"bytes success",
       scheme_reply(command_success(bytes_of({0, 0xFF}))),
       200,
       {{kStatusHeader, "ok"}, {"Content-Type", "application/octet-stream"}},
       std::string("\0\xFF", 2)},
      {"json success kept as the page's text",
       scheme_reply(command_success(JsonText{R"( [1, "a"] )"})),
       200,
       {{kStatusHeader, "ok"}, {"Content-Type", "application/json"}},
       R"( [1, "a"] )"},
      {"failure",
       scheme_reply(command_failure("Command x not allowed by ACL")),
       200,
       {{kStatusHeader, "error"}, {"Content-Type", "application/json"}},
       R"("Command x not allowed by ACL")"},
      {"plain failure",
       scheme_failure(405, "only POST and OPTIONS are allowed"),
       405,
       {{"Content-Type", "text/plain"}},
       "only POST and OPTIONS are allowed"},
      {"options",
       scheme_options_reply(),
       200,
       {{"Access-Control-Allow-Headers", "*"}, {"Access-Control-Max-Age", "600"}},
       ""},
  };
  for (const Case& c : cases) {
    desktop::Headers expected = c.headers;
    // The comparison below covers the order as well: a response's own headers come first and the
    // two CORS headers last.
    expected.insert(expected.end(), cors.begin(), cors.end());
    EXPECT_EQ(c.response.status, c.status) << c.what;
    EXPECT_EQ(c.response.headers, expected) << c.what;
    EXPECT_EQ(c.response.body, c.body) << c.what;
  }
}

// The script's call, as the page's runCallback receives it.
std::string run_reply(std::uint32_t id, const CommandOutcome& outcome) {
  // A fresh page for each call, so window.received cannot be left over from an earlier reply.
  testing::JsSandbox page;
  const std::string internals = js_string_literal(vocabulary::kInternals);
  // The stub must stand before the script runs, because the script calls runCallback on this
  // object. The property name is inserted as a quoted literal, so it need not be a valid
  // identifier.
  EXPECT_EQ(page.exec("window[" + internals + "] = { runCallback: (id, data) => { " +
                      "window.received = {id: id, data: data}; } };"),
            "");
  EXPECT_EQ(page.exec(post_reply_script(id, outcome)), "");
  // This is JSON text holding id and data; the tests parse it before comparing, so spacing and key
  // order do not count.
  return page.run("window.received");
}

// How the value the post's script hands over differs from what the page's JSON.parse makes
// of the ipc scheme's answer to the same outcome ("" when it does not): a page gets one value
// whichever way the answer comes.
std::string differs_from_scheme(const CommandOutcome& outcome) {
  testing::JsSandbox page;
  const std::string internals = js_string_literal(vocabulary::kInternals);
  EXPECT_EQ(page.exec("window[" + internals + "] = { runCallback: (id, data) => { " +
                      "window.received = data; } };"),
            "");
  // The id is arbitrary here, since this stub keeps the data alone.
  EXPECT_EQ(page.exec(post_reply_script(1, outcome)), "");
  return page.differs_from_json_parse("window.received", scheme_reply(outcome).body);
}

TEST(PostReplyScript, HandsTheValueToTheCallbackById) {
  struct Case {
    std::uint32_t id;
    CommandOutcome outcome;
    json received;
  };
  const Case cases[] = {
      {7, command_success(json{{"a", 1}}), {{"id", 7}, {"data", {{"a", 1}}}}},
      {4294967295u, command_success(json("text")), {{"id", 4294967295u}, {"data", "text"}}},
      {8, command_success(bytes_of({1, 2, 255})), {{"id", 8}, {"data", {1, 2, 255}}}},
      {9, command_failure("Command new not found"), {{"id", 9}, {"data", "Command new not found"}}},
      {10, command_success(json(nullptr)), {{"id", 10}, {"data", nullptr}}},
      {11,
       command_success(JsonText{R"({"a": [1, "\u2028"]})"}),
       {{"id", 11}, {"data", {{"a", {1, "\u2028"}}}}}},
      // "__proto__" is a member like any other, as JSON.parse makes it, not the prototype: kept
      // as the page's text (twice, nested, spaced, spelt with escapes) or built by a command.
      {12,
       command_success(JsonText{R"({"__proto__":{"isAdmin":true},"n":1})"}),
       {{"id", 12}, {"data", json::parse(R"({"__proto__":{"isAdmin":true},"n":1})")}}},
      {13,
       command_success(JsonText{R"({"__proto__":1,"__proto__":2})"}),
       {{"id", 13}, {"data", json::parse(R"({"__proto__":2})")}}},
      {14,
       command_success(JsonText{R"([{"a":{"__proto__" :[]}}, "__proto__", {"b":"__proto__"}])"}),
       {{"id", 14},
        {"data", json::parse(R"([{"a":{"__proto__":[]}},"__proto__",{"b":"__proto__"}])")}}},
      {15,
       command_success(
           JsonText{R"({"\u005f_proto__":{"isAdmin":true},"\u005F\u005fprot\u006f__":2})"}),
       {{"id", 15}, {"data", json::parse(R"({"__proto__":2})")}}},
      {16,
       command_failure(json{{"__proto__", {{"isAdmin", true}}}, {"n", 1}}),
       {{"id", 16}, {"data", json::parse(R"({"__proto__":{"isAdmin":true},"n":1})")}}},
      {17,
       command_success(JsonText{R"({"__proto___":1,"\u005fproto__":2,"x":"\u005f\u0070"})"}),
       {{"id", 17}, {"data", json::parse(R"({"__proto___":1,"_proto__":2,"x":"_p"})")}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json::parse(run_reply(c.id, c.outcome)), c.received) << c.received;
    // Bytes are left out because their scheme body is the raw octets, not JSON, so there is
    // nothing for JSON.parse to read.
    if (!std::holds_alternative<Bytes>(c.outcome.value)) {
      EXPECT_EQ(differs_from_scheme(c.outcome), "") << c.received;
    }
  }
}

TEST(PostReplyScript, JsonLongerThanTheLimitGoesThroughJsonParse) {
  // {"s":"xxx…"} of exactly `size` bytes.
  const auto object_of_size = [](std::size_t size) {
    // The 8 is the length of {"s":""}, the text around the filler. The size must be at least 8, or
    // the unsigned subtraction wraps round to a huge length.
    return json{{"s", std::string(size - 8, 'x')}};
  };
  struct Case {
    json value;
    bool parsed;
  };
  // The limit is inclusive: text of exactly kLiteralJsonLimit bytes is written as a literal, and
  // one byte more goes through JSON.parse. The array of n ones has 2n + 1 characters as compact
  // JSON, well past the limit although it has just n elements.
  const Case cases[] = {
      {object_of_size(kLiteralJsonLimit), false},
      {object_of_size(kLiteralJsonLimit + 1), true},
      {json(std::vector<int>(kLiteralJsonLimit, 1)), true},      // "[1,1,…]"
      {json(std::string(kLiteralJsonLimit + 100, 'x')), false},  // a string is never parsed
  };
  // A value kept as the page's text goes the same way, by the text's length.
  const std::string long_text = "[" + std::string(kLiteralJsonLimit, ' ') + "1]";
  // The text is kLiteralJsonLimit + 3 bytes long, nearly all of it spaces, while its value is just
  // [1]. It must still be parsed, which shows that the length counted is that of the text as kept,
  // not of its compact form.
  EXPECT_NE(post_reply_script(1, command_success(JsonText{long_text})).find("JSON.parse("),
            std::string::npos);
  EXPECT_EQ(json::parse(run_reply(1, command_success(JsonText{long_text})))["data"], json({1}));
  for (const Case& c : cases) {
    const std::string script = post_reply_script(1, command_success(c.value));
    EXPECT_EQ(script.find("JSON.parse(") != std::string::npos, c.parsed) << script.size();
    // Whichever form was chosen, the page must end up with the same value.
    EXPECT_EQ(json::parse(run_reply(1, command_success(c.value)))["data"], c.value);
  }
  // Confirms the arithmetic of object_of_size; if it were off by one, the first two rows would no
  // longer sit on either side of the limit.
  EXPECT_EQ(object_of_size(kLiteralJsonLimit).dump().size(), kLiteralJsonLimit);
}

TEST(PostReplyScript, HostileTextArrivesUnchangedInEitherForm) {
  // Holds what could end a string or a script early: quotes, backslashes, a template placeholder,
  // a closing script tag, both Unicode line separators and control characters.
  const std::string hostile =
      "\"); alert(1); (\" \\\" \\ ' ` ${x} </script><script>x()</script> \xE2\x80\xA8 \xE2\x80\xA9 "
      "\n\r\t\x01";
  // Without padding the value is short enough for the literal form; with kLiteralJsonLimit filler
  // characters the whole object must exceed the limit and take the JSON.parse form.
  for (const std::size_t padding : {std::size_t{0}, kLiteralJsonLimit}) {
    const json value = {{"text", hostile}, {"pad", std::string(padding, 'p')}};
    const std::string script = post_reply_script(3, command_failure(value));
    EXPECT_EQ(script.find("JSON.parse(") != std::string::npos, padding > 0);
    EXPECT_EQ(script.find("\xE2\x80\xA8"), std::string::npos) << "separators are escaped";
    // The extra parentheses around the expected value are needed: the preprocessor would otherwise
    // split the braced list at its commas into further macro arguments.
    EXPECT_EQ(json::parse(run_reply(3, command_failure(value))),
              (json{{"id", 3}, {"data", value}}));
  }
}

// The literal as the shell first wrote it: JSON's string form (invalid UTF-8 replaced), with the
// line and paragraph separators escaped afterwards. The one-pass writer must agree with it byte
// for byte.
std::string reference_literal(const std::string& text) {
  const std::string literal = json(text).dump(-1, ' ', false, json::error_handler_t::replace);
  std::string out;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal.compare(i, 3, "\xE2\x80\xA8") == 0 || literal.compare(i, 3, "\xE2\x80\xA9") == 0) {
      // The two separators differ in their third byte alone, A8 for U+2028 and A9 for U+2029.
      out += literal[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      // Together with the loop's own step this passes all three bytes of the separator.
      i += 2;
    } else {
      out += literal[i];
    }
  }
  return out;
}

TEST(JsStringLiteral, AgreesWithJsonsStringFormOnEveryKindOfText) {
  // The row of control characters gives its length, 9, because its first byte is zero and would
  // otherwise end the text at once.
  const std::vector<std::string> cases = {
      "",
      "plain words",
      "\"quoted\" and back\\slash",
      std::string("\0\x01\x1f\x7f\b\f\n\r\t", 9),
      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",  // 2, 3 and 4 bytes
      "line\xE2\x80\xA8"
      "paragraph\xE2\x80\xA9"
      "end",                                                         // the two separators
      "\xE2\x80\xA8\xE2\x80\xA9",                                    // nothing else
      "stray \x80 continuation",                                     // invalid from here on
      "truncated \xE2\x82",                                          // ends mid-character
      "overlong \xC0\x80 and \xE0\x80\x80",                          // overlong forms
      "surrogate \xED\xA0\x80",                                      // not a scalar value
      "past the last code point \xF4\x90\x80\x80 \xF5\x80\x80\x80",  // beyond U+10FFFF
      "valid first \xE2\x80\xA8 then invalid \xFF",
  };
  for (const std::string& text : cases)
    EXPECT_EQ(js_string_literal(text), reference_literal(text)) << ::testing::PrintToString(text);

  // Random texts made of the bytes that matter most.
  const std::string alphabet("a\"\\\n\x01\x7f\x80\xA8\xA9\xBF\xC3\xE2\xED\xF0\xF4\xFF", 16);
  // The fixed seed makes the run repeatable: the same 5000 texts come up each time, so a mismatch
  // can be reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 5000; ++round) {
    // Lengths run from 0 to 11, so the empty text, sequences cut off at the end and several
    // sequences in a row can all occur.
    std::string text(random() % 12, ' ');
    for (char& c : text)
      c = alphabet[random() % alphabet.size()];
    // Stops at the first mismatch, since thousands of further ones would bury the text that shows
    // the fault.
    ASSERT_EQ(js_string_literal(text), reference_literal(text)) << ::testing::PrintToString(text);
  }
}

TEST(JsStringLiteral, IsOneStringLiteralToTheEngine) {
  testing::JsSandbox page;
  // The literal is split after each separator because a hex escape takes as many hex digits as
  // follow: the "e" and "f" would otherwise be read as part of \xA8 and \xA9.
  const std::string text =
      "a\"b\\c\nd\xE2\x80\xA8"
      "e\xE2\x80\xA9"
      "f</script>g";
  // The engine evaluates the literal as an expression, so this checks that it reads back as the
  // same text, not just that two writers agree.
  EXPECT_EQ(json::parse(page.run(js_string_literal(text))), json(text));
  // The text already in the buffer must survive, as the literal is added behind it.
  std::string appended = "x = ";
  append_js_string_literal(appended, text);
  EXPECT_EQ(appended, "x = " + js_string_literal(text));
}

}  // namespace
}  // namespace vantorel
