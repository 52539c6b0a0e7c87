// Reading the envelope of a message on the post: the same members as reading the whole
// message, found wherever they stand, however they are written, whatever the rest holds.
#include "bridge/post_envelope.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json_depth.hpp"
#include "bridge/vocabulary.hpp"

namespace vantorel {
namespace {

const std::string kEnvelopeKey(vocabulary::kInvokeKeyMember);

// The message's text with "KEY" standing for the invoke key's member name.
std::string message(std::string text) {
  // The search goes on behind the inserted name, so a name that itself contained KEY could not
  // keep the loop running. Each KEY in a text is replaced, in payloads as well, so a case must not
  // use those letters for anything else.
  for (std::size_t at = text.find("KEY"); at != std::string::npos;
       at = text.find("KEY", at + kEnvelopeKey.size()))
    text.replace(at, 3, kEnvelopeKey);
  return text;
}

// Depth 3 gives [[[]]]. Inside a message the enclosing object counts as one more level.
std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// A count of 3 gives {},{},{}. A count of 0 still gives one object, since the text starts with it.
std::string many_empty_objects(std::size_t count) {
  std::string items = "{}";
  for (std::size_t i = 1; i < count; ++i)
    items += ",{}";
  return items;
}

struct Read {
  std::string identifier;
  std::uint32_t callback;
  std::uint32_t error;
  std::string invoke_key;
};

// Texts whose envelope reads; `whole` says whether the whole message reads too, which then reads
// to the same envelope.
TEST(PostEnvelope, IsFoundWhereverItStandsHoweverItIsWrittenWhateverTheRestHolds) {
  struct Case {
    const char* what;
    std::string text;
    Read read;
    bool whole;
  };
  const Case cases[] = {
      {"as the page scripts post it",
       message(R"({"cmd":"plugin:window|title","callback":21,"error":22,"options":{},)"
               R"("payload":{"a":1},"KEY":"k"})"),
       {"plugin:window|title", 21, 22, "k"},
       true},
      {"after a payload with quotes, backslashes and brackets in its strings",
       message(R"({"payload":["\"]}","\\",{"x":"[{\\\"}"}],"KEY":"k","cmd":"a","callback":0,)"
               R"("error":4294967295})"),
       {"a", 0, 4294967295u, "k"},
       true},
      {"names and values with escapes",
       message(R"({"\u0063md":"plugin:\u0077indow|t\/itle\ud83d\ude00\n","callback":1,"error":2,)"
               R"("payload":null,"\u005f)") +
           kEnvelopeKey.substr(1) + R"(":"\u006b"})",
       {"plugin:window|t/itle\xF0\x9F\x98\x80\n", 1, 2, "k"},
       true},
      {"members given twice: the last counts",
       message(R"({"cmd":"first","callback":1,"KEY":"a","payload":1,"cmd":"second","error":3,)"
               R"("callback":2,"KEY":"b"})"),
       {"second", 2, 3, "b"},
       true},
      {"a byte order mark and space",
       message("\xEF\xBB\xBF \n{ \"cmd\" : \"x\" ,\t\"callback\":1,\"error\":2,\"payload\":[ ] ,"
               "\"KEY\":\"k\" }\r\n"),
       {"x", 1, 2, "k"},
       true},
      {"a payload of many small values",
       message(R"({"cmd":"x","callback":1,"error":2,"payload":[)" + many_empty_objects(5000) +
               R"(],"KEY":"k"})"),
       {"x", 1, 2, "k"},
       true},
      {"a payload as deep as the limit allows",
       message(R"({"cmd":"x","callback":1,"error":2,"payload":)" + nested(kMaxJsonDepth - 1) +
               R"(,"KEY":"k"})"),
       {"x", 1, 2, "k"},
       true},
      // What is only skipped is not checked.
      {"a payload that is no JSON",
       message(R"({"cmd":"x","callback":1,"error":2,"payload":[1 2 tru, {"a" 1,}],"KEY":"k"})"),
       {"x", 1, 2, "k"},
       false},
      {"brackets of the wrong kind",
       message(R"({"cmd":"x","callback":1,"error":2,"payload":[1},"KEY":"k"})"),
       {"x", 1, 2, "k"},
       false},
      {"a payload string with a bad escape and bytes that are not UTF-8",
       message("{\"cmd\":\"x\",\"callback\":1,\"error\":2,\"payload\":\"\\q\xFF\\ud800\","
               "\"KEY\":\"k\"}"),
       {"x", 1, 2, "k"},
       false},
      {"no payload, and options of the wrong type",
       message(R"({"cmd":"x","callback":1,"error":2,"options":"fast","KEY":"k"})"),
       {"x", 1, 2, "k"},
       false},
      {"a name that is no JSON string beside the members",
       message(R"({"cmd":"x","\q":1,"callback":1,"error":2,"KEY":"k","payload":1})"),
       {"x", 1, 2, "k"},
       false},
  };
  for (const Case& c : cases) {
    const auto read = read_post_envelope(c.text);
    ASSERT_TRUE(read.ok()) << c.what << ": " << read.error().message;
    EXPECT_EQ(read->identifier, c.read.identifier) << c.what;
    EXPECT_EQ(read->callback, c.read.callback) << c.what;
    EXPECT_EQ(read->error, c.read.error) << c.what;
    EXPECT_EQ(read->invoke_key, c.read.invoke_key) << c.what;
    // The full parser is the yardstick: where it accepts the text, it must come to the same four
    // values. Where `whole` is false it must refuse, which shows that the envelope was found
    // without a check of the rest.
    const auto whole = parse_posted_message(c.text, "https://panel.example/");
    ASSERT_EQ(whole.ok(), c.whole) << c.what << ": " << (whole ? "" : whole.error().message);
    if (whole) {
      EXPECT_EQ(whole->identifier, read->identifier) << c.what;
      EXPECT_EQ(whole->callback, read->callback) << c.what;
      EXPECT_EQ(whole->error, read->error) << c.what;
      EXPECT_EQ(whole->invoke_key, read->invoke_key) << c.what;
    }
  }
}

