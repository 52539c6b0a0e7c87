// Values written into scripts that the shell runs in a page. Whatever a value holds, it becomes
// one literal of the script and nothing else, so no page can inject script into another.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// The text as a JavaScript string literal in double quotes. Invalid UTF-8 becomes U+FFFD; quotes,
// backslashes, control characters and the line and paragraph separators are escaped.
std::string js_string_literal(std::string_view text);

// The same literal, appended to `out`: one pass over the text, without a copy of its own.
void append_js_string_literal(std::string& out, std::string_view text);

}  // namespace vantorel
