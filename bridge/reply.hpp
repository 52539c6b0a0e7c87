// The answer to a command request, and the two forms it reaches the page in: a response of the
// ipc scheme, or a script run in the page that hands the result to the page's callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bridge/command_request.hpp"
#include "desktop/desktop.hpp"

namespace vantorel {

// A success (a JSON value or raw bytes) or a failure (always a JSON value).
struct CommandOutcome {
  bool ok = true;
  CommandValue value;
  bool operator==(const CommandOutcome&) const = default;
};

inline CommandOutcome command_success(CommandValue value) {
  return {true, std::move(value)};
}
inline CommandOutcome command_failure(nlohmann::json value) {
  return {false, std::move(value)};
}

// Answers one command request, once, on the main thread: a command that works on the worker pool
// answers when its result has come back (CommandContext::spawn).
using Reply = std::function<void(CommandOutcome)>;

// The ipc scheme's response to an answered request: status 200, the response-status header
// "ok" or "error", the value as JSON text (application/json) or as its bytes
// (application/octet-stream), and the headers that let a page of any origin read it.
desktop::SchemeResponse scheme_reply(CommandOutcome outcome);

// A request the ipc scheme could not take: the status and a plain text.
desktop::SchemeResponse scheme_failure(int status, std::string text);

// The answer to an OPTIONS request: any request header may be sent, and the engine may keep the
// answer for ten minutes.
desktop::SchemeResponse scheme_options_reply();

// The script that hands an outcome to the page's callback number `id` over the post.
// Bytes travel as a JSON array of numbers; a large JSON object or array as a call of
// JSON.parse on a string literal, which pages read faster than a large literal.
std::string post_reply_script(std::uint32_t id, const CommandOutcome& outcome);

// JSON texts longer than this many bytes go through JSON.parse.
inline constexpr std::size_t kLiteralJsonLimit = 10240;

}  // namespace vantorel
