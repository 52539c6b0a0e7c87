#include "bridge/js_literal.hpp"

#include <nlohmann/json.hpp>

namespace vantorel {

std::string js_string_literal(std::string_view text) {
  // JSON's string form is a JavaScript string literal, apart from two characters that older
  // engines end a line at; they are escaped as well.
  std::string literal = nlohmann::json(std::string(text))
                            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string out;
  out.reserve(literal.size());
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal.compare(i, 3, "\xE2\x80\xA8") == 0) {
      out += "\\u2028";
      i += 2;
    } else if (literal.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += "\\u2029";
      i += 2;
    } else {
      out += literal[i];
    }
  }
  return out;
}

}  // namespace vantorel
