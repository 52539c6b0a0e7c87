// Replies to command requests: ipc scheme responses, message-channel scripts, and replying once.
#include "bridge/reply.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/js_literal.hpp"
#include "bridge/vocabulary.hpp"
#include "tests/unit/js_sandbox.hpp"

namespace vantorel {
namespace {

using nlohmann::json;
// Raw bytes from their values.
Bytes bytes(std::initializer_list<unsigned char> values) {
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
  const Case cases[] = {
      {"json success",
       scheme_reply(command_success(json{{"a", 1}})),
       200,
       {{kStatusHeader, "ok"}, {"Content-Type", "application/json"}},
       R"({"a":1})"},
      {"bytes success",
       scheme_reply(command_success(bytes({0, 0xFF}))),
       200,
       {{kStatusHeader, "ok"}, {"Content-Type", "application/octet-stream"}},
       std::string("\0\xFF", 2)},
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
    expected.insert(expected.end(), cors.begin(), cors.end());
    EXPECT_EQ(c.response.status, c.status) << c.what;
    EXPECT_EQ(c.response.headers, expected) << c.what;
    EXPECT_EQ(c.response.body, c.body) << c.what;
  }
}

// The script's call, as the page's runCallback receives it.
std::string run_reply(std::uint32_t id, const CommandOutcome& outcome) {
  testing::JsSandbox page;
  const std::string internals = js_string_literal(vocabulary::kInternals);
  EXPECT_EQ(page.exec("window[" + internals + "] = { runCallback: (id, data) => { " +
                      "window.received = {id: id, data: data}; } };"),
            "");
  EXPECT_EQ(page.exec(channel_reply_script(id, outcome)), "");
  return page.run("window.received");
}

TEST(ChannelReplyScript, HandsTheValueToTheCallbackById) {
  struct Case {
    std::uint32_t id;
    CommandOutcome outcome;
    json received;
  };
  const Case cases[] = {
      {7, command_success(json{{"a", 1}}), {{"id", 7}, {"data", {{"a", 1}}}}},
      {4294967295u, command_success(json("text")), {{"id", 4294967295u}, {"data", "text"}}},
      {8, command_success(bytes({1, 2, 255})), {{"id", 8}, {"data", {1, 2, 255}}}},
      {9, command_failure("Command new not found"), {{"id", 9}, {"data", "Command new not found"}}},
      {10, command_success(json(nullptr)), {{"id", 10}, {"data", nullptr}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json::parse(run_reply(c.id, c.outcome)), c.received) << c.received;
  }
}

TEST(ChannelReplyScript, JsonLongerThanTheLimitGoesThroughJsonParse) {
  // {"s":"xxx…"} of exactly `size` bytes.
  const auto object_of_size = [](std::size_t size) {
    return json{{"s", std::string(size - 8, 'x')}};
  };
  struct Case {
    json value;
    bool parsed;
  };
  const Case cases[] = {
      {object_of_size(kLiteralJsonLimit), false},
      {object_of_size(kLiteralJsonLimit + 1), true},
      {json(std::vector<int>(kLiteralJsonLimit, 1)), true},      // "[1,1,…]"
      {json(std::string(kLiteralJsonLimit + 100, 'x')), false},  // a string is never parsed
  };
  for (const Case& c : cases) {
    const std::string script = channel_reply_script(1, command_success(c.value));
    EXPECT_EQ(script.find("JSON.parse(") != std::string::npos, c.parsed) << script.size();
    EXPECT_EQ(json::parse(run_reply(1, command_success(c.value)))["data"], c.value);
  }
  EXPECT_EQ(object_of_size(kLiteralJsonLimit).dump().size(), kLiteralJsonLimit);
}

TEST(ChannelReplyScript, HostileTextArrivesUnchangedInEitherForm) {
  const std::string hostile =
      "\"); alert(1); (\" \\\" \\ ' ` ${x} </script><script>x()</script> \xE2\x80\xA8 \xE2\x80\xA9 "
      "\n\r\t\x01";
  for (const std::size_t padding : {std::size_t{0}, kLiteralJsonLimit}) {
    const json value = {{"text", hostile}, {"pad", std::string(padding, 'p')}};
    const std::string script = channel_reply_script(3, command_failure(value));
    EXPECT_EQ(script.find("JSON.parse(") != std::string::npos, padding > 0);
    EXPECT_EQ(script.find("\xE2\x80\xA8"), std::string::npos) << "separators are escaped";
    EXPECT_EQ(json::parse(run_reply(3, command_failure(value))),
              (json{{"id", 3}, {"data", value}}));
  }
}

}  // namespace
}  // namespace vantorel