// Texts whose envelope does not read, with what the failure says. None of them reads whole.
TEST(PostEnvelope, ThatCannotBeReadSaysWhy) {
  // Shared parts of failure texts: the first for a text that cannot be split into members, the
  // second for a callback of the wrong type, form or range.
  const std::string apart = "members can be told apart";
  const std::string callback_type = "the member callback must be an unsigned 32-bit number";
  // The value goes in as raw text, so that 01, -0 or a quoted number reaches the reader exactly as
  // written.
  const auto with_callback = [](const std::string& value) {
    return message(R"({"cmd":"x","callback":)" + value + R"(,"error":2,"payload":1,"KEY":"k"})");
  };
  const auto with_cmd = [](const std::string& value) {
    return message(R"({"cmd":)" + value + R"(,"callback":1,"error":2,"payload":1,"KEY":"k"})");
  };
  struct Case {
    std::string text;
    std::string says;  // a part of the failure's text
  };
  const Case cases[] = {
      {"", apart + " (the reading stopped at byte 0)"},
      {"[1,2]", "the message must be a JSON object, not array"},
      {"\"cmd\"", "the message must be a JSON object, not string"},
      {"}", apart},
      {message(R"({"callback":1,"error":2,"payload":1,"KEY":"k"})"),
       "the message has no member cmd"},
      {with_cmd("5"), "the member cmd must be a string, not number"},
      {with_cmd("{}"), "the member cmd must be a string, not object"},
      {with_cmd(R"("\q")"), "the member cmd is not a well-formed JSON string"},
      {with_cmd(R"("\ud800")"), "the member cmd is not a well-formed JSON string"},
      {with_cmd(R"("\udc00\ud800")"), "the member cmd is not a well-formed JSON string"},
      {with_cmd(R"("\u12")"), "the member cmd is not a well-formed JSON string"},
      {with_cmd("\"\x01\""), "the member cmd is not a well-formed JSON string"},
      {with_cmd("\"\xC3\""), "the member cmd is not a well-formed JSON string"},
      {with_callback("-1"), callback_type},
      {with_callback("-0"), callback_type},
      {with_callback("1.0"), callback_type},
      {with_callback("1e2"), callback_type},
      {with_callback("01"), callback_type},
      {with_callback("4294967296"), callback_type},
      {with_callback("\"1\""), callback_type},
      {with_callback("true"), callback_type},
      {message(R"({"cmd":"x","callback":1,"payload":1,"KEY":"k"})"),
       "the message has no member error"},
      {message(R"({"cmd":"x","callback":1,"error":2,"payload":1})"),
       "the message has no member " + kEnvelopeKey},
      {message(R"({"cmd":"x","callback":1,"error":2,"KEY":20})"),
       "the member " + kEnvelopeKey + " must be a string, not number"},
      // Where the members cannot be told apart.
      {message(R"({"cmd":"x","callback":1,"error":2,"KEY":"k","payload":"open)"), apart},
      {message(R"({"cmd":"x","callback":1,"error":2,"KEY":"k","payload":[[1])"), apart},
      {message(R"({"cmd":"x" "callback":1,"error":2,"KEY":"k"})"), apart},
      {message(R"({"cmd" "x","callback":1,"error":2,"KEY":"k"})"), apart},
      {message(R"({"cmd":"x","callback":1,"error":2,"KEY":"k",})"), apart},
      {message(R"({"cmd":"x","callback":1,"error":2,"KEY":"k"} x)"), apart},
      {message(R"({"cmd":"x","callback":,"error":2,"KEY":"k"})"), apart},
      {message(R"({cmd:"x","callback":1,"error":2,"KEY":"k"})"), apart},
      // Limits that hold for the whole message hold for the scan.
      {message(R"({"cmd":"x","callback":1,"error":2,"KEY":"k","payload":)" + nested(kMaxJsonDepth) +
               "}"),
       "JSON nests deeper than 128 levels"},
      {message(R"({"payload":)" + nested(300000) + "}"), "JSON nests deeper than 128 levels"},
      {std::string(kMaxRequestBytes + 1, ' '), "the message is larger than the limit of 64 MiB"},
  };
  for (const Case& c : cases) {
    // Some texts are huge, the largest over 64 MiB, so failure output shows only the first 80
    // bytes.
    const std::string shown = c.text.substr(0, 80);
    const auto read = read_post_envelope(c.text);
    ASSERT_FALSE(read.ok()) << shown;
    // Matched as a part, since a message may say more, such as the byte where the reading stopped.
    EXPECT_NE(read.error().message.find(c.says), std::string::npos)
        << shown << " -> " << read.error().message;
    EXPECT_FALSE(parse_posted_message(c.text, "https://panel.example/").ok()) << shown;
  }
}

// Long values are passed over eight bytes at a time, and the bytes where something happens one
// at a time: what is found does not depend on where in such a stretch a value ends, a string
// begins or the nesting passes the limit.
TEST(PostEnvelope, IsFoundWhereverTheBytesOfThePayloadFall) {
  // Pads of 0 to 17 shift what follows through all eight positions of a stretch at least twice, so
  // a quote or bracket is met at the start, in the middle and at the end of one.
  for (std::size_t pad = 0; pad <= 17; ++pad) {
    const std::string space(pad, ' ');
    // The payload comes first, so the scan has to find its end correctly before it can meet any of
    // the four members.
    const auto with_payload = [&](const std::string& payload) {
      return message(R"({"payload":)" + payload + R"(,"cmd":"x","callback":1,"error":2,)" +
                     R"("KEY":"k"})");
    };
    // The second payload has brackets and an escaped quote inside strings, where they must not
    // count as nesting. The third has 1 + 126 arrays, and with the message's object it reaches the
    // limit of 128.
    const std::string fits[] = {
        "[" + space + "[{}]" + space + "]",
        "[" + space + R"("]\"[",{"}":"{"},1)" + space + "]",
        "[" + space + nested(kMaxJsonDepth - 2) + space + "]",
        space + "{" + space + R"("a":[[[1,2]]])" + space + "}",
    };
    for (const std::string& payload : fits) {
      const auto read = read_post_envelope(with_payload(payload));
      ASSERT_TRUE(read.ok()) << payload << ": " << read.error().message;
      EXPECT_EQ(read->identifier, "x") << payload;
      EXPECT_TRUE(parse_posted_message(with_payload(payload), "https://panel.example/").ok())
          << payload;
    }
    // One array more than the third payload above: 1 + 127 arrays and the object make 129 levels.
    const std::string deep = "[" + space + nested(kMaxJsonDepth - 1) + space + "]";
    const auto too_deep = read_post_envelope(with_payload(deep));
    ASSERT_FALSE(too_deep.ok()) << pad;
    EXPECT_EQ(too_deep.error().message, "JSON nests deeper than 128 levels") << pad;
    // The outer array is never closed, and the payload stands last so that the text ends inside
    // it. The four members before it are complete, yet the read must still fail.
    const std::string unclosed = "[" + space + "[{}]" + space;
    EXPECT_FALSE(read_post_envelope(message(R"({"cmd":"x","callback":1,"error":2,"KEY":"k",)"
                                            R"("payload":)" +
                                            unclosed))
                     .ok())
        << pad;
  }
}

TEST(PostEnvelope, StandsForARequestWithoutBodyOrHeaders) {
  // Identifier, callback, error and key come from the envelope; the page URL is handed in by the
  // caller.
  const CommandRequest request =
      envelope_request(PostEnvelope{"plugin:window|title", 3, 4, "k"}, "https://panel.example/");
  EXPECT_EQ(request.identifier, "plugin:window|title");
  EXPECT_EQ(request.callback, 3u);
  EXPECT_EQ(request.error, 4u);
  EXPECT_EQ(request.invoke_key, "k");
  EXPECT_EQ(request.page_url, "https://panel.example/");
  // The envelope carries no payload, so the body is JSON null and not what the page posted.
  EXPECT_EQ(request.body, CommandValue{nlohmann::json(nullptr)});
  EXPECT_TRUE(request.headers.empty());
}

}  // namespace
}  // namespace vantorel
