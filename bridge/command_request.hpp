// A command request as the shell holds it once it has been read, from a request to the ipc
// scheme or from a message on the web view's message channel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "desktop/desktop.hpp"

namespace vantorel {

// A command's arguments, or its result: a JSON value or raw bytes.
// Raw bytes, as a request brought them or as an answer sends them.
struct Bytes {
  std::string data;
  bool operator==(const Bytes&) const = default;
};

using CommandValue = std::variant<nlohmann::json, Bytes>;

struct CommandRequest {
  // "plugin:<group>|<command>" for a command of a group; any other text names an app command.
  std::string identifier;
  std::uint32_t callback = 0;  // the page's function for a success
  std::uint32_t error = 0;     // the page's function for a failure
  std::string page_url;        // where the request comes from
  CommandValue body;
  desktop::Headers headers;
  std::string invoke_key;  // the key the page presents
};

// Reads a POST to the ipc scheme. Fails with the text of the first check that the request does
// not pass, in this order: content type, invoke key, Origin, callback, error, body.
Result<CommandRequest> parse_scheme_request(desktop::SchemeRequest request);

// Reads a message posted on the message channel by the frame at page_url. Fails with the JSON
// reader's message, or with a text naming the member that is missing or of the wrong type.
Result<CommandRequest> parse_channel_message(std::string_view text, std::string page_url);

}  // namespace vantorel
