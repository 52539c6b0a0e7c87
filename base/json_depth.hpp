// How deeply a JSON text nests, found by one pass over its characters before any parser sees it.
// The values a parser builds are copied, compared and destroyed by functions that call
// themselves once per level, so a text from outside is refused before it can nest deeper than
// its reader allows, whatever it costs the parser.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantorel {

// The deepest nesting of JSON values any text the shell reads from outside may have: as deep as
// common JSON readers allow, far deeper than any command's arguments or a window's settings go.
inline constexpr std::size_t kMaxJsonDepth = 128;

// Whether arrays and objects in the text nest deeper than `limit` levels. Brackets inside
// strings do not count. The text need not be valid JSON: the parser judges the rest.
constexpr bool json_nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;  // the escaped character is part of the string
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit)
        return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace vantorel
