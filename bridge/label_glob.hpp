// Glob patterns for window and web view labels (and for the page URLs of remote grants): "*"
// matches any run of characters, "?" one character, and "[...]" one character of a class, with
// ranges such as "a-z" and "!" or "^" first for the characters outside it. A "]" right after the
// opening bracket (or its negation) belongs to the class; a "[" that is never closed is an
// ordinary character. The pattern must match the whole text; letter case counts.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantorel {

bool glob_match(std::string_view pattern, std::string_view text);

// One character against the class that opens at pattern[at]: whether the class is closed at
// all, whether the character belongs to it, and where the pattern goes on after its "]". Other
// glob matchers (the opener's path patterns) share it.
struct ClassMatch {
  bool closed = false;
  bool member = false;
  std::size_t end = 0;
};
ClassMatch match_class(std::string_view pattern, std::size_t at, char c);

}  // namespace vantorel
