/*
 * Matches a text against a glob from left to right, going back only to the last "*" on a mismatch.
 * The class matcher keeps no state and reports where the pattern goes on, so the main loop can
 * step over a whole class at once.
 */
#include "bridge/label_glob.hpp"

#include <cstddef>
#include <optional>

namespace vantorel {

ClassMatch match_class(std::string_view pattern, std::size_t at, char c) {
  std::size_t i = at + 1;
  bool negated = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negated = true;
    ++i;
  }
  bool member = false;
  bool first = true;
  // `first` lets a leading "]" count as a member, so "[]a]" holds "]" and "a".
  while (i < pattern.size() && (first || pattern[i] != ']')) {
    first = false;
    const char low = pattern[i];
    // A "-" just before the closing bracket is no range: "[a-]" holds "a" and "-".
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      const char high = pattern[i + 2];
      if (low <= c && c <= high)
        member = true;
      i += 3;
    } else {
      if (low == c)
        member = true;
      ++i;
    }
  }
  if (i >= pattern.size())
    return {};
  return {true, member != negated, i + 1};
}

bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  // Where to resume after the last "*": the pattern just past it, and the text it has taken.
  std::optional<std::size_t> star_p;
  // With "a*bc" on "abbc", "*" first takes nothing; "c" then fails against the second "b", so "*"
  // takes one "b" and "bc" matches the rest.
  std::size_t star_t = 0;
  while (t < text.size()) {
    if (p < pattern.size()) {
      const char pc = pattern[p];
      if (pc == '*') {
        star_p = ++p;
        star_t = t;
        continue;
      }
      if (pc == '?') {
        ++p;
        ++t;
        continue;
      }
      if (pc == '[') {
        const ClassMatch m = match_class(pattern, p, text[t]);
        if (m.closed) {
          if (m.member) {
            p = m.end;
            ++t;
            continue;
          }
        } else if (text[t] == '[') {
          ++p;
          ++t;
          continue;
        }
      } else if (pc == text[t]) {
        ++p;
        ++t;
        continue;
      }
    }
    // A mismatch: let the last "*" take one more character, or fail when there is none.
    if (!star_p)
      return false;
    p = *star_p;
    t = ++star_t;
  }
  // The text is used up, and only "*" can match nothing.
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

}  // namespace vantorel
