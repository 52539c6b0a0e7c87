// Reading command requests from the ipc scheme and from the post.
#include "bridge/command_request.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/json_depth.hpp"
#include "bridge/vocabulary.hpp"

namespace vantorel {
namespace {

using nlohmann::json;
// Raw bytes from their values.
Bytes bytes(std::initializer_list<unsigned char> values) {
  // Parentheses pick the iterator-range constructor, so the length comes from the list and a zero
  // byte would be kept like any other.
  return Bytes{std::string(values.begin(), values.end())};
}

// These are held as std::string so that the cases can use them as header names and also join them
// with + into the expected texts.
const std::string kKeyHeader(vocabulary::kInvokeKeyHeader);
const std::string kCallbackHeader(vocabulary::kCallbackHeader);
const std::string kErrorHeader(vocabulary::kErrorHeader);

// A request that passes every check; each case changes it.
desktop::SchemeRequest valid_request() {
  // Percent-decoded, the path reads plugin:window|title. The two ids differ, 11 and 12, so a
  // parser that swapped callback and error would be caught.
  return {"POST",
          "ipc://localhost/plugin%3Awindow%7Ctitle",
          {{"Content-Type", "application/json"},
           {kKeyHeader, "0123456789abcdefghij"},
           {"Origin", "https://panel.vantorel.com"},
           {kCallbackHeader, "11"},
           {kErrorHeader, "12"}},
          R"({"a":1})"};
}

using Change = std::function<void(desktop::SchemeRequest&)>;

// Gives back a change that overwrites the first header of that name, or appends one when there is
// none, so the same helper serves headers that valid_request has and ones it lacks.
Change set(std::string name, std::string value) {
  // The capture is by copy because the change runs later, inside changed(), when the parameters of
  // set are already gone.
  return [=](desktop::SchemeRequest& request) {
    for (auto& [key, old] : request.headers) {
      // The match is exact, letter case included. A name spelled otherwise than in valid_request
      // would be added as a second header and leave the valid one standing.
      if (key == name) {
        old = value;
        return;
      }
    }
    request.headers.emplace_back(name, value);
  };
}

// Removes all headers of exactly this name. If none matches the request stays valid, so the
// spelling must follow valid_request.
Change drop(std::string name) {
  return [=](desktop::SchemeRequest& request) {
    std::erase_if(request.headers, [&](const auto& header) { return header.first == name; });
  };
}

// Replaces the whole body and leaves the Content-Type alone. The text is a std::string, so a NUL
// inside it survives if the caller built it with its length.
Change body(std::string text) {
  return [=](desktop::SchemeRequest& request) { request.body = text; };
}

// Starts from a fresh valid request and applies the changes in the order given, so cases cannot
// affect one another and a later change sees the result of an earlier one.
desktop::SchemeRequest changed(std::initializer_list<Change> changes) {
  desktop::SchemeRequest request = valid_request();
  for (const Change& change : changes)
    change(request);
  return request;
}

// Breaks one thing at a time to pin each failure text, then two at a time to pin the order of the
// checks: content type, invoke key, Origin, callback, error id, body. Changing that order in the
// parser changes which text a caller gets for a request with two faults.
TEST(ParseSchemeRequest, ReportsTheFirstFailedCheckWithItsText) {
  struct Case {
    const char* what;
    desktop::SchemeRequest request;
    // The full text, compared for equality, so any rewording in the parser must be made here too.
    std::string error;
  };
  // Shared by two cases. The one with "Text/HTML; charset=utf-8" expects this same text, which
  // shows that the type is reported in lower case and without its parameters.
  const std::string not_implemented = "content type text/html is not implemented";
  // The number cases mark the edges of a 32-bit unsigned id: 4294967296 is 2^32, one past the
  // largest value. An empty string, a leading space, a minus sign and a doubled plus are refused
  // as well, while a single plus is accepted further down.
  const Case cases[] = {
      // Content type.
      {"no subtype", changed({set("Content-Type", "json")}), "unknown content type"},
      {"empty subtype", changed({set("Content-Type", "application/")}), "unknown content type"},
      {"bad parameter", changed({set("Content-Type", "application/json; charset")}),
       "unknown content type"},
      {"open quote", changed({set("Content-Type", "application/json; a=\"b")}),
       "unknown content type"},
      {"two types", changed({set("Content-Type", "text/html text/plain")}), "unknown content type"},
      // Invoke key.
      {"no key", changed({drop(kKeyHeader)}), "missing " + kKeyHeader + " header"},
      {"key not ASCII", changed({set(kKeyHeader, "k\xC3\xA9y")}),
       kKeyHeader + " header value must be a string"},
      // Origin.
      {"no Origin", changed({drop("Origin")}), "missing Origin header"},
      {"Origin not ASCII", changed({set("Origin", "https://h\xC3\xA9.example")}),
       "Origin header value must be a string"},
      {"opaque origin", changed({set("Origin", "null")}), "Origin header is not a valid URL"},
      {"relative Origin", changed({set("Origin", "/panel")}), "Origin header is not a valid URL"},
      {"Origin without host", changed({set("Origin", "https://")}),
       "Origin header is not a valid URL"},
      // Callback and error ids.
      {"no callback", changed({drop(kCallbackHeader)}), "missing " + kCallbackHeader + " header"},
      {"callback not ASCII", changed({set(kCallbackHeader, "\xC2\xB9")}),
       kCallbackHeader + " header value must be a string"},
      {"callback word", changed({set(kCallbackHeader, "one")}),
       kCallbackHeader + " header value must be a numeric string"},
      {"callback negative", changed({set(kCallbackHeader, "-1")}),
       kCallbackHeader + " header value must be a numeric string"},
      {"callback too big", changed({set(kCallbackHeader, "4294967296")}),
       kCallbackHeader + " header value must be a numeric string"},
      {"callback empty", changed({set(kCallbackHeader, "")}),
       kCallbackHeader + " header value must be a numeric string"},
      {"callback spaced", changed({set(kCallbackHeader, " 1")}),
       kCallbackHeader + " header value must be a numeric string"},
      {"callback two signs", changed({set(kCallbackHeader, "++1")}),
       kCallbackHeader + " header value must be a numeric string"},
      {"no error id", changed({drop(kErrorHeader)}), "missing " + kErrorHeader + " header"},
      {"error id fraction", changed({set(kErrorHeader, "1.5")}),
       kErrorHeader + " header value must be a numeric string"},
      // Body.
      {"other type", changed({set("Content-Type", "text/html")}), not_implemented},
      {"other type, any case", changed({set("Content-Type", "Text/HTML; charset=utf-8")}),
       not_implemented},
      // Order: of two failures, the earlier check's text.
      {"type before key", changed({set("Content-Type", "json"), drop(kKeyHeader)}),
       "unknown content type"},
      {"key before Origin", changed({drop(kKeyHeader), drop("Origin")}),
       "missing " + kKeyHeader + " header"},
      {"Origin before callback", changed({set("Origin", "null"), drop(kCallbackHeader)}),
       "Origin header is not a valid URL"},
      {"callback before error", changed({set(kCallbackHeader, "x"), set(kErrorHeader, "y")}),
       kCallbackHeader + " header value must be a numeric string"},
      {"error before body", changed({set(kErrorHeader, "y"), body("{")}),
       kErrorHeader + " header value must be a numeric string"},
      {"unimplemented type comes last", changed({set("Content-Type", "text/html"), drop("Origin")}),
       "missing Origin header"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_scheme_request(c.request);
    // This leaves the test at the first request that is wrongly accepted, so error() below is read
    // only from a failed result.
    ASSERT_FALSE(parsed.ok()) << c.what;
    EXPECT_EQ(parsed.error().message, c.error) << c.what;
  }
}

// A body is well-formed JSON to its last byte or it is refused: the general reader stops at a NUL,
// which must not make what stands before it pass for the whole body.
TEST(ParseSchemeRequest, AJsonBodyThatDoesNotParseFailsWithTheReadersMessage) {
  using namespace std::string_literals;
  struct Case {
    // A std::string and not a char pointer, since a pointer would end at the NUL that two of the
    // cases are about.
    std::string body;
    std::string error;  // the start of the failure text
  };
  const Case cases[] = {
      {"{\"a\":", "[json.exception.parse_error"},
      {"{\"a\":1}\0{garbage"s, "JSON holds a NUL character at byte 7"},
      {"{\"a\":\"\\u00e9\"}\0"s, "JSON holds a NUL character at byte 14"},
      {"{\"a\":1} {\"b\":2}", "[json.exception.parse_error"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_scheme_request(changed({body(c.body)}));
    ASSERT_FALSE(parsed.ok()) << c.body;
    // Only the start is compared, because the rest of a parse error is worded by the JSON library.
    EXPECT_TRUE(parsed.error().message.starts_with(c.error)) << parsed.error().message;
  }
}

TEST(ParseSchemeRequest, ReadsTheBodyByItsContentType) {
  struct Case {
    const char* what;
    desktop::SchemeRequest request;
    // The comparison covers which alternative is held as well as its contents, so JSON delivered
    // as raw bytes would fail here.
    CommandValue body;
  };
  // An empty JSON body reads as an empty object, not as a parse error. A Content-Type that is
  // absent or not ASCII is no failure either: the body is then handed on as raw bytes, unlike a
  // malformed ASCII type, which is refused.
  const Case cases[] = {
      {"json", valid_request(), json{{"a", 1}}},
      {"empty json", changed({body("")}), json::object()},
      {"json in any case, with parameters",
       changed({set("Content-Type", " APPLICATION/Json ; charset=\"utf-8\"")}), json{{"a", 1}}},
      {"bytes", changed({set("Content-Type", "application/octet-stream"), body("\x01\xFF")}),
       bytes({0x01, 0xFF})},
      {"no type", changed({drop("Content-Type"), body("ab")}), bytes({'a', 'b'})},
      {"type not ASCII", changed({set("Content-Type", "text/h\xC3\xA9"), body("ab")}),
       bytes({'a', 'b'})},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_scheme_request(c.request);
    ASSERT_TRUE(parsed.ok()) << c.what << ": " << parsed.error().message;
    EXPECT_EQ(parsed->body, c.body) << c.what;
  }
}

TEST(ParseSchemeRequest, KeepsIdentifierIdsOriginKeyAndEveryHeader) {
  struct Case {
    const char* uri;
    const char* callback;
    std::string identifier;
    std::uint32_t callback_id;
  };
  // The ids cover one leading plus, leading zeros and 4294967295, the largest 32-bit value. In the
  // addresses the query and fragment are cut off and an empty path gives an empty identifier.
  // %E2%82%AC decodes to the euro sign, while the lone %FF is not valid UTF-8 and becomes the
  // replacement character, EF BF BD.
  const Case cases[] = {
      {"ipc://localhost/plugin%3Aopener%7Copen_url", "+7", "plugin:opener|open_url", 7},
      {"ipc://localhost/open_url?ignored#too", "4294967295", "open_url", 4294967295u},
      {"ipc://localhost/%E2%82%AC%FF", "007", "\xE2\x82\xAC\xEF\xBF\xBD", 7},
      {"ipc://localhost/", "0", "", 0},
  };
  for (const Case& c : cases) {
    desktop::SchemeRequest request = changed({set(kCallbackHeader, c.callback)});
    // Set directly, since the change helpers reach only headers and body.
    request.uri = c.uri;
    // Header names are matched in any letter case.
    for (auto& header : request.headers) {
      // The rename comes before parsing, so the Origin lookup has to succeed on the lower-case
      // name.
      if (header.first == "Origin")
        header.first = "origin";
    }
    const auto parsed = parse_scheme_request(request);
    ASSERT_TRUE(parsed.ok()) << c.uri << ": " << parsed.error().message;
    EXPECT_EQ(parsed->identifier, c.identifier) << c.uri;
    EXPECT_EQ(parsed->callback, c.callback_id) << c.uri;
    EXPECT_EQ(parsed->error, 12u);
    // On this way in the page's address is taken from the Origin header; for a posted message it
    // is the caller's second argument.
    EXPECT_EQ(parsed->page_url, "https://panel.vantorel.com");
    EXPECT_EQ(parsed->invoke_key, "0123456789abcdefghij");
    // Compared with the altered request, so the headers must come back in the same order and with
    // their names as received, "origin" staying in lower case.
    EXPECT_EQ(parsed->headers, request.headers);
  }
}

// A message as the page's request sender posts it; each case changes it.
json valid_message() {
  // Nested braces of string-and-value pairs become JSON objects here, so payload is {"a":1}. The
  // ids 21 and 22 differ from each other and from those of valid_request.
  return {{"cmd", "plugin:window|title"},
          {"callback", 21},
          {"error", 22},
          {"payload", {{"a", 1}}},
          {"options", {{"headers", {{"X-One", "1"}}}, {"customProtocolIpcBlocked", true}}},
          {std::string(vocabulary::kInvokeKeyMember), "0123456789abcdefghij"}};
}

TEST(ParsePostedMessage, BuildsTheRequestFromTheMessageAndTheFramesUrl) {
  const auto parsed = parse_posted_message(valid_message().dump(), "https://panel.example/a");
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  EXPECT_EQ(parsed->identifier, "plugin:window|title");
  EXPECT_EQ(parsed->callback, 21u);
  EXPECT_EQ(parsed->error, 22u);
  // A copy, because parsed is const and read_json may replace the text it is given with the value
  // read from it.
  CommandValue body = parsed->body;
  ASSERT_NE(read_json(body), nullptr);
  EXPECT_EQ(*read_json(body), json({{"a", 1}}));
  // The extra parentheses keep the macro from taking the comma inside the braces as a separator
  // between its arguments.
  EXPECT_EQ(parsed->headers, (desktop::Headers{{"X-One", "1"}}));
  EXPECT_EQ(parsed->invoke_key, "0123456789abcdefghij");
  EXPECT_EQ(parsed->page_url, "https://panel.example/a");

  // Options and their members may be left out.
  for (const json& options :
       {json(nullptr), json::object(), json{{"headers", nullptr}}, json{{"headers", {}}}}) {
    // Built anew on each pass, so that only options differs from the valid message.
    json message = valid_message();
    message["options"] = options;
    const auto bare = parse_posted_message(message.dump(), "https://panel.example/a");
    ASSERT_TRUE(bare.ok()) << options << ": " << bare.error().message;
    EXPECT_TRUE(bare->headers.empty());
  }
  // Leaving the member out altogether is a separate case from sending it as null, which the loop
  // covers.
  json message = valid_message();
  message.erase("options");
  EXPECT_TRUE(parse_posted_message(message.dump(), "https://panel.example/a").ok());
}

// The payload is kept as the text the page sent, and read only when asked for, whenever the fast
// reader takes the message; otherwise it is read with the rest. Either way it reads the same.
TEST(ParsePostedMessage, KeepsThePayloadAsItsTextUntilItIsRead) {
  struct Case {
    std::string payload;  // as the page sends it
    json value;
    // True when the body should still be unread text, JsonText, right after parsing.
    bool kept;
  };
  const Case cases[] = {
      {"[1,2,255]", {1, 2, 255}, true},
      {R"( {"a" : [true, null, -1.5]} )", {{"a", {true, nullptr, -1.5}}}, true},
      {"\"caf\xC3\xA9\"", "caf\xC3\xA9", true},
      {"\"line\\nbreak\"", "line\nbreak", false},  // an escape: read with the rest
  };
  for (const Case& c : cases) {
    // The message is put together as text because dump() would rewrite the payload, dropping its
    // spaces, and the exact characters the page sends are what is under test.
    const std::string text = R"({"cmd":"x","callback":1,"error":2,"payload":)" + c.payload +
                             R"(,")" + std::string(vocabulary::kInvokeKeyMember) + R"(":"k"})";
    // Not const, since read_json below changes the body in place.
    auto parsed = parse_posted_message(text, "https://panel.example/");
    ASSERT_TRUE(parsed.ok()) << text << ": " << parsed.error().message;
    // This has to come before read_json, which turns a kept text into a json value, as the last
    // check of the loop confirms.
    EXPECT_EQ(std::holds_alternative<JsonText>(parsed->body), c.kept) << c.payload;
    const json* value = read_json(parsed->body);
    ASSERT_NE(value, nullptr) << c.payload;
    EXPECT_EQ(*value, c.value) << c.payload;
    EXPECT_TRUE(std::holds_alternative<json>(parsed->body)) << "read once, kept as read";
  }
  // The last payload of a message counts, as with any other member.
  auto twice =
      parse_posted_message(R"({"cmd":"x","callback":1,"error":2,"payload":1,"payload":[2],")" +
                               std::string(vocabulary::kInvokeKeyMember) + R"(":"k"})",
                           "https://panel.example/");
  ASSERT_TRUE(twice.ok());
  // The expected value is the second payload, [2], and not the 1 before it.
  EXPECT_EQ(*read_json(twice->body), json({2}));
}

TEST(ParsePostedMessage, RefusesMalformedMessagesNamingWhatIsWrong) {
  const std::string key(vocabulary::kInvokeKeyMember);
  struct Case {
    std::string text;
    // Only a part is looked for, mostly the name of the offending member, so the wording around it
    // may change without breaking the test.
    std::string named;  // a part of the failure text
  };
  // Gives the text of a message that is valid but for one member, which is replaced, or added if
  // it was not there. What fails can then be put down to that member.
  const auto with = [](const char* member, json value) {
    json message = valid_message();
    message[member] = std::move(value);
    return message.dump();
  };
  const auto without = [](const std::string& member) {
    json message = valid_message();
    message.erase(member);
    return message.dump();
  };
  // Posted ids must be JSON integers from 0 to 4294967295, so the string "2" is refused here
  // although the scheme's headers carry ids as digits. Options may be missing, but whatever is
  // present must have the right type, down to the value of a single header. The NUL case gives its
  // length, 2, because otherwise the string would end before the NUL.
  const Case cases[] = {
      {"{\"cmd\":", "[json.exception.parse_error"},
      {"", "[json.exception.parse_error"},
      {valid_message().dump() + std::string("\0{", 2), "NUL character"},
      {"[1,2]", "JSON object"},
      {without("cmd"), "cmd"},
      {with("cmd", 5), "cmd"},
      {without("callback"), "callback"},
      {with("callback", -1), "callback"},
      {with("callback", 4294967296u), "callback"},
      {with("callback", 1.5), "callback"},
      {with("error", "2"), "error"},
      {without("payload"), "payload"},
      {with("options", "fast"), "options"},
      {with("options", {{"headers", {{"X-One", 1}}}}), "X-One"},
      {with("options", {{"headers", {"X-One"}}}), "headers"},
      {with("options", {{"customProtocolIpcBlocked", "yes"}}), "customProtocolIpcBlocked"},
      {without(key), key},
      {with(key.c_str(), 20), key},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_posted_message(c.text, "https://panel.example/");
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_NE(parsed.error().message.find(c.named), std::string::npos)
        << c.text << " -> " << parsed.error().message;
  }
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

// Wraps inner in depth pairs of open and close: nested(2, "[", "1", "]") gives [[1]]. It loops
// instead of recursing, so a depth of 300000 costs no stack here.
std::string nested(std::size_t depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i)
    text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i)
    text += close;
  return text;
}

