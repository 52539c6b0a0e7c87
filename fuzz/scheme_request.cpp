// Reading a POST to the ipc scheme (parse_scheme_request).
//
// The input is written like a request on the wire, lines split at "\n":
//
//   POST ipc://localhost/plugin%3Awindow%7Ctitle     method, one space, URI
//   Content-Type: application/json                    headers, "name:value" with one space
//   Vantorel-Callback: 11                             after the colon dropped; a line with no
//                                                     colon is a name with an empty value
//                                                     an empty line, then the body's bytes
//   {"a":1}
//
// A first line "~not-read", "~too-large" or "~unreadable" says what became of the body before the
// handler (the body is then empty, as the router leaves it). A body too large or unreadable never
// reads; what reads never nests deeper than the limit.
#include <algorithm>
#include <cctype>
#include <string>
#include <variant>

#include "base/json_depth.hpp"
#include "bridge/command_request.hpp"
#include "bridge/vocabulary.hpp"
#include "content/text_decoding.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace vantorel;
using fuzz::require;

desktop::SchemeRequest read_request(std::string_view text) {
  desktop::SchemeRequest request;
  const std::pair<std::string_view, desktop::BodyState> states[] = {
      {"~not-read\n", desktop::BodyState::NotRead},
      {"~too-large\n", desktop::BodyState::TooLarge},
      {"~unreadable\n", desktop::BodyState::Unreadable}};
  for (const auto& [line, state] : states) {
    if (text.starts_with(line)) {
      request.body_state = state;
      text.remove_prefix(line.size());
    }
  }
  const std::size_t head_end = text.find("\n\n");
  if (head_end != std::string_view::npos) {
    if (request.body_state == desktop::BodyState::Complete)
      request.body = std::string(text.substr(head_end + 2));
    text = text.substr(0, head_end);
  }
  std::vector<std::string_view> lines;
  for (std::string_view rest = text;;) {
    const std::size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    if (end == std::string_view::npos)
      break;
    rest.remove_prefix(end + 1);
  }
  const std::string_view start = lines.front();
  const std::size_t space = start.find(' ');
  request.method = std::string(start.substr(0, space));
  if (space != std::string_view::npos)
    request.uri = std::string(start.substr(space + 1));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t colon = line.find(':');
    std::string_view value;
    if (colon != std::string_view::npos) {
      value = line.substr(colon + 1);
      if (value.starts_with(' '))
        value.remove_prefix(1);
    }
    request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return request;
}

// The value of the first header of that name in any letter case.
const std::string* header(const desktop::Headers& headers, std::string_view name) {
  const auto found = std::find_if(headers.begin(), headers.end(), [&](const auto& h) {
    return std::equal(
        h.first.begin(), h.first.end(), name.begin(), name.end(),
        [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
  });
  return found == headers.end() ? nullptr : &found->second;
}

// A number header as its value's digits would be written without a sign or leading zeros.
std::string canonical_number(std::string_view text) {
  if (text.starts_with('+'))
    text.remove_prefix(1);
  while (text.size() > 1 && text.front() == '0')
    text.remove_prefix(1);
  return std::string(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const desktop::SchemeRequest request = read_request(fuzz::as_text(data, size));
  const Result<CommandRequest> parsed = parse_scheme_request(request);
  if (!parsed) {
    require(!parsed.error().message.empty(), "a refused request says why");
    return 0;
  }

  require(request.body_state != desktop::BodyState::TooLarge &&
              request.body_state != desktop::BodyState::Unreadable,
          "a body too large or unreadable never reads");
  require(parsed->headers == request.headers, "every header is kept, in order");
  require(utf8_lossy(parsed->identifier) == parsed->identifier, "the identifier is UTF-8 text");

  const std::string* key = header(request.headers, vocabulary::kInvokeKeyHeader);
  require(key != nullptr && parsed->invoke_key == *key, "the invoke key is the header's value");
  const std::string* origin = header(request.headers, "Origin");
  require(origin != nullptr && parsed->page_url == *origin, "the page URL is the Origin header");

  const std::string* callback = header(request.headers, vocabulary::kCallbackHeader);
  require(callback != nullptr && canonical_number(*callback) == std::to_string(parsed->callback),
          "the callback id is the header's number");
  const std::string* error = header(request.headers, vocabulary::kErrorHeader);
  require(error != nullptr && canonical_number(*error) == std::to_string(parsed->error),
          "the error id is the header's number");

  if (const auto* bytes = std::get_if<Bytes>(&parsed->body)) {
    require(bytes->data == request.body, "a byte body is the request's body unchanged");
  } else {
    const std::string* type = header(request.headers, "Content-Type");
    require(type != nullptr, "a JSON body comes only with a content type");
    if (request.body.empty())
      require(std::get<nlohmann::json>(parsed->body) == nlohmann::json::object(),
              "an empty JSON body reads as no arguments");
    require(fuzz::json_depth(std::get<nlohmann::json>(parsed->body)) <= kMaxJsonDepth,
            "a JSON body that reads nests no deeper than the limit");
  }
  return 0;
}
