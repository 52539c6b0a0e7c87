// The envelope of a message posted on the post: the members that judging it needs
// (the command, the callback and error ids, the invoke key) and nothing else. A message from a
// page that can only be refused is judged from its envelope alone, so what it carries besides
// (its payload and options, up to the size limit) is never built, copied or checked: the shell
// pays for such a message one scan that builds nothing, whatever it holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "bridge/command_request.hpp"

namespace vantorel {

struct PostEnvelope {
  std::string identifier;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  std::string invoke_key;
};

// Finds the envelope's members among the top-level members of the message's JSON object and reads
// them as parse_posted_message does: escapes in names and strings decoded, the last member of a
// name counting, the ids unsigned 32-bit numbers. Every other member's value is only skipped:
// strings to their closing quote, arrays and objects to their closing bracket, with the nesting
// limit counted on the way; whether that value is well-formed JSON is not looked at. So a text
// that parse_posted_message reads has its envelope read to the same values, and more texts have
// theirs read than that.
//
// Fails with the texts of parse_posted_message for a message larger than kMaxRequestBytes, one
// nested deeper than kMaxJsonDepth, one that is no object, and a member of the envelope that is
// missing or of the wrong type; and with a text giving the byte where the scan stopped for one
// whose top-level members cannot be told apart (an unclosed string or bracket, a missing comma or
// colon, text after the object).
//
// Allocates nothing but the identifier and the key it returns, or the failure's text.
Result<PostEnvelope> read_post_envelope(std::string_view text);

// The request that the envelope of a message posted by the frame at `page_url` stands for when it
// is judged: no body (a JSON null) and no headers.
CommandRequest envelope_request(PostEnvelope envelope, std::string page_url);

}  // namespace vantorel
