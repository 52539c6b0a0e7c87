// A fast reader for the JSON texts pages send: one pass over the text, the nesting limit checked
// on the way, numbers and strings read in place. It reads the JSON the general reader reads, to
// the same values; it gives up (nullopt) on whatever it does not take on itself, and on every
// error, so that the general reader, slower but complete, decides those texts and says what is
// wrong with them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vantorel {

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
