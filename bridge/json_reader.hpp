// The reader of the JSON texts pages send. A fast reader comes first: one pass over the text, the
// nesting limit checked on the way, numbers and strings read in place. It reads the JSON the
// general reader reads, to the same values; it gives up (nullopt) on whatever it does not take on
// itself, and on every error, so that the general reader, slower but complete, decides those
// texts and says what is wrong with them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace vantorel {

// The value of a JSON text from outside: the fast reader's, else the general reader's. Fails with
// the general reader's message for a malformed text, with "JSON nests deeper than <limit> levels"
// before any reader builds a deeper one, and with "JSON holds a NUL character at byte <n>" for a
// text with a NUL, which JSON allows nowhere and where the general reader would stop reading and
// take what came before it for the whole text. Every reader of page JSON goes through here.
Result<nlohmann::json> read_json_text(std::string_view text, std::size_t depth_limit);

// The value of the JSON text, when it is well-formed and nests no deeper than `depth_limit`
// levels of arrays and objects; otherwise nullopt.
std::optional<nlohmann::json> read_json_fast(std::string_view text, std::size_t depth_limit);

// A JSON object read the same way, except for one member, whose value is only checked (to the
// same rules, its nesting counted from the object's) and left as its text: a value the reader
// hands on untouched is never built.
struct ObjectWithText {
  nlohmann::json object;                  // without the member
  std::optional<std::string_view> value;  // the member's text, when the object has it
};
std::optional<ObjectWithText> read_json_object_fast(std::string_view text, std::size_t depth_limit,
                                                    std::string_view kept_member);

}  // namespace vantorel
