#include "bridge/reply.hpp"

#include "bridge/js_literal.hpp"
#include "bridge/vocabulary.hpp"

namespace vantorel {
namespace {

using nlohmann::json;

std::string json_text(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The headers that let a page of any origin read every response of the ipc scheme.
desktop::SchemeResponse with_cors(desktop::SchemeResponse response) {
  response.headers.emplace_back("Access-Control-Allow-Origin", "*");
  response.headers.emplace_back("Access-Control-Expose-Headers",
                                std::string(vocabulary::kResponseStatusHeader));
  return response;
}

// A JSON text as a JavaScript expression. JSON is JavaScript, apart from the line and paragraph
// separators that older engines end a string at; they can only stand inside strings, where
// their escapes mean the same.
std::string json_expression(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

desktop::SchemeResponse scheme_reply(CommandOutcome outcome) {
  desktop::SchemeResponse response;
  response.status = 200;
  response.headers.emplace_back(std::string(vocabulary::kResponseStatusHeader),
                                outcome.ok ? "ok" : "error");
  if (auto* bytes = std::get_if<Bytes>(&outcome.value)) {
    response.headers.emplace_back("Content-Type", "application/octet-stream");
    response.body = std::move(bytes->data);
  } else {
    response.headers.emplace_back("Content-Type", "application/json");
    response.body = json_text(std::get<json>(outcome.value));
  }
  return with_cors(std::move(response));
}

desktop::SchemeResponse scheme_failure(int status, std::string text) {
  desktop::SchemeResponse response;
  response.status = status;
  response.headers.emplace_back("Content-Type", "text/plain");
  response.body = std::move(text);
  return with_cors(std::move(response));
}

desktop::SchemeResponse scheme_options_reply() {
  desktop::SchemeResponse response;
  response.status = 200;
  response.headers.emplace_back("Access-Control-Allow-Headers", "*");
  // The engine may keep the answer for ten minutes instead of asking before every request.
  response.headers.emplace_back("Access-Control-Max-Age", "600");
  return with_cors(std::move(response));
}

std::string channel_reply_script(std::uint32_t id, const CommandOutcome& outcome) {
  std::string text;
  if (const auto* bytes = std::get_if<Bytes>(&outcome.value)) {
    json values = json::array();
    for (const unsigned char byte : bytes->data)
      values.push_back(byte);
    text = json_text(values);
  } else {
    text = json_text(std::get<json>(outcome.value));
  }

  std::string expression;
  if (text.size() > kLiteralJsonLimit && (text.front() == '{' || text.front() == '['))
    expression = "JSON.parse(" + js_string_literal(text) + ")";
  else
    expression = json_expression(text);

  return "window[" + js_string_literal(vocabulary::kInternals) + "].runCallback(" +
         std::to_string(id) + ", " + expression + ")";
}

}  // namespace vantorel
