// JSON text written into a script the shell runs in a page, as a JavaScript expression whose
// value is the one JSON.parse gives for the same text. A page must get the same value whichever
// way it hears it: a reply over the ipc scheme is read with JSON.parse, a reply over the post, an
// event and a channel message arrive as such an expression.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// Appends the expression for `text`, a well-formed JSON text, to `out`. JSON is JavaScript but
// for two things, both taken care of here: the line and paragraph separators, which older
// engines end a string literal at (they can only stand inside strings, where their escapes mean
// the same), and a member named "__proto__" (however its name is spelt with escapes), which in
// an object literal sets the object's prototype instead of making a member, and is a syntax
// error when it comes twice. JSON.parse makes it a member like any other, so such a name is
// written as a computed one, ["__proto__"], which does the same.
void append_json_expression(std::string& out, std::string_view text);

}  // namespace vantorel