// JSON may nest 128 levels and no deeper, on both ways in; brackets in strings do not count, and
// a text that nests far deeper (far past where copying it would overflow the stack) is refused
// before any parser builds it.
TEST(JsonDepth, IsBoundedOnBothWaysIn) {
  // On the post the message around the payload is a level of its own.
  struct Case {
    std::string payload;
    bool scheme_accepts;
    bool post_accepts;
  };
  // With a limit of 128, 127 arrays fit both ways, because the message around them makes 128. At
  // 128 arrays the scheme still accepts and the post, now at 129, refuses. 127 objects around one
  // empty array also count as 128. The deepest object case is about 1.8 MB, far below the size
  // limit, so depth is what refuses it. In the last case the escaped quote does not end the
  // string, so the brackets after it are still text.
  const Case cases[] = {
      {nested(kMaxJsonDepth - 1, "[", "", "]"), true, true},
      {nested(kMaxJsonDepth, "[", "", "]"), true, false},
      {nested(kMaxJsonDepth - 1, "{\"a\":", "[]", "}"), true, false},
      {nested(kMaxJsonDepth + 1, "[", "", "]"), false, false},
      {nested(300000, "[", "", "]"), false, false},
      {nested(300000, "{\"a\":", "1", "}"), false, false},
      {"\"" + std::string(1000, '[') + "\"", true, true},
      {"[\"\\\"[[[[\"]", true, true},
  };
  for (const Case& c : cases) {
    // Failure output shows just the first 24 characters, as some payloads run to hundreds of
    // thousands.
    const std::string shown = c.payload.substr(0, 24);
    json message = {{"cmd", "x"}, {"callback", 1}, {"error", 2}};
    message[std::string(vocabulary::kInvokeKeyMember)] = "k";
    const std::string text = message.dump();
    // The closing brace is cut off and the payload spliced in as text, so the deep payload is
    // never built as a json value on the test's side.
    const std::string with_payload =
        text.substr(0, text.size() - 1) + ",\"payload\":" + c.payload + "}";
    const auto posted = parse_posted_message(with_payload, "https://panel.example/");
    const auto scheme = parse_scheme_request(changed({body(c.payload)}));
    EXPECT_EQ(posted.ok(), c.post_accepts) << shown;
    EXPECT_EQ(scheme.ok(), c.scheme_accepts) << shown;
    if (!c.post_accepts) {
      EXPECT_EQ(posted.error().message, "JSON nests deeper than 128 levels") << shown;
    }
    if (!c.scheme_accepts) {
      EXPECT_EQ(scheme.error().message, "JSON nests deeper than 128 levels") << shown;
    }
  }
}

