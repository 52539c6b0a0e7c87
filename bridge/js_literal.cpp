#include "bridge/js_literal.hpp"

#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "content/text_decoding.hpp"

namespace vantorel {
namespace {

// For each ASCII character: whether it stands for itself inside the literal.
constexpr std::array<bool, 128> kPlain = [] {
  std::array<bool, 128> plain{};
  for (std::size_t c = 0x20; c < 0x7F; ++c)
    plain[c] = c != '"' && c != '\\';
  plain[0x7F] = true;
  return plain;
}();

void append_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  constexpr const char* kHex = "0123456789abcdef";
  out += "\\u00";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

// The slow way, which also replaces invalid UTF-8: JSON's string form, which is a JavaScript
// string literal apart from the line and paragraph separators, escaped afterwards.
void append_replacing_invalid_utf8(std::string& out, std::string_view text) {
  const std::string literal = nlohmann::json(std::string(text))
                                  .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal.compare(i, 3, "\xE2\x80\xA8") == 0 || literal.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += literal[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += literal[i];
    }
  }
}

}  // namespace

void append_js_string_literal(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.reserve(start + text.size() + 2);
  out += '"';
  std::size_t run = 0;  // where the characters that stand for themselves began
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80 && kPlain[c]) {
      ++i;
      continue;
    }
    out.append(text, run, i - run);
    if (c < 0x80) {
      append_escape(out, c);
      ++i;
    } else if (const std::size_t length = utf8_sequence_length(text, i); length == 0) {
      // Invalid UTF-8 is rare: the text is written again the slow way, which replaces it.
      out.resize(start);
      append_replacing_invalid_utf8(out, text);
      return;
    } else if (length == 3 && c == 0xE2 && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 3;
    } else {
      out.append(text, i, length);
      i += length;
    }
    run = i;
  }
  out.append(text, run, text.size() - run);
  out += '"';
}

std::string js_string_literal(std::string_view text) {
  std::string out;
  append_js_string_literal(out, text);
  return out;
}

}  // namespace vantorel
