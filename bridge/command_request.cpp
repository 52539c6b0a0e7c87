/*
 * Turns the two forms in which a page sends a command, a POST to the ipc scheme and a posted JSON
 * message, into one CommandRequest. For a POST, the identifier comes from the URL path and the
 * other fields of the head from headers; the head is then moved into the request and the body read
 * by content type. A posted message carries everything in one JSON object except the page URL,
 * which the caller supplies. Both ways stop at the first check that fails, so the order of the
 * checks decides which error text comes back. The invoke key is read and carried along, not
 * compared with anything here.
 */
#include "bridge/command_request.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <optional>

#include "base/absolute_uri.hpp"
#include "base/json_depth.hpp"
#include "bridge/json_reader.hpp"
#include "bridge/vocabulary.hpp"
#include "content/text_decoding.hpp"

namespace vantorel {
namespace {

using nlohmann::json;

// Both constants are in lower case because they are compared exactly with a content type that
// parse_scheme_head has lowered.
constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::string_view kJson = "application/json";

// The four-iterator form of std::equal also compares lengths, so a prefix does not match. The
// characters go in as unsigned char because std::tolower is undefined for negative values.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The first match wins when a header is repeated. The pointer leads into the given headers, so it
// holds only while they live unchanged.
const std::string* find_header(const desktop::Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (equals_ignoring_case(key, name))
      return &value;
  }
  return nullptr;
}

// What a header value may hold to be read as text: visible ASCII, spaces and tabs.
bool is_visible_ascii(std::string_view value) {
  return std::all_of(value.begin(), value.end(),
                     [](unsigned char c) { return c == '\t' || (c >= 0x20 && c < 0x7f); });
}

// A token of HTTP: the characters a media type's names and parameters are made of.
bool is_token_char(unsigned char c) {
  return std::isalnum(c) ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Returns `at` unchanged when no token starts there; media_type_essence relies on that to detect
// an empty name or value.
std::size_t skip_token(std::string_view text, std::size_t at) {
  while (at < text.size() && is_token_char(static_cast<unsigned char>(text[at])))
    ++at;
  return at;
}

std::size_t skip_spaces(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
    ++at;
  return at;
}

// The essence ("type/subtype") of a media type: tokens around "/", then any number of
// "; name=value" parameters whose value is a token or a quoted string. Nullopt when the text
// is no media type.
std::optional<std::string_view> media_type_essence(std::string_view text) {
  std::size_t at = skip_spaces(text, 0);
  const std::size_t start = at;
  std::size_t end = skip_token(text, at);
  // The size is tested before text[end] is read, since a token may run to the end of the text, as
  // in "text".
  if (end == at || end >= text.size() || text[end] != '/')
    return std::nullopt;
  at = end + 1;
  end = skip_token(text, at);
  if (end == at)
    return std::nullopt;
  // For "text/plain; charset=utf-8", start is 0 and end is 10, which gives "text/plain". The view
  // points into the caller's text, so it must be copied to outlive it.
  const std::string_view essence = text.substr(start, end - start);
  at = skip_spaces(text, end);
  while (at < text.size()) {
    // After the essence, and after each parameter, only ";" may follow: "text/plain x" is refused.
    if (text[at] != ';')
      return std::nullopt;
    at = skip_spaces(text, at + 1);
    if (at == text.size())
      break;  // a trailing ";" is tolerated
    end = skip_token(text, at);
    if (end == at || end >= text.size() || text[end] != '=')
      return std::nullopt;
    at = end + 1;
    if (at < text.size() && text[at] == '"') {
      // A backslash skips the character after it, so an escaped quote does not close the string.
      // If the backslash is the last character, `at` ends one past the size, which is why the test
      // below uses >= and not ==.
      for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\')
          ++at;
      }
      if (at >= text.size())
        return std::nullopt;
      ++at;
    } else {
      end = skip_token(text, at);
      if (end == at)
        return std::nullopt;
      at = end;
    }
    at = skip_spaces(text, at);
  }
  return essence;
}

// The path of the request URL without its leading "/": what follows the authority, up to the
// query or fragment.
std::string_view url_path(std::string_view url) {
  std::size_t at = url.find(':');
  at = at == std::string_view::npos ? 0 : at + 1;
  if (url.substr(at, 2) == "//")
    at = std::min(url.find_first_of("/?#", at + 2), url.size());
  const std::size_t end = std::min(url.find_first_of("?#", at), url.size());
  std::string_view path = url.substr(at, end - at);
  if (!path.empty() && path.front() == '/')
    path.remove_prefix(1);
  return path;
}

// A decimal unsigned 32-bit number, with an optional leading "+".
std::optional<std::uint32_t> parse_id(std::string_view text) {
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  // from_chars takes no sign for an unsigned type, so "++5" fails once one "+" is removed. It
  // reports 4294967296 as out of range, and it stops early on "12a", which the comparison of `end`
  // catches.
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// A header that must be present and readable as text.
Result<std::string> text_header(const desktop::Headers& headers, std::string_view name) {
  const std::string* value = find_header(headers, name);
  if (value == nullptr)
    return fail("missing " + std::string(name) + " header");
  if (!is_visible_ascii(*value))
    return fail(std::string(name) + " header value must be a string");
  return *value;
}

Result<std::uint32_t> id_header(const desktop::Headers& headers, std::string_view name) {
  const std::string value = VANTOREL_TRY(text_header(headers, name));
  const auto id = parse_id(value);
  if (!id)
    return fail(std::string(name) + " header value must be a numeric string");
  return *id;
}

Result<json> parse_json(std::string_view text) {
  return read_json_text(text, kMaxJsonDepth);
}

std::string json_type(const json& value) {
  return value.type_name();
}

// The member, moved out of the message: a value is never copied, since copying one costs a call
// per level of its nesting.
Result<json> take_member(json& object, std::string_view name) {
  // Taking a member leaves its key in the object with a null value, so each member should be taken
  // once: a second take would yield null instead of failing.
  const auto found = object.find(name);
  if (found == object.end())
    return fail("the message has no member " + std::string(name));
  return std::move(*found);
}

Result<std::string> string_member(json& object, std::string_view name) {
  json value = VANTOREL_TRY(take_member(object, name));
  if (!value.is_string())
    return fail("the member " + std::string(name) + " must be a string, not " + json_type(value));
  return std::move(value.get_ref<std::string&>());
}

Result<std::uint32_t> id_member(json& object, std::string_view name) {
  const json value = VANTOREL_TRY(take_member(object, name));
  // The range is tested at 64 bits before narrowing; a plain cast would turn 4294967296 into 0, a
  // valid-looking id. Values held as signed or floating numbers fail the first test.
  if (!value.is_number_unsigned() ||
      value.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
    return fail("the member " + std::string(name) + " must be an unsigned 32-bit number");
  return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

// The message's options: its headers (an object of strings, none by default) are kept; the
// blocked-scheme flag (a boolean, false by default) is only checked.
Result<desktop::Headers> option_headers(const json& message) {
  // An explicit null counts as absent, here and for both options below. The message is only read,
  // so the strings are copied out of it.
  const auto options = message.find("options");
  if (options == message.end() || options->is_null())
    return desktop::Headers{};
  if (!options->is_object())
    return fail("the member options must be an object, not " + json_type(*options));
  if (const auto blocked = options->find("customProtocolIpcBlocked");
      blocked != options->end() && !blocked->is_null() && !blocked->is_boolean()) {
    return fail("the option customProtocolIpcBlocked must be a boolean, not " +
                json_type(*blocked));
  }
  desktop::Headers headers;
  const auto found = options->find("headers");
  if (found == options->end() || found->is_null())
    return headers;
  if (!found->is_object())
    return fail("the option headers must be an object, not " + json_type(*found));
  // One value that is not a string fails the whole message; no header is dropped silently.
  for (const auto& [name, value] : found->items()) {
    if (!value.is_string())
      return fail("the header " + name + " must be a string, not " + json_type(value));
    headers.emplace_back(name, value.get<std::string>());
  }
  return headers;
}

}  // namespace

Result<SchemeRequestHead> parse_scheme_head(const desktop::SchemeRequest& request) {
  SchemeRequestHead head;
  // The path is cut out before it is decoded, so an encoded "?" (%3F) becomes part of the
  // identifier instead of ending it. "plugin%3Abench%7Cecho" gives "plugin:bench|echo".
  head.identifier = utf8_lossy(percent_decode(url_path(request.uri)));

  // A Content-Type that is absent or not visible ASCII leaves this default in place, while one
  // that is readable but malformed is an error.
  head.content_type = kOctetStream;
  if (const std::string* value = find_header(request.headers, "Content-Type");
      value != nullptr && is_visible_ascii(*value)) {
    const auto essence = media_type_essence(*value);
    if (!essence)
      return fail("unknown content type");
    head.content_type = lower(*essence);
  }

  head.invoke_key = VANTOREL_TRY(text_header(request.headers, vocabulary::kInvokeKeyHeader));

  head.page_url = VANTOREL_TRY(text_header(request.headers, "Origin"));
  // The parse is only a check: page_url keeps the text as the header gave it.
  if (!parse_absolute_uri(head.page_url))
    return fail("Origin header is not a valid URL");

  head.callback = VANTOREL_TRY(id_header(request.headers, vocabulary::kCallbackHeader));
  head.error = VANTOREL_TRY(id_header(request.headers, vocabulary::kErrorHeader));
  return head;
}

Result<CommandRequest> parse_scheme_request(desktop::SchemeRequest request) {
  // The head owns copies of its strings, so the request can be moved away afterwards.
  SchemeRequestHead head = VANTOREL_TRY(parse_scheme_head(request));
  return parse_scheme_request(std::move(head), std::move(request));
}

Result<CommandRequest> parse_scheme_request(SchemeRequestHead head,
                                            desktop::SchemeRequest request) {
  CommandRequest parsed;
  parsed.identifier = std::move(head.identifier);
  parsed.invoke_key = std::move(head.invoke_key);
  parsed.page_url = std::move(head.page_url);
  parsed.callback = head.callback;
  parsed.error = head.error;

  // Tested before the body's state, so an unknown type is reported even if the body was also too
  // large.
  if (head.content_type != kOctetStream && head.content_type != kJson)
    return fail("content type " + head.content_type + " is not implemented");
  switch (request.body_state) {
    case desktop::BodyState::Complete:
    case desktop::BodyState::NotRead:
      break;
    case desktop::BodyState::TooLarge:
      return fail("the request body is larger than the limit of " +
                  std::to_string(kMaxRequestBytes >> 20) + " MiB");
    case desktop::BodyState::Unreadable:
      return fail("the request body could not be read");
  }
  if (head.content_type == kOctetStream) {
    parsed.body.emplace<Bytes>(Bytes{std::move(request.body)});
  } else {
    // Empty text is not JSON, so an empty body is given the meaning of no arguments, an empty
    // object, instead of being parsed.
    json arguments = json::object();
    if (!request.body.empty())
      arguments = VANTOREL_TRY(parse_json(request.body));
    parsed.body.emplace<json>(std::move(arguments));
  }

  // Every header of the request goes along, including those already read into the head.
  parsed.headers = std::move(request.headers);
  return parsed;
}

json* read_json(CommandValue& value) {
  if (auto* text = std::get_if<JsonText>(&value)) {
    // The text was checked when it was kept, so it reads; should it not, it stands for null.
    auto read = parse_json(text->text);
    // `text` points into `value`, so the parse must finish before this assignment replaces the
    // variant's content. The returned pointer also leads into `value` and ends with its next
    // change.
    value = read ? std::move(*read) : json(nullptr);
  }
  return std::get_if<json>(&value);
}

Error message_too_large() {
  return fail("the message is larger than the limit of " + std::to_string(kMaxRequestBytes >> 20) +
              " MiB");
}

Result<CommandRequest> parse_posted_message(std::string_view text, std::string page_url) {
  // Checked before any parsing, so an oversized message costs no reading.
  if (text.size() > kMaxRequestBytes)
    return message_too_large();
  // The payload is only checked, and kept as its text, when the fast reader takes the message;
  // otherwise the general reader reads all of it.
  json message;
  std::optional<CommandValue> payload;
  // A refusal by the fast reader is not yet an error: the general reader then decides, and its
  // message is the one reported.
  if (auto read = read_json_object_fast(text, kMaxJsonDepth, "payload")) {
    message = std::move(read->object);
    if (read->value)
      payload = JsonText{std::string(*read->value)};
  } else {
    message = VANTOREL_TRY(parse_json(text));
    if (!message.is_object())
      return fail("the message must be a JSON object, not " + json_type(message));
  }

  CommandRequest parsed;
  parsed.identifier = VANTOREL_TRY(string_member(message, "cmd"));
  parsed.callback = VANTOREL_TRY(id_member(message, "callback"));
  parsed.error = VANTOREL_TRY(id_member(message, "error"));
  // Without a kept payload text, the member is taken from the message, and that fails if it is
  // missing.
  if (payload)
    parsed.body = std::move(*payload);
  else
    parsed.body.emplace<json>(VANTOREL_TRY(take_member(message, "payload")));
  parsed.headers = VANTOREL_TRY(option_headers(message));
  parsed.invoke_key = VANTOREL_TRY(string_member(message, vocabulary::kInvokeKeyMember));
  // The page URL comes from the caller's argument, so nothing inside the message can set it.
  parsed.page_url = std::move(page_url);
  return parsed;
}

}  // namespace vantorel