// What became of the body before the handler: not read stands for an empty body (the request is
// judged on its head); too large or unreadable fail with a text that says so, after every check
// of the head.
TEST(ParseSchemeRequest, AnswersForTheBodysState) {
  struct Case {
    desktop::BodyState state;
    std::string content_type;
    // Holds either the expected body or the expected failure, so one table serves both.
    Result<CommandValue> outcome;
  };
  // The last case pairs a body that is too large with a type that is not implemented and expects
  // the text about the type: that check comes before the body's state is looked at.
  const Case cases[] = {
      {desktop::BodyState::NotRead, "application/json", CommandValue{json::object()}},
      {desktop::BodyState::NotRead, "application/octet-stream", CommandValue{Bytes{}}},
      {desktop::BodyState::TooLarge, "application/json",
       fail("the request body is larger than the limit of 64 MiB")},
      {desktop::BodyState::Unreadable, "application/octet-stream",
       fail("the request body could not be read")},
      {desktop::BodyState::TooLarge, "text/html",
       fail("content type text/html is not implemented")},
  };
  for (const Case& c : cases) {
    // The body is empty in all cases. An empty JSON body is accepted by itself, so the refusals
    // must come from body_state.
    desktop::SchemeRequest request = changed({set("Content-Type", c.content_type), body("")});
    request.body_state = c.state;
    const auto parsed = parse_scheme_request(request);
    // Once both sides agree on success or failure, the branches below can read the value or the
    // error from both.
    ASSERT_EQ(parsed.ok(), c.outcome.ok()) << c.content_type;
    if (parsed.ok()) {
      EXPECT_EQ(parsed->body, *c.outcome);
    } else {
      EXPECT_EQ(parsed.error().message, c.outcome.error().message);
    }
  }
  // A head that fails is answered for its head, whatever became of the body.
  desktop::SchemeRequest keyless = changed({drop(kKeyHeader)});
  // The state is set on a request that already lacks its key, so two failures compete and the one
  // about the head must win.
  keyless.body_state = desktop::BodyState::TooLarge;
  EXPECT_EQ(parse_scheme_request(keyless).error().message, "missing " + kKeyHeader + " header");
}

TEST(ParsePostedMessage, RefusesATextLargerThanTheLimit) {
  // One byte over the limit, and all spaces. Such a text would not parse either, so getting the
  // size message shows that the length is checked before the JSON is read.
  const auto parsed =
      parse_posted_message(std::string(kMaxRequestBytes + 1, ' '), "https://panel.example/");
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().message, "the message is larger than the limit of 64 MiB");
}

}  // namespace
}  // namespace vantorel
