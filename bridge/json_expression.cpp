#include "bridge/json_expression.hpp"

#include <cstddef>
#include <cstring>

#include "base/hex.hpp"

namespace vantorel {
namespace {

constexpr std::string_view kProto = "__proto__";

// Appends the text with the line and paragraph separators escaped.
void append_escaping_separators(std::string& out, std::string_view text) {
  std::size_t run = 0;
  for (std::size_t at = text.find('\xE2'); at != std::string_view::npos;
       at = text.find('\xE2', at + 1)) {
    if (text.compare(at, 3, "\xE2\x80\xA8") == 0 || text.compare(at, 3, "\xE2\x80\xA9") == 0) {
      out.append(text, run, at - run);
      out += text[at + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      run = at + 3;
    }
  }
  out.append(text, run, text.size() - run);
}

// Whether the text may name a member "__proto__": it spells the name plainly, or it holds an
// escape of one of the name's letters ("\u005f", "\u0070", …), JSON's only other way to spell
// it. A text without either names no such member, which is nearly every text.
bool may_name_proto(std::string_view text) {
  // The C library's search for a text within a text is the quickest here by far: a search for
  // the name's first character stops at every "_" of snake_case names.
  if (memmem(text.data(), text.size(), kProto.data(), kProto.size()) != nullptr)
    return true;
  for (std::size_t at = text.find("\\u00"); at != std::string_view::npos;
       at = text.find("\\u00", at + 1)) {
    const std::string_view code = text.substr(at + 4, 2);
    for (const std::string_view letter : {"5f", "5F", "70", "72", "6f", "6F", "74"}) {
      if (code == letter)
        return true;
    }
  }
  return false;
}

// Whether the characters between a string's quotes, escapes decoded, are "__proto__".
bool spells_proto(std::string_view quoted) {
  std::size_t matched = 0;
  for (std::size_t i = 0; i < quoted.size();) {
    char c = quoted[i];
    if (c == '\\') {
      // Only a "\u00XX" escape can stand for one of the name's letters.
      if (quoted.size() - i < 6 || quoted[i + 1] != 'u')
        return false;
      int code = 0;
      for (std::size_t d = 2; d < 6; ++d) {
        const int digit = hex_digit_value(quoted[i + d]);
        if (digit < 0)
          return false;
        code = code * 16 + digit;
      }
      if (code > 0x7F)
        return false;
      c = static_cast<char>(code);
      i += 6;
    } else {
      ++i;
    }
    if (matched == kProto.size() || c != kProto[matched])
      return false;
    ++matched;
  }
  return matched == kProto.size();
}

// The text, string by string: a string that names a member (a colon follows it) and spells
// "__proto__" is put in brackets.
void append_with_proto_members_computed(std::string& out, std::string_view text) {
  std::size_t run = 0;  // where the text not yet written begins
  for (std::size_t at = text.find('"'); at != std::string_view::npos;) {
    std::size_t end = at + 1;  // the closing quote
    while (end < text.size() && text[end] != '"')
      end += text[end] == '\\' ? 2 : 1;
    if (end >= text.size())
      break;  // no closing quote: not JSON, and written as it is
    std::size_t next = end + 1;
    while (next < text.size() &&
           (text[next] == ' ' || text[next] == '\t' || text[next] == '\n' || text[next] == '\r'))
      ++next;
    if (next < text.size() && text[next] == ':' &&
        spells_proto(text.substr(at + 1, end - at - 1))) {
      append_escaping_separators(out, text.substr(run, at - run));
      out += '[';
      out.append(text, at, end + 1 - at);
      out += ']';
      run = end + 1;
    }
    at = text.find('"', end + 1);
  }
  append_escaping_separators(out, text.substr(run));
}

}  // namespace

void append_json_expression(std::string& out, std::string_view text) {
  if (may_name_proto(text))
    append_with_proto_members_computed(out, text);
  else
    append_escaping_separators(out, text);
}

}  // namespace vantorel
