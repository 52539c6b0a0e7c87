// A command request as the shell holds it once it has been read, from a request to the ipc
// scheme or from a message on the web view's post.
#pragma once

#include <cstddef>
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

// A JSON value kept as the text a page sent: already checked to be well-formed JSON that nests no
// deeper than kMaxJsonDepth, and read into a value only when a command asks for one (read_json).
// A command that hands a value on untouched, as an answer or an event's payload, never pays for
// building it.
struct JsonText {
  std::string text;
  bool operator==(const JsonText&) const = default;
};

using CommandValue = std::variant<nlohmann::json, Bytes, JsonText>;

// The JSON value a command value holds, read from its text the first time it is asked for (the
// value then holds the JSON value itself); null for bytes.
nlohmann::json* read_json(CommandValue& value);

// The most a request's body, or a message's text, may hold: far more than any command's
// arguments, and a bound on what a page can make the shell hold for it.
inline constexpr std::size_t kMaxRequestBytes = std::size_t{64} << 20;  // 64 MiB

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

// What the headers and URL of a POST to the ipc scheme say, read before its body.
struct SchemeRequestHead {
  std::string identifier;
  std::string content_type;  // the media type's essence, in lower case
  std::string invoke_key;
  std::string page_url;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
};

// Reads the headers and URL of a POST to the ipc scheme. Fails with the text of the first check
// they do not pass, in this order: content type, invoke key, Origin, callback, error.
Result<SchemeRequestHead> parse_scheme_head(const desktop::SchemeRequest& request);

// Reads a POST to the ipc scheme: its head, then its body by content type. A body that was not
// read stands for an empty one; one that was too large or could not be read fails with a text
// that says so. JSON nested deeper than kMaxJsonDepth fails too.
Result<CommandRequest> parse_scheme_request(desktop::SchemeRequest request);
// The same, for a request whose head was read already: its body by the head's content type.
Result<CommandRequest> parse_scheme_request(SchemeRequestHead head, desktop::SchemeRequest request);

// The failure of a message on the post larger than kMaxRequestBytes, whoever found it
// to be so: a desktop that never handed it over, or a reader.
Error message_too_large();

// Reads a message posted on the post by the frame at page_url. Fails with the JSON
// reader's message, with a text naming the member that is missing or of the wrong type, or with
// one saying the text is larger than kMaxRequestBytes or nests deeper than kMaxJsonDepth.
Result<CommandRequest> parse_posted_message(std::string_view text, std::string page_url);

}  // namespace vantorel
