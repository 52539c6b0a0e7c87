// Reading a message posted on the message channel (parse_channel_message). The input is the
// message's text.
//
// Properties: a message that reads, written again from what was read, reads the same; what reads
// never nests deeper than the limit (so copying or writing it cannot run out of stack); the fast
// JSON reader reads a text only when the general reader does, and to the same value.
#include <string>

#include "base/json_depth.hpp"
#include "bridge/command_request.hpp"
#include "bridge/json_reader.hpp"
#include "bridge/vocabulary.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace vantorel;
using fuzz::require;
using nlohmann::json;

constexpr const char* kPageUrl = "https://panel.vantorel.com/login";

// The message as the page's request sender would post it for this request.
std::string write_message(CommandRequest& request) {
  json headers = json::object();
  for (const auto& [name, value] : request.headers)
    headers[name] = value;
  return json{
      {"cmd", request.identifier},
      {"callback", request.callback},
      {"error", request.error},
      {"payload", *read_json(request.body)},
      {"options", {{"headers", headers}}},
      {std::string(vocabulary::kInvokeKeyMember), request.invoke_key},
  }
      .dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto fast = read_json_fast(fuzz::as_text(data, size), kMaxJsonDepth)) {
    const json general = json::parse(fuzz::as_text(data, size), nullptr, false);
    require(!general.is_discarded(), "the fast reader reads only what the general reader reads");
    require(fast->dump() == general.dump(), "the fast reader reads to the same value");
  }
  Result<CommandRequest> parsed = parse_channel_message(fuzz::as_text(data, size), kPageUrl);
  if (!parsed) {
    require(!parsed.error().message.empty(), "a refused message says why");
    return 0;
  }
  require(parsed->page_url == kPageUrl, "the page URL is the frame's");
  const json* payload = read_json(parsed->body);
  require(payload != nullptr, "a channel message carries JSON");
  require(fuzz::json_depth(*payload) < kMaxJsonDepth,
          "a payload that reads nests less deep than the limit, its message around it");

  Result<CommandRequest> again = parse_channel_message(write_message(*parsed), kPageUrl);
  require(again.ok(), "a message written from a read one reads");
  require(again->identifier == parsed->identifier, "the identifier survives a round trip");
  require(again->callback == parsed->callback && again->error == parsed->error,
          "the callback and error ids survive a round trip");
  require(*read_json(again->body) == *payload, "the payload survives a round trip");
  require(again->headers == parsed->headers, "the headers survive a round trip");
  require(again->invoke_key == parsed->invoke_key, "the invoke key survives a round trip");
  return 0;
}
