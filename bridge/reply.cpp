#include "bridge/reply.hpp"

#include <array>
#include <string_view>

#include "bridge/js_literal.hpp"
#include "bridge/json_expression.hpp"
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

// Raw bytes as the JSON array of their values, written straight from a table of the numbers.
std::string byte_array_text(const std::string& bytes) {
  static const auto kNumbers = [] {
    std::array<std::string, 256> numbers;
    for (std::size_t i = 0; i < numbers.size(); ++i)
      numbers[i] = std::to_string(i);
    return numbers;
  }();
  std::string text;
  text.reserve(2 + bytes.size() * 4);
  text += '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0)
      text += ',';
    text += kNumbers[static_cast<unsigned char>(bytes[i])];
  }
  text += ']';
  return text;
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
  } else if (auto* text = std::get_if<JsonText>(&outcome.value)) {
    response.headers.emplace_back("Content-Type", "application/json");
    response.body = std::move(text->text);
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

std::string post_reply_script(std::uint32_t id, const CommandOutcome& outcome) {
  std::string written;  // the value's JSON text, unless it was kept as one
  if (const auto* bytes = std::get_if<Bytes>(&outcome.value))
    written = byte_array_text(bytes->data);
  else if (const auto* value = std::get_if<json>(&outcome.value))
    written = json_text(*value);
  const auto* kept = std::get_if<JsonText>(&outcome.value);
  const std::string_view text = kept != nullptr ? std::string_view(kept->text) : written;

  static const std::string kCall =
      "window[" + js_string_literal(vocabulary::kInternals) + "].runCallback(";
  std::string script;
  // The text, escaped a little at most, and what surrounds it.
  script.reserve(kCall.size() + text.size() + text.size() / 8 + 32);
  script += kCall;
  script += std::to_string(id);
  script += ", ";
  if (text.size() > kLiteralJsonLimit && (text.front() == '{' || text.front() == '[')) {
    script += "JSON.parse(";
    append_js_string_literal(script, text);
    script += ')';
  } else {
    append_json_expression(script, text);
  }
  script += ')';
  return script;
}

}  // namespace vantorel
